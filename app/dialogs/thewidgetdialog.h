#pragma once
// The base of the tool windows that live embedded in another widget or as a
// top-level window of their own: geometry under a name, an always-on-top box
// bound to a settings key, browse buttons and the shared file filters.
#include <QFileDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TheWidgetDialog : public QWidget {
    Q_OBJECT
public:
    // asWindow: a top-level window that deletes itself when closed.
    explicit TheWidgetDialog(bool asWindow, QWidget* parent = nullptr, const QString& name = QString());
    ~TheWidgetDialog() override;

    void restoreWinGeo();
    void saveWinGeo();

    void setupAlwaysOnTop(QCheckBox* box, const QString& key);
    // True when the window flags changed.
    bool updateAlwaysOnTop(bool on, bool showAfter);

    static QString getOpeningDialogFilterString(bool withPgnAndEpd);
    static QString getDbFilterString();
    static QString getKELBOFilterString();

    void setupBrowerBtn(QPushButton* button, QLineEdit* edit, const QString& caption, const QString& filter,
                        QFileDialog::FileMode fileMode, QFileDialog::AcceptMode acceptMode);

    QString alwaysOnTopKey;
    QString name;

signals:
    void signalCloseEvent();

public:
    // Shows the window (normally when minimised), raises and activates it.
    virtual void showDialog();
    virtual void languageChange() {}
    // After a browse button put a chosen path into its line edit.
    virtual void newFileSelected(QLineEdit*) {}

public slots:
    virtual void setupUI() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void browseClicked(QPushButton* button, QLineEdit* edit);
};
