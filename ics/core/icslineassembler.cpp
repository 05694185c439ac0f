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
        // The text up to the next byte that needs a look of its own goes in
        // at once.
        int run = i;
        while (run < len && data[run] != '\n' && data[run] != '\0' && data[run] != ' ') run++;
        if (run > i) {
            const int room = maxLine - tail.size();
            if (run - i > room) {
                tail.resize(0);
                skippingLong = true;
                out.droppedLong++;
                i += room;
                continue;
            }
            tail.append(data + i, run - i);
            i = run;
        }
        if (i == len) break;
        const char c = data[i++];
        if (c == '\n') {
            finish(tail);
            tail.resize(0);
        } else if (c == ' ') {
            if (tail.size() >= maxLine) {
                tail.resize(0);
                skippingLong = true;
                out.droppedLong++;
                continue;
            }
            tail.append(c);
            // A prompt ends where it stands, whatever follows in the same
            // read, so the lines do not depend on how the text was cut.
            if (isPrompt(tail)) {
                finish(tail);
                tail.resize(0);
            }
        }
        // A NUL is never stored.
    }
    return out;
}
