#pragma once
// Helpers of the database tests: files, the real peers (sqlite3 shell,
// sqlcipher shell, pgn-extract) and a builder that keeps its messages.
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
struct Run {
    QString out, err;
    int code = -1;
};
inline Run run(const std::string& program, const QStringList& args, const QByteArray& input = QByteArray(),
               int timeoutMs = 120000)
{
    Run r;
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
    Run r = run(exe, {"-s", "-o", "/dev/null", QString::fromStdString(path)});
    // "... N games matched out of N." after a progress line without a break.
    const QString marker = " games matched out of ";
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
