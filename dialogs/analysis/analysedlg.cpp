/*
 * Lets the user set up an engine analysis, either on the fly or over the moves of the current
 * game, and passes the choice to the scene. The constructor fills the form from built-in defaults,
 * then from the scene's game, then from the stored settings; after that each relevant change runs
 * updateUi, which decides what is enabled and whether Start may be pressed. Start leads through
 * getParamsAndSave, which reads the form and stores it, to accept and then to the scene. The
 * engine selection and the threat box are saved as soon as they change, the threshold and both
 * time controls only on Start.
 */
#include "dialogs/analysis/analysedlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <set>

#include "app/windowdialogs/engineselectorwidget.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "dialogs/analysis/removecomputerinfodlg.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using quorvel::TimeControlMode;

namespace {

// Plies of the main line: the walk counts those, and side lines are stored
// between them in the history.
int mainLinePlies(const quorvel::BoardCore* board)
{
    // A null board counts as no plies. The lock keeps the history from changing under the count
    // for code that takes the same mutex. A history of 12 entries, 4 of them in side lines, gives
    // 8.
    if (!board) return 0;
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return static_cast<int>(std::count_if(board->histList.begin(), board->histList.end(),
                                          [](const quorvel::Hist& h) { return h.vr.level == 0; }));
}

}  // namespace

// The order matters: the time control defaults come before the settings that may replace them, and
// the widgets before everything that touches them. Both the scene and the settings may be null;
// the built-in defaults then stand.
AnalyseDlg::AnalyseDlg(Scene* scene_, bool onTheFly_, QWidget* parent)
    : MyDialog(parent, QStringLiteral("analysedlg")), scene(scene_), onTheFly(onTheFly_)
{
    // These values stay in force when there is no Settings instance to load from.
    allMovesTimeControl.multimode = quorvel::MultiType::single;
    allMovesTimeControl.timeController.mode = TimeControlMode::movetime;
    allMovesTimeControl.timeController.time = 8;
    onFlyTimeControl.multimode = quorvel::MultiType::single;
    onFlyTimeControl.timeController.mode = TimeControlMode::infinite;
    onFlyTimeControl.timeController.time = 8;
    buildForm();
    setTexts();

    if (onTheFly) {
        ui.onFlyRadioButton->setChecked(true);
        // A dialog opened for on-the-fly use offers no other mode, and the scene's game is not
        // looked at.
        ui.allMoveRadioButton->setEnabled(false);
    } else if (const quorvel::Game* game = scene ? scene->getGame() : nullptr) {
        const int plies = mainLinePlies(game->getBoard());
        ui.allMoveRadioButton->setEnabled(plies > 0);
        if (plies > 0) {
            ui.allMoveRadioButton->setChecked(true);
            ui.nomoveLabel->hide();
            // Browsed back: the analysis starts where the user stands.
            const int shown = mainLinePlies(scene->getShowBoard());
            // With 40 plies and the board shown at ply 25, From becomes 25. With the board at the
            // end, 25 would be 40 and leave an empty range, so From becomes 0.
            ui.fromSpinBox->setValue(shown < plies ? shown : 0);
            // setValue clamps to the range given in buildForm: a game of 1200 plies shows 1000
            // here. The choice of all moves is not bound by that limit.
            ui.toSpinBox->setValue(plies);
        } else {
            ui.onFlyRadioButton->setChecked(true);
        }
    }

    // Connected after the values above are set, so filling the form does not run updateUi once per
    // field; the single call at the end of the constructor covers it.
    for (QCheckBox* box : {ui.whiteCheckBox, ui.blackCheckBox, ui.allMoveCheckBox}) {
        connect(box, &QCheckBox::toggled, this, &AnalyseDlg::updateUi);
    }
    for (QSpinBox* box : {ui.fromSpinBox, ui.toSpinBox}) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &AnalyseDlg::updateUi);
    }
    for (QRadioButton* button : {ui.onFlyRadioButton, ui.allMoveRadioButton}) {
        // clicked comes from the user only, not from setChecked, so code that switches the mode
        // must call updateUi itself.
        connect(button, &QRadioButton::clicked, this, &AnalyseDlg::updateUi);
    }
    for (TimeControlWidget* editor : {ui.timeControlWidget, ui.onFlyTimeControlWidget}) {
        connect(editor, &TimeControlWidget::signalDataChanged, this, &AnalyseDlg::updateUi);
    }
    connect(ui.startBtn, &QPushButton::clicked, this, &AnalyseDlg::on_startBtn_clicked);
    connect(ui.clearGameInfoBtn, &QPushButton::clicked, this, &AnalyseDlg::on_clearGameInfoBtn_clicked);

    Settings* settings = Settings::instance;
    // The list is filled before the saved names are selected in it, and dataChanged is connected
    // after both, so restoring the selection does not write the settings back.
    ui.engineSelectorWidget->updatePlayerList(
        {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::mix, quorvel::ConfigSelection::netEngine});
    if (settings) ui.engineSelectorWidget->setSelections(settings->analysis_analysers);
    connect(ui.engineSelectorWidget, &EngineSelectorWidget::dataChanged, this, [this]() {
        // The instance is looked up again at each change instead of capturing the pointer, as it
        // may be null by then.
        if (Settings* s = Settings::instance) {
            s->analysis_analysers = selectionToList(false);
            s->save();
        }
        updateUi();
    });

    // Loaded before the editor is given the address of the member, so the editor starts from the
    // saved values. The editors work on the two members of the dialog, and getParamsAndSave reads
    // those members, not the editors.
    if (settings) allMovesTimeControl.loadFromJsonString(settings->analysis_timer.toStdString());
    ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeAnalysisGame, &allMovesTimeControl);
    if (settings) ui.blunderThesholdSpinBox->setValue(settings->analysis_blunder_threshold);
    if (settings) onFlyTimeControl.loadFromJsonString(settings->analysis_timerOnFly.toStdString());
    ui.onFlyTimeControlWidget->setupTimeController(TimeControlWidget::purposeAnalysis, &onFlyTimeControl);

    // Set before the connection below, so restoring the box does not save it again.
    if (settings) ui.onFlyThreatCheckBox->setChecked(settings->analysis_threat);
    connect(ui.onFlyThreatCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (Settings* s = Settings::instance) {
            s->analysis_threat = on;
            s->save();
        }
    });
    // Brings the enabled states in line with everything set above, which ran without signals to
    // updateUi.
    updateUi();
}

AnalyseDlg::~AnalyseDlg() = default;

// Creates the widgets with their starting values; the constructor then overwrites some of them
// from the game and the settings. Texts are left to setTexts.
void AnalyseDlg::buildForm()
{
    resize(679, 639);
    setWindowIcon(IconLookup::icon(":/analysis@2x.png"));
    auto whole = new QVBoxLayout(this);
    whole->setContentsMargins(6, 6, 6, 6);

    auto top = new QHBoxLayout;
    ui.startBtn = named<QPushButton>(this, "startBtn");
    ui.startBtn->setDefault(true);
    ui.clearGameInfoBtn = named<QPushButton>(this, "clearGameInfoBtn");
    // Without this the button would become the default one when it has the focus, and Enter would
    // open the clearing dialog instead of starting.
    ui.clearGameInfoBtn->setAutoDefault(false);
    top->addWidget(ui.startBtn);
    top->addStretch();
    top->addWidget(ui.clearGameInfoBtn);
    whole->addLayout(top);

    auto columns = new QHBoxLayout;
    auto left = new QVBoxLayout;
    QFont bold = font();
    bold.setBold(true);

    ui.buttonGroup = new QButtonGroup(this);
    ui.onFlyRadioButton = named<QRadioButton>(this, "onFlyRadioButton");
    ui.onFlyRadioButton->setFont(bold);
    ui.buttonGroup->addButton(ui.onFlyRadioButton);
    left->addWidget(ui.onFlyRadioButton);
    // Everything that belongs to this mode sits in one frame, so updateUi can switch it on or off
    // with one call; child widgets follow their parent.
    ui.onFlyFrame = named<QFrame>(this, "onFlyFrame");
    auto onFly = new QVBoxLayout(ui.onFlyFrame);
    ui.onFlyThreatCheckBox = named<QCheckBox>(ui.onFlyFrame, "onFlyThreatCheckBox");
    ui.onFlyTimeControlWidget = named<TimeControlWidget>(ui.onFlyFrame, "onFlyTimeControlWidget");
    ui.onFlyTimeControlWidget->setMinimumHeight(100);
    onFly->addWidget(ui.onFlyThreatCheckBox);
    onFly->addWidget(ui.onFlyTimeControlWidget);
    left->addWidget(ui.onFlyFrame);

    ui.allMoveRadioButton = named<QRadioButton>(this, "allMoveRadioButton");
    ui.allMoveRadioButton->setFont(bold);
    ui.buttonGroup->addButton(ui.allMoveRadioButton);
    left->addWidget(ui.allMoveRadioButton);
    // Visible from the start; the constructor hides it only when the game has moves in its main
    // line.
    ui.nomoveLabel = named<QLabel>(this, "nomoveLabel");
    ui.nomoveLabel->setEnabled(false);
    QFont italic = ui.nomoveLabel->font();
    italic.setItalic(true);
    ui.nomoveLabel->setFont(italic);
    ui.nomoveLabel->setStyleSheet("QLabel{color: red}");
    ui.nomoveLabel->setIndent(20);
    left->addWidget(ui.nomoveLabel);

    ui.allMoveFrame = named<QFrame>(this, "allMoveFrame");
    auto grid = new QGridLayout(ui.allMoveFrame);
    // The button groups are needed: radio buttons with the same parent exclude one another, so
    // without groups Normal, Blunder, forward and backward would form one set of four with a
    // single choice.
    ui.buttonGroup_blunder = new QButtonGroup(this);
    ui.normalRB = named<QRadioButton>(ui.allMoveFrame, "normalRB");
    ui.normalRB->setChecked(true);
    ui.blunderRB = named<QRadioButton>(ui.allMoveFrame, "blunderRB");
    ui.buttonGroup_blunder->addButton(ui.normalRB);
    ui.buttonGroup_blunder->addButton(ui.blunderRB);
    ui.label_6 = named<QLabel>(ui.allMoveFrame, "label_6");
    ui.blunderThesholdSpinBox = named<QSpinBox>(ui.allMoveFrame, "blunderThesholdSpinBox");
    // The lower bound keeps a threshold of 0 or less from being entered or restored from the
    // settings, since setValue clamps to it.
    ui.blunderThesholdSpinBox->setRange(1, 100000);
    ui.blunderThesholdSpinBox->setValue(70);
    grid->addWidget(ui.normalRB, 0, 0);
    grid->addWidget(ui.blunderRB, 0, 1);
    grid->addWidget(ui.label_6, 0, 2);
    grid->addWidget(ui.blunderThesholdSpinBox, 0, 3);

    ui.label_5 = named<QLabel>(ui.allMoveFrame, "label_5");
    ui.buttonGroup_2 = new QButtonGroup(this);
    ui.forwardRadioButton = named<QRadioButton>(ui.allMoveFrame, "forwardRadioButton");
    ui.forwardRadioButton->setChecked(true);
    ui.backwardRadioButton = named<QRadioButton>(ui.allMoveFrame, "backwardRadioButton");
    ui.buttonGroup_2->addButton(ui.forwardRadioButton);
    ui.buttonGroup_2->addButton(ui.backwardRadioButton);
    grid->addWidget(ui.label_5, 1, 0);
    grid->addWidget(ui.forwardRadioButton, 1, 1);
    grid->addWidget(ui.backwardRadioButton, 1, 2);

    ui.label_3 = named<QLabel>(ui.allMoveFrame, "label_3");
    ui.whiteCheckBox = named<QCheckBox>(ui.allMoveFrame, "whiteCheckBox");
    ui.whiteCheckBox->setChecked(true);
    ui.blackCheckBox = named<QCheckBox>(ui.allMoveFrame, "blackCheckBox");
    ui.blackCheckBox->setChecked(true);
    grid->addWidget(ui.label_3, 2, 0);
    grid->addWidget(ui.whiteCheckBox, 2, 1);
    grid->addWidget(ui.blackCheckBox, 2, 2);

    ui.label_4 = named<QLabel>(ui.allMoveFrame, "label_4");
    ui.allMoveCheckBox = named<QCheckBox>(ui.allMoveFrame, "allMoveCheckBox");
    ui.allMoveCheckBox->setChecked(true);
    ui.label = named<QLabel>(ui.allMoveFrame, "label");
    ui.fromSpinBox = named<QSpinBox>(ui.allMoveFrame, "fromSpinBox");
    ui.fromSpinBox->setMinimumWidth(60);
    // From may be 0 and To at least 1, so the smallest range is 0 to 1. The starting values 1 and
    // 500 are replaced by the constructor when the game has moves.
    ui.fromSpinBox->setRange(0, 1000);
    ui.fromSpinBox->setValue(1);
    ui.label_2 = named<QLabel>(ui.allMoveFrame, "label_2");
    ui.toSpinBox = named<QSpinBox>(ui.allMoveFrame, "toSpinBox");
    ui.toSpinBox->setMinimumWidth(60);
    ui.toSpinBox->setRange(1, 1000);
    ui.toSpinBox->setValue(500);
    grid->addWidget(ui.label_4, 3, 0);
    grid->addWidget(ui.allMoveCheckBox, 3, 1);
    grid->addWidget(ui.label, 4, 0);
    grid->addWidget(ui.fromSpinBox, 4, 1);
    grid->addWidget(ui.label_2, 4, 2);
    grid->addWidget(ui.toSpinBox, 4, 3);
    // Off by default: a move's own evaluation (from its file or an earlier
    // analysis) is the user's, kept unless they ask.
    ui.replaceEvalCheckBox = named<QCheckBox>(ui.allMoveFrame, "replaceEvalCheckBox");
    grid->addWidget(ui.replaceEvalCheckBox, 5, 0, 1, 4);
    ui.timeControlWidget = named<TimeControlWidget>(ui.allMoveFrame, "timeControlWidget");
    ui.timeControlWidget->setMinimumHeight(100);
    grid->addWidget(ui.timeControlWidget, 6, 0, 1, 4);
    left->addWidget(ui.allMoveFrame);
    left->addStretch();

    ui.engineSelectorWidget = named<EngineSelectorWidget>(this, "engineSelectorWidget");
    columns->addLayout(left);
    // The stretch gives extra width to the engine list, while the options on the left keep their
    // size.
    columns->addWidget(ui.engineSelectorWidget, 1);
    whole->addLayout(columns, 1);
}

// Texts are set once: the dialog lives for one modal run.
void AnalyseDlg::setTexts()
{
    setWindowTitle(tr("Analyse Current Game"));
    ui.startBtn->setText(tr("Start"));
    ui.clearGameInfoBtn->setText(tr("Clear game info"));
    ui.onFlyRadioButton->setText(tr("On the fly"));
    ui.onFlyThreatCheckBox->setText(tr("Check threat"));
    ui.onFlyThreatCheckBox->setToolTip(
        tr("Computing in the opposite side to check threats if the side to move do nothing"));
    ui.allMoveRadioButton->setText(tr("All current moves"));
    ui.nomoveLabel->setText(tr("Current game has no move"));
    ui.normalRB->setText(tr("Normal"));
    ui.blunderRB->setText(tr("Blunder"));
    ui.label_6->setText(tr("threshold:"));
    ui.blunderThesholdSpinBox->setSuffix(tr(" centipawn"));
    ui.blunderThesholdSpinBox->setToolTip(tr("Threshold score in centipawn"));
    ui.label_5->setText(tr("Direction:"));
    ui.forwardRadioButton->setText(tr("forward"));
    ui.backwardRadioButton->setText(tr("backward"));
    ui.label_3->setText(tr("Sides:"));
    ui.whiteCheckBox->setText(tr("white"));
    ui.blackCheckBox->setText(tr("black"));
    ui.label_4->setText(tr("Range:"));
    ui.allMoveCheckBox->setText(tr("all moves"));
    ui.label->setText(tr("From (plies):"));
    ui.fromSpinBox->setToolTip(tr("Plies, starting from 0"));
    ui.label_2->setText(tr("To:"));
    ui.replaceEvalCheckBox->setText(tr("Replace the evaluations moves already have"));
}

// Returns the names of the selected engines in the order of the selector, leaving out null
// entries. Names are what the settings store and what the scene receives, so the saved selection
// and the started one come from the same list.
QStringList AnalyseDlg::selectionToList(bool) const
{
    QStringList names;
    for (const quorvel::Config* config : ui.engineSelectorWidget->getSelectedList()) {
        if (config) names << QString::fromStdString(config->name);
    }
    return names;
}

// Derives all enabled states from the current form. It only enables and disables and changes no
// value, so it can be called from any of the form's signals without setting off another round.
void AnalyseDlg::updateUi()
{
    const bool allMoves = ui.allMoveCheckBox->isChecked();
    // The boxes keep their numbers while disabled, so unticking the box brings the earlier range
    // back.
    ui.fromSpinBox->setEnabled(!allMoves);
    ui.toSpinBox->setEnabled(!allMoves);
    const bool onFly = ui.onFlyRadioButton->isChecked();
    ui.onFlyFrame->setEnabled(onFly);
    ui.allMoveFrame->setEnabled(ui.allMoveRadioButton->isChecked());
    const bool side = ui.whiteCheckBox->isChecked() || ui.blackCheckBox->isChecked();
    // From must lie below To: 10 to 11 is accepted, 10 to 10 is not. With all moves ticked the
    // numbers do not count.
    const bool range = allMoves || ui.fromSpinBox->value() < ui.toSpinBox->value();
    // At least one engine is needed in both modes; side and range matter only outside on-the-fly
    // mode, where getParamsAndSave replaces them with fixed values.
    ui.startBtn->setEnabled(ui.engineSelectorWidget->getSelectedCount() > 0 && (onFly || (side && range)));
}

// Fills each output parameter from the form, so the caller's starting values do not matter, and
// then stores what should be remembered for the next dialog.
void AnalyseDlg::getParamsAndSave(quorvel::AnalyseMode& mode, QStringList& engines, bool& white, bool& black,
                                  bool& forward, int& from, int& to, int& threshold,
                                  quorvel::TimeControllerRecord& timeControl)
{
    engines = selectionToList(false);
    mode = quorvel::AnalyseMode::onfly;
    // Normal or Blunder counts only when the whole game is chosen; a ticked Blunder under a
    // disabled frame still gives onfly.
    if (ui.allMoveRadioButton->isChecked()) {
        mode = ui.blunderRB->isChecked() ? quorvel::AnalyseMode::blunders : quorvel::AnalyseMode::comments;
    }
    // Read in each mode, so an on-the-fly start stores the threshold too.
    threshold = ui.blunderThesholdSpinBox->value();
    timeControl.cloneFrom(ui.onFlyRadioButton->isChecked() ? onFlyTimeControl : allMovesTimeControl);
    if (mode == quorvel::AnalyseMode::onfly) {
        // The all-moves part is disabled then: its sides and range would
        // make the scene start nothing. These are what the scene's own
        // on-the-fly start passes.
        white = black = forward = true;
        from = 0;
        to = 1000;
    } else {
        white = ui.whiteCheckBox->isChecked();
        black = ui.blackCheckBox->isChecked();
        forward = ui.forwardRadioButton->isChecked();
        if (ui.allMoveCheckBox->isChecked()) {
            from = 0;
            // Well above the 1000 the spin boxes allow, so this choice also takes in games longer
            // than a typed range can reach.
            to = 100000;
        } else {
            from = ui.fromSpinBox->value();
            to = ui.toSpinBox->value();
        }
    }
    // Both time controls are stored, whichever one was used, so edits to the other are kept as
    // well. Without a Settings instance nothing is stored and the analysis can still start.
    if (Settings* s = Settings::instance) {
        s->analysis_blunder_threshold = threshold;
        s->analysis_timer = QString::fromStdString(allMovesTimeControl.saveToJsonString());
        s->analysis_timerOnFly = QString::fromStdString(onFlyTimeControl.saveToJsonString());
        s->save();
    }
}

// Reads and saves the form, closes the dialog, then starts. In a dialog opened for on-the-fly use
// it stops after the accept: the choice is in the settings and the dialog's result is Accepted,
// but the scene is not called from here.
void AnalyseDlg::startAnalysis()
{
    quorvel::AnalyseMode mode = quorvel::AnalyseMode::onfly;
    QStringList engines;
    bool white = true, black = true, forward = true;
    int from = 0, to = 0, threshold = 0;
    quorvel::TimeControllerRecord timeControl;
    getParamsAndSave(mode, engines, white, black, forward, from, to, threshold, timeControl);
    // Closes the dialog before the scene begins its work. The object itself is still there, so the
    // form can be read below.
    accept();
    if (scene && !onTheFly) {
        // Taken from the settings, which the box updates on each toggle, and not from the form;
        // with no Settings instance it is false.
        const bool threat = Settings::instance && Settings::instance->analysis_threat;
        // The box belongs to the whole-game part, so a tick left in it has no effect on an
        // on-the-fly start.
        const bool replace = mode != quorvel::AnalyseMode::onfly && ui.replaceEvalCheckBox->isChecked();
        scene->analysis(mode, engines, white, black, forward, from, to, threshold, timeControl, threat, replace);
    }
}

void AnalyseDlg::on_startBtn_clicked(bool)
{
    startAnalysis();
}

void AnalyseDlg::on_clearGameInfoBtn_clicked(bool)
{
    // Lives on the stack for its own modal run; this dialog stays open behind it with its choices
    // unchanged.
    RemoveComputerInfoDlg dialog(nullptr);
    prompts::runDialog(&dialog);
}
