/*
 * Renders a private copy of a board as HTML in a text browser. The copy and the ply mark must be
 * set first; setupMoveList then installs the style sheet, has renderHtml build the page from the
 * records, and restores or moves the scroll position. Each move becomes a link whose target is its
 * index in histList, and a click or hover on it is passed on as a signal for subclasses to handle.
 * The style sheet is cached once for all lists and rebuilt when a setting it was built from
 * changes.
 */
#include "panels/movelist/movelistbasic.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using quorvel::Hist;

// Applied in order, with case respected, to text that is already escaped. A pair's output must not
// contain the key of a later pair, or the markup itself would be rewritten; "Blunder" does not
// match inside the first pair's output because of its capital.
const QList<QPair<QString, QString>> MoveListBasic::redWordReplacements = {
    {"blunder", "<span class='redword'>blunder</span>"},
    {"Blunder", "<span class='redword'>Blunder</span>"},
};

namespace {

// The style sheet with the settings it was built from, shared by all lists.
struct StyleSheetCache {
    // Empty until the first build, which is how an unfilled cache is told apart. Every other field
    // is part of the key: a new setting used in the sheet needs a field here, a test in the
    // comparison and a store after the build.
    QString sheet;
    bool dark = false;
    int fontType = 0;
    int size = 0;
    bool graphic = false;
    // In the order main, after, comment, matching the array in setupStyleSheet.
    unsigned colours[3] = {0, 0, 0};
};
StyleSheetCache styleSheetCache;

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

MoveListBasic::MoveListBasic(QWidget* parent)
    : QTextBrowser(parent)
{
    document()->setIndentWidth(18);
    // Without this QTextBrowser would try to load a target such as "12" as a document and replace
    // the list with it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setStyleSheet(UiLib::transparentStyleSheet);
    connect(this, &QTextBrowser::anchorClicked, this, &MoveListBasic::signalLinkClicked);
    // setupMoveList is virtual, so the signal runs a subclass's override; qOverload<> selects the
    // form without arguments.
    connect(this, &MoveListBasic::signalSetupMoveList, this, qOverload<>(&MoveListBasic::setupMoveList));
    connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, &MoveListBasic::signalMoveHighlighted);
}

MoveListBasic::~MoveListBasic()
{
    // The list owns its copy; the board it was cloned from is left alone.
    delete boardCopy;
}

void MoveListBasic::setupMoveList(quorvel::BoardCore* board, unsigned long ply)
{
    // The old copy goes in and the one to keep comes back. Copy and mark are both set before the
    // render, which reads them together.
    boardCopy = quorvel::Game::cloneBoardFrom(boardCopy, board);
    markedPly = ply;
    setupMoveList();
}

void MoveListBasic::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // The table's column count depends on the width, so a resize needs a new render.
    setupMoveList();
}

void MoveListBasic::newGame()
{
    setupMoveList();
}

bool MoveListBasic::selectMove(int)
{
    setupMoveList();
    return true;
}

QString MoveListBasic::setupStyleSheet()
{
    const Settings* s = Settings::instance;
    const int size = std::max(4, s ? s->move_list_fontSize : 16);
    const bool dark = s && s->theme_gen_dark;
    const int fontType = s ? s->move_list_fontType : 0;
    const bool graphic = s && s->graphicNotation;
    const unsigned colours[3] = {s ? s->move_list_colorMain : 0xff000000u, s ? s->move_list_colorAfter : 0xff666666u,
                                 s ? s->move_list_colorComment : 0xff008800u};
    StyleSheetCache& c = styleSheetCache;
    if (!c.sheet.isEmpty() && c.dark == dark && c.fontType == fontType && c.size == size && c.graphic == graphic &&
        std::equal(colours, colours + 3, c.colours)) {
        return c.sheet;
    }
    // With size 16 the moves are drawn at 18px, comments at 13px and the opening line at 16px. The
    // first arg call below fills %1 to %4 at once, then the two single ones fill %5 and %6 in that
    // order.
    const QString font = QStringLiteral("font-family: %1;%2")
                             .arg(UiLib::getFontName(fontType, graphic), QStringLiteral("font-size:%1px;").arg(size + 2));
    c.sheet = QStringLiteral(
                  "a:link { text-decoration: none; } .numb { %1; } .m { color: #%2; %1;} .l { color: #%3;%1;} "
                  ".cur { color: white; background-color: black; %1 font-weight: bold; } .evaluation { color:red;} "
                  ".vm { color:blue; %1;} .vl { color:darkblue; %1;} "
                  ".brief { color: darkblue; font-family: Times; font-size:%6px;} .redword { color:red;} "
                  ".comment { color:#%4;font-size:%5px;}")
                  .arg(font, UiLib::color2HexString(colours[0]), UiLib::color2HexString(colours[1]),
                       UiLib::color2HexString(colours[2]))
                  .arg(size - 3)
                  .arg(size);
    c.dark = dark;
    c.fontType = fontType;
    c.size = size;
    c.graphic = graphic;
    std::copy(colours, colours + 3, c.colours);
    return c.sheet;
}

QString MoveListBasic::renderHtml()
{
    // Without settings the defaults below show comments but no scores, in running text instead of
    // a table.
    if (!boardCopy) return QString();
    const Settings* s = Settings::instance;
    const bool commentMode = s ? s->move_list_commentMode : true;
    const bool scoreMode = s && s->move_list_scoreMode;
    const bool table = s && s->move_list_onePerLineMode;
    const int notation = s ? s->notation : 0;
    const bool unitPawn = s ? s->score_unit_pawn : true;
    const bool whiteView = s && s->score_white_view;
    const quorvel::CommentComputerInfoType infoType = quorvel::commentComputerInfoType;

    // Must run before the loop, which takes move numbers from plyCounter.
    boardCopy->setupPlyCounters();
    QString html, brief, result;

    if (!boardCopy->gameComment.empty() && commentMode) {
        html += QStringLiteral("<span class='comment'> {%1}</span><br/>\n").arg(text(boardCopy->gameComment).toHtmlEscaped());
    }
    if (table) html += "<table>";

    // Two columns per 140 pixels, at least two, and one for notation 6. A width of 500 gives 500 /
    // 140 = 3, so 6 columns, and a row is closed after every sixth record. The even count keeps
    // move pairs together.
    const int columns = notation == 6 ? 1 : 2 * std::max(1, width() / 140);
    const int count = static_cast<int>(boardCopy->histList.size());
    bool rowOpen = false;
    bool blockOpen = false;
    int prevLevel = 0, prevIndex = 0;

    for (int i = 0; i < count; i++) {
        const Hist& hist = boardCopy->histList[static_cast<size_t>(i)];
        // The mark counts played moves: with markedPly 3, records 0 to 2 are played, record 2 is
        // the current one, and later ones get the paler class. A mark of 0 highlights none.
        const bool played = static_cast<quint64>(i) < markedPly;
        const bool variation = hist.vr.level > 0;
        const QString cls = variation ? (played ? "vm" : "vl") : (played ? "m" : "l");
        const int ply = hist.plyCounter;
        const bool odd = ply % 2 != 0;
        // Ply 4 gives 4 / 2 + 1 = 3, shown as "3."; ply 5 gives 3 as well and, where a number is
        // needed, shows "3...".
        const int moveNumber = ply / 2 + 1;
        bool continuation = false;
        // The comment that opens a side line stands before its first move, as
        // in the game's text.
        const QString lead = hist.leadComment.empty() || !commentMode
                                 ? QString()
                                 : QStringLiteral("<span class='comment'>{%1}</span> ")
                                       .arg(text(hist.leadComment).toHtmlEscaped());

        if (table) {
            if (!odd || hist.vr.flag) {
                html += "<tr>";
                html += QStringLiteral("<td><a class='%1'>%2.</a></td>").arg(played ? "m" : "l").arg(moveNumber);
                rowOpen = true;
            } else {
                continuation = true;
                if (columns == 1) html += "<td>&nbsp;</td>";
            }
        } else {
            // The index is compared too, so that two side lines of the same level get separate
            // blocks. A block is closed before the next opens, so blocks never nest; depth shows
            // only as the margin, 60px at level 2. Returning to level 0 opens none.
            if (hist.vr.level != prevLevel || hist.vr.index != prevIndex) {
                if (blockOpen) html += "</div>";
                blockOpen = hist.vr.level > 0;
                if (blockOpen) html += QStringLiteral("<div style='margin-left: %1px'>").arg(hist.vr.level * 30);
            } else if (odd && !hist.vr.flag) {
                // A second move in the same line follows its partner and needs no number. After a
                // change of line this branch is skipped, so a line that starts on an odd ply still
                // gets one.
                continuation = true;
            }
            html += lead;
            if (!continuation) {
                // No href here: the number is styled like a move but cannot be clicked.
                html += QStringLiteral("<a class='%1'>%2%3</a>").arg(cls).arg(moveNumber).arg(odd ? "...&nbsp;" : ".");
            }
            prevLevel = hist.vr.level;
            prevIndex = hist.vr.index;
        }

        const QString eco = text(boardCopy->getEcoString(hist.hashKey));
        // The last named position wins; positions without a name leave the earlier one standing.
        if (!eco.isEmpty()) brief = eco;

        QString info;
        QString cellAttr;
        // A comment as read already shows its engine text.
        if (scoreMode && !(hist.commentAsRead && commentMode && !hist.comment.empty())) {
            info = text(hist.computingString(infoType, unitPawn, whiteView, 2, true));
            if (!info.isEmpty() && !continuation) cellAttr = "colspan='2'";
        }
        if (!hist.comment.empty() && commentMode) {
            // Engine text and comment share one pair of braces, parted by a semicolon.
            if (!info.isEmpty()) info += "; ";
            info += text(hist.comment);
            if (!continuation) cellAttr = "colspan='2'";
        }
        if (!info.isEmpty()) {
            // Escaped first: the red-word spans are our own markup.
            info = info.toHtmlEscaped();
            for (const auto& pair : redWordReplacements) info.replace(pair.first, pair.second, Qt::CaseSensitive);
            info = QStringLiteral(" <span class='comment'> {%1}</span> \n").arg(info);
        }

        QString symbol;
        if (hist.mes != quorvel::MoveEvaluationSymbol::none) {
            const QString mes = text(quorvel::moveEvaluationSymbol2String(hist.mes));
            if (!mes.isEmpty()) symbol = QStringLiteral(" <span class='evaluation'>%1</span> \n").arg(mes);
        }

        const QString moveText =
            text(boardCopy->toString(hist, static_cast<quorvel::Notation>(notation), quorvel::moveFormat)).toHtmlEscaped();
        QString link;
        if (static_cast<quint64>(i) + 1 == markedPly) {
            link = QStringLiteral("<a class='cur' href='%1'>&nbsp;%2%3&nbsp;</a>\n").arg(i).arg(moveText, symbol);
        } else {
            link = QStringLiteral("<a class='%1' href='%2'> %3%4 </a>\n").arg(cls).arg(i).arg(moveText, symbol);
        }
        link += info;

        if (table) {
            // The three values go in with one arg call, so a "%2" typed in a comment is shown as
            // it is and not taken for a placeholder.
            html += QStringLiteral("%1<td %2>%3</td>").arg(continuation ? "<td>&nbsp;</td>" : "", cellAttr, lead + link);
            if (i % columns == columns - 1) {
                html += "</tr>\n";
                rowOpen = false;
            }
        } else {
            html += link + " ";
        }
    }

    // A record keeps the key of the position before its move: the position
    // after the last one, which names the opening shown, is the board's own.
    const QString lastEco = text(boardCopy->getEcoString(boardCopy->key()));
    if (!lastEco.isEmpty()) brief = lastEco;

    if (table) {
        if (rowOpen) html += "</tr>\n";
        html += "</table>";
    } else if (blockOpen) {
        html += "</div>";
    }

    const quorvel::Result& res = boardCopy->result;
    QString reasonText;
    // For extracomment the reason is the free text in the result; other reasons index
    // reasonStrings, whose order must match the enum.
    if (res.reason == quorvel::ReasonType::extracomment) {
        reasonText = text(res.comment);
    } else if (res.reason != quorvel::ReasonType::noreason) {
        reasonText = quorvel::reasonStrings[static_cast<int>(res.reason)];
    }
    reasonText = reasonText.toHtmlEscaped();
    if (res.result != quorvel::ResultType::noresult) {
        html += "<br/>";
        result = text(quorvel::resultType2String(res.result, false));
        html += result;
        if (res.reason != quorvel::ReasonType::noreason) {
            html += QStringLiteral(" <span class='comment'> {%1}</span> \n").arg(reasonText);
        }
    }

    // Escaped before the reason is appended, because reasonText is escaped already; doing it
    // afterwards would show "&" as "&amp;".
    brief = brief.toHtmlEscaped();
    if (!brief.isEmpty() && !result.isEmpty()) {
        brief += ", " + result;
        if (res.reason != quorvel::ReasonType::noreason) brief += " " + reasonText;
    }
    if (!brief.isEmpty()) html = QStringLiteral("<p><span class='brief'>%1</span></p>").arg(brief) + html;
    // Put in front last, so the headline stands above the opening line.
    if (!headline.isEmpty()) html = QStringLiteral("<h3 style='color:red'>%1</h3>").arg(headline.toHtmlEscaped()) + html;
    return html;
}

void MoveListBasic::setupMoveList()
{
    if (!boardCopy) {
        setHtml(QString());
        return;
    }
    // A render that starts while another one of this list runs is dropped.
    if (!renderMutex.tryLock()) return;
    // Must precede setHtml, since a default style sheet applies only to HTML set after it.
    document()->setDefaultStyleSheet(setupStyleSheet());
    // Read before setHtml, which loses the position.
    const int scroll = verticalScrollBar()->value();
    setHtml(renderHtml());
    // Near the start of a game the top stays in view, even when new moves are followed.
    if (markedPly < 5) {
        moveCursor(QTextCursor::Start);
    } else if (followsNewMoves()) {
        moveCursor(QTextCursor::End);
    } else {
        verticalScrollBar()->setValue(scroll);
    }
    // Reached on every path after the lock; an early return added above would block all later
    // renders.
    renderMutex.unlock();
}
