#pragma once
// "New tournament": edits tourMng's definition (type, rounds, games per pair,
// concurrency, seeding, shuffle, PGN texts, time control, the switches of
// openings, adjudication and logs, overall options, participants). There is
// no Cancel: closing stores the controls and saves the tournament file.
// Start builds the match list on a worker thread, then hands over to the
// main window (WindowServices::startTournament). GUI thread except that job.
#include <QItemSelection>

#include "app/dialogs/mydialog.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/jobthread.h"

class EngineOptionWidget;
class EngineOveralOptionWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QSplitter;
class QTableView;
class QToolButton;
class TimeControlWidget;
class TourEngineDelegate;
class TourEngineModel;
class TourParticipalModel;

class CreateTourWidget : public MyDialog {
    Q_OBJECT
public:
    explicit CreateTourWidget(QWidget* parent);
    ~CreateTourWidget() override;

    void read();
    void save();
    void setupUI() override;
    void setupEngineSelector();
    void updateShowColumn4ParticipatorTableView();
    void updateEngineTotals();
    void updateTourGameCount();
    void infoPlaying();
    void showInfo_books();
    void showInfo_adjudication();
    void showInfo_logs();
    void updateOptionView(TourEngineModel* model, const QItemSelection& selected);


    // The most games Start accepts, and per pair.
    static const int maxGames = 1000000;

    TourEngineModel* availableModel = nullptr;
    TourParticipalModel* participantModel = nullptr;
    TourEngineDelegate* participantDelegate = nullptr;

signals:
    void signalAccept();
    // From the match-list job: whether the list was made, and "Play".
    void signalMatchListDone(bool created, bool play);

public slots:
    void startBtnClicked();
    virtual void onCustomEvent(CustomEvent event);

private:
    void buildForm();
    void typeChanged();
    void lockedSideClicked(bool checked);
    void editJson();
    void addEngine();
    void pick(const QModelIndex& index);
    void unpick(const QModelIndex& index);
    void copyEngines();
    void removeEngines();
    void matchListDone(bool created, bool play);
    void resetModel(TourEngineModel* model);
    // The games Start would build, checked against maxGames.
    long long plannedGames() const;

    bool saved = false;
    bool generating = false;
    JobThread job;

    // The form, by object name (tests find the widgets by these names).
    QSplitter* mainSplitter = nullptr;
    QSplitter* rightSplitter = nullptr;
    QSplitter* tableSplitter = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* tourTypeComboBox = nullptr;
    QLabel* tourCountLabel = nullptr;
    QLabel* swissLabel = nullptr;
    QSpinBox* swissRoundSpinBox = nullptr;
    QSpacerItem* swissSpacer = nullptr;
    QLabel* label_20 = nullptr;
    QSpinBox* gamePerPairSpinBox = nullptr;
    QCheckBox* swapSideCheckBox = nullptr;
    QLabel* concurrencyLabel = nullptr;
    QSpinBox* concurrencySpinBox = nullptr;
    QCheckBox* concurrencyThreadCheckBox = nullptr;
    QLabel* siteLabel = nullptr;
    QLineEdit* siteLineEdit = nullptr;
    QLabel* eventLabel = nullptr;
    QLineEdit* eventLineEdit = nullptr;
    QLabel* seedingLabel = nullptr;
    QComboBox* seedingModeComboBox = nullptr;
    QCheckBox* seedingFirstRoundCheckBox = nullptr;
    QSpacerItem* seedingSpacer = nullptr;
    QLabel* shuffleLabel = nullptr;
    QComboBox* shuffleComboBox = nullptr;
    TimeControlWidget* timeControlWidget = nullptr;
    QLabel* label_5 = nullptr;
    QCheckBox* bookModeCheckBox = nullptr;
    QToolButton* setupBookBtn = nullptr;
    QLabel* bookInfoLabel = nullptr;
    QLabel* label_16 = nullptr;
    QCheckBox* adjudicationModeCheckBox = nullptr;
    QToolButton* adjudicationByScoreBtn = nullptr;
    QLabel* adjudicationInfoLabel = nullptr;
    QLabel* label_7 = nullptr;
    QCheckBox* logModeCheckBox = nullptr;
    QToolButton* setupLogBtn = nullptr;
    QLabel* logInfoLabel = nullptr;
    QToolButton* clearLogBtn = nullptr;
    EngineOveralOptionWidget* overalOptionWidget = nullptr;
    QToolButton* jsonBtn = nullptr;
    QCheckBox* playCheckBox = nullptr;
    QCheckBox* shutdownComputerCheckBox = nullptr;
    QPushButton* startBtn = nullptr;
    QLabel* participantLabel = nullptr;
    QCheckBox* lockedSideCheckBox = nullptr;
    QTableView* participatorTableView = nullptr;
    QToolButton* copyEnginesBtn = nullptr;
    QToolButton* clearEnginesBtn = nullptr;
    QLabel* availableLabel = nullptr;
    QToolButton* addEngineBtn = nullptr;
    QTableView* availableEngineTableView = nullptr;
    EngineOptionWidget* engineOptionWidget = nullptr;
    QLabel* infoLabel = nullptr;
};
