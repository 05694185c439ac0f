// The chess helpers of UiLib: board pictures, boards from UCI position
// commands, move texts and vector piece outlines.
#include <QBuffer>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "uikit/lib/boardpicturesource.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Smaller requests are raised to this, so a height of 20 yields a picture 50 pixels high.
constexpr int minPictureHeight = 50;

// The PNG of the shown board at a height, as Base64; empty without a source.
QString renderedBoardBase64(int height)
{
    BoardPictureSource* source = BoardPictureSource::get();
    if (!source) return QString();
    height = std::max(height, minPictureHeight);
    QImage image = source->render(height);
    if (image.isNull()) return QString();
    // A source may answer with another height; scaling by height keeps the proportions.
    if (image.height() != height) image = image.scaledToHeight(height, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return QString::fromLatin1(bytes.toBase64());
}

// Squares run from a8 = 0 along each rank to h1 = 63: for 52, 52 % 8 = 4 and 52 / 8 = 6 give "e2".
QString squareName(int square)
{
    return QString(QChar('a' + square % 8)) + QChar('8' - square / 8);
}

// Puts the data's point (31, 16) at the origin, scales by 7/3 and flips y, so (34, 19) becomes (7,
// -7).
QPointF mapped(const double* data)
{
    return QPointF((data[0] - 31) * 7 / 3, (data[1] - 16) * -7 / 3);
}

}  // namespace

void UiLib::board2Image(const quorvel::BoardCore* board, int ply)
{
    if (BoardPictureSource* source = BoardPictureSource::get()) source->showBoard(board, ply);
}

// The board must reach the source before rendering, which draws what the source holds; the source
// is left on this board afterwards. With no picture the result is empty rather than an img tag
// without data.
QString UiLib::board2ImageHtml(const quorvel::BoardCore* board, int ply, int height)
{
    board2Image(board, ply);
    const QString base64 = renderedBoardBase64(height);
    if (base64.isEmpty()) return QString();
    return "<img style='background-color:transparent;' src='data:image/png;base64, " + base64 + "'>";
}

// The board is handed over at once and the lambda does not capture its pointer; what the source
// shows when the timer fires is what gets rendered. Without a picture the tip is the text alone.
void UiLib::showBoardToolTip(const quorvel::BoardCore* board, int ply, QWidget* widget, const QString& text)
{
    if (!widget) return;
    board2Image(board, ply);
    const int height = Settings::instance ? Settings::instance->tooltipHeight : 200;
    // Tied to the widget: a widget gone before the delay ends shows nothing.
    QTimer::singleShot(100, widget, [widget, text, height] {
        QString tip = text;
        const QString base64 = renderedBoardBase64(height);
        if (!base64.isEmpty()) tip += "<img src='data:image/png;base64, " + base64 + "'>";
        QToolTip::showText(QCursor::pos(), tip, widget);
    });
}

// The caller owns the returned board. Null comes back for text that starts with neither command,
// when no board can be created for the variant, and when the board is not valid after the moves.
quorvel::BoardCore* UiLib::parseUCIPositionCmd(quorvel::ChessVariant variant, const QString& text)
{
    static const QString startCmd = QStringLiteral("position startpos");
    static const QString fenCmd = QStringLiteral("position fen ");
    const bool startpos = text.startsWith(startCmd);
    if (!startpos && !text.startsWith(fenCmd)) return nullptr;

    QString fen;
    QString moves;
    if (startpos) {
        moves = text.mid(startCmd.size()).trimmed();
        // Every variant but standard plays on the Chess960 board, whose
        // empty FEN is a random start: "startpos" is the standard start.
        if (variant != quorvel::ChessVariant::standard) {
            fen = QString::fromStdString(quorvel::getOriginFen(quorvel::ChessVariant::standard));
        }
    } else {
        const QString rest = text.mid(fenCmd.size()).trimmed();
        const int at = rest.indexOf(" moves ");
        // Skipping only the space leaves the word "moves" for the shared strip below: "X w moves
        // e2e4" has the marker at 3, giving the FEN "X w" and "moves e2e4".
        if (at >= 1) {
            fen = rest.left(at);
            moves = rest.mid(at + 1);
        } else {
            fen = rest;
        }
    }
    if (moves.startsWith("moves ")) moves = moves.mid(6).trimmed();

    quorvel::BoardCore* board = quorvel::createBoard(variant);
    if (!board) return nullptr;
    board->newGame(fen.toStdString());
    if (!moves.isEmpty()) {
        quorvel::PgnRecord record;
        record.gameID = record.eventID = record.siteID = record.whiteID = record.blackID = -1;
        record.fen = fen.toStdString();
        record.moves = moves.toStdString();
        board->fromMoveList(record, quorvel::Notation::coordinate, quorvel::moveFormat, 19);
    }
    if (!board->isValid()) {
        delete board;
        return nullptr;
    }
    return board;
}

// The result depends on the notation setting: a pawn from e2 to e4 reads "e4" at 0 and "e2e4" at
// 1. Higher settings, and variants outside the chess family, take the move's own coordinate text.
QString UiLib::moveToString(quorvel::MoveFull move, quorvel::ChessVariant variant)
{
    const int notation = Settings::instance ? Settings::instance->notation : 0;
    if (notation > 1 || !quorvel::isChessFamily(variant)) {
        return QString::fromStdString(move.toCoordinateString(variant, quorvel::moveFormat, false));
    }
    // A king that moves two files or more along its rank castles: the
    // standard e1g1 and a Chess960 king onto its own rook alike.
    if (move.piece.type == quorvel::KING && move.from / 8 == move.dest / 8 &&
        std::abs(move.from % 8 - move.dest % 8) >= 2) {
        // On one rank a lower number is a lower file: from e1 = 60, c1 = 58 is the long side and
        // g1 = 62 the short.
        return move.dest < move.from ? QStringLiteral("O-O-O") : QStringLiteral("O-O");
    }
    QString text;
    if (move.piece.type >= quorvel::KING && move.piece.type < quorvel::PAWN) {
        text += QChar::fromLatin1(quorvel::chessPieceType2Char(move.piece.type)).toUpper();
    }
    if (notation == 1) text += squareName(move.from);
    text += squareName(move.dest);
    if (move.promotion != 0) {
        text += "=" + QString(QChar::fromLatin1(quorvel::chessPieceType2Char(move.promotion)).toUpper());
    }
    return text;
}

// The data is a flat run of commands, each followed by its points: 0 moves, 1 draws a line, 2 a
// curve (control point, then end), 4 closes and has no points. No length is passed, so a negative
// command must end the data unless enough closes come first: a count of 3 returns at the third
// close, 0 or 1 at the first. The outline is added to what the path already holds.
void UiLib::dataToBezierPath(QPainterPath& path, const double* data, int count)
{
    if (!data) return;
    for (int i = 0;;) {
        const int command = static_cast<int>(data[i]);
        if (command < 0) return;
        switch (command) {
        case 0:
            path.moveTo(mapped(data + i + 1));
            i += 3;
            break;
        case 1:
            path.lineTo(mapped(data + i + 1));
            i += 3;
            break;
        case 2:
            path.quadTo(mapped(data + i + 1), mapped(data + i + 3));
            i += 5;
            break;
        case 4:
            path.closeSubpath();
            if (count < 2) return;
            --count;
            i += 1;
            break;
        default:
            i += 3;
            break;
        }
    }
}

// Entry 0 is the whole outline and each closed piece follows, so two pieces give three entries and
// null data gives one empty path. Only a negative command ends the reading here.
QList<QPainterPath> UiLib::dataToBezierPaths(const double* data)
{
    QList<QPainterPath> pieces;
    QPainterPath whole;
    QPainterPath current;
    for (int i = 0; data;) {
        const int command = static_cast<int>(data[i]);
        if (command < 0) break;
        switch (command) {
        case 0:
            whole.moveTo(mapped(data + i + 1));
            current.moveTo(mapped(data + i + 1));
            i += 3;
            break;
        case 1:
            whole.lineTo(mapped(data + i + 1));
            current.lineTo(mapped(data + i + 1));
            i += 3;
            break;
        case 2:
            whole.quadTo(mapped(data + i + 1), mapped(data + i + 3));
            current.quadTo(mapped(data + i + 1), mapped(data + i + 3));
            i += 5;
            break;
        case 4:
            whole.closeSubpath();
            current.closeSubpath();
            if (!current.isEmpty()) pieces.append(current);
            // The new path has no current point: the next piece must open with a move, or its
            // first line would start at (0, 0).
            current = QPainterPath();
            i += 1;
            break;
        default:
            i += 3;
            break;
        }
    }
    pieces.prepend(whole);
    return pieces;
}
