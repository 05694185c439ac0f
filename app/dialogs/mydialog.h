#pragma once
// The base of the program's dialogs: geometry kept under a name in the
// settings, language changes forwarded to languageChange().
#include <QDialog>
#include <QString>

class MyDialog : public QDialog {
    Q_OBJECT
public:
    // An empty name keeps no geometry.
    explicit MyDialog(QWidget* parent = nullptr, const QString& name = QString());
    ~MyDialog() override;

    // At once and again 100 ms later, after a form has sized the dialog.
    void restoreWinGeo();
    void saveWinGeo();

    QString name;

    // Subclasses set their texts here; the base calls it on language changes.
    virtual void languageChange() {}
    // Subclasses call it themselves.
    virtual void setupUI() {}

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
