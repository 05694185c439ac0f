#pragma once
// The one editor of a time control: the kind of the record (one control,
// numbered timers, or the armageddon pair), the mode of the control being
// edited and its values. Every change goes straight into the bound record;
// the dialog that owns the record saves it. GUI thread only.
#include <QList>

#include "game/base/timecontroller.h"
#include "uikit/widgets/basicwidget.h"

class MultiTimerModel;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTableView;

class TimeControlWidget : public BasicWidget {
    Q_OBJECT
public:
    // 0 new game and demo tournament, 1 tournament, 2 and 3 the analysis
    // editors, 4 books, coach, test suites and the bot timer.
    enum TcPurpose : int { purposeGame = 0, purposeTour = 1, purposeAnalysis = 2, purposeAnalysisGame = 3,
                           purposeTool = 4 };

    explicit TimeControlWidget(QWidget* parent = nullptr);
    ~TimeControlWidget() override;

    void setupTimeController(TcPurpose purpose, quorvel::TimeControllerRecord* record);
    quorvel::TimeController* getCurrentTimeController();

    void synchType();
    void synchTimeControlToView();
    void updateDisplay_timer();
    void synchViewToTimeControl();
    void setupTimeCombobox(const QList<quorvel::TimeControlMode>& modes);
    void updateTcComboBoxCurrentIndex(quorvel::TimeControlMode mode);

    void languageChange() override;

signals:
    void signalTypeChanged();
    void signalDataChanged();

private:
    struct Form {
        QLabel* timeControlLabel = nullptr;
        QRadioButton* normalRadioButton = nullptr;
        QRadioButton* multiTimersRadioButton = nullptr;
        QRadioButton* armageddonRadioButton = nullptr;
        QTableView* tableView = nullptr;
        QLabel* armageddonResultLabel = nullptr;
        QComboBox* armageddonResultComboBox = nullptr;
        QComboBox* m_tcComboBox = nullptr;
        QLabel* depthLabel = nullptr;
        QLabel* nodesLabel = nullptr;
        QSpinBox* m_limitSpinBox = nullptr;
        QLabel* m_timeLabel = nullptr;
        QSpinBox* timeSpinBox = nullptr;
        QComboBox* m_timeUnitComboBox = nullptr;
        QLabel* m_moveLabel = nullptr;
        QSpinBox* m_totalMoveSpinBox = nullptr;
        QLabel* m_incrementLabel = nullptr;
        QDoubleSpinBox* m_incrementDoubleSpinBox = nullptr;
        QLabel* m_marginLabel = nullptr;
        QDoubleSpinBox* m_marginDoubleSpinBox = nullptr;
        QLabel* warningLabel = nullptr;
    } ui;

    void buildForm();
    void showTime(double seconds);
    void kindClicked(quorvel::MultiType kind);
    void selectRow(int row);

    TcPurpose purpose = purposeGame;
    quorvel::TimeControllerRecord* record = nullptr;
    MultiTimerModel* model = nullptr;
};
