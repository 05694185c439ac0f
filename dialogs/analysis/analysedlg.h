#pragma once
// "Analyse Current Game": engines, two time controls and either on-the-fly
// analysis of the shown position or an analysis of the game's moves. The
// dialog analyses nothing itself: it stores the lasting choices and hands the
// rest to the scene.
#include <QStringList>

#include "app/dialogs/mydialog.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"

class EngineSelectorWidget;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class Scene;
class TimeControlWidget;

class AnalyseDlg : public MyDialog {
    Q_OBJECT
public:
    // scene may be null. onTheFly: only the settings are stored; the scene
    // that asked reads them back.
    AnalyseDlg(Scene* scene, bool onTheFly, QWidget* parent);
    ~AnalyseDlg() override;

    // Reads the form into the values and stores the lasting ones.
    void getParamsAndSave(quorvel::AnalyseMode& mode, QStringList& engines, bool& white, bool& black, bool& forward,
                          int& from, int& to, int& threshold, quorvel::TimeControllerRecord& timeControl);
    // The names of the ticked engines, in the selector's order.
    QStringList selectionToList(bool unused = false) const;
    void startAnalysis();
    void updateUi();

public slots:
    void on_startBtn_clicked(bool checked = false);
    void on_clearGameInfoBtn_clicked(bool checked = false);

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QPushButton* startBtn = nullptr;
        QPushButton* clearGameInfoBtn = nullptr;
        QButtonGroup* buttonGroup = nullptr;
        QRadioButton* onFlyRadioButton = nullptr;
        QFrame* onFlyFrame = nullptr;
        QCheckBox* onFlyThreatCheckBox = nullptr;
        TimeControlWidget* onFlyTimeControlWidget = nullptr;
        QRadioButton* allMoveRadioButton = nullptr;
        QLabel* nomoveLabel = nullptr;
        QFrame* allMoveFrame = nullptr;
        QButtonGroup* buttonGroup_blunder = nullptr;
        QRadioButton* normalRB = nullptr;
        QRadioButton* blunderRB = nullptr;
        QLabel* label_6 = nullptr;
        QSpinBox* blunderThesholdSpinBox = nullptr;
        QLabel* label_5 = nullptr;
        QButtonGroup* buttonGroup_2 = nullptr;
        QRadioButton* forwardRadioButton = nullptr;
        QRadioButton* backwardRadioButton = nullptr;
        QLabel* label_3 = nullptr;
        QCheckBox* whiteCheckBox = nullptr;
        QCheckBox* blackCheckBox = nullptr;
        QLabel* label_4 = nullptr;
        QCheckBox* allMoveCheckBox = nullptr;
        QLabel* label = nullptr;
        QSpinBox* fromSpinBox = nullptr;
        QLabel* label_2 = nullptr;
        QSpinBox* toSpinBox = nullptr;
        QCheckBox* replaceEvalCheckBox = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        EngineSelectorWidget* engineSelectorWidget = nullptr;
    } ui;

    void buildForm();
    void setTexts();

    Scene* scene;
    bool onTheFly;
    quorvel::TimeControllerRecord allMovesTimeControl;
    quorvel::TimeControllerRecord onFlyTimeControl;
};
