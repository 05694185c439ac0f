#pragma once
// Cuts a stream of newline-delimited JSON into whole lines: a line split
// over reads is kept until its end arrives, an empty line is a keep-alive,
// and a line longer than the limit is dropped without being held. Whole
// lines inside a read are handed on where they lie, without a copy.
#include <functional>
#include <string>

class NdjsonLines {
public:
    static constexpr int maxLineBytes = 1 << 20;

    struct Fed {
        int keepAlives = 0;
        int oversized = 0;         // lines dropped for their length
    };
    // A whole non-empty line without its "\r\n" or "\n", valid during the call.
    using OnLine = std::function<void(const char* line, int size)>;

    Fed feed(const char* data, int size, const OnLine& onLine);
    void clear();
    int pendingBytes() const { return static_cast<int>(tail.size()); }

private:
    void emitLine(const char* line, int size, Fed& fed, const OnLine& onLine);
    void keep(const char* data, int size, Fed& fed);

    std::string tail;              // the unfinished line; its capacity stays
    bool skipping = false;         // inside a line already found too long
};
