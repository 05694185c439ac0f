#pragma once
// One token of a position query.
#include <cstdint>
#include <string>

namespace kelbo {

enum LexType : int32_t {
    LexWordType = 1,        // a letter, then letters and digits
    LexNumber = 2,
    LexFenString = 3,
    LexAnd = 4,
    LexOr = 5,
    LexPlus = 6,
    LexMinus = 7,
    LexTimes = 8,
    LexDivide = 9,
    LexComparison = 10,
    LexHash = 11,
    LexComma = 12,
    LexBracket = 13
};

struct LexWord {
    int32_t type = 0;
    std::string text;       // as it stands in the query
    int32_t offset = 0;     // byte offset of its first character in the query

    bool is(int32_t t, const char* s) const { return type == t && text == s; }
};

}  // namespace kelbo
