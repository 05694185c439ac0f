/*
 * Shows engine-log records as coloured rich-text lines and offers saving, clearing, zoom and board
 * tooltips. A record emitted through signalLog is queued on the emitting thread, then flushPending
 * takes it out on the GUI thread, formatLine turns it into HTML and appendLines inserts it. The
 * log slot skips the queue and appends at once, so it belongs on the GUI thread. pendingMutex
 * guards the queue, its drop count and the flushPosted flag, while logMutex guards changes to the
 * document.
 */
#include "panels/enginelog/plaintextlog.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

// formatLine looks up the lower-cased first word here, so an entry with a capital letter would
// never match.
const QSet<QString> PlainTextLog::loggingKeywords = {"move", "bestmove", "go",    "position", "uciok",
                                                     "ucciok", "error",  "warning", "stop",    "ponderhit"};

namespace {

// The engine-log file of a manager when it exists and is not empty.
QString logFileOf(const std::string& path)
{
    if (path.empty()) return QString();
    const QString file = QString::fromStdString(path);
    // QFileInfo reports size 0 for a missing file too, so missing and empty files both give an
    // empty name, which greys out the menu entry.
    return QFileInfo(file).size() > 0 ? file : QString();
}

}  // namespace

PlainTextLog::PlainTextLog(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Records cross threads by this name in queued connections.
    qRegisterMetaType<quorvel::EngineLog>("quorvel::EngineLog");
    setReadOnly(true);
    // Past this limit Qt removes blocks from the top, so the oldest lines go first.
    document()->setMaximumBlockCount(maxLines);
    // A log has nothing to undo; an undo stack would grow with every line.
    document()->setUndoRedoEnabled(false);
    setupFontSize();
    // The direct connection runs enqueue on the emitting thread. An automatic one would post an
    // event per record from other threads, which the batching is there to avoid.
    connect(this, &PlainTextLog::signalLog, this, &PlainTextLog::enqueue, Qt::DirectConnection);
}

void PlainTextLog::setupFontSize()
{
    QFont f = font();
    const int size = Settings::instance ? Settings::instance->log_font_size : 12;
    // Qt accepts point sizes above 0 only; otherwise the present size stays.
    if (size > 0) f.setPointSize(size);
    setFont(f);
}

void PlainTextLog::clear()
{
    // logMutex is not recursive and appendLines takes it as well, so neither may call the other
    // while holding it.
    QMutexLocker lock(&logMutex);
    QPlainTextEdit::clear();
}

QString PlainTextLog::formatLine(const quorvel::EngineLog& record, bool side, int index, const QString& name) const
{
    const QString text = QString::fromStdString(record.line);
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return QString();

    const QString indexText = showEngineIndex ? QStringLiteral("-%1").arg(index) : QString();
    const bool sent = record.logType == quorvel::LogType::sent;
    // True for side gives reds and false gives greens; within each pair the darker shade marks a
    // line sent to the engine.
    const char* colour = side ? (sent ? "#8B0000" : "#CD5C5C") : (sent ? "#006400" : "#2E8B57");

    QString body = escapeHtml ? text.toHtmlEscaped() : text;
    // Line breaks are replaced after escaping, or the tags themselves would be escaped and shown
    // as text.
    body.replace("\n", "<br/>");
    // Rich text folds runs of blanks into one: engines pad their columns, and
    // the log (and the file it is saved to) is to hold the line as written.
    if (escapeHtml && (text.contains("  ") || text.contains('\t') || text.startsWith(' ') || text.endsWith(' '))) {
        body = QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(body);
    }

    const QString first = words.first().toLower();
    QString highlight;
    // Errors are matched by prefix, so "error:" or "warnings" turns red, while keywords need the
    // whole first word: "bestmove e2e4" turns dark blue, "bestmoves" does not. Red is tested first
    // and wins.
    if (record.logType == quorvel::LogType::error || first.startsWith("error") || first.startsWith("warning")) {
        highlight = "color=\"red\" ";
    } else if (loggingKeywords.contains(first)) {
        highlight = "color=\"darkblue\" ";
    }
    if (!highlight.isEmpty()) body = QStringLiteral("<font %1>%2</font>").arg(highlight, body);

    const QString who = name.isEmpty() ? QString::fromStdString(record.name) : name;
    // One arg call with several values fills the places in a single pass, so a "%1" inside the
    // engine's text stays as written. Chained calls could replace it.
    return QStringLiteral("<font color=\"%1\">%2%3 %4</font> %5")
        .arg(colour, who.toHtmlEscaped(), indexText, sent ? "&lt;" : "&gt;", body);
}

void PlainTextLog::log(const quorvel::EngineLog& record, bool side, int index, const QString& name)
{
    // Counted before the visibility test, so handledCount also advances for records a hidden log
    // discards.
    handled++;
    if (!isVisible() && !keepWhileHidden) return;
    const QString line = formatLine(record, side, index, name);
    if (!line.isEmpty()) appendLines({line});
}

void PlainTextLog::enqueue(const quorvel::EngineLog& record, bool side, int index, const QString& name)
{
    bool post = false;
    {
        QMutexLocker lock(&pendingMutex);
        pending.push_back({record, side, index, name});
        // Older lines would be pushed out of the kept ones by the newer.
        if (pending.size() > maxLines) {
            // With 500 records waiting, the next one pushes out the oldest. The drop is counted
            // here and added to handled at the next flush.
            pending.pop_front();
            pendingDropped++;
        }
        // The record that finds no flush posted sets both flags and posts one; later records just
        // join the queue. The posting itself happens after the lock is released.
        if (!flushPosted) post = flushPosted = true;
    }
    if (post) postToGui(this, [this] { flushPending(); });
}

void PlainTextLog::flushPending()
{
    QVector<Pending> batch;
    long long dropped;
    bool more;
    {
        QMutexLocker lock(&pendingMutex);
        // At most 40 records leave the queue per turn: 100 waiting records go as 40, 40 and 20.
        const int count = std::min(static_cast<int>(pending.size()), linesPerFlush);
        batch = pending.mid(0, count);
        pending.remove(0, count);
        dropped = pendingDropped;
        pendingDropped = 0;
        // The flag stays true while records remain, since this method then posts the next flush
        // itself. Clearing it under the same lock as the emptiness test means a record queued just
        // afterwards posts a new flush and is not stranded.
        more = flushPosted = !pending.isEmpty();
    }
    // Timers and input run between two flushes.
    if (more) postToGui(this, [this] { flushPending(); });
    handled += dropped + batch.size();
    // The batch has already left the queue, so a hidden log without keepWhileHidden discards it
    // here.
    if (!isVisible() && !keepWhileHidden) return;
    QStringList lines;
    lines.reserve(batch.size());
    for (const Pending& p : batch) {
        QString line = formatLine(p.record, p.side, p.index, p.name);
        if (!line.isEmpty()) lines.push_back(std::move(line));
    }
    appendLines(lines);
}

void PlainTextLog::appendLines(const QStringList& lines)
{
    if (lines.isEmpty()) return;
    QMutexLocker lock(&logMutex);
    const QScrollBar* bar = verticalScrollBar();
    // The scroll position is taken as a percentage before inserting, because new lines raise the
    // maximum. At 960 of 1000 the result is 96 and the view follows the new end; at 950 it is 95
    // and the reader's place is kept. A log too short to scroll counts as 100.
    const int position = bar->maximum() == 0 ? 100 : bar->value() * 100 / bar->maximum();
    // Only the newest lines survive the block limit: skip the rest.
    // One edit block: the document lays out once for the whole batch.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (int i = std::max(0, static_cast<int>(lines.size()) - maxLines); i < lines.size(); ++i) {
        // An empty document already has one block, which takes the first line; a new block there
        // would leave a blank line on top. The default formats keep the previous line's formatting
        // out of the new block.
        if (!document()->isEmpty()) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertHtml(lines[i]);
    }
    cursor.endEditBlock();
    if (position > 95) moveCursor(QTextCursor::End);
}

bool PlainTextLog::saveLogToFile(const QString& path)
{
    if (path.isEmpty()) return false;
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing file as it was.
    if (ok) ok = file.write(toPlainText().toUtf8()) >= 0 && file.commit();
    if (ok) return true;

    const QString fileName = QFileInfo(path).fileName();
    QString text;
    QString informative;
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        text = tr("Error or insufficient privileges: The log could not be saved to file \"%1\".").arg(fileName);
        informative = tr("Fix permissions / redo or try to save to other file.");
        break;
    case QFileDevice::TimeOutError:
        text = tr("Time out: The log could not be saved to file \"%1\"").arg(fileName);
        informative = tr("Redo or try to save to other file.");
        break;
    default:
        text = tr("The file \"%1\" could not be saved.").arg(fileName);
        informative = file.errorString();
        break;
    }
    prompts::warning(this, tr("Error"), text, informative);
    return false;
}

bool PlainTextLog::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !Settings::instance || !Settings::instance->log_engine_tooltip) {
        return QPlainTextEdit::event(event);
    }
    auto help = static_cast<QHelpEvent*>(event);
    const QString block = cursorForPosition(viewport()->mapFromGlobal(help->globalPos())).block().text();
    // In "abc < position startpos" the match starts at 5, the blank after the sign, and mid(6)
    // yields "position startpos" for the parser.
    const int found = block.indexOf(" position ");
    if (found > 0) {
        const QString command = block.mid(found + 1);
        std::unique_ptr<quorvel::BoardCore> board(UiLib::parseUCIPositionCmd(quorvel::chessVariant, command));
        if (board) UiLib::showBoardToolTip(board.get(), 10000, this, "");
    }
    // Tooltip events end here even when no position was found, so the base class shows no tooltip
    // of its own while the setting is on.
    return true;
}

void PlainTextLog::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the standard menu. exec at the end blocks until the menu closes, so the
    // pointer keeps it alive long enough.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(tr("Clear"), this, &PlainTextLog::clear);
    menu->addAction(tr("Save..."), this, [this]() {
        prompts::chooser(this, prompts::Pick::saveFile, tr("Save Log"), fileDialogStart(),
                         tr("Text Files (*.txt);;All Files (*.*)"), [this](const QString& path) {
                             rememberFileDialogChoice(path);
                             saveLogToFile(path);
                         });
    });
    menu->addSeparator();
    QAction* tooltips = menu->addAction(tr("Show positions as Tooltips"));
    tooltips->setCheckable(true);
    tooltips->setChecked(Settings::instance && Settings::instance->log_engine_tooltip);
    connect(tooltips, &QAction::triggered, this, []() {
        if (!Settings::instance) return;
        Settings::instance->log_engine_tooltip = !Settings::instance->log_engine_tooltip;
        Settings::instance->save();
    });
    menu->addSeparator();
    // The paths are looked up each time the menu opens, so a log file created since then becomes
    // available; the actions capture their own copies.
    const QString normalLog = logFileOf(gameMng.engineLogPath);
    const QString tourLog = logFileOf(tourMng.engineLogPath);
    QAction* normal = menu->addAction(tr("Open normal log file"), this,
                                      [normalLog]() { QDesktopServices::openUrl(QUrl::fromLocalFile(normalLog)); });
    normal->setEnabled(!normalLog.isEmpty());
    QAction* tour = menu->addAction(tr("Open tournament log file"), this,
                                    [tourLog]() { QDesktopServices::openUrl(QUrl::fromLocalFile(tourLog)); });
    tour->setEnabled(!tourLog.isEmpty());
    menu->addSeparator();
    menu->addAction(tr("Zoom In"), this, [this]() {
        if (!Settings::instance) return;
        Settings::instance->log_font_size++;
        Settings::instance->save();
        setupFontSize();
        // The event lets other log panels follow: EngineLogWidget answers it by calling
        // setupFontSize on its own view.
        CustomEventMng::doEmitCustomEvent(CustomEventType::engineLogFontChanged, 0);
    });
    menu->addAction(tr("Zoom Out"), this, [this]() {
        // Size 6 can still shrink to 5, and at 5 the action does nothing, so zooming out cannot
        // reach 0.
        if (!Settings::instance || Settings::instance->log_font_size < 6) return;
        Settings::instance->log_font_size--;
        Settings::instance->save();
        setupFontSize();
        CustomEventMng::doEmitCustomEvent(CustomEventType::engineLogFontChanged, 0);
    });
    menu->exec(event->globalPos());
}
