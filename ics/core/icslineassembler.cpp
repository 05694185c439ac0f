#include "ics/core/icslineassembler.h"

#include <cstring>

bool IcsLineAssembler::isPrompt(const QByteArray& tail)
{
    if (tail == "fics% ") return true;
    if (!tail.endsWith(": ")) return false;
    return tail == "login: " || tail == "username: " || tail == "password: " || tail.startsWith("Press return");
}

void IcsLineAssembler::clear()
{
    // The buffer is kept: a busy server sends thousands of lines a second.
    tail.reserve(1024);
    tail.resize(0);
    skippingLong = false;
}

IcsLineAssembler::Lines IcsLineAssembler::feed(const char* data, int len)
{
    Lines out;
    auto finish = [&out](const QByteArray& line) {
        if (!line.isEmpty()) out.lines.append(QString::fromLatin1(line));
    };
    // The byte past the limit drops the line up to its "\n".
    auto drop = [this, &out] {
        tail.resize(0);
        skippingLong = true;
        out.droppedLong++;
    };
    if (tail.capacity() < 1024) tail.reserve(1024);
    int i = 0;
    while (i < len) {
        if (skippingLong) {
            const void* end = std::memchr(data + i, '\n', size_t(len - i));
            if (!end) break;
            i = int(static_cast<const char*>(end) - data) + 1;
            tail.resize(0);
            skippingLong = false;
            continue;
        }
        const void* newline = std::memchr(data + i, '\n', size_t(len - i));
        const int lineEnd = newline ? int(static_cast<const char*>(newline) - data) : len;
        // A line's head byte by byte: a prompt ends at its blank, whatever
        // follows in the same read, so the lines do not depend on how the
        // text was cut.
        while (i < lineEnd && mayBecomePrompt()) {
            const char c = data[i++];
            // A NUL is never stored.
            if (c == '\0') continue;
            if (tail.size() >= maxLine) {
                drop();
                break;
            }
            tail.append(c);
            if (c == ' ' && isPrompt(tail)) {
                finish(tail);
                tail.resize(0);
            }
        }
        // The rest of the line can be no prompt: it goes in a run at a time.
        while (i < lineEnd && !skippingLong) {
            const void* nul = std::memchr(data + i, '\0', size_t(lineEnd - i));
            const int runEnd = nul ? int(static_cast<const char*>(nul) - data) : lineEnd;
            if (runEnd - i > maxLine - tail.size()) {
                drop();
                break;
            }
            tail.append(data + i, runEnd - i);
            i = nul ? runEnd + 1 : runEnd;
        }
        if (skippingLong || !newline) continue;
        i = lineEnd + 1;
        finish(tail);
        tail.resize(0);
    }
    return out;
}

bool IcsLineAssembler::mayBecomePrompt() const
{
    // The fixed prompts have at most 10 characters.
    return tail.size() < 12 || tail.startsWith("Press return");
}
