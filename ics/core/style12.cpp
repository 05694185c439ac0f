#include "ics/core/style12.h"

#include <QStringList>

#include "core/board/chessboard.h"

bool isValidServerHandle(const QString& handle)
{
    // Letters and digits of any script, as the login takes the user's own
    // handle; nothing that could pass for markup or a player prefix.
    if (handle.isEmpty() || handle.size() > 30) return false;
    for (const QChar c : handle) {
        if (!c.isLetterOrNumber() && c != '_' && c != '-') return false;
    }
    return true;
}

namespace {

bool validRank(const QString& rank)
{
    if (rank.size() != 8) return false;
    for (QChar c : rank) {
        if (!QStringLiteral("-prnbqkPRNBQK").contains(c)) return false;
    }
    return true;
}

}  // namespace

std::string style12PlacementFen(const Style12& b)
{
    QString fen;
    for (const QString& rank : b.ranks) fen += QString(rank).replace('-', '1');
    fen += b.whiteToMove ? QStringLiteral(" w ") : QStringLiteral(" b ");
    QString rights;
    const char letters[4] = {'K', 'Q', 'k', 'q'};
    for (int i = 0; i < 4; i++) {
        if (b.castling[i]) rights += QChar(letters[i]);
    }
    fen += rights.isEmpty() ? QStringLiteral("-") : rights;
    if (b.enPassantFile < 0) {
        fen += QStringLiteral(" -");
    } else {
        fen += QStringLiteral(" %1%2").arg(QChar('a' + b.enPassantFile)).arg(b.whiteToMove ? 6 : 3);
    }
    fen += QStringLiteral(" %1 %2").arg(b.halfMoves).arg(b.moveNumber);
    return fen.toStdString();
}

std::optional<Style12> parseStyle12(const QString& line, Style12Fault* fault)
{
    auto fail = [fault](Style12Fault why) {
        if (fault) *fault = why;
        return std::optional<Style12>();
    };
    if (fault) *fault = Style12Fault::none;
    if (!line.startsWith(QLatin1String("<12> "))) return fail(Style12Fault::notBoard);
    const QStringList f = line.split(' ');
    if (f.size() < 31) return fail(Style12Fault::tooShort);

    Style12 b;
    for (int i = 0; i < 8; i++) {
        if (!validRank(f.at(1 + i))) return fail(Style12Fault::badField);
        b.ranks[i] = f.at(1 + i);
    }
    if (f.at(9) != QLatin1String("W") && f.at(9) != QLatin1String("B")) return fail(Style12Fault::badField);
    b.whiteToMove = f.at(9) == QLatin1String("W");
    bool ok = true;
    auto number = [&ok, &f](int i) {
        bool good = false;
        const int value = f.at(i).toInt(&good);
        ok = ok && good;
        return value;
    };
    b.enPassantFile = number(10);
    for (int i = 0; i < 4; i++) {
        const QString& right = f.at(11 + i);
        if (right != QLatin1String("0") && right != QLatin1String("1")) return fail(Style12Fault::badField);
        b.castling[i] = right == QLatin1String("1");
    }
    b.halfMoves = number(15);
    b.gameNumber = number(16);
    b.white = f.at(17);
    b.black = f.at(18);
    b.relation = number(19);
    b.baseMinutes = number(20);
    b.incrementSeconds = number(21);
    number(22);
    number(23);
    b.whiteMs = number(24);
    b.blackMs = number(25);
    b.moveNumber = number(26);
    b.verboseMove = f.at(27);
    b.prettyMove = f.at(29);
    if (!ok || b.enPassantFile < -1 || b.enPassantFile > 7 || b.halfMoves < 0 || b.moveNumber < 1) {
        return fail(Style12Fault::badField);
    }
    if (!isValidServerHandle(b.white) || !isValidServerHandle(b.black)) return fail(Style12Fault::badHandle);

    quorvel::ChessBoard board(quorvel::ChessVariant::standard);
    board.newGame(style12PlacementFen(b));
    if (!board.isValid()) return fail(Style12Fault::invalidPosition);
    b.fen = board.getFen(false, false);
    return b;
}

QString Style12::moveText(bool* san) const
{
    *san = false;
    if (prettyMove == QLatin1String("none")) return QString();
    if (prettyMove.startsWith(QLatin1String("O-O"))) {
        *san = true;
        return prettyMove;
    }
    const int slash = verboseMove.indexOf('/');
    QString text = slash > 0 ? verboseMove.mid(slash + 1) : verboseMove;
    return text.remove('-');
}
