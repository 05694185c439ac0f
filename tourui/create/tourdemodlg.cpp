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

TourDemoDlg::TourDemoDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();

    timeControllerRecord.cloneFrom(gameMng.demoTourTimeControllerRecord);
    timeControlWidget->setupTimeController(TimeControlWidget::purposeGame, &timeControllerRecord);
    connect(timeControlWidget, &TimeControlWidget::signalDataChanged, this, &TourDemoDlg::setupUI);

    engineSelectorWidget->updatePlayerList({ quorvel::ConfigSelection::uci, quorvel::ConfigSelection::wb,
                                             quorvel::ConfigSelection::mix, quorvel::ConfigSelection::netEngine });
    QStringList names;
    for (const std::string& name : gameMng.demoTourPlayers) names << QString::fromStdString(name);
    engineSelectorWidget->setSelections(names);

    connect(engineSelectorWidget, &EngineSelectorWidget::dataChanged, this, &TourDemoDlg::setupUI);
    setupUI();
}

void TourDemoDlg::buildForm()
{
    setWindowTitle(tr("Demo tournament"));
    auto* layout = new QVBoxLayout(this);

    auto* buttonRow = new QHBoxLayout();
    startBtn = new QPushButton(this);
    startBtn->setObjectName("startBtn");
    startBtn->setMinimumWidth(150);
    startBtn->setDefault(true);
    startBtn->setAutoDefault(false);
    buttonRow->addStretch();
    buttonRow->addWidget(startBtn);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    connect(startBtn, &QPushButton::clicked, this, &TourDemoDlg::on_startBtn_clicked);

    label = new QLabel(tr("Create a simple, quick, infinite tournament with one or multi engines"), this);
    label->setObjectName("label");
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);

    frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    auto* side = new QHBoxLayout();
    timeControlWidget = new TimeControlWidget(frame);
    timeControlWidget->setObjectName("timeControlWidget");
    engineSelectorWidget = new EngineSelectorWidget(frame);
    engineSelectorWidget->setObjectName("engineSelectorWidget");
    // No fixed least width: one below the selector's own would cut the
    // overall options' row and the count above the list.
    // The selector's rows wrap (their height follows the width), and a row
    // that wraps would otherwise take width from the time control's kinds.
    timeControlWidget->setMinimumWidth(timeControlWidget->minimumSizeHint().width());
    side->addWidget(timeControlWidget);
    side->addWidget(engineSelectorWidget, 1);
    frameLayout->addLayout(side);
    errorLabel = new QLabel(tr("At least one engine should be selected"), frame);
    errorLabel->setObjectName("errorLabel");
    errorLabel->setStyleSheet("color:red");
    errorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frameLayout->addWidget(errorLabel);
    layout->addWidget(frame, 1);
}

void TourDemoDlg::setupUI()
{
    const bool playing = gameMng.demoTour_isPlaying();
    startBtn->setText(playing ? tr("Stop current demo") : tr("Start demo"));
    startBtn->setProperty("playing", playing);
    frame->setEnabled(!playing);
    const bool none = !playing && engineSelectorWidget->getSelectedList().empty();
    startBtn->setEnabled(!none);
    errorLabel->setVisible(none);
}

std::vector<std::string> TourDemoDlg::selectionToList(bool) const
{
    std::vector<std::string> names;
    for (const quorvel::Config* config : engineSelectorWidget->getSelectedList()) {
        if (config) names.push_back(config->name);
    }
    return names;
}

void TourDemoDlg::on_startBtn_clicked(bool)
{
    if (startBtn->property("playing").toBool()) {
        gameMng.demoTour_stop();
        CustomEventMng::doEmitCustomEvent(CustomEventType::closeDemoGameTabs, 0);
    } else {
        gameMng.demoTour_init(selectionToList(true), timeControllerRecord);
        CustomEventMng::doEmitCustomEvent(CustomEventType::demoTourNextGame, 0);
    }
    accept();
}
