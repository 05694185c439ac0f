/*
 * Turns the engine lines held in the table's shared record into exported cell text, an HTML
 * heading, a PGN and a board tooltip. Each path takes its own copy of a line through lineAt, which
 * locks the record's mutex just for the copy, and treats a depth of zero or less as no line. The
 * PGN and the tooltip then read the variant under the same mutex, make a board for it and replay
 * the line from its own root. Cells and events not handled here go to the base class.
 */
#include "panels/eval/evaltableview.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>

#include "core/board/boardcore.h"
#include "engine/player/compplayer.h"
#include "engine/pool/playermng.h"
#include "game/model/game.h"
#include "panels/eval/evaltablemodel.h"
#include "panels/eval/evaltablerecord.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Starts the board from the line's root and plays its PV up to the first
// move the board refuses.
void playLine(quorvel::BoardCore* board, const quorvel::EngineScore& line)
{
    // The line carries its own root FEN, so the replay does not depend on the game's present
    // position, and a board used before starts afresh.
    board->newGame(line.fen);
    for (const quorvel::HistBasic& move : line.pv) {
        // Later moves assume this one was played, so a refusal ends the replay: if the third of
        // five moves is refused, the board stays after the second.
        if (!board->checkMake(move.move.from, move.move.dest, move.move.promotion)) break;
    }
}

// Gives null for a view without a model or with a model of another class, so callers test the
// result before they use it.
EvalTableModel* evalModel(const QAbstractItemModel* model)
{
    return qobject_cast<EvalTableModel*>(const_cast<QAbstractItemModel*>(model));
}

// The horizontal scroll bar counts while it shows (one line per line of
// play keeps it there): wrapped or cut lines need none.
int heightForRows(const QTableView* view, int rows)
{
    const QHeaderView* header = view->horizontalHeader();
    const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
    const QScrollBar* bar = view->horizontalScrollBar();
    // With a frame of 1, a header of 20, rows of 18 and no scroll bar, four rows ask for 2 + 20 +
    // 72 = 94 pixels.
    return 2 * view->frameWidth() + headerHeight + rows * view->verticalHeader()->defaultSectionSize() +
           (bar->isVisibleTo(view) ? bar->sizeHint().height() : 0);
}

}  // namespace

EvalTableView::EvalTableView(QWidget* parent)
    : ExportTableView(parent)
{
    cellAlign = "left";
}

QSize EvalTableView::minimumSizeHint() const
{
    return {ExportTableView::minimumSizeHint().width(), heightForRows(this, 1)};
}

QSize EvalTableView::sizeHint() const
{
    return {ExportTableView::sizeHint().width(), heightForRows(this, 4)};
}

EvalTableView::~EvalTableView()
{
    delete tooltipBoard;
}

QString EvalTableView::cell2Text(QAbstractItemModel* model, int row, int column, bool html) const
{
    EvalTableModel* m = evalModel(model);
    if (m && m->tableRecord && column == EvalTableModel::pvColumn) {
        const quorvel::EngineScore line = m->tableRecord->lineAt(row);
        if (line.depth > 0) {
            const QString text = m->pvText(line);
            return html ? QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped()) : text;
        }
    }
    return ExportTableView::cell2Text(model, row, column, html);
}

// The FEN paragraph is made first and the name is put in front of it, so a line whose player is no
// longer found still exports its position.
QString EvalTableView::topHtmlBody() const
{
    EvalTableModel* m = evalModel(model());
    if (!m || !m->tableRecord) return QString();
    const quorvel::EngineScore line = m->tableRecord->lineAt(0);
    if (line.depth <= 0) return QString();
    QString html = QStringLiteral("<p>FEN: %1</p>").arg(QString::fromStdString(line.fen).toHtmlEscaped());
    quorvel::Player* player = quorvel::playerMng.getPlayer(line.id);
    if (!player) return html;
    html = QStringLiteral("<h1>%1</h1>\n").arg(QString::fromStdString(player->getDisplayName()).toHtmlEscaped()) + html;
    if (auto comp = dynamic_cast<quorvel::CompPlayer*>(player)) {
        const int notation = Settings::instance ? Settings::instance->notation : 0;
        const std::string special =
            comp->getSpecialString(static_cast<quorvel::Notation>(notation), quorvel::moveFormat);
        if (!special.empty()) html += QStringLiteral("<p>%1</p>").arg(QString::fromStdString(special).toHtmlEscaped());
    }
    return html;
}

QString EvalTableView::pgnOfRow(int row) const
{
    EvalTableModel* m = evalModel(model());
    if (row < 0 || !m || !m->tableRecord) return QString();
    const quorvel::EngineScore line = m->tableRecord->lineAt(row);
    if (line.depth <= 0) return QString();
    quorvel::ChessVariant variant;
    {
        // lineAt has released this mutex by now; a std::mutex cannot be locked twice by one
        // thread, so the two must not be nested.
        std::lock_guard<std::mutex> lock(m->tableRecord->mutex);
        variant = m->tableRecord->variant;
    }
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(variant));
    if (!board) return QString();
    playLine(board.get(), line);
    const quorvel::PgnRecord record;
    return QString::fromStdString(board->toPgn(&record));
}

QString EvalTableView::getPGNForCurrentPointedRow() const
{
    return pgnOfRow(UiLib::pointerAtRow(this));
}

bool EvalTableView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !Settings::instance || !Settings::instance->pv_tooltip) {
        return ExportTableView::event(event);
    }
    const int row = UiLib::pointerAtRow(this);
    EvalTableModel* m = evalModel(model());
    if (row < 0 || !m || !m->tableRecord) return ExportTableView::event(event);
    const quorvel::EngineScore line = m->tableRecord->lineAt(row);
    // Returning true ends the event here, so a row without a line gets no tooltip from the base
    // class either.
    if (line.depth <= 0) return true;
    quorvel::ChessVariant variant;
    {
        std::lock_guard<std::mutex> lock(m->tableRecord->mutex);
        variant = m->tableRecord->variant;
    }
    // The board is kept from one tooltip to the next and made anew just when the variant differs;
    // the destructor deletes the last one.
    if (tooltipBoard && tooltipBoard->variant != variant) {
        delete tooltipBoard;
        tooltipBoard = nullptr;
    }
    if (!tooltipBoard) tooltipBoard = quorvel::Game::createBoard(variant);
    if (!tooltipBoard) return true;
    playLine(tooltipBoard, line);
    UiLib::showBoardToolTip(tooltipBoard, static_cast<int>(tooltipBoard->histList.size()), this, "");
    return true;
}
