#include "ics/core/icslineassembler.h"

bool IcsLineAssembler::isPrompt(const QByteArray& tail)
{
    if (tail == "fics% ") return true;
    if (!tail.endsWith(": ")) return false;
    return tail == "login: " || tail == "username: " || tail == "password: " || tail.startsWith("Press return");
}

void IcsLineAssembler::clear()
{
    tail.clear();
    skippingLong = false;
}

IcsLineAssembler::Lines IcsLineAssembler::feed(const char* data, int len)
{
    Lines out;
    auto finish = [&out](const QByteArray& line) {
        if (!line.isEmpty()) out.lines.append(QString::fromLatin1(line));
    };
    for (int i = 0; i < len; i++) {
        const char c = data[i];
        if (c == '\n') {
            if (!skippingLong) finish(tail);
            tail.clear();
            skippingLong = false;
        } else if (c == '\0' || skippingLong) {
            continue;
        } else if (tail.size() >= maxLine) {
            tail.clear();
            skippingLong = true;
            out.droppedLong++;
        } else {
            tail.append(c);
            // A prompt ends where it stands, whatever follows in the same
            // read, so the lines do not depend on how the text was cut.
            if (c == ' ' && isPrompt(tail)) {
                finish(tail);
                tail.clear();
            }
        }
    }
    return out;
}
