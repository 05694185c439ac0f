/*
 * Turns the engine lines of an EvalTableRecord into table cells, with row 0 as the newest line.
 * data fetches the row's line and passes it to a text method for the column; the font, alignment
 * and colour roles depend on the row and column. PV cells that need rich text are left blank here
 * for EvalDelegate, which calls pvText itself. Settings may be absent, and the methods then fall
 * back to defaults.
 */
#include "panels/eval/evaltablemodel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "core/base/types.h"
#include "panels/eval/evaltablerecord.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using quorvel::EngineScore;

EvalTableModel::EvalTableModel(EvalTableRecord* record, QObject* parent)
    : MyAbstractTableModel(parent)
    , tableRecord(record)
{
}

int EvalTableModel::rowCount(const QModelIndex&) const
{
    if (!tableRecord) return 0;
    const int count = Settings::instance ? Settings::instance->eval_count : 500;
    const int lines = static_cast<int>(tableRecord->record.scoreList.size());
    // At least one row is allowed even when the setting is 0 or negative. With 30 lines and a
    // setting of 20, the table shows 20.
    return std::min(lines, std::max(1, count));
}

int EvalTableModel::columnCount(const QModelIndex&) const
{
    return columnTotal;
}

QString EvalTableModel::depthText(const EngineScore& line)
{
    // A negative depth leaves the cell empty. Depth 18 with selDepth 25 reads "18/25", and a
    // selDepth of 0 is left out.
    if (line.depth < 0) return QString();
    QString text = QString::number(line.depth);
    if (line.selDepth != 0) text += QStringLiteral("/%1").arg(line.selDepth);
    return text;
}

QString EvalTableModel::timeText(int ms)
{
    if (ms == 0) return QString();
    if (ms < 1000) return QStringLiteral("%1 ms").arg(ms);
    // Counted arithmetically: a time of day would wrap after 24 hours.
    const qint64 seconds = ms / 1000;
    // 83000 ms gives "01:23". 3725000 ms is 3725 seconds: the minutes are 62 % 60 = 2, so this
    // part is "02:05" and the hour in front makes "1:02:05".
    const QString mmss = QStringLiteral("%1:%2")
                             .arg((seconds / 60) % 60, 2, 10, QChar('0'))
                             .arg(seconds % 60, 2, 10, QChar('0'));
    if (ms < 3600000) return mmss;
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(mmss);
}

QString EvalTableModel::nodesText(int64_t nodes, bool graphicNotation)
{
    if (nodes == 0) return QString();
    // Up to 99999 the count is written in full; 250000 becomes "250K" and 100000000 becomes
    // "100M". With graphicNotation, counts stay in full up to and including 100000000. Division
    // cuts off the remainder, so 250999 is also "250K".
    if (nodes < 100000 || (graphicNotation && nodes <= 100000000)) return QString::number(nodes);
    if (nodes > 99999999) return QStringLiteral("%1M").arg(nodes / 1000000);
    return QStringLiteral("%1K").arg(nodes / 1000);
}

QString EvalTableModel::scoreText(const EngineScore& line) const
{
    if (!line.hasScore()) return QString();
    quorvel::Side side = tableRecord ? tableRecord->side : quorvel::Side::none;
    // The side of the first PV move's piece takes precedence over the record's side. Anything but
    // black is treated as white, including Side::none.
    if (!line.pv.empty()) side = line.pv.front().move.piece.side;
    const bool isWhite = side != quorvel::Side::black;
    const Settings* s = Settings::instance;
    const bool unitPawn = s ? s->score_unit_pawn : true;
    const bool whiteView = s ? s->score_white_view : false;
    return QString::fromStdString(line.score2string(unitPawn, isWhite, whiteView, 2));
}

QString EvalTableModel::trendArrow(int row, const EngineScore& line) const
{
    if (!line.hasScore()) return QString();
    // The search runs towards older lines and has no bound of its own: it relies on lineAt giving
    // an empty line past the last one. If row 0 is multipv 1 with score 35, row 1 is multipv 2 and
    // row 2 is multipv 1 with 20, row 1 is skipped and the arrow points up.
    for (int r = row + 1;; r++) {
        const EngineScore older = tableRecord->lineAt(r);
        if (older.empty()) return QString();
        if (older.multiPv != line.multiPv) continue;
        // A mate distance and centipawns do not compare.
        if (!older.hasScore() || older.mating != line.mating) return QString();
        if (older.score < line.score) return QStringLiteral(" ⇧");
        if (older.score > line.score) return QStringLiteral(" ⇩");
        return QString();
    }
}

QString EvalTableModel::pvText(const EngineScore& line) const
{
    const int notation = Settings::instance ? Settings::instance->notation : 0;
    const bool chess = tableRecord ? quorvel::isChessFamily(tableRecord->variant) : true;
    return QString::fromStdString(
        line.getPVString(static_cast<quorvel::Notation>(notation), quorvel::moveFormat, chess));
}

bool EvalTableModel::delegatePaintsPv(const EngineScore& line) const
{
    if (Settings::instance && Settings::instance->graphicNotation) return true;
    // Statistics count only when their id equals the line's id, the same condition as in
    // EvalDelegate::htmlText.
    return !line.lcStats.fields.empty() && line.lcStats.id == line.id;
}

QVariant EvalTableModel::data(const QModelIndex& index, int role) const
{
    if (!tableRecord || index.row() < 0 || index.column() < 0 || !index.model()) return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const EngineScore line = tableRecord->lineAt(row);
        switch (column) {
        case depthColumn: return depthText(line);
        case multipvColumn: return line.multiPv;
        case scoreColumn: return scoreText(line) + trendArrow(row, line);
        case timeColumn: return timeText(line.time);
        case nodesColumn: return nodesText(line.nodes, Settings::instance && Settings::instance->graphicNotation);
        case wdlColumn: return QString::fromStdString(line.wdlText);
        case tbhitsColumn: return line.tbhits;
        case nnueColumn: return line.nnuehits;
        case movesleftColumn: return line.movesLeft;
        // An empty value keeps the base painting from putting plain text under the delegate's rich
        // text.
        case pvColumn: return delegatePaintsPv(line) ? QVariant() : QVariant(pvText(line));
        default: return QVariant();
        }
    }
    case Qt::FontRole:
        if (row == 0 && column == scoreColumn) {
            QFont font;
            font.setWeight(QFont::Bold);
            return font;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == pvColumn ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (row % 2) return QBrush(UiLib::tableAltenateRowColor);
        return QVariant();
    case Qt::ForegroundRole: {
        // Colour applies to the newest row, and the PV column keeps its default.
        if (row != 0 || column > movesleftColumn) return QVariant();
        std::vector<EngineScore> lines;
        {
            // The list is copied under the lock, so the scan below does not hold it.
            std::lock_guard<std::mutex> lock(tableRecord->mutex);
            lines = tableRecord->record.scoreList.toVector();
        }
        // The first scored line among the four newest sets the colour, so a newest line without a
        // score does not clear it. A score of 0 or less gives red and 1 or more gives blue, in a
        // lighter shade on the dark theme.
        for (size_t i = 0; i < lines.size() && i < 4; i++) {
            if (!lines[i].hasScore()) continue;
            if (lines[i].score < 1) return QColor(0xFF0000);
            const bool dark = Settings::instance && Settings::instance->theme_gen_dark;
            return QColor(dark ? 0x8888FF : 0x0000FF);
        }
        return QVariant();
    }
    default: return QVariant();
    }
}

QVariant EvalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles get no value from here.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case depthColumn: return tr("depth");
    case multipvColumn: return tr("multipv");
    case scoreColumn: return tr("score");
    case timeColumn: return tr("time");
    case nodesColumn: return tr("nodes");
    case wdlColumn: return tr("wdl");
    case tbhitsColumn: return tr("tbhits");
    case nnueColumn: return tr("nnue");
    case movesleftColumn: return tr("movesleft");
    case pvColumn: return tr("pv");
    default: return QVariant();
    }
}
