#include "bot/core/ndjsonlines.h"

NdjsonLines::Fed NdjsonLines::feed(const QByteArray& data)
{
    Fed fed;
    int start = 0;
    while (start <= data.size()) {
        const int end = data.indexOf('\n', start);
        if (end < 0) {
            if (!skipping) {
                tail.append(data.constData() + start, data.size() - start);
                // Room for the "\r" of a "\r\n" end: a line is judged by the
                // same length whether or not a read ends just before its "\n".
                if (tail.size() > maxLineBytes + 1) {
                    tail.clear();
                    skipping = true;
                    fed.oversized++;
                }
            }
            break;
        }
        if (skipping) {
            skipping = false;
        } else {
            tail.append(data.constData() + start, end - start);
            if (tail.endsWith('\r')) tail.chop(1);
            if (tail.size() > maxLineBytes) {
                fed.oversized++;
            } else if (tail.trimmed().isEmpty()) {
                fed.keepAlives++;
            } else {
                fed.lines.append(tail);
            }
        }
        tail.clear();
        start = end + 1;
    }
    return fed;
}

void NdjsonLines::clear()
{
    tail.clear();
    skipping = false;
}
