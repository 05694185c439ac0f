#pragma once
// The output path of the tool windows that show what a program or a job
// prints: lines come from any thread, are gathered and reach the view in
// batches (one queued hand-over per burst, not one per line), and stop
// reaching it once the window has gone.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class QPlainTextEdit;

class OutputBatch : public std::enable_shared_from_this<OutputBatch> {
public:
    // flush runs on the owner's (GUI) thread with the lines gathered so far.
    using Flush = std::function<void(const QStringList& lines)>;

    static std::shared_ptr<OutputBatch> create(QObject* owner, Flush flush);

    // Any thread.
    void add(const QString& line);
    // The owner is going: lines still pending and any later are dropped.
    void detach();

    // Most lines handed over at once, so a flood of output never holds the
    // GUI thread for long; the rest follows in the next turn of the loop.
    static constexpr int maxBatch = 2000;
    // Most lines waiting for the view: a program that prints faster than
    // the view takes loses the older ones, which a line then counts.
    static constexpr int maxPending = 20000;

private:
    OutputBatch(QObject* owner, Flush flush);
    void drain();

    std::mutex mutex;
    QObject* owner;
    Flush flush;
    QStringList pending;
    // Lines taken from pending and not yet handed over, from backlogAt on.
    QStringList backlog;
    int backlogAt = 0;
    long long skipped = 0;
    bool posted = false;
};

// The text of lines for appendFollowingOutput: up to blockLines lines in
// one text block, joined by line separators. A block costs the view far
// more than a line within one, so a flood of output makes few of them; the
// plain text (and so a copy) still has one line per line.
QString outputBlocks(const QStringList& lines);
constexpr int blockLines = 32;

// Appends text as new paragraphs and follows the output only when the user
// has not scrolled away: with nothing to scroll, or when the view was at 96
// per cent of the range or more; otherwise the view stays where it was.
void appendFollowingOutput(QPlainTextEdit* edit, const QString& text);
