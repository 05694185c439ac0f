/*
 * Builds the engine log panel: a log view above a row with a side button and a command line.
 * Records emitted through signalLog pass to the log view, while typed text goes to an engine of
 * the current main game. setupUI decides which input controls show; it runs again after language
 * changes, side clicks, sent lines and the custom events for games, players and tabs. The widget
 * registers for those events when built and unregisters when destroyed.
 */
#include "panels/enginelog/enginelogwidget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "engine/driver/engine.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"

namespace {

const char* const lineEditStyle = "QLineEdit { background-color:#22ffffff; }";

}  // namespace

EngineLogWidget::EngineLogWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    setObjectName("EngineLogWidget");
    resize(400, 300);
    auto layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    ui.plainTextEdit = new PlainTextLog(this);
    ui.plainTextEdit->setObjectName("plainTextEdit");
    ui.plainTextEdit->setFrameShape(QFrame::NoFrame);
    ui.plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    layout->addWidget(ui.plainTextEdit);
    auto row = new QHBoxLayout;
    row->setSpacing(2);
    ui.sideBtn = new QToolButton(this);
    ui.sideBtn->setObjectName("sideBtn");
    row->addWidget(ui.sideBtn);
    ui.lineEdit = new QLineEdit(this);
    ui.lineEdit->setObjectName("lineEdit");
    ui.lineEdit->setClearButtonEnabled(true);
    ui.lineEdit->setStyleSheet(lineEditStyle);
    row->addWidget(ui.lineEdit);
    layout->addLayout(row);

    connect(this, &EngineLogWidget::signalLog, ui.plainTextEdit, &PlainTextLog::signalLog);
    connect(ui.sideBtn, &QToolButton::clicked, this, [this]() {
        // Any value other than 1 becomes 1, so the button leaves engineSide at 0 or 1.
        engineSide = engineSide != 1 ? 1 : 0;
        setupUI();
    });
    connect(ui.lineEdit, &QLineEdit::returnPressed, this, &EngineLogWidget::sendTypedLine);
    CustomEventMng::doConnect(this);
    // This comes last because languageChange and the setupUI it calls use the controls created
    // above.
    languageChange();
}

void EngineLogWidget::languageChange()
{
    ui.sideBtn->setToolTip(tr("Engine's side"));
    ui.lineEdit->setPlaceholderText(tr("Send strings directly to engines (enter to send)"));
    setupUI();
}

EngineLogWidget::~EngineLogWidget()
{
    CustomEventMng::removeConnect(this);
}

void EngineLogWidget::clear()
{
    ui.plainTextEdit->clear();
}

void EngineLogWidget::showIdx(bool show)
{
    ui.plainTextEdit->showEngineIndex = show;
}

void EngineLogWidget::keepLinesWhileHidden()
{
    ui.plainTextEdit->keepWhileHidden = true;
}

void EngineLogWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::gameOpened:
    case CustomEventType::playersChanged:
    case CustomEventType::mainTabChanged:
        setupUI();
        break;
    case CustomEventType::engineLogFontChanged:
        ui.plainTextEdit->setupFontSize();
        break;
    case CustomEventType::panelBackgroundChanged:
        ui.lineEdit->setStyleSheet(lineEditStyle);
        break;
    default:
        break;
    }
}

void EngineLogWidget::setupUI()
{
    int engines = 0;
    quorvel::Game* game = WindowServices::currentMainGame();
    // With input disallowed, or no playable game, the count stays 0 and both controls are hidden.
    if (allowEngineInput && game && game->canGamePlay()) {
        for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
            const quorvel::Player* player = game->getPlayer(side);
            if (player && player->getType() != quorvel::PlayerType::human) engines++;
        }
    }
    // A choice of side matters when both players are engines; with one engine, sendTypedLine finds
    // it without the button.
    ui.sideBtn->setVisible(engines == 2);
    if (engines == 2) ui.sideBtn->setText(engineSide == 1 ? tr("white") : tr("black"));
    ui.lineEdit->setVisible(engines > 0);
}

void EngineLogWidget::sendTypedLine()
{
    const std::string text = ui.lineEdit->text().toStdString();
    if (quorvel::Game* game = WindowServices::currentMainGame()) {
        auto white = dynamic_cast<quorvel::Engine*>(game->getPlayer(quorvel::Side::white));
        auto black = dynamic_cast<quorvel::Engine*>(game->getPlayer(quorvel::Side::black));
        // The casts give null for a player that is not an engine. A lone white engine gets the
        // text even when engineSide is 0, and a lone black one even when it is 1; with two
        // engines, 1 picks white and 0 black.
        quorvel::Engine* target = white && (!black || engineSide == 1) ? white : black;
        if (target) target->write(text);
    }
    ui.lineEdit->clear();
    setupUI();
}
