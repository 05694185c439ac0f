#pragma once
// "Configuration files": the configuration folder and its files, with
// copying their paths, editing the JSON files, deleting ticked files (the
// program then ends) and choosing another configuration folder for the
// next start.
#include <functional>

#include "app/dialogs/mydialog.h"

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {
class JsonSavable;
}

class SettingFileEditDlg : public MyDialog {
    Q_OBJECT
public:
    explicit SettingFileEditDlg(QWidget* parent = nullptr);

    void languageChange() override;
    // Which buttons and ticks are enabled.
    void updateUI();
    // The JSON editor over the object's file, modal over this dialog.
    void editJson(quorvel::JsonSavable* object);

    // Ends the process after the ticked files were deleted; the default
    // leaves at once with the status given (nothing else runs). Tests
    // record the call instead.
    static std::function<void(int status)> exitFunction;

public slots:
    void on_selectFolderBtn_clicked(bool checked);
    void on_defaultFolderBtn_clicked(bool checked);

private:
    // One file row: the path, its copy button, the JSON edit button (JSON
    // files only) and the delete tick.
    struct FileRow {
        QLabel* label = nullptr;
        QHBoxLayout* layout = nullptr;
        QLineEdit* lineEdit = nullptr;
        QToolButton* copyBtn = nullptr;
        QToolButton* editBtn = nullptr;
        QCheckBox* checkBox = nullptr;
    };
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QLabel* label_6 = nullptr;
        QFormLayout* formLayout_2 = nullptr;
        QLabel* label = nullptr;
        QLineEdit* configFolderLineEdit = nullptr;
        QToolButton* configFolderBtn = nullptr;
        QHBoxLayout* horizontalLayout_4 = nullptr;
        QPushButton* selectFolderBtn = nullptr;
        QPushButton* defaultFolderBtn = nullptr;
        FileRow initFile, layoutFile;
        QLabel* label_8 = nullptr;
        QFormLayout* formLayout = nullptr;
        FileRow gameMngJson, engineJson, tourJson, playingJson, dlJson;
        QHBoxLayout* horizontalLayout = nullptr;
        QPushButton* delBtn = nullptr;
    } ui;

    void buildForm();
    FileRow makeRow(QFormLayout* form, const char* label, const char* lineEdit, const char* copyBtn,
                    const char* editBtn, const char* checkBox, int purpose);
    void connectRows();
    void deleteTickedFiles();
    void folderSelected(const QString& folder);
    void copyPath(QLineEdit* field);
};
