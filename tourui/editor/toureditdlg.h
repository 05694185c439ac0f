#pragma once
// Edits the current tournament's match list: one player's games (replace,
// reset, remove, swap sides, add the games a new engine lacks) or all of
// them (reset, remove, swap sides, shuffle, multiply, sort, new openings,
// merge another tournament file). Every edit is asked first, done by one
// operation of tourMng under its records lock, saved at once and told to
// the tournament views (event 54). Games in play are left alone.
#include <QString>

#include "app/dialogs/mydialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TourEditDlg : public MyDialog {
    Q_OBJECT
public:
    enum Task {
        replace = 0,
        reset = 1,
        remove = 2,
        swapSides = 3,
        shuffle = 4,
        multiply = 5,
        sort = 6,
        resetOpenings = 7,
        addGames = 8
    };

    explicit TourEditDlg(QWidget* parent);

    void updateComboBoxes();
    void setupUI() override;
    void updateGameInfo();
    void updatePlayerInfo();
    void doTask(Task task, bool forPlayer);
    // Appends the records of another tournament file; false (and a box)
    // when it has none.
    bool mergeFromFile(const QString& path);

    void languageChange() override;

private slots:
    void on_replacePlayerGamesBtn_clicked();
    void on_resetPlayerGamesBtn_clicked();
    void on_deletePlayerGamesBtn_clicked();
    void on_swapSidePlayerGamesBtn_clicked();
    void on_addGameBtn_clicked();
    void on_resetAllGamesBtn_clicked();
    void on_deleteAllGamesBtn_clicked();
    void on_swapSideAllGamesBtn_clicked();
    void on_shuffleBtn_clicked();
    void on_multiplyBtn_clicked();
    void on_sortBtn_clicked();
    void on_resetOpeningBtn_clicked();
    void on_mergeBtn_clicked(bool);

private:
    struct Form {
        QLabel* warningLabel = nullptr;
        QPushButton* mergeBtn = nullptr;
        QLabel* playerTitleLabel = nullptr;
        QLabel* sourcePlayerLabel = nullptr;
        QComboBox* playerComboBox = nullptr;
        QLabel* playerInfoLabel = nullptr;
        QPushButton* replacePlayerGamesBtn = nullptr;
        QComboBox* replaceComboBox = nullptr;
        QPushButton* resetPlayerGamesBtn = nullptr;
        QPushButton* deletePlayerGamesBtn = nullptr;
        QPushButton* swapSidePlayerGamesBtn = nullptr;
        QPushButton* addGameBtn = nullptr;
        QLabel* gamesTitleLabel = nullptr;
        QLabel* gameInfoLabel = nullptr;
        QPushButton* resetAllGamesBtn = nullptr;
        QPushButton* deleteAllGamesBtn = nullptr;
        QPushButton* swapSideAllGamesBtn = nullptr;
        QPushButton* shuffleBtn = nullptr;
        QPushButton* resetOpeningBtn = nullptr;
        QPushButton* multiplyBtn = nullptr;
        QSpinBox* multiplyTimeSpinBox = nullptr;
        QCheckBox* multiplyResetCheckBox = nullptr;
        QLabel* sortLabel = nullptr;
        QLabel* sortByLabel = nullptr;
        QComboBox* sortByComboBox = nullptr;
        QCheckBox* ascCheckBox = nullptr;
        QLabel* sortAndLabel = nullptr;
        QComboBox* sortByComboBox2 = nullptr;
        QCheckBox* ascCheckBox2 = nullptr;
        QPushButton* sortBtn = nullptr;
    } ui;

    void buildForm();
    void changed(int count, bool report);
};
