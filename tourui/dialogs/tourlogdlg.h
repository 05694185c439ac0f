#pragma once
// "Tournament Logs": switches and paths of the engine log, the PGN log and
// the game database of the tournament, and deletion of the two logs.
#include "app/dialogs/mydialog.h"

class DbOptionWidget;
class PathEditWidget;
class QLabel;
class QPushButton;

class TourLogDlg : public MyDialog {
    Q_OBJECT
public:
    explicit TourLogDlg(QWidget* parent);

    // Stores the six values and saves the tournament file.
    void accept() override;
    void languageChange() override;

    // Deletes the stored engine and PGN logs after a question that lists
    // them; the database is never deleted.
    static void deleteAllLog(QWidget* parent);

public slots:
    void on_deleteAllBtn_clicked(bool checked);

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QPushButton* deleteAllBtn = nullptr;
        QLabel* engineLabel = nullptr;
        PathEditWidget* engineLogPathEditWidget = nullptr;
        QLabel* gameLabel = nullptr;
        PathEditWidget* gameLogPathEditWidget = nullptr;
        QLabel* dbLabel = nullptr;
        PathEditWidget* gameDbPathEditWidget = nullptr;
        QPushButton* okBtn = nullptr;
    } ui;

    // Makes the widgets and layouts; no texts (languageChange sets them).
    void buildForm();
    void showStoredSettings();
    void viewDatabase();
};

// "Setup Tournament database path": the tournament database's path and
// switch, stored when the dialog goes, and the structure with which game
// databases are built.
class SetDbPathDlg : public MyDialog {
    Q_OBJECT
public:
    explicit SetDbPathDlg(QWidget* parent);
    ~SetDbPathDlg() override;

    void languageChange() override;

private:
    struct Form {
        QLabel* pathLabel = nullptr;
        PathEditWidget* dbPathEditWidget = nullptr;
        QLabel* structureLabel = nullptr;
        DbOptionWidget* dbOptionWidget = nullptr;
    } ui;

    void buildForm();
};
