/*
 * Rebuilds a scrollable column of labels and tables from what the main game's engines currently
 * hold. Engine output enters through the evaluation slot, which filters it and limits the rate,
 * while player and tab changes trigger a rebuild directly. A rebuild deletes all the old widgets
 * and reads the engines afresh, so nothing is updated in place. The throttle map holds an entry
 * only while its kind and player are cooling down.
 */
#include "panels/stats/statswidget.h"

#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "engine/driver/engine.h"
#include "game/model/game.h"
#include "panels/stats/jsontablewidget.h"
#include "uikit/lib/uilib.h"

namespace {

quorvel::Engine* engineOf(quorvel::Player* player)
{
    // Gives null for a player that isn't an engine and also for a null player, so callers need
    // just one test.
    return dynamic_cast<quorvel::Engine*>(player);
}

}  // namespace

StatsWidget::StatsWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatsWidget"));
    resize(400, 300);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(4);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    // The contents widget was created without a parent; the scroll area takes ownership of it
    // here.
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout->addWidget(scrollArea);

    setStyleSheet(UiLib::transparentStyleSheet);
    scrollArea->setStyleSheet(UiLib::transparentStyleSheet);
    scrollAreaWidgetContents->setStyleSheet(UiLib::transparentStyleSheet);

    CustomEventMng::doConnect(this);
}

StatsWidget::~StatsWidget()
{
    // Unregisters first, so no custom event can start a rebuild while the contents are being torn
    // down.
    CustomEventMng::removeConnect(this);
    clear();
}

void StatsWidget::onEval(int playerId, quorvel::EngineScoreType type, int)
{
    if (!acceptsEval(playerId, type)) return;
    // The kind sits in the low 8 bits and the player above them: kind 1 of player 2 gives 1 | 512
    // = 513. Two engines, or two kinds from one engine, therefore never hold each other back.
    const int key = static_cast<int>(type) | (playerId << 8);
    Throttle& throttle = throttles[key];
    if (throttle.cooling) {
        // Nothing is queued but the flag, because a rebuild reads the engine's full current state.
        // Output at 0, 3 and 7 ms gives one rebuild at 0 and one at about 10 ms.
        throttle.dirty = true;
        return;
    }
    rebuildsByType[size_t(type)]++;
    showData();
    throttle.cooling = true;
    // Passing this as the context object cancels the callback if the widget is destroyed before
    // the time is up.
    QTimer::singleShot(10, Qt::PreciseTimer, this, [this, key, playerId, type]() { coolDown(key, playerId, type); });
}

void StatsWidget::coolDown(int key, int playerId, quorvel::EngineScoreType type)
{
    const bool dirty = throttles[key].dirty;
    // The entry must go before onEval runs again. Left in place, its cooling flag would make that
    // call only mark it dirty, with no timer left to act on it. Once erased, the call rebuilds at
    // once and starts a new cooling period.
    throttles.erase(key);
    // onEval checks again: the game or its players may have changed meanwhile.
    if (dirty) onEval(playerId, type, -1);
}

bool StatsWidget::acceptsEval(int playerId, quorvel::EngineScoreType type) const
{
    if (type != quorvel::EngineScoreType::textLine && type != quorvel::EngineScoreType::json) return false;
    auto window = WindowServices::instance;
    quorvel::Game* game = window ? window->mainGame() : nullptr;
    if (!game || !game->canGamePlay()) return false;
    quorvel::Player* player = game->getPlayer(quorvel::Side::white);
    // White is tried first and black is the fallback; the next line rejects an id that belongs to
    // neither, such as late output from a replaced player.
    if (!player || !player->hasIdNumber(playerId)) player = game->getPlayer(quorvel::Side::black);
    if (!player || !player->hasIdNumber(playerId)) return false;
    auto engine = engineOf(player);
    if (!engine) return false;
    // Output counts only if the engine already holds something of that kind to show.
    return type == quorvel::EngineScoreType::json ? engine->getExtJsonMapSize() > 0 : engine->getStringListSize() > 0;
}

void StatsWidget::onCustomEvent(CustomEvent event)
{
    if (event.type == CustomEventType::playersChanged || event.type == CustomEventType::mainTabChanged) showData();
}

void StatsWidget::showData()
{
    auto window = WindowServices::instance;
    quorvel::Game* game = window ? window->mainGame() : nullptr;
    // Without a main game the previous contents stay on screen.
    if (!game) return;

    // The lock is taken here and not in clear() or the show helpers, which run while it is held;
    // this mutex isn't recursive.
    QMutexLocker locker(&mutex);
    clear();
    for (auto side : {quorvel::Side::white, quorvel::Side::black}) {
        auto engine = engineOf(game->getPlayer(side));
        if (!engine) continue;
        const auto lines = engine->getStringList();
        // An engine that has sent nothing gets no heading either.
        if (lines.empty() && engine->getExtJsonMapSize() == 0) continue;

        // Engine texts are shown as text, never as mark-up.
        showHtmlString(QStringLiteral("<b>%1:</b>").arg(QString::fromStdString(engine->getName()).toHtmlEscaped()));
        for (const auto& [name, table] : engine->getExtJsonTableMap()) showJsonTable(name, table);
        QString text;
        for (const auto& line : lines)
            text += QStringLiteral("* %1<br/>").arg(QString::fromStdString(line).toHtmlEscaped());
        showHtmlString(text);
    }
    // The stretching spacer pushes the content to the top. It is a layout item like the others, so
    // the next clear() removes it too.
    verticalLayout_2->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void StatsWidget::clear()
{
    while (QLayoutItem* item = verticalLayout_2->takeAt(0)) {
        // Taking an item out of a layout deletes neither the item nor its widget, so both are
        // deleted here. For the spacer widget() is null, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
}

void StatsWidget::showHtmlString(const QString& text)
{
    QLabel* label = UiLib::createAccessibilyLabel(text, scrollAreaWidgetContents);
    // The label interprets mark-up, so callers have to escape any engine text before passing it
    // in.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    verticalLayout_2->addWidget(label);
}

void StatsWidget::showJsonTable(const std::string& name, const quorvel::ExtJsonTable& table)
{
    // A table under the default name appears without a caption.
    if (name != quorvel::DefaultTableName)
        showHtmlString(QStringLiteral("<i>%1:</i>").arg(QString::fromStdString(name).toHtmlEscaped()));
    auto widget = new JsonTableWidget(scrollAreaWidgetContents);
    widget->setJsonData(table);
    verticalLayout_2->addWidget(widget);
}
