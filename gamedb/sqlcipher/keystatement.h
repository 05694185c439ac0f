#pragma once
// Recognises the statements that set an encryption key, so that keys go
// through the driver's key registry and never through SQLite's own parser.
#include <QByteArray>

namespace kelbo {

struct KeyStatement {
    enum Kind {
        none,         // not a key statement
        key,          // PRAGMA [main.]key = '...' (or key('...'))
        unsupported,  // another key or rekey form: refused
    };
    Kind kind = none;
    QByteArray keyText;  // the key, quotes undone, when kind is key

    // Text that may stand for the statement where a key must not appear.
    static const char* const hiddenText;
};

// `sql` is the statement in UTF-8.
KeyStatement parseKeyStatement(const QByteArray& sql);

}  // namespace kelbo
