#pragma once
// Turns the text of a chess-server session, as it arrives in pieces, into
// whole lines: a line cut over two reads is kept until its "\n", a prompt
// (which has no line end) is handed on at once, and a line longer than
// 64 KiB is dropped.
#include <QByteArray>
#include <QStringList>

class IcsLineAssembler {
public:
    static constexpr int maxLine = 64 * 1024;

    struct Lines {
        QStringList lines;     // non-empty lines and prompts, in arrival order
        int droppedLong = 0;   // lines over maxLine dropped
    };

    Lines feed(const char* data, int len);
    void clear();

    // A text the server ends without a line break: login, password, the
    // "Press return ..." question and the session prompt.
    static bool isPrompt(const QByteArray& tail);

private:
    // The line so far may still grow into a prompt.
    bool mayBecomePrompt() const;

    QByteArray tail;
    bool skippingLong = false;
};
