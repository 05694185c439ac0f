/*
 * Lets the user pick engines and a time control for a demo run, or end the run in progress, with
 * one button for both. The constructor builds the widgets, fills them from gameMng's demo settings
 * and connects their change signals to setupUI, which works out the enabled and visible state
 * afresh from gameMng and the selection. The state that setupUI leaves on the button decides what
 * a click does.
 */
#include "tourui/create/tourdemodlg.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/windowdialogs/engineselectorwidget.h"
#include "engine/config/config.h"
#include "game/mng/analysisgamemng.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"

TourDemoDlg::TourDemoDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    // Comes first, because the code below dereferences the ui pointers it fills.
    buildForm();

    // The dialog works on its own copy. The widget receives this member's address, so the record
    // is filled before that call and has to outlive the widget's use of it.
    timeControllerRecord.cloneFrom(gameMng.demoTourTimeControllerRecord);
    ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeGame, &timeControllerRecord);
    connect(ui.timeControlWidget, &TimeControlWidget::signalDataChanged, this, &TourDemoDlg::setupUI);

    ui.engineSelectorWidget->updatePlayerList({ quorvel::ConfigSelection::uci, quorvel::ConfigSelection::wb,
                                             quorvel::ConfigSelection::mix, quorvel::ConfigSelection::netEngine });
    QStringList names;
    for (const std::string& name : gameMng.demoTourPlayers) names << QString::fromStdString(name);
    ui.engineSelectorWidget->setSelections(names);

    // Connected after setSelections, so restoring the ticks does not run setupUI from here;
    // languageChange below makes the first call, once the form is complete.
    connect(ui.engineSelectorWidget, &EngineSelectorWidget::dataChanged, this, &TourDemoDlg::setupUI);
    languageChange();
}

void TourDemoDlg::languageChange()
{
    setWindowTitle(tr("Demo tournament"));
    ui.label->setText(tr("Create a simple, quick, infinite tournament with one or multi engines"));
    ui.errorLabel->setText(tr("At least one engine should be selected"));
    setupUI();
}

void TourDemoDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);

    auto* buttonRow = new QHBoxLayout();
    ui.startBtn = named<QPushButton>(this, "startBtn");
    ui.startBtn->setMinimumWidth(150);
    ui.startBtn->setDefault(true);
    ui.startBtn->setAutoDefault(false);
    buttonRow->addStretch();
    buttonRow->addWidget(ui.startBtn);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    connect(ui.startBtn, &QPushButton::clicked, this, &TourDemoDlg::onStartClicked);

    ui.label = named<QLabel>(this, "label");
    QFont italic = ui.label->font();
    italic.setItalic(true);
    ui.label->setFont(italic);
    ui.label->setAlignment(Qt::AlignCenter);
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.label);

    ui.frame = named<QFrame>(this, "frame");
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* frameLayout = new QVBoxLayout(ui.frame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    auto* side = new QHBoxLayout();
    ui.timeControlWidget = named<TimeControlWidget>(ui.frame, "timeControlWidget");
    ui.engineSelectorWidget = named<EngineSelectorWidget>(ui.frame, "engineSelectorWidget");
    // No fixed least width: one below the selector's own would cut the
    // overall options' row and the count above the list.
    // The selector's rows wrap (their height follows the width), and a row
    // that wraps would otherwise take width from the time control's kinds.
    ui.timeControlWidget->setMinimumWidth(ui.timeControlWidget->minimumSizeHint().width());
    side->addWidget(ui.timeControlWidget);
    side->addWidget(ui.engineSelectorWidget, 1);
    frameLayout->addLayout(side);
    ui.errorLabel = named<QLabel>(ui.frame, "errorLabel");
    ui.errorLabel->setStyleSheet("color:red");
    ui.errorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frameLayout->addWidget(ui.errorLabel);
    layout->addWidget(ui.frame, 1);
}

void TourDemoDlg::setupUI()
{
    const bool playing = gameMng.demoTour_isPlaying();
    ui.startBtn->setText(playing ? tr("Stop current demo") : tr("Start demo"));
    // onStartClicked reads this property back, so a click does what the caption says even if the
    // demo has ended in the meantime.
    ui.startBtn->setProperty("playing", playing);
    ui.frame->setEnabled(!playing);
    // A running demo does not count as lacking engines, so Stop stays enabled with nothing ticked.
    // When idle, an empty selection disables Start and shows the red text.
    const bool none = !playing && ui.engineSelectorWidget->getSelectedList().empty();
    ui.startBtn->setEnabled(!none);
    ui.errorLabel->setVisible(none);
}

std::vector<std::string> TourDemoDlg::selectionToList(bool) const
{
    // The bool argument has no effect, and null entries of the selection are skipped.
    std::vector<std::string> names;
    for (const quorvel::Config* config : ui.engineSelectorWidget->getSelectedList()) {
        if (config) names.push_back(config->name);
    }
    return names;
}

void TourDemoDlg::onStartClicked()
{
    if (ui.startBtn->property("playing").toBool()) {
        gameMng.demoTour_stop();
        CustomEventMng::doEmitCustomEvent(CustomEventType::closeDemoGameTabs, 0);
    } else {
        // Names and time control are handed over before the event goes out, so its handlers find
        // the new tournament set up.
        gameMng.demoTour_init(selectionToList(true), timeControllerRecord);
        CustomEventMng::doEmitCustomEvent(CustomEventType::demoTourNextGame, 0);
    }
    accept();
}
