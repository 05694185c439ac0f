#pragma once
// The key editor of the builder panels: an on/off box for encryption and,
// while it is on, the key with Generate, copy and clear buttons.
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class EncryptKeyWidget : public QWidget {
    Q_OBJECT
public:
    explicit EncryptKeyWidget(QWidget* parent = nullptr);

    // Sets the box and the key (trimmed), then shows or hides the editor.
    void setData(bool encrypt, const QString& key);
    // The box and the trimmed key; the key also when the box is off.
    void getData(bool& encrypt, QString& key) const;
    // The editor and its buttons are shown exactly while the box is on.
    void setupUI();

public slots:
    void on_encryptGenBtn_clicked(bool checked = false);
    void on_encryptClearBtn_clicked(bool checked = false);
    void on_encryptCopyBtn_clicked(bool checked = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QCheckBox* modeCheckBox = nullptr;
        QLabel* label = nullptr;
        QPlainTextEdit* encryptTextEdit = nullptr;
        QToolButton* encryptGenBtn = nullptr;
        QToolButton* encryptCopyBtn = nullptr;
        QToolButton* encryptClearBtn = nullptr;
    } ui;

    void buildForm();
    void languageChange();
};
