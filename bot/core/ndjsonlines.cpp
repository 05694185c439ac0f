/*
 * Splits incoming reads into lines and calls back once per usable line, with the state between
 * reads held in two members: the text of an unfinished line, or a flag that the rest of it is
 * being thrown away. A feed settles the carried line first, then walks the lines that lie whole in
 * the new data, and stores what is left at the end. The counts it returns cover that one call.
 */
#include "bot/core/ndjsonlines.h"

#include <cstring>

namespace {

bool blank(const char* text, int size)
{
    for (int i = 0; i < size; i++) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
    }
    return true;
}

}  // namespace

void NdjsonLines::emitLine(const char* line, int size, Fed& fed, const OnLine& onLine)
{
    // The "\r" goes before the length test, so it never counts towards the limit.
    if (size > 0 && line[size - 1] == '\r') size--;
    if (size > maxLineBytes) {
        fed.oversized++;
    } else if (blank(line, size)) {
        fed.keepAlives++;
    } else {
        onLine(line, size);
    }
}

void NdjsonLines::keep(const char* data, int size, Fed& fed)
{
    if (skipping) return;
    tail.append(data, static_cast<size_t>(size));
    // Room for the "\r" of a "\r\n" end: a line is judged by the same length
    // whether or not a read ends just before its "\n".
    if (tail.size() > static_cast<size_t>(maxLineBytes) + 1) {
        // The line is counted here, once; when its end arrives, feed() only lowers the flag.
        tail.clear();
        skipping = true;
        fed.oversized++;
    }
}

NdjsonLines::Fed NdjsonLines::feed(const char* data, int size, const OnLine& onLine)
{
    Fed fed;
    const char* const end = data + size;
    const char* start = data;
    // The line begun in an earlier read ends first.
    if (skipping || !tail.empty()) {
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
        if (!newline) {
            keep(start, static_cast<int>(end - start), fed);
            return fed;
        }
        if (skipping) {
            skipping = false;
        } else {
            tail.append(start, static_cast<size_t>(newline - start));
            emitLine(tail.data(), static_cast<int>(tail.size()), fed, onLine);
            // Cleared after the callback, which reads straight from this buffer.
            tail.clear();
        }
        start = newline + 1;
    }
    while (start < end) {
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
        if (!newline) {
            keep(start, static_cast<int>(end - start), fed);
            break;
        }
        emitLine(start, static_cast<int>(newline - start), fed, onLine);
        start = newline + 1;
    }
    return fed;
}

void NdjsonLines::clear()
{
    tail.clear();
    skipping = false;
}
