/*
 * Parses single text lines from a chess server into game and player records, and sorts lines into
 * kinds the caller can act on. classifyLine only names a list row; its fields are read by a
 * separate call to parseGamesRow or parsePlayersLine. The caller tells classifyLine whether a list
 * is arriving, because the same text can mean something else outside one. Words are mostly handled
 * as QStringRef views, so the string they point into has to outlive them.
 */
#include "ics/core/icslines.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace ics {

namespace {

bool startsWithDigit(QStringView word)
{
    return !word.isEmpty() && word.at(0) >= '0' && word.at(0) <= '9';
}

int ratingOf(const QStringRef& word)
{
    // toInt gives 0 unless the whole word is a number, so both "++++" and "1500P" yield 0.
    return startsWithDigit(word) ? word.toInt() : 0;
}

bool startsWithLetter(const QStringRef& word)
{
    return !word.isEmpty() && word.at(0).isLetter();
}

// The parts between runs of white space; views into text, no copies.
QVector<QStringRef> splitAtSpaces(const QString& text)
{
    QVector<QStringRef> parts;
    int start = -1;
    // Runs one step past the end so that a word touching the end is closed too; the size test
    // comes first and keeps at(i) in range.
    for (int i = 0; i <= text.size(); i++) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            parts.append(text.midRef(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return parts;
}

}  // namespace

std::optional<IcsGame> parseGamesRow(const QString& line)
{
    const int a = line.indexOf('[');
    const int b = line.indexOf(']');
    // At least four characters must lie between the brackets, which makes typeField.at(1) valid. A
    // missing bracket or a reversed pair fails here too.
    if (a < 1 || b < 1 || b - a < 5) return std::nullopt;
    const QString typeField = line.mid(a + 1, b - a - 1);
    const QChar kind = typeField.at(1);
    if (kind == 'w' || kind == 'x' || kind == 'z' || (kind >= 'A' && kind <= 'Z')) return std::nullopt;
    // Views into the line: a list has thousands of rows.
    const QVector<QStringRef> before = line.leftRef(a).split(' ', Qt::SkipEmptyParts);
    // The words are taken by position: number, white's rating, white, black's rating, black. A
    // handle that starts with a digit is refused below, which catches rows whose columns have
    // shifted.
    if (before.size() < 5) return std::nullopt;
    bool ok = false;
    const int gameNumber = before.at(0).toInt(&ok);
    if (!ok || gameNumber < 0 || gameNumber > 999) return std::nullopt;
    const QStringRef& white = before.at(2);
    const QStringRef& black = before.at(4);
    if (!startsWithLetter(white) || !startsWithLetter(black)) return std::nullopt;
    const QVector<QStringRef> after = line.midRef(b + 1).split(' ', Qt::SkipEmptyParts);
    // The move number is the last word of the row: 11 in "2:05 - 1:57 (39-39) W: 11". A last word
    // that is no number gives 0.
    const int moveNumber = after.isEmpty() ? 0 : after.last().toInt();
    return IcsGame(gameNumber, white.toString(), black.toString(), typeField, ratingOf(before.at(1)),
                   ratingOf(before.at(3)), moveNumber);
}

QList<IcsPlayer> parsePlayersLine(const QString& line)
{
    // This copy must live as long as parts, which holds views into it. Turning dots into blanks
    // splits "1803.Fred(U)" into the rating 1803 and the handle Fred(U).
    QString text = line;
    text.replace('.', ' ');
    const QVector<QStringRef> parts = splitAtSpaces(text);
    QList<IcsPlayer> players;
    // Takes the words two at a time; a last word without a partner is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringRef& rating = parts.at(i);
        QStringRef handle = parts.at(i + 1);
        IcsPlayer player;
        player.elo = !rating.isEmpty() && rating.at(0).isNumber() ? rating.toInt() : 0;
        const int paren = handle.indexOf('(');
        if (paren > 0) {
            // Has to be read before the handle is cut. Only the one character after the first
            // parenthesis counts: "Fred(U)" gives type U and name Fred.
            player.type = handle.mid(paren + 1, 1).toString();
            handle.truncate(paren);
        }
        player.name = handle.toString();
        players.append(player);
    }
    return players;
}

QString clippedForShow(const QString& text, int max)
{
    if (text.size() <= max) return text;
    // The note comes on top of max: 2500 characters with a max of 2000 give the first 2000 and a
    // note of 500 more.
    return text.left(max) + QStringLiteral(" [%1 more characters]").arg(text.size() - max);
}

bool isStyle12Line(const QString& line)
{
    return line.startsWith(QLatin1String("<12> "));
}

bool mayWaitForLaterBoards(const QString& line)
{
    int at = line.startsWith(QLatin1String("fics% ")) ? 6 : 0;
    while (at < line.size() && line.at(at) == ' ') at++;
    if (at == line.size()) return true;
    const QChar c = line.at(at);
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return false;
    return !line.contains(QLatin1String("seek"));
}

LineInfo classifyLine(const QString& rawLine, bool gameListing, bool playerListing, bool (*isBoard)(const QString&))
{
    LineInfo info;
    info.line = rawLine.startsWith(QLatin1String("fics% ")) ? rawLine.mid(6) : rawLine;
    const QString& line = info.line;
    // Views into the line: a busy server sends thousands of lines a second.
    const QVector<QStringRef> words = line.splitRef(' ', Qt::SkipEmptyParts);
    // A blank line stays ignored. The first() and last() calls below rely on at least one word
    // being there.
    if (words.isEmpty()) return info;
    // Compares whole words, so "unrated" does not count as "rated".
    auto has = [&words](const char* word) {
        const QLatin1String text(word);
        return std::any_of(words.begin(), words.end(), [&text](const QStringRef& w) { return w == text; });
    };
    // Returns a copy of info, so number, speaker and the other extra fields must be set before
    // this is called.
    auto set = [&info](LineKind kind, const QString& text = QString()) {
        info.kind = kind;
        info.text = clippedForShow(text);
        return info;
    };

    // The list rules come first and apply only while that list is arriving; otherwise a line of
    // the same shape falls through to the rules below.
    if (gameListing) {
        if (words.size() >= 13 && (has("W:") || has("B:")) && startsWithDigit(words.first()) &&
            startsWithDigit(words.last())) {
            return set(has("(Exam.") ? LineKind::ignored : LineKind::gamesRow);
        }
        if (has("games") && has("displayed") && line.contains(QLatin1String(" games displayed "))) {
            return set(LineKind::gamesListEnd);
        }
    }
    if (playerListing) {
        if (has("players") && has("displayed") && line.contains(QLatin1String(" players displayed "))) {
            return set(LineKind::playersListEnd);
        }
        if (line.size() > 20) {
            // Reads fixed columns: in "1803.Fred" the positions 3, 4 and 5 hold the last digit,
            // the dot and the F. The length test above keeps them in range.
            const QChar c3 = line.at(3), c4 = line.at(4), c5 = line.at(5);
            if ((c3.isDigit() || c3 == '-' || c3 == '+') && (c4 == '.' || c4 == ' ') && c5.isLetter() &&
                !line.contains('[')) {
                return set(LineKind::playersLine);
            }
        }
    }
    if (isBoard ? isBoard(line) : isStyle12Line(line)) return set(LineKind::board);
    if (has("seeking") && has("(\"play")) return set(LineKind::seek);
    if (line.startsWith(QLatin1String("{Game "))) {
        if (!has("Creating")) return set(LineKind::gameDone);
        // The word after "{Game" is the number; a missing word leaves -1, and one that is not
        // numeric gives 0.
        info.number = words.size() > 1 ? words.at(1).toInt() : -1;
        info.rated = has("rated");
        info.speed = has("lightning") ? QStringLiteral("lightning") : has("blitz") ? QStringLiteral("blitz")
                                                                                  : QStringLiteral("standard");
        return set(LineKind::gameCreating);
    }
    if (line.startsWith(QLatin1String("Removing game "))) {
        if (words.size() < 5) return set(LineKind::ignored);
        info.number = words.at(2).toInt();
        return set(LineKind::gameRemoved);
    }
    if ((has("seek") && has("available") && has("not")) ||
        (words.first() == QLatin1String("Match") && has("request") && has("formula"))) {
        info.seekRefused = has("seek");
        return set(LineKind::refusal, line.startsWith(QLatin1String("fics%")) ? line.mid(6) : line);
    }
    if (line.startsWith(QLatin1String("Your seek has been posted with index"))) return set(LineKind::seekPosted, line);
    // Matches by word position, as in "Bob accepts the match" or "Bob would like to abort the
    // game"; the count test covers at(4).
    if (words.size() >= 5 && ((words.at(1) == QLatin1String("accepts") && words.at(2) == QLatin1String("the") &&
                               words.at(3) == QLatin1String("match")) ||
                              (words.at(1) == QLatin1String("would") && words.at(2) == QLatin1String("like") &&
                               words.at(4) == QLatin1String("abort")))) {
        return set(LineKind::information, line);
    }
    // Chat needs its verb as the second word. With fewer than three words w stays empty and
    // matches none of the verbs.
    const QString w = words.size() >= 3 ? words.at(1).toString() : QString();
    if (w == QLatin1String("says:") || w == QLatin1String("shouts:") ||
        (w == QLatin1String("tells") && has("you:"))) {
        const int p = line.indexOf(w);
        if (p <= 0) return set(LineKind::ignored);
        info.speaker = clippedForShow(line.left(p - 1), 64);
        // Skips the verb and its blank, and for "tells" also the five characters of "you: ". In
        // "Bob tells you: hi" p is 4, so the text starts at 4 + 5 + 1 + 5 = 15, the "h".
        const int from = p + w.size() + 1 + (w == QLatin1String("tells") ? 5 : 0);
        return set(LineKind::chat, line.mid(from));
    }
    if ((words.first() == QLatin1String("Illegal") && line.startsWith(QLatin1String("Illegal move "))) ||
        (words.first() == QLatin1String("You") && line.startsWith(QLatin1String("You cannot send")))) {
        return set(LineKind::error, line);
    }
    return info;
}

}  // namespace ics
