/*
 * Shows one player's clock and refreshes it from the scene's game. tick() copies what it needs of
 * the player into a ShownPlayer under the game's state lock, then sets the labels, colours and
 * score from that copy and leaves the time to showClockNumber(). The labels are created once in
 * the constructor; setupLayout() may run again later and rebuilds the boxes that arrange them.
 * Colours chosen by tick() are kept in fields, and paintEvent() fills the background from them.
 */
#include "board/clock/clockside.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>

#include <mutex>

#include "board/clock/clocknamelabel.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

using quorvel::Side;

namespace {

// Stands for no score: lastScore starts with it, and a score equal to it is neither taken over nor
// printed.
constexpr int noScoreValue = 0x0FFFFFFF;

// Yields an empty string when there are no settings, which callers treat like a key that is not
// set.
QString settingsValue(const QString& key)
{
    const Settings* s = Settings::instance;
    if (!s || !s->settings) return QString();
    return s->settings->value(key).toString();
}

}  // namespace

// What a clock shows of one player, copied while the game's state lock is
// held: the manager's tick detaches an ended game's players under that lock
// and hands them back to the pool, which deletes them later.
struct ClockSide::ShownPlayer {
    bool present = false;
    bool human = true;
    bool engine = false;
    bool remote = false;
    bool stopped = false;
    unsigned colour = 0;
    int elo = 0;
    std::string name;
    std::string displayName;
    std::string logo;
    std::string countryCode;
    bool hasScore = false;
    quorvel::EngineScore score;

    // withScore: the engine's latest score too (a copy of its evaluation,
    // made only when the clock shows it).
    static ShownPlayer of(const quorvel::Player* player, bool withScore)
    {
        ShownPlayer shown;
        // A null player leaves present false, and tick() then falls back to the last name shown.
        if (!player) return shown;
        shown.present = true;
        shown.human = player->getType() == quorvel::PlayerType::human;
        shown.engine = player->getType() == quorvel::PlayerType::engine;
        shown.name = player->getName();
        shown.displayName = player->getDisplayName();
        // Human is ruled out first, so a person whose name looks remote still counts as human.
        shown.remote = !shown.human && quorvel::RemotePlayer::isRemoteName(shown.name);
        shown.stopped = player->isStopped();
        shown.colour = player->getColor();
        // The strings are std::string copies, so they stay valid once the lock is released and the
        // player is gone.
        if (const auto* engine = dynamic_cast<const quorvel::Engine*>(player)) {
            shown.elo = engine->getConfig().elo;
            shown.logo = engine->getConfig().logo;
            shown.countryCode = engine->getConfig().countryCode;
        }
        if (shown.engine && withScore) {
            if (const auto* comp = dynamic_cast<const quorvel::CompPlayer*>(player)) {
                quorvel::EvalRecord record;
                comp->cloneEvalRecordTo(record);
                // An empty list leaves hasScore false, so tick() keeps the score it had before.
                if (!record.scoreList.empty()) {
                    shown.hasScore = true;
                    shown.score = record.scoreList.front();
                }
            }
        }
        return shown;
    }

    // Completes a settings key: a remote player gives "logo/path_remote", any other non-human one
    // "logo/path_local".
    QString kindKey() const { return human ? "human" : remote ? "remote" : "local"; }
};

QString ClockSide::digitalFontFamily()
{
    // Debian's seven-segment font when it is installed, else any monospace one.
    static const QString family = []() {
        const QString dseg = QStringLiteral("DSEG7 Classic");
        return QFontDatabase().families().contains(dseg) ? dseg : QStringLiteral("monospace");
    }();
    return family;
}

ClockSide::ClockSide(QWidget* parent, Side side_, BoardPurpose purpose_, bool bothSides_)
    : QFrame(parent), side(side_), purpose(purpose_), bothSides(bothSides_)
{
    lastScore.score = noScoreValue;
    marker = new ClickableLabel(this);
    marker->setFixedSize(12, 12);
    marker->setStyleSheet("border:1px solid black");
    nameLbl = new ClockNameLabel(this);
    nameLbl->setObjectName("nameLabel");
    // Names come from engines, servers and the user: never read as mark-up.
    nameLbl->setTextFormat(Qt::PlainText);
    timeLbl = new QLabel(this);
    timeLbl->setObjectName("timeLabel");
    timeLbl->setTextFormat(Qt::RichText);
    logoLbl = new QLabel(this);
    logoLbl->setObjectName("logoLabel");
    logoLbl->hide();
    flagLbl = new QLabel(this);
    flagLbl->setObjectName("flagLabel");
    flagLbl->setFixedSize(24, 12);
    scoreLbl = new QLabel(this);
    scoreLbl->setObjectName("scoreLabel");
    scoreLbl->hide();

    digitalFont = QFont(digitalFontFamily());
    nameLbl->setText(nameText);
    // Needs the labels made above, since it puts them into boxes and sets their fonts.
    setupLayout();
}

ClockSide::~ClockSide()
{
    clearLayouts();
}

// A widget takes one layout at a time, so the old one must go before setupLayout() installs
// another. Deleting the outer box deletes the boxes nested in it too, so the pointers to them are
// cleared together.
void ClockSide::clearLayouts()
{
    // The labels stay: they are children of the side, only the boxes go.
    delete layout();
    row = markerBox = infoBox = infoRow = nullptr;
}

// Arranges marker, flag, logo, name, time and score for the current settings. The clock widget
// calls it again when the clock layout changes, so alignment, fonts and frame have to be set
// afresh here and not just once in the constructor.
void ClockSide::setupLayout()
{
    clearLayouts();
    const Settings* s = Settings::instance;
    const int position = s ? s->clock_position : 0;
    // Compact sides ignore the name position setting: they keep mode 0, name left and time right,
    // with the marker in front.
    const bool compact = purpose == boardPurposeActiveGame || position == 3 || position == 4;
    const bool white = side == Side::white;
    int mode = 0;
    bool markerFirst = true;
    if (!compact) {
        mode = s ? s->clock_namePosition : 0;
        // Black swaps modes 2 and 3, so a pair mirrors itself: with setting 2 white shows name
        // then time, black time then name.
        if (!white && (mode == 2 || mode == 3)) mode = mode == 2 ? 3 : 2;
        // A lone black clock keeps its marker on the left like white; in a pair black's goes to
        // the right.
        markerFirst = white || !bothSides;
    }
    const bool logoOn = s && s->clock_logo && purpose != boardPurposeActiveGame;
    int inner;

    // Modes 4 and 5 stack the labels in one centred column, the name on top in 4 and the time on
    // top in 5.
    if (mode == 4 || mode == 5) {
        auto* mbox = new QVBoxLayout;
        mbox->setSpacing(2);
        mbox->setAlignment(Qt::AlignVCenter);
        mbox->addWidget(marker);
        mbox->addWidget(flagLbl);
        markerBox = mbox;
        auto* ibox = new QVBoxLayout;
        ibox->setSpacing(2);
        if (mode == 4) {
            ibox->addWidget(nameLbl);
            ibox->addWidget(timeLbl);
        } else {
            ibox->addWidget(timeLbl);
            ibox->addWidget(nameLbl);
        }
        ibox->addWidget(scoreLbl);
        for (QLabel* l : {nameLbl, timeLbl, scoreLbl}) {
            l->setSizePolicy(QSizePolicy::Expanding, l->sizePolicy().verticalPolicy());
            l->setAlignment(Qt::AlignCenter);
        }
        infoBox = ibox;
        inner = 0;
    } else {
        auto* mbox = new QHBoxLayout;
        mbox->setSpacing(2);
        // Black of a pair puts the flag before the marker, so the marker sits at the outer edge
        // when the box is on the right.
        if (!white && bothSides) {
            mbox->addWidget(flagLbl);
            mbox->addWidget(marker);
        } else {
            mbox->addWidget(marker);
            mbox->addWidget(flagLbl);
        }
        markerBox = mbox;
        auto* ibox = new QVBoxLayout;
        ibox->setSpacing(0);
        auto* r = new QHBoxLayout;
        r->setSpacing(0);
        // Modes 0 and 2 put the name first; any other mode that gets here puts the time first.
        QLabel* firstLabel = (mode == 0 || mode == 2) ? nameLbl : timeLbl;
        QLabel* secondLabel = firstLabel == nameLbl ? timeLbl : nameLbl;
        r->addWidget(firstLabel);
        r->addWidget(secondLabel);
        firstLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        secondLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        nameLbl->setSizePolicy(QSizePolicy::Expanding, nameLbl->sizePolicy().verticalPolicy());
        timeLbl->setSizePolicy(QSizePolicy::MinimumExpanding, timeLbl->sizePolicy().verticalPolicy());
        // Copied from the name, so this must follow the lines that set the name's policy and
        // alignment.
        scoreLbl->setSizePolicy(nameLbl->sizePolicy());
        scoreLbl->setAlignment(nameLbl->alignment());
        ibox->addLayout(r);
        ibox->addWidget(scoreLbl);
        infoRow = r;
        infoBox = ibox;
        inner = 6;
    }
    infoBox->setContentsMargins(0, 0, 0, 0);

    auto* outer = new QHBoxLayout(this);
    // o is the margin at the outer edge, left for white and right for black; m serves the other
    // three sides. Stacked modes give o 6 and m 0, row modes 6 for both, an active game o 0 and m
    // 6.
    const int o = purpose == boardPurposeActiveGame ? 0 : 6;
    const int m = inner;
    if (white)
        outer->setContentsMargins(o, m, m, m);
    else
        outer->setContentsMargins(m, m, o, m);
    row = outer;

    if (markerFirst) {
        markerBox->setAlignment(marker, Qt::AlignLeft);
        outer->addLayout(markerBox);
        if (logoOn) outer->addWidget(logoLbl);
    }
    outer->addLayout(infoBox);
    // Here markerFirst is false, so the marker was not added above; logo and marker follow the
    // name and time, mirroring white.
    if (!white && bothSides && !compact) {
        if (logoOn) outer->addWidget(logoLbl);
        markerBox->setAlignment(marker, Qt::AlignRight);
        outer->addLayout(markerBox);
    }
    if (!markerFirst && !(!white && bothSides && !compact)) outer->addLayout(markerBox);

    if (purpose != boardPurposeActiveGame && s) {
        QFont font = nameLbl->font();
        // Qt wants a point size above 0, hence the floor of 1. The name's font is set first
        // because the time takes it over when the digital font is off.
        font.setPointSize(qMax(1, s->clockFontSizeText));
        nameLbl->setFont(font);
        scoreLbl->setFont(font);
        QFont timeFont = s->clockFontDigit ? digitalFont : nameLbl->font();
        timeFont.setPointSize(qMax(1, s->clockFontSizeTimer));
        timeLbl->setFont(timeFont);
    }
    if (s && s->clock_border && purpose != boardPurposeActiveGame)
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else
        setFrameStyle(QFrame::NoFrame);
}

// Sets the marker colour, logo and flag. Logo and flag are hidden first and come back only if
// their setting is on and a picture loads, so nothing of an earlier player stays visible.
void ClockSide::setupPlayerColor(const ShownPlayer& player)
{
    const Settings* s = Settings::instance;
    unsigned colour = side == Side::white ? 0xffffffffu : 0xff000000u;
    // A player colour of 0 counts as not set and leaves white or black by side; a human keeps the
    // side's colour whatever the player's own is.
    if (player.present && !player.human && purpose != boardPurposeActiveGame && player.colour != 0)
        colour = player.colour;
    marker->setColor(colour, true);

    QString logoPath, countryCode;
    // The player's own logo and country come first; what is still empty falls back to the setting
    // for its kind. A remote player goes straight to that setting.
    if (player.present) {
        if (player.human) {
            logoPath = QString::fromStdString(gameMng.getHumanLogoPath(side));
            countryCode = QString::fromStdString(gameMng.getHumanCountryCode(side));
        } else if (!player.remote) {
            logoPath = QString::fromStdString(player.logo);
            countryCode = QString::fromStdString(player.countryCode);
        }
        const QString kind = player.kindKey();
        if (logoPath.isEmpty()) logoPath = settingsValue("logo/path_" + kind);
        if (countryCode.isEmpty()) countryCode = settingsValue("logo/countrycode_" + kind);
    }

    logoLbl->hide();
    if (s && s->clock_logo && purpose != boardPurposeActiveGame && !logoPath.isEmpty()) {
        QPixmap pixmap(logoPath);
        // A path that gives no picture leaves the label hidden.
        if (!pixmap.isNull()) {
            logoLbl->setPixmap(pixmap.scaled(s->logo_width, s->logo_height, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation));
            logoLbl->setFixedSize(s->logo_width, s->logo_height);
            logoLbl->show();
        }
    }
    flagLbl->hide();
    if (s && s->clockFlag && purpose != boardPurposeActiveGame) {
        const QPixmap flag = UiLib::getFlag(countryCode);
        if (!flag.isNull()) {
            flagLbl->setPixmap(flag.scaled(s->flag_width, s->flag_height, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
            flagLbl->setFixedSize(s->flag_width, s->flag_height);
            flagLbl->show();
        }
    }
}

// One refresh. It reads the player under the lock, updates the labels without it, and ends with
// the time, because showClockNumber() uses the running flag, tick count and digit colour set on
// the way.
void ClockSide::tick()
{
    if (!scene) return;
    quorvel::Game* game = scene->getGame();
    const bool withScore = Settings::instance && Settings::instance->clock_showScore;
    ShownPlayer player;
    bool live = false;
    quorvel::GameState state = quorvel::GameState::none;
    if (game) {
        // Held for the copy alone: after this block the code must use the copy and not the game's
        // player object, which may be gone by then.
        std::lock_guard<std::mutex> guard(game->stateMutex);
        state = game->getState();
        // Relies on the order of GameState: states after stopped count as no live game.
        live = game->getBoard() && state <= quorvel::GameState::stopped;
        if (live) player = ShownPlayer::of(game->getPlayer(side), withScore);
    }
    // nameText starts as "-" and later holds the last name shown, so an ended game keeps its name
    // while time and score vanish.
    if (!live || !player.present) {
        nameLbl->setText(nameText);
        timeLbl->hide();
        scoreLbl->hide();
        update();
        return;
    }
    // Its parity drives the blinking colon.
    tickCount++;
    setupPlayerColor(player);
    const Settings* s = Settings::instance;

    QString name = QString::fromStdString(player.displayName);
    // Only the default human name is replaced; a name given to the player wins over the one in the
    // settings.
    if (player.human && player.name == quorvel::Human::humanName) {
        const QString own = settingsValue("logo/name_human");
        if (!own.isEmpty()) name = own;
    }
    // A name "Foo" with elo 2800 becomes "Foo, 2800"; an elo of 0 adds nothing.
    if (s && s->clockElo && player.engine && player.elo > 0) name += QString(", %1").arg(player.elo);
    nameText = name;
    nameLbl->setText(name);

    const quorvel::BoardCore* sideBoard =
        game->getAnalysisBoard() && static_cast<int>(game->getGameType()) > 6 ? game->getAnalysisBoard()
                                                                          : game->getBoard();
    // The players make their moves into this board on their own threads.
    // A game that is over has nobody to move.
    quorvel::withBoardLocked(sideBoard, [&](const quorvel::BoardData& b) {
        // 0 means this side is to move, 2 that it is not; all three conditions together decide
        // between them.
        toMove = b.side == side && state < quorvel::GameState::stopped && b.result.isNone() ? 0 : 2;
    });
    // The colon blinks only while the clock runs.
    running = toMove == 0 && state == quorvel::GameState::playing;

    if (purpose == boardPurposeActiveGame) {
        const QColor c = toMove == 0 ? QColor(34, 102, 34) : QColor(Qt::black);
        colorText = colorDigit = c;
        colorBg = Qt::transparent;
    } else if (s) {
        if (toMove == 0) {
            colorText = UiLib::colorWithAlpha(s->clock_color_highlight_text);
            colorDigit = UiLib::colorWithAlpha(s->clock_color_highlight_digit);
            colorBg = UiLib::colorWithAlpha(s->clock_color_highlight_bg);
        } else {
            colorText = UiLib::colorWithAlpha(s->clockColorText);
            colorDigit = UiLib::colorWithAlpha(s->clockColorDigit);
            colorBg = UiLib::colorWithAlpha(s->clockColorBg);
        }
    }
    // Overrides the colours chosen above, so it must come after them; the digits keep theirs.
    if (player.stopped) {
        colorText = Qt::red;
        colorBg = Qt::black;
    }

    bool scoreShown = false;
    if (s && s->clock_showScore && player.engine) {
        // A tick without a new score keeps the previous one, so the label does not vanish while
        // the engine has nothing to report.
        if (player.hasScore && player.score.score != noScoreValue) lastScore = player.score;
        const QString text = lastScore.score == noScoreValue
            ? QString()
            : QString::fromStdString(lastScore.score2string(s->score_unit_pawn, side == Side::white,
                                                            s->score_white_view, 2));
        if (!text.isEmpty()) {
            scoreLbl->setText(text);
            scoreLbl->setStyleSheet(QString("QLabel{color:%1;}").arg(lastScore.score < 0 ? "red" : "blue"));
            scoreShown = true;
        }
    }
    scoreLbl->setVisible(scoreShown);

    nameLbl->setStyleSheet(QString("QLabel{color:%1;}").arg(colorText.name()));
    update();

    if (game->gameTimeController.getTimeController(side).hasClock())
        showClockNumber(game->getTimeLeft(side));
    else
        timeLbl->hide();
}

// Fractions are cut, not rounded: 59.9 counts as 59 seconds. Colours are passed as font tags,
// which work because timeLbl was set to rich text. While the clock runs, odd tick counts give a
// black colon and even ones a gray one.
void ClockSide::showClockNumber(double seconds)
{
    const QString separator = running
        ? QString("<font color=%1>:</font>").arg(tickCount % 2 == 1 ? "black" : "gray")
        : QStringLiteral(":");
    const QString text = UiLib::secondToClockString(static_cast<int>(seconds), separator);
    timeLbl->setText(QString("<font color=%1>%2</font>").arg(colorDigit.name(), text));
    timeLbl->show();
}

void ClockSide::paintEvent(QPaintEvent* event)
{
    // Filled before the base class paints, so the frame ends up on top; an active game's clock
    // gets no fill.
    if (purpose != boardPurposeActiveGame) {
        QPainter painter(this);
        painter.fillRect(rect(), colorBg);
    }
    QFrame::paintEvent(event);
}
