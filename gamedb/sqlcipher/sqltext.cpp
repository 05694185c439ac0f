/*
 * Steps over white space and both kinds of SQL comment in any mix, for scanners that read SQL
 * token by token.
 */
#include "gamedb/sqlcipher/sqltext.h"


namespace kelbo {

const char* skipSqlBlanks(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++p;
        } else if (c == '-' && p + 1 < end && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/'))
                ++p;
            // An unclosed block comment runs to the end, so p never passes it.
            p = p + 1 < end ? p + 2 : end;
        } else {
            break;
        }
    }
    return p;
}

}  // namespace kelbo
