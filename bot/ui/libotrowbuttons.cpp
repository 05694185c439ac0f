/*
 * Builds the login, timer and challenge buttons for a table row and keeps their text and colour in
 * step with the bot. createButton wires the click to the bot and finishes with updateButton, which
 * can be called again whenever the bot's state changes. The timer and challenge clicks run a modal
 * dialog first and touch the bot's settings or start challenges after it was accepted.
 */
#include "bot/ui/libotrowbuttons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "bot/core/libotmng.h"
#include "bot/ui/libotchallengedlg.h"
#include "bot/ui/libottimerpickupdlg.h"
#include "uikit/lib/prompts.h"

namespace libotrow {

namespace {

// Looks texts up under the context "LiBotBasic", as free functions have no QObject::tr of their
// own.
QString tr(const char* text)
{
    return QCoreApplication::translate("LiBotBasic", text);
}

// The dialog holds references to the bot's two fields, so on acceptance they already carry the new
// choice and a cancel leaves them as they were.
void pickTimer(LiBot* bot)
{
    LibotTimerPickupDlg dialog(bot->autoTimer, bot->timer);
    if (prompts::runDialog(&dialog) != QDialog::Accepted) return;
    // A bot's own timer is a search limit; the game's clock is "auto".
    const quorvel::TimeControlMode mode = bot->timer.timeController.mode;
    // This runs before the save, so the file gets the corrected mode: a bot left in any mode but
    // these three is stored with depth.
    if (mode != quorvel::TimeControlMode::depth && mode != quorvel::TimeControlMode::nodes
        && mode != quorvel::TimeControlMode::movetime) {
        bot->timer.timeController.mode = quorvel::TimeControlMode::depth;
    }
    libotMng.saveToJsonFile(true);
    CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
    bot->timerChanged = true;
}

void setupChallenges(LiBot* bot)
{
    if (bot->name.isEmpty()) return;
    // Asked for before the dialog opens, as the request needs a logged-in bot.
    if (bot->isLoggedIn()) bot->requestUsersStatuses();
    LibotChallengeDlg dialog(bot, &bot->challengeParam);
    if (prompts::runDialog(&dialog) != QDialog::Accepted) return;
    bot->challenge_start();
}

}  // namespace

void updateButton(LiBot* bot, QToolButton* button, int column)
{
    if (!bot || !button) return;
    switch (column) {
    case 0: {
        button->setText(bot->isLoggedIn() ? tr("Go offline") : tr("Go online"));
        // A disabled button is grey whatever the login state, so callers set the enabled state
        // before they call updateButton.
        const QString colour = !button->isEnabled() ? "grey" : bot->isLoggedIn() ? "darkred" : "darkgreen";
        button->setStyleSheet(QString("background-color:%1;color:white;padding:4px;margin:2px").arg(colour));
        button->setFixedSize(70, 30);
        break;
    }
    case 4:
        button->setText(bot->autoTimer ? tr("auto") : QString::fromStdString(bot->timer.timeController.toString()));
        break;
    case 5: {
        const bool challenging = bot->isLoggedIn() && bot->challenge_isWorking();
        button->setText(challenging ? tr("challenging") : tr("challenge"));
        if (challenging) button->setStyleSheet("background-color:darkred;color:white;padding:4px;margin:2px");
        break;
    }
    default:
        break;
    }
}

QToolButton* createButton(LiBot* bot, int column)
{
    if (!bot || (column != 0 && column != 4 && column != 5)) return nullptr;
    if (column == 4 && bot->name.isEmpty()) return nullptr;
    auto* button = new QToolButton;
    button->setObjectName(column == 0 ? "loginBtn" : column == 4 ? "timerBtn" : "challengeBtn");
    // The row's button may be destroyed while a click's timer is still pending; the guarded
    // pointer then turns null and the lambdas skip it.
    QPointer<QToolButton> guard(button);
    if (column == 0) {
        // The bot is the context object, so the connection and the pending timer end with it and
        // neither lambda runs on a deleted bot.
        QObject::connect(button, &QToolButton::clicked, bot, [bot, guard] {
            if (guard) {
                guard->setEnabled(false);
                updateButton(bot, guard, 0);
            }
            // The button stays disabled for 2000 ms against repeated clicks, then shows whichever
            // login state the bot has by then.
            QTimer::singleShot(2000, bot, [bot, guard] {
                if (!guard) return;
                guard->setEnabled(true);
                updateButton(bot, guard, 0);
            });
            if (bot->isLoggedIn()) {
                bot->logout();
            } else {
                bot->login();
            }
        });
    } else if (column == 4) {
        QObject::connect(button, &QToolButton::clicked, bot, [bot] { pickTimer(bot); });
    } else {
        QObject::connect(button, &QToolButton::clicked, bot, [bot] { setupChallenges(bot); });
    }
    updateButton(bot, button, column);
    return button;
}

}  // namespace libotrow
