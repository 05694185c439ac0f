#include "gamedb/sqlcipher/keystatement.h"

#include "gamedb/sqlcipher/sqltext.h"

namespace kelbo {

const char* const KeyStatement::hiddenText = "PRAGMA key = '********'";

namespace {

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// A bare or quoted identifier at p, lower-cased when bare; false if none.
bool readName(const char*& p, const char* end, QByteArray& name)
{
    name.clear();
    if (p < end && (*p == '"' || *p == '`' || *p == '[')) {
        const char close = *p == '[' ? ']' : *p;
        for (++p; p < end; ++p) {
            if (*p == close) {
                // Inside quotes a doubled closing byte yields one: "a""b" reads as a"b. A
                // bracketed name ends at its first ].
                if (close != ']' && p + 1 < end && p[1] == close) {
                    name += close;
                    ++p;
                } else {
                    ++p;
                    return true;
                }
            } else {
                name += *p;
            }
        }
        return false;
    }
    while (p < end && isWordChar(*p))
        name += *p++;
    name = name.toLower();
    return !name.isEmpty();
}

// An SQL string literal ('...' or "..."), its quotes undone.
bool readLiteral(const char*& p, const char* end, QByteArray& text)
{
    text.clear();
    if (p >= end || (*p != '\'' && *p != '"'))
        return false;
    const char quote = *p;
    for (++p; p < end; ++p) {
        if (*p != quote) {
            text += *p;
        } else if (p + 1 < end && p[1] == quote) {
            text += quote;
            ++p;
        } else {
            ++p;
            return true;
        }
    }
    return false;
}

bool isKeyPragma(const QByteArray& name)
{
    return name == "key" || name == "rekey" || name == "hexkey" || name == "hexrekey"
        || name == "textkey" || name == "textrekey";
}

}  // namespace

KeyStatement parseKeyStatement(const QByteArray& sql)
{
    KeyStatement result;
    const char* p = sql.constData();
    const char* const end = p + sql.size();
    QByteArray word;
    p = skipSqlBlanks(p, end);
    if (!readName(p, end, word) || word != "pragma")
        return result;
    p = skipSqlBlanks(p, end);
    QByteArray schema, name;
    if (!readName(p, end, name))
        return result;
    p = skipSqlBlanks(p, end);
    // The name just read was the schema if a dot follows: main.key gives schema main and name key.
    if (p < end && *p == '.') {
        schema = name.toLower();
        p = skipSqlBlanks(p + 1, end);
        if (!readName(p, end, name))
            return result;
        p = skipSqlBlanks(p, end);
    }
    if (!isKeyPragma(name.toLower()))
        return result;

    // From here each early return reports a refused key statement.
    result.kind = KeyStatement::unsupported;
    if (name.toLower() != "key" || (!schema.isEmpty() && schema != "main"))
        return result;
    if (p >= end || (*p != '=' && *p != '('))
        return result;
    const bool call = *p == '(';
    p = skipSqlBlanks(p + 1, end);
    QByteArray key;
    // Only a quoted string will do: a bare word, a number or a blob such as x'00' stays
    // unsupported.
    if (!readLiteral(p, end, key))
        return result;
    p = skipSqlBlanks(p, end);
    if (call) {
        if (p >= end || *p != ')')
            return result;
        p = skipSqlBlanks(p + 1, end);
    }
    if (p < end && *p == ';')
        p = skipSqlBlanks(p + 1, end);
    if (p != end)
        return result;
    result.kind = KeyStatement::key;
    result.keyText = key;
    return result;
}

}  // namespace kelbo
