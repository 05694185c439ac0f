#include "bot/ui/libotrowbuttons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "bot/core/libotmng.h"

namespace libotrow {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LiBotBasic", text);
}

}  // namespace

void updateButton(LiBot* bot, QToolButton* button, int column)
{
    if (!bot || !button) return;
    switch (column) {
    case 0: {
        button->setText(bot->isLoggedIn() ? tr("Go offline") : tr("Go online"));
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
    QPointer<QToolButton> guard(button);
    if (column == 0) {
        QObject::connect(button, &QToolButton::clicked, bot, [bot, guard] {
            if (guard) {
                guard->setEnabled(false);
                updateButton(bot, guard, 0);
            }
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
    } else {
        // The timer and challenge dialogs are not built yet.
        button->setEnabled(false);
        button->setToolTip(QCoreApplication::translate("LiBotBasic", "Not available in this version"));
    }
    updateButton(bot, button, column);
    return button;
}

}  // namespace libotrow
