#include "tools/benchmark/outputbatch.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include "uikit/jobs/guithread.h"

std::shared_ptr<OutputBatch> OutputBatch::create(QObject* owner, Flush flush)
{
    return std::shared_ptr<OutputBatch>(new OutputBatch(owner, std::move(flush)));
}

OutputBatch::OutputBatch(QObject* owner_, Flush flush_) : owner(owner_), flush(std::move(flush_)) {}

void OutputBatch::add(const QString& line)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!owner) return;
    pending.append(line);
    if (posted) return;
    posted = true;
    // Under the lock: detach() cannot let the owner go while this posts.
    postToGui(owner, [self = shared_from_this()]() { self->drain(); });
}

void OutputBatch::detach()
{
    std::lock_guard<std::mutex> lock(mutex);
    owner = nullptr;
    pending.clear();
}

void OutputBatch::drain()
{
    QStringList batch;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!owner) return;
        if (pending.size() <= maxBatch) {
            batch.swap(pending);
            posted = false;
        } else {
            batch = pending.mid(0, maxBatch);
            pending.erase(pending.begin(), pending.begin() + maxBatch);
            postToGui(owner, [self = shared_from_this()]() { self->drain(); });
        }
    }
    if (!batch.isEmpty()) flush(batch);
}

void appendFollowingOutput(QPlainTextEdit* edit, const QString& text)
{
    QScrollBar* bar = edit->verticalScrollBar();
    const int maximum = bar->maximum();
    const int value = bar->value();
    const bool follow = maximum == 0 || value * 100 / maximum >= 96;
    edit->appendPlainText(text);
    if (follow) {
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
    } else {
        bar->setValue(value);
    }
}
