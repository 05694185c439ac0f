/*
 * Builds the bot settings dialog, where an edit goes into the shared Settings object and is saved
 * at once, so OK only closes the window. The constructor creates the widgets, sets their texts,
 * loads the stored values and only then connects the handlers, so that loading does not save.
 * Later reloads through reset run with the bound controls' signals blocked instead. The
 * auto-accept boxes are loaded and connected separately, and updateUI marks those groups in which
 * nothing is ticked. Without a Settings object the dialog still opens, but its option handlers
 * return without storing anything.
 */
#include "bot/ui/libotdrawresignsetupdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "book/tablebase/egtbbook.h"
#include "game/mng/analysisgamemng.h"
#include "game/mng/gamemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// Does nothing when there is no Settings object. Handlers set their field first and call this
// next, so the saved state already holds the new value.
void saveSettings()
{
    if (Settings::instance) Settings::instance->save();
}

// Changes a copy of the label's own font, so family and size stay as they were and only the slant
// differs.
QLabel* italicLabel(QWidget* parent, const char* name)
{
    auto* label = named<QLabel>(parent, name);
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    return label;
}

// Makes the sunken frame that encloses one group of settings. The frame belongs to the given
// parent and in turn serves as parent for the group's layout and widgets.
QFrame* area(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

}  // namespace

LibotDrawResignSetupDlg::LibotDrawResignSetupDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName("LibotDrawResignSetupDlg");
    buildForm();
    languageChange();
    // Has to come before connectControls: with the handlers already connected, widgets outside the
    // blocked list could react to being filled.
    readData();
    connectControls();
    setupAutoAccept();
    // Gives the marks their first state. The auto-accept boxes are filled before their handlers
    // exist, so loading them does not trigger this call.
    updateUI();
    adjustSize();
}

// Must run once, before anything else touches ui, since the other methods use these pointers
// without a null check. Ranges and untranslated suffixes such as "s" are set here, while
// translated suffixes belong to languageChange.
void LibotDrawResignSetupDlg::buildForm()
{
    Form& f = ui;
    auto* layout = new QVBoxLayout(this);

    QFrame* games = area(this);
    auto* gamesRow = new QHBoxLayout(games);
    f.abortTimeOutLabel = named<QLabel>(games, "abortTimeOutLabel");
    f.abortTimeOutSpinBox = named<QSpinBox>(games, "abortTimeOutSpinBox");
    // The lower limit of 0 stays selectable because the tooltip gives it a meaning of its own:
    // ignore the timeout.
    f.abortTimeOutSpinBox->setRange(0, 10000);
    f.abortTimeOutSpinBox->setSuffix("s");
    f.marginLabel = named<QLabel>(games, "marginLabel");
    f.marginDoubleSpinBox = named<QDoubleSpinBox>(games, "marginDoubleSpinBox");
    f.marginDoubleSpinBox->setDecimals(2);
    f.marginDoubleSpinBox->setRange(0.0, 10000.0);
    f.marginDoubleSpinBox->setSuffix("s");
    gamesRow->addWidget(f.abortTimeOutLabel);
    gamesRow->addWidget(f.abortTimeOutSpinBox);
    gamesRow->addSpacing(20);
    gamesRow->addWidget(f.marginLabel);
    gamesRow->addWidget(f.marginDoubleSpinBox);
    gamesRow->addStretch(1);
    layout->addWidget(games);

    QFrame* accept = area(this);
    auto* acceptGrid = new QGridLayout(accept);
    f.autoAcceptLabel = named<QLabel>(accept, "autoAcceptLabel");
    acceptGrid->addWidget(f.autoAcceptLabel, 0, 0, 1, 4);
    // Holds the addresses of the form's pointers, so the loop below can fill the fields
    // themselves. The order here decides the place on screen and must match boxNames entry by
    // entry; a shift in one array would give boxes the wrong object names.
    QCheckBox** boxes[12] = {&f.chess960CheckBox,  &f.chessStandardCheckBox, &f.whiteCheckBox,
                             &f.blackCheckBox,     &f.classicalCheckBox,     &f.otherBotCheckBox,
                             &f.casualCheckBox,    &f.ratedCheckBox,         &f.ultraBulletCheckBox,
                             &f.bulletCheckBox,    &f.blitzCheckBox,         &f.rapidCheckBox};
    const char* boxNames[12] = {"chess960CheckBox",  "chessStandardCheckBox", "whiteCheckBox",
                                "blackCheckBox",     "classicalCheckBox",     "otherBotCheckBox",
                                "casualCheckBox",    "ratedCheckBox",         "ultraBulletCheckBox",
                                "bulletCheckBox",    "blitzCheckBox",         "rapidCheckBox"};
    for (int i = 0; i < 12; i++) {
        *boxes[i] = named<QCheckBox>(accept, boxNames[i]);
        // Four boxes per row, below the heading in row 0. Box 0 lands in row 1, column 0; box 4 in
        // row 2, column 0; box 11 in row 3, column 3.
        acceptGrid->addWidget(*boxes[i], 1 + i / 4, i % 4);
    }
    layout->addWidget(accept);

    QFrame* draw = area(this);
    auto* drawGrid = new QGridLayout(draw);
    f.drawModeCheckBox = named<QCheckBox>(draw, "drawModeCheckBox");
    drawGrid->addWidget(f.drawModeCheckBox, 0, 0, 1, 2);
    f.gameLengthLabel = named<QLabel>(draw, "gameLengthLabel");
    f.adjudicationMaxGameLengthSpinBox = named<QSpinBox>(draw, "adjudicationMaxGameLengthSpinBox");
    f.adjudicationMaxGameLengthSpinBox->setRange(0, 99999);
    f.adjudicationMaxGameLengthSpinBox->setSingleStep(10);
    drawGrid->addWidget(f.gameLengthLabel, 1, 0);
    drawGrid->addWidget(f.adjudicationMaxGameLengthSpinBox, 1, 1);
    f.drawScoreLabel = named<QLabel>(draw, "drawScoreLabel");
    f.drawScoreSpinBox = named<QSpinBox>(draw, "drawScoreSpinBox");
    // Never negative, because the value is the half-width of a band around zero. According to the
    // note beside it, 20 stands for scores from -20 to 20.
    f.drawScoreSpinBox->setRange(0, 1000000);
    f.drawScoreNote = italicLabel(draw, "drawScoreNote");
    drawGrid->addWidget(f.drawScoreLabel, 2, 0);
    drawGrid->addWidget(f.drawScoreSpinBox, 2, 1);
    drawGrid->addWidget(f.drawScoreNote, 2, 2, 1, 2);
    f.drawStartPlyLabel = named<QLabel>(draw, "drawStartPlyLabel");
    f.drawStartPlySpinBox = named<QSpinBox>(draw, "drawStartPlySpinBox");
    f.drawStartPlySpinBox->setRange(0, 99999);
    f.drawRangePlyLabel = named<QLabel>(draw, "drawRangePlyLabel");
    f.drawRangePlySpinBox = named<QSpinBox>(draw, "drawRangePlySpinBox");
    // At least 1, so the range cannot be emptied; the resign range below has the same lower limit.
    f.drawRangePlySpinBox->setRange(1, 99999);
    drawGrid->addWidget(f.drawStartPlyLabel, 3, 0);
    drawGrid->addWidget(f.drawStartPlySpinBox, 3, 1);
    drawGrid->addWidget(f.drawRangePlyLabel, 3, 2);
    drawGrid->addWidget(f.drawRangePlySpinBox, 3, 3);
    f.drawEgtbLabel = named<QLabel>(draw, "drawEgtbLabel");
    f.drawByEgtbCheckBox = named<QCheckBox>(draw, "drawByEgtbCheckBox");
    // Takes the note's italic font, so the hint text on this check box looks like the other notes.
    f.drawByEgtbCheckBox->setFont(f.drawScoreNote->font());
    drawGrid->addWidget(f.drawEgtbLabel, 4, 0);
    drawGrid->addWidget(f.drawByEgtbCheckBox, 4, 1, 1, 3);
    layout->addWidget(draw);

    QFrame* resign = area(this);
    auto* resignGrid = new QGridLayout(resign);
    f.resignModeCheckBox = named<QCheckBox>(resign, "resignModeCheckBox");
    resignGrid->addWidget(f.resignModeCheckBox, 0, 0, 1, 2);
    f.resignScoreLabel = named<QLabel>(resign, "resignScoreLabel");
    f.resignScoreSpinBox = named<QSpinBox>(resign, "resignScoreSpinBox");
    // The upper limit of -1 keeps zero and positive scores out, in line with the note that the
    // score must be negative.
    f.resignScoreSpinBox->setRange(-1000000, -1);
    f.resignScoreSpinBox->setSingleStep(10);
    f.resignScoreNote = italicLabel(resign, "resignScoreNote");
    resignGrid->addWidget(f.resignScoreLabel, 1, 0);
    resignGrid->addWidget(f.resignScoreSpinBox, 1, 1);
    resignGrid->addWidget(f.resignScoreNote, 1, 2);
    f.resignRangePlyLabel = named<QLabel>(resign, "resignRangePlyLabel");
    f.resignRangePlySpinBox = named<QSpinBox>(resign, "resignRangePlySpinBox");
    f.resignRangePlySpinBox->setRange(1, 99999);
    resignGrid->addWidget(f.resignRangePlyLabel, 2, 0);
    resignGrid->addWidget(f.resignRangePlySpinBox, 2, 1);
    f.resignEgtbLabel = named<QLabel>(resign, "resignEgtbLabel");
    f.resignByEgtbCheckBox = named<QCheckBox>(resign, "resignByEgtbCheckBox");
    f.resignByEgtbCheckBox->setFont(f.resignScoreNote->font());
    resignGrid->addWidget(f.resignEgtbLabel, 3, 0);
    resignGrid->addWidget(f.resignByEgtbCheckBox, 3, 1, 1, 2);
    layout->addWidget(resign);

    QFrame* tables = area(this);
    auto* tablesGrid = new QGridLayout(tables);
    f.egtbLabel = named<QLabel>(tables, "egtbLabel");
    tablesGrid->addWidget(f.egtbLabel, 0, 0, 1, 3);
    f.syzygyLabel = named<QLabel>(tables, "syzygyLabel");
    f.egtbPathEditWidget = named<PathEditWidget>(tables, "egtbPathEditWidget");
    f.egtbPathEditWidget->showCheckBox(true);
    tablesGrid->addWidget(f.syzygyLabel, 1, 0);
    tablesGrid->addWidget(f.egtbPathEditWidget, 1, 1, 1, 2);
    f.syzygyInfoLabel = italicLabel(tables, "syzygyInfoLabel");
    tablesGrid->addWidget(f.syzygyInfoLabel, 2, 1, 1, 2);
    f.serversLabel = named<QLabel>(tables, "serversLabel");
    auto* servers = new QHBoxLayout;
    // An explicit group, not just Qt's automatic exclusivity among siblings: readData fetches it
    // through group() to switch exclusivity off when no server button should be on.
    auto* group = new QButtonGroup(tables);
    f.noServerRB = named<QRadioButton>(tables, "noServerRB");
    f.chessdbRB = named<QRadioButton>(tables, "chessdbRB");
    f.lichessRB = named<QRadioButton>(tables, "lichessRB");
    for (QRadioButton* b : {f.noServerRB, f.chessdbRB, f.lichessRB}) {
        group->addButton(b);
        servers->addWidget(b);
    }
    f.timeoutLabel = named<QLabel>(tables, "timeoutLabel");
    f.timeoutDoubleSpinBox = named<QDoubleSpinBox>(tables, "timeoutDoubleSpinBox");
    f.timeoutDoubleSpinBox->setDecimals(1);
    // The box works in seconds with one decimal, while the setting is kept in milliseconds. The
    // lower limit of 0.2 thus stands for 200 ms.
    f.timeoutDoubleSpinBox->setRange(0.2, 600.0);
    f.timeoutDoubleSpinBox->setSingleStep(0.1);
    f.timeoutDoubleSpinBox->setSuffix("s");
    servers->addSpacing(12);
    servers->addWidget(f.timeoutLabel);
    servers->addWidget(f.timeoutDoubleSpinBox);
    servers->addStretch(1);
    tablesGrid->addWidget(f.serversLabel, 3, 0);
    tablesGrid->addLayout(servers, 3, 1, 1, 2);
    tablesGrid->setColumnStretch(2, 1);
    layout->addWidget(tables);

    auto* buttons = new QHBoxLayout;
    f.resetBtn = named<QPushButton>(this, "resetBtn");
    // Push buttons in a QDialog are auto-default, so a focused reset button would otherwise answer
    // the Enter key. With this off, Enter goes to the default OK button.
    f.resetBtn->setAutoDefault(false);
    f.okBtn = named<QPushButton>(this, "okBtn");
    f.okBtn->setDefault(true);
    buttons->addWidget(f.resetBtn);
    buttons->addStretch(1);
    buttons->addWidget(f.okBtn);
    layout->addLayout(buttons);
}

// Replaces only texts, tooltips and translated suffixes, so it can run again while the dialog is
// open without touching values or connections.
void LibotDrawResignSetupDlg::languageChange()
{
    Form& f = ui;
    setWindowTitle(tr("Bot Settings"));
    f.abortTimeOutLabel->setText(tr("Abort timeout:"));
    f.abortTimeOutSpinBox->setToolTip(tr("Time in second, set 0 to ignore"));
    f.marginLabel->setText(tr("Move margin:"));
    // The label and its box share one tip, so hovering over either explains the margin. The draw
    // length and start ply tips below work the same way.
    const QString marginTip = tr("Timeleft for engines to think is set as timeleft - margin, spare time for lagging "
                                 "of processing and Internet");
    f.marginLabel->setToolTip(marginTip);
    f.marginDoubleSpinBox->setToolTip(marginTip);

    f.autoAcceptLabel->setText(tr("Auto accept challenges:"));
    f.chess960CheckBox->setText(tr("chess960"));
    f.chessStandardCheckBox->setText(tr("chess"));
    f.whiteCheckBox->setText(tr("white"));
    f.blackCheckBox->setText(tr("black"));
    f.classicalCheckBox->setText(tr("classical"));
    f.otherBotCheckBox->setText(tr("bots"));
    f.casualCheckBox->setText(tr("casual"));
    f.ratedCheckBox->setText(tr("rated"));
    f.ultraBulletCheckBox->setText(tr("ultra bullet"));
    f.bulletCheckBox->setText(tr("bullet"));
    f.blitzCheckBox->setText(tr("blitz"));
    f.rapidCheckBox->setText(tr("rapid"));

    f.drawModeCheckBox->setText(tr("Auto offer draw"));
    f.gameLengthLabel->setText(tr("Game length exceeds:"));
    const QString lengthTip = tr("set 0 to ignore, draw when game lengths exceed");
    f.gameLengthLabel->setToolTip(lengthTip);
    f.adjudicationMaxGameLengthSpinBox->setToolTip(lengthTip);
    f.adjudicationMaxGameLengthSpinBox->setSuffix(tr(" plies"));
    f.drawScoreLabel->setText(tr("Score range:"));
    f.drawScoreSpinBox->setSuffix(tr(" centipawn"));
    f.drawScoreNote->setText(tr("check as [-range, range]"));
    f.drawStartPlyLabel->setText(tr("Work from ply:"));
    const QString startTip = tr("Start checking from this ply");
    f.drawStartPlyLabel->setToolTip(startTip);
    f.drawStartPlySpinBox->setToolTip(startTip);
    f.drawRangePlyLabel->setText(tr("Ply range:"));
    f.drawRangePlyLabel->setToolTip(tr("Check in ply range"));
    f.drawRangePlySpinBox->setToolTip(tr("Check draw in the range"));
    f.drawEgtbLabel->setText(tr("EGTB:"));
    f.drawByEgtbCheckBox->setText(tr("(setup in below part)"));

    f.resignModeCheckBox->setText(tr("Auto resign"));
    f.resignScoreLabel->setText(tr("Score threshold:"));
    f.resignScoreSpinBox->setSuffix(tr(" centipawn"));
    f.resignScoreNote->setText(tr("score must be negative, check as < score"));
    f.resignRangePlyLabel->setText(tr("Ply range:"));
    f.resignRangePlySpinBox->setToolTip(tr("Check resign in the range"));
    f.resignEgtbLabel->setText(tr("EGTB:"));
    f.resignByEgtbCheckBox->setText(tr("(setup in below part)"));

    f.egtbLabel->setText(tr("Setup endgame tablebases (EGTB):"));
    f.syzygyLabel->setText(tr("Syzygy Folders:"));
    f.serversLabel->setText(tr("Online severs:"));
    f.noServerRB->setText(tr("none"));
    f.chessdbRB->setText(tr("Chessdb"));
    f.lichessRB->setText(tr("Lichess"));
    f.timeoutLabel->setText(tr("timeout:"));

    f.resetBtn->setText(tr("Reset to defaults"));
    f.okBtn->setText(tr("OK"));
    // Translated texts differ in width, so the dialog is fitted again after each change of
    // language.
    adjustSize();
}

// Lists the controls that readData fills with their signals blocked. A control bound in
// connectControls by valueChanged or toggled belongs here; left out, it would run its handler and
// save during a reload. The auto-accept boxes are absent because readData does not fill them.
QList<QWidget*> LibotDrawResignSetupDlg::boundControls() const
{
    const Form& f = ui;
    return {f.abortTimeOutSpinBox,   f.marginDoubleSpinBox,   f.drawModeCheckBox,
            f.adjudicationMaxGameLengthSpinBox, f.drawStartPlySpinBox, f.drawRangePlySpinBox,
            f.drawScoreSpinBox,      f.drawByEgtbCheckBox,    f.resignModeCheckBox,
            f.resignRangePlySpinBox, f.resignScoreSpinBox,    f.resignByEgtbCheckBox,
            f.noServerRB,            f.chessdbRB,             f.lichessRB,
            f.timeoutDoubleSpinBox};
}

// Copies the settings into the controls, both at opening and after a reset. It saves nothing and
// does not refresh the marks, so the caller has to do both where needed.
void LibotDrawResignSetupDlg::readData()
{
    const Settings* s = Settings::instance;
    // Returns before any signals are blocked, so no control is left silent by this early exit.
    if (!s) return;
    Form& f = ui;
    const QList<QWidget*> controls = boundControls();
    for (QWidget* w : controls) w->blockSignals(true);
    // Spin boxes clamp what they are given to their range. As signals are blocked, a clamped value
    // is only shown and not written back to the settings.
    f.abortTimeOutSpinBox->setValue(s->lichess_bot_timeout);
    f.marginDoubleSpinBox->setValue(s->lichess_bot_margin);
    f.drawModeCheckBox->setChecked(s->lichess_bot_draw_mode);
    f.adjudicationMaxGameLengthSpinBox->setValue(s->lichess_bot_draw_game_length);
    f.drawStartPlySpinBox->setValue(s->lichess_bot_draw_from_fly);
    f.drawRangePlySpinBox->setValue(s->lichess_bot_draw_range);
    f.drawScoreSpinBox->setValue(s->lichess_bot_draw_score);
    f.drawByEgtbCheckBox->setChecked(s->lichess_bot_draw_egtb);
    f.resignModeCheckBox->setChecked(s->lichess_bot_resign_mode);
    f.resignRangePlySpinBox->setValue(s->lichess_bot_resign_ply_range);
    f.resignScoreSpinBox->setValue(s->lichess_bot_resign_score);
    // The setting is an int shown as a tick: 0 is off and anything else is on. A click later
    // stores exactly 0 or 1.
    f.resignByEgtbCheckBox->setChecked(s->lichess_bot_resign_egtb != 0);
    f.egtbPathEditWidget->setCheckBox(s->lichess_bot_egtb_local);
    // The path comes from the game manager, whereas the tick beside it comes from Settings.
    f.egtbPathEditWidget->setPath(QString::fromStdString(quorvel::GameMng::getSyzygyPathForAdjudication()));
    // A group keeps one button on: an unknown mode needs the exclusivity off to show none.
    const int mode = s->lichess_bot_egtb_online_mode;
    // The position in this array is the stored mode: 0 for none, 1 for Chessdb, 2 for Lichess. The
    // list in connectControls must keep the same order, or a choice would come back as another
    // server.
    QRadioButton* servers[3] = {f.noServerRB, f.chessdbRB, f.lichessRB};
    if (mode >= 0 && mode <= 2) {
        servers[mode]->setChecked(true);
    } else if (QButtonGroup* group = f.noServerRB->group()) {
        group->setExclusive(false);
        for (QRadioButton* b : servers) b->setChecked(false);
        group->setExclusive(true);
    }
    // Converts milliseconds to seconds, so 1500 shows as 1.5. Dividing by 1000.0 and not 1000
    // keeps the fraction.
    f.timeoutDoubleSpinBox->setValue(s->lichess_bot_egtb_online_timeout_ms / 1000.0);
    for (QWidget* w : controls) w->blockSignals(false);
}

// Call once per dialog and after the first readData. A second call would connect the lambdas
// again, and each edit would then be saved twice.
void LibotDrawResignSetupDlg::connectControls()
{
    Form& f = ui;
    // member, then save, then (except for the bot-game boxes) the marks.
    auto bindInt = [this](QSpinBox* box, int Settings::*member, bool marks) {
        // valueChanged fires for changes made by code as well as by the user, which is why
        // readData blocks these boxes. The field is captured as a pointer to member and applied to
        // the current Settings object when the signal arrives.
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, member, marks](int value) {
            if (!Settings::instance) return;
            Settings::instance->*member = value;
            saveSettings();
            if (marks) updateUI();
        });
    };
    auto bindBool = [this](QCheckBox* box, bool Settings::*member) {
        // clicked reports only user actions, so setChecked does not come through here.
        connect(box, &QCheckBox::clicked, this, [this, member](bool on) {
            if (!Settings::instance) return;
            Settings::instance->*member = on;
            saveSettings();
            updateUI();
        });
    };
    bindInt(f.abortTimeOutSpinBox, &Settings::lichess_bot_timeout, false);
    // Connected by hand because bindInt takes only int fields. Like the abort timeout, the margin
    // has no influence on the marks, so updateUI is not called.
    connect(f.marginDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [](double value) {
        if (!Settings::instance) return;
        Settings::instance->lichess_bot_margin = value;
        saveSettings();
    });
    bindBool(f.drawModeCheckBox, &Settings::lichess_bot_draw_mode);
    bindInt(f.adjudicationMaxGameLengthSpinBox, &Settings::lichess_bot_draw_game_length, true);
    bindInt(f.drawScoreSpinBox, &Settings::lichess_bot_draw_score, true);
    bindInt(f.drawStartPlySpinBox, &Settings::lichess_bot_draw_from_fly, true);
    bindInt(f.drawRangePlySpinBox, &Settings::lichess_bot_draw_range, true);
    bindBool(f.drawByEgtbCheckBox, &Settings::lichess_bot_draw_egtb);
    bindBool(f.resignModeCheckBox, &Settings::lichess_bot_resign_mode);
    bindInt(f.resignScoreSpinBox, &Settings::lichess_bot_resign_score, true);
    bindInt(f.resignRangePlySpinBox, &Settings::lichess_bot_resign_ply_range, true);
    // Cannot use bindBool, since this field is an int and not a bool.
    connect(f.resignByEgtbCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (!Settings::instance) return;
        Settings::instance->lichess_bot_resign_egtb = on ? 1 : 0;
        saveSettings();
        updateUI();
    });
    const QList<QRadioButton*> servers{f.noServerRB, f.chessdbRB, f.lichessRB};
    for (int i = 0; i < servers.size(); i++) {
        // The captured index i is the mode that gets stored, so the list order above is part of
        // the saved format.
        connect(servers[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Moving from one server to another emits toggled twice, once for the button going off
            // and once for the one going on. Only the second stores the mode, so a switch saves
            // once.
            if (!on || !Settings::instance) return;
            Settings::instance->lichess_bot_egtb_online_mode = i;
            saveSettings();
            updateUI();
        });
    }
    connect(f.timeoutDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [](double seconds) {
        if (!Settings::instance) return;
        // Adding 0.5 before the cast rounds to the nearest millisecond: 1.5 s gives 1500.5, which
        // is cut to 1500. Without it, a product just below a whole number would lose a
        // millisecond.
        Settings::instance->lichess_bot_egtb_online_timeout_ms = static_cast<int>(seconds * 1000.0 + 0.5);
        saveSettings();
    });
    connect(f.resetBtn, &QPushButton::clicked, this, &LibotDrawResignSetupDlg::reset);
    f.egtbPathEditWidget->setPathEditable(false);
    f.egtbPathEditWidget->browseMode = 2;
    connect(f.egtbPathEditWidget, &PathEditWidget::signalEditingFinished, this,
            &LibotDrawResignSetupDlg::folderEdited);
    connect(f.okBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Loads and connects the auto-accept boxes from one table that pairs each box with its field. To
// add an option here, add a row; updateUI needs a change too if the option belongs to a group that
// must not be empty. Call it once, as a repeat would double the connections.
void LibotDrawResignSetupDlg::setupAutoAccept()
{
    Form& f = ui;
    const struct {
        QCheckBox* box;
        bool Settings::*member;
    } rows[12] = {
        {f.chess960CheckBox, &Settings::lichess_bot_challenge_chess960},
        {f.chessStandardCheckBox, &Settings::lichess_bot_challenge_chess},
        {f.whiteCheckBox, &Settings::lichess_bot_challenge_white},
        {f.blackCheckBox, &Settings::lichess_bot_challenge_black},
        {f.classicalCheckBox, &Settings::lichess_bot_challenge_classical},
        {f.otherBotCheckBox, &Settings::lichess_bot_challenge_bot},
        {f.casualCheckBox, &Settings::lichess_bot_challenge_casual},
        {f.ratedCheckBox, &Settings::lichess_bot_challenge_rated},
        {f.ultraBulletCheckBox, &Settings::lichess_bot_challenge_ultrabullet},
        {f.bulletCheckBox, &Settings::lichess_bot_challenge_bullet},
        {f.blitzCheckBox, &Settings::lichess_bot_challenge_blitz},
        {f.rapidCheckBox, &Settings::lichess_bot_challenge_rapid},
    };
    for (const auto& row : rows) {
        // The box is filled before its handler is connected, so opening the dialog saves nothing.
        if (Settings::instance) row.box->setChecked(Settings::instance->*row.member);
        // Copies the member pointer into the lambda, because the rows array is gone once this
        // method returns. Capturing row by reference would leave the handler reading a dead
        // object.
        connect(row.box, &QCheckBox::toggled, this, [this, member = row.member](bool on) {
            if (!Settings::instance) return;
            Settings::instance->*member = on;
            saveSettings();
            updateUI();
        });
    }
}

// Marks groups of auto-accept boxes where no choice is ticked. It reads the Settings fields and
// not the boxes, so handlers must store their value before calling it.
void LibotDrawResignSetupDlg::updateUI()
{
    const Settings* s = Settings::instance;
    if (!s) return;
    const Form& f = ui;
    // The four groups are colour, variant, rated or casual, and speed. Each pairs whether at least
    // one of its options is on with the boxes to mark. The box for bots stands alone and is in no
    // group, so it is never marked.
    const struct {
        bool any;
        QList<QCheckBox*> boxes;
    } groups[4] = {
        {s->lichess_bot_challenge_white || s->lichess_bot_challenge_black, {f.whiteCheckBox, f.blackCheckBox}},
        {s->lichess_bot_challenge_chess || s->lichess_bot_challenge_chess960,
         {f.chessStandardCheckBox, f.chess960CheckBox}},
        {s->lichess_bot_challenge_rated || s->lichess_bot_challenge_casual, {f.ratedCheckBox, f.casualCheckBox}},
        {s->lichess_bot_challenge_ultrabullet || s->lichess_bot_challenge_bullet || s->lichess_bot_challenge_blitz
             || s->lichess_bot_challenge_rapid || s->lichess_bot_challenge_classical,
         {f.ultraBulletCheckBox, f.bulletCheckBox, f.blitzCheckBox, f.rapidCheckBox, f.classicalCheckBox}},
    };
    for (const auto& g : groups) {
        // An empty style sheet removes an earlier mark. With white and black both off, both boxes
        // get the error style; ticking white alone clears the two of them.
        for (QCheckBox* box : g.boxes) box->setStyleSheet(g.any ? QString() : errorStyleSheetString);
    }
}

// Restores the defaults in Settings first, then shows them. As readData blocks the bound controls,
// their handlers do not run, so the save and the marks need the explicit calls that follow.
void LibotDrawResignSetupDlg::reset()
{
    if (!Settings::instance) return;
    Settings::instance->lichess_reset_draw_resign();
    readData();
    saveSettings();
    updateUI();
}

// Runs when the path widget reports the end of an edit. The tick is stored in Settings first and
// reaches storage with the saveSettings call near the end.
void LibotDrawResignSetupDlg::folderEdited()
{
    if (Settings* s = Settings::instance) s->lichess_bot_egtb_local = ui.egtbPathEditWidget->isCheckedCheckBox();
    const std::string path = quorvel::GameMng::getSyzygyAdjudicationPath();
    // A book is added only while the game manager's tablebase mode is on and the book manager has
    // none for this path and variant, so repeated edits do not pile up duplicates.
    if (quorvel::GameMng::egtbdjudicationMode && !tourMng.bookMng.existPath(quorvel::chessVariant, path)) {
        auto* book = new quorvel::EgtbBook;
        // If the manager refuses the book, it is still owned here and has to be deleted; after a
        // successful add it must not be.
        if (!tourMng.bookMng.add(book)) delete book;
    }
    // Two stores are written: the game manager keeps its own state apart from Settings, so saving
    // one does not cover the other.
    gameMng.save();
    saveSettings();
    updateUI();
}
