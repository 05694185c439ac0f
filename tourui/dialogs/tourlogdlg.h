#pragma once
// "Tournament Logs": switches and paths of the engine log, the PGN log and
// the game database of the tournament, and deletion of the two logs.
#include <functional>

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

    // Shows a game database in the main window; filled by the window.
    static std::function<void(const QString& path)> showDatabase;

    QPushButton* deleteAllBtn = nullptr;
    PathEditWidget* engineLogPathEditWidget = nullptr;
    PathEditWidget* gameLogPathEditWidget = nullptr;
    PathEditWidget* gameDbPathEditWidget = nullptr;
    QPushButton* okBtn = nullptr;

public slots:
    void on_deleteAllBtn_clicked(bool checked);

private:
    QLabel* engineLabel = nullptr;
    QLabel* gameLabel = nullptr;
    QLabel* dbLabel = nullptr;
};

// "Setup Tournament database path": the tournament database's path and
// switch, stored when the dialog goes, and the structure with which game
// databases are built.
class SetDbPathDlg : public MyDialog {
    Q_OBJECT
public:
    explicit SetDbPathDlg(QWidget* parent);
    ~SetDbPathDlg() override;

    PathEditWidget* dbPathEditWidget = nullptr;
    DbOptionWidget* dbOptionWidget = nullptr;
};
