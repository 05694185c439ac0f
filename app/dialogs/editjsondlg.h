#pragma once
// The JSON editor: JSON text, a JSON file or an object stored as a JSON
// file; only valid JSON is accepted.
#include <QString>

#include "app/dialogs/mydialog.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace quorvel {
class JsonSavable;
}

class EditJsonDlg : public MyDialog {
    Q_OBJECT
public:
    enum StringType : int {
        jsonString = 1,
        jsonPath = 2,
    };

    EditJsonDlg(const QString& text, StringType type, QWidget* parent = nullptr);
    EditJsonDlg(quorvel::JsonSavable* object, QWidget* parent = nullptr);

    void reload();
    void checkError();
    QString getEditedJSonString() const;

    // Writes the file (path modes) and reloads the object (object mode);
    // a failed write keeps the dialog open with the reason.
    void accept() override;
    void languageChange() override;

    StringType stringType = jsonString;
    QString jsonText;
    QString path;
    quorvel::JsonSavable* object = nullptr;
    // Made for an object: OK saves it rather than hands the text back.
    bool savesObject = false;

private:
    struct Form {
        QLabel* pathLabel = nullptr;
        QLineEdit* pathLineEdit = nullptr;
        QToolButton* copyPathBtn = nullptr;
        QLabel* jsonLabel = nullptr;
        QToolButton* copyBtn = nullptr;
        QToolButton* clearBtn = nullptr;
        QToolButton* resetBtn = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
        QLabel* errorLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void init();
    void buildForm();
    void showPathRow(bool show);
    void showError(const QString& message);
    // Writes the editor's text over the file, keeping the old one as ".bk";
    // the reason of a failure goes to error.
    bool writeFile(QString& error) const;
};
