/*
 * Gathers output lines from any thread into one list and hands them to a GUI-side callback in
 * parts. add() queues a line and posts one drain(); drain() moves everything pending into a
 * backlog, flushes a part and posts itself again while lines remain. The posted flag keeps a
 * single drain() queued at a time, and the mutex guards all this state. The two free functions
 * turn a batch into text and append it to a view.
 */
#include "tools/benchmark/outputbatch.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

#include "uikit/jobs/guithread.h"

std::shared_ptr<OutputBatch> OutputBatch::create(QObject* owner, Flush flush)
{
    // The constructor is private, so std::make_shared cannot reach it; a shared_ptr must own the
    // object before shared_from_this() works.
    return std::shared_ptr<OutputBatch>(new OutputBatch(owner, std::move(flush)));
}

OutputBatch::OutputBatch(QObject* owner_, Flush flush_) : owner(owner_), flush(std::move(flush_)) {}

void OutputBatch::add(const QString& line)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!owner) return;
    if (pending.size() >= maxPending) {
        skipped += pending.size();
        pending.clear();
    }
    pending.append(line);
    if (posted) return;
    posted = true;
    // Under the lock: detach() cannot let the owner go while this posts.
    postToGui(owner, [self = shared_from_this()]() { self->drain(); });
}

void OutputBatch::detach()
{
    std::lock_guard<std::mutex> lock(mutex);
    // A drain() already queued still runs, finds owner null and returns without flushing.
    owner = nullptr;
    pending.clear();
    backlog.clear();
    backlogAt = 0;
    skipped = 0;
}

void OutputBatch::drain()
{
    QStringList batch;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!owner) return;
        // A flood is taken whole and handed over in parts from there: taking
        // each part off the front of the pending list would move all the
        // rest every time.
        if (backlogAt >= backlog.size()) {
            backlog.clear();
            backlog.swap(pending);
            backlogAt = 0;
            if (skipped > 0) {
                // The notice goes first because the lost lines came before those that survived.
                backlog.prepend(QStringLiteral("[%1 lines not shown]").arg(skipped));
                skipped = 0;
            }
        }
        // A backlog of 4500 lines goes out as 2000, 2000 and 500.
        const int n = std::min(maxBatch, backlog.size() - backlogAt);
        batch = n == backlog.size() ? backlog : backlog.mid(backlogAt, n);
        backlogAt += n;
        if (backlogAt < backlog.size() || !pending.isEmpty()) {
            postToGui(owner, [self = shared_from_this()]() { self->drain(); });
        } else {
            posted = false;
        }
    }
    // Called outside the lock, since the mutex is not recursive and flush may itself call add() or
    // detach().
    if (!batch.isEmpty()) flush(batch);
}

QString outputBlocks(const QStringList& lines)
{
    QString text;
    int size = 0;
    for (const QString& line : lines) size += line.size() + 1;
    text.reserve(size);
    for (int i = 0; i < lines.size(); i++) {
        // With 70 lines, a newline precedes indexes 32 and 64, which gives three blocks of 32, 32
        // and 6 lines.
        if (i > 0) text += i % blockLines == 0 ? QChar('\n') : QChar(QChar::LineSeparator);
        text += lines[i];
    }
    return text;
}

void appendFollowingOutput(QPlainTextEdit* edit, const QString& text)
{
    QScrollBar* bar = edit->verticalScrollBar();
    const int maximum = bar->maximum();
    const int value = bar->value();
    // Read before appending, because the append changes the range. With a maximum of 200, a value
    // of 192 gives 96 and follows, while 191 gives 95 and stays.
    const bool follow = maximum == 0 || value * 100 / maximum >= 96;
    edit->appendPlainText(text);
    if (follow) {
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
    } else {
        bar->setValue(value);
    }
}
