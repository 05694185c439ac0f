#pragma once
// Helpers of the database tests: files, the real peers (sqlite3 shell,
// sqlcipher shell, pgn-extract) and a builder that keeps its messages.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "common/testdata.h"
#include "gamedb/builder.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace gamedbtest {

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program (no shell) with stdin text; stdout, stderr and the exit code.
struct RunResult {
    QString out, err;
    int code = -1;
};
inline RunResult run(const std::string& program, const QStringList& args, const QByteArray& input = QByteArray(),
               int timeoutMs = 120000)
{
    RunResult r;
    QProcess p;
    p.start(QString::fromStdString(program), args);
    if (!p.waitForStarted(10000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.code = p.exitCode();
    return r;
}

// One SQL text through the sqlite3 shell (the peer), its output trimmed.
inline QString sqlite3Shell(const std::string& shell, const std::string& db, const QString& sql)
{
    return run(shell, {"-batch", QString::fromStdString(db), sql}).out.trimmed();
}

// Games pgn-extract reads in a file; -1 when it did not run.
inline int pgnExtractCount(const std::string& exe, const std::string& path)
{
    RunResult r = run(exe, {"-o", "/dev/null", QString::fromStdString(path)});
    // "... N games matched out of N." (or "1 game") after a progress line.
    const QString marker = " matched out of ";
    const int at = r.err.lastIndexOf(marker);
    if (at < 0) return -1;
    int end = at + marker.size();
    while (end < r.err.size() && r.err[end].isDigit()) ++end;
    return r.err.mid(at + marker.size(), end - at - marker.size()).toInt();
}

class TestBuilder : public kelbo::Builder {
public:
    void showMessage(const QString& text, MsgType type) override
    {
        messages << text;
        if (type == MsgType::error) errors << text;
    }
    QStringList messages, errors;
};

// A build of the input files into target with the given settings string.
inline void build(TestBuilder& b, const QStringList& inputs, const QString& target, const QString& settings = "",
                  int cpu = 2, const QString& key = QString())
{
    b.paraRecord.setupFromSettingsString(settings);
    b.paraRecord.cpu = cpu;
    b.paraRecord.inputPaths = inputs;
    b.paraRecord.outputPaths = QStringList{target};
    b.paraRecord.encryptKey = key;
    b.isRunning = true;
    b.createDb_KELBO();
    b.isRunning = false;
}

inline std::string game(const std::string& tags, const std::string& moves)
{
    return tags + "\n" + moves + "\n\n";
}

}  // namespace gamedbtest

#include <algorithm>
#include <memory>

#include <QCryptographicHash>
#include <QFile>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/dbread.h"

namespace gamedbtest {

// Every game of a game database as its coordinate moves, sorted.
inline std::vector<std::string> databaseUciGames(const QString& db, const QString& key = QString())
{
    std::vector<std::string> games;
    kelbo::DbRead reader;
    if (!reader.openKELBO(db, key)) return games;
    reader.isRunning = true;
    if (!reader.readKelbo_withSqlString_init(reader.queryString)) return games;
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(reader.chessVariant));
    int id = 0;
    while (reader.readKelbo_getNext(id, board.get())) {
        std::string line;
        for (const auto& h : board->histList) {
            if (!line.empty()) line += ' ';
            line += h.move.toCoordinateString(board->variant, quorvel::moveFormat_ucci, false);
        }
        std::transform(line.begin(), line.end(), line.begin(), ::tolower);
        games.push_back(line);
    }
    std::sort(games.begin(), games.end());
    return games;
}

// pgn-extract's coordinate moves of every game of a PGN file, sorted.
inline std::vector<std::string> pgnExtractUciGames(const std::string& exe, const std::string& pgn)
{
    RunResult r = run(exe, {"-Wuci", "--notags", "-s", QString::fromStdString(pgn)});
    std::vector<std::string> games;
    for (QString line : r.out.split('\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        const int last = line.lastIndexOf(' ');
        // The result word ends the line.
        QString moves = last < 0 ? QString() : line.left(last);
        if (last < 0 && !line.isEmpty() && line[0].isLetter()) moves = line;
        games.push_back(moves.toLower().toStdString());
    }
    std::sort(games.begin(), games.end());
    return games;
}

// The comments of the main lines of a PGN file as pgn-extract reads them
// (the one before the first move included), trimmed and sorted.
inline std::vector<std::string> pgnExtractComments(const std::string& exe, const std::string& pgn)
{
    RunResult r = run(exe, {"-V", "--notags", "-s", "-w", "1000000", QString::fromStdString(pgn)});
    std::vector<std::string> comments;
    const QString& text = r.out;
    for (int open = text.indexOf('{'); open >= 0; open = text.indexOf('{', open + 1)) {
        const int close = text.indexOf('}', open);
        if (close < 0) break;
        comments.push_back(text.mid(open + 1, close - open - 1).trimmed().toStdString());
        open = close;
    }
    std::sort(comments.begin(), comments.end());
    return comments;
}

inline std::vector<std::string> databaseComments(const std::string& shell, const std::string& db)
{
    std::vector<std::string> comments;
    for (const QString& c : sqlite3Shell(shell, db, "SELECT replace(Comment, char(10), ' ') FROM Comments").split('\n'))
        if (!c.isEmpty()) comments.push_back(c.toStdString());
    std::sort(comments.begin(), comments.end());
    return comments;
}

// Zeroes one leaf page from the middle of table's pages: the file opens and
// its first rows read, and a full read stops on that page as damaged.
inline bool wipeMiddleLeafPage(const std::string& shell, const std::string& db, const QString& table)
{
    const QStringList pages = sqlite3Shell(shell, db, "SELECT pageno FROM dbstat WHERE name='" + table +
                                                          "' AND pagetype='leaf' ORDER BY path")
                                  .split('\n', Qt::SkipEmptyParts);
    if (pages.size() < 4) return false;
    const long page = pages[pages.size() / 2].trimmed().toLong();
    const long size = sqlite3Shell(shell, db, "PRAGMA page_size").toLong();
    std::string bytes = readFile(db);
    if (size <= 0 || static_cast<long>(bytes.size()) < page * size) return false;
    std::fill_n(bytes.begin() + (page - 1) * size, size, '\0');
    writeFile(db, bytes);
    return true;
}

// A sqlite3 shell that runs sql on a file and keeps its connection (and so a
// lock it took: "BEGIN EXCLUSIVE", "BEGIN IMMEDIATE") until it is let go;
// every wait bounded.
class ShellLock {
public:
    ShellLock(const std::string& shell, const std::string& db, const char* sql)
    {
        process.start(QString::fromStdString(shell), {"-batch", QString::fromStdString(db)});
        if (!process.waitForStarted(10000)) return;
        process.write(QByteArray(sql) + ";\n.print held\n");
        // What the SQL prints comes first; an error ends it without "held".
        for (int i = 0; i < 200 && !held; ++i) {
            if (!process.canReadLine() && !process.waitForReadyRead(100)) continue;
            while (process.canReadLine() && !held) held = process.readLine().trimmed() == "held";
        }
    }
    ~ShellLock()
    {
        process.write("ROLLBACK;\n.quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool held = false;

private:
    QProcess process;
};

inline QByteArray fileHash(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace gamedbtest
