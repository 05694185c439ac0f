#pragma once
// Cuts a stream of newline-delimited JSON into whole lines: a line split
// over reads is kept until its end arrives, an empty line is a keep-alive,
// and a line longer than the limit is dropped without being held.
#include <QByteArray>
#include <QList>

class NdjsonLines {
public:
    static constexpr int maxLineBytes = 1 << 20;

    struct Fed {
        QList<QByteArray> lines;   // whole non-empty lines, in order, without "\n"
        int keepAlives = 0;
        int oversized = 0;         // lines dropped for their length
    };

    Fed feed(const QByteArray& data);
    void clear();
    int pendingBytes() const { return tail.size(); }

private:
    QByteArray tail;
    bool skipping = false;         // inside a line already found too long
};
