// The lexer of the query language: five states over the bytes of the query.
#include <climits>
#include <cstring>

#include "gamedb/pql/operators.h"
#include "gamedb/pql/parser.h"

namespace kelbo {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isComparisonChar(char c) { return c == '!' || c == '<' || c == '=' || c == '>'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

enum class State { start, word, number, comparison, fen };

// Tells whether digits fit an int32 without converting them, so no length can overflow. Leading
// zeros are dropped, then the lengths decide, and at equal length text order is number order:
// "2147483648" has ten digits like the maximum but sorts after "2147483647" and is refused, while
// "0007" is compared as "7".
bool fitsInt32(const std::string& digits)
{
    size_t i = digits.find_first_not_of('0');
    if (i == std::string::npos) return true;
    const std::string significant = digits.substr(i);
    const std::string max = std::to_string(INT32_MAX);
    return significant.size() < max.size() || (significant.size() == max.size() && significant <= max);
}

}  // namespace

// Makes one pass with a single open token in current. On a failure error is set and the words
// found so far come back, so parse tests error before it uses them.
std::vector<LexWord> Parser::lexParse(const char* query)
{
    std::vector<LexWord> words;
    if (!query) return words;
    const size_t length = std::strlen(query);
    State state = State::start;
    LexWord current;

    auto finish = [&](int32_t type) {
        current.type = type;
        words.push_back(current);
        current = LexWord();
        state = State::start;
    };
    auto single = [&](int32_t type, char c, size_t at) {
        LexWord w;
        w.type = type;
        w.text = std::string(1, c);
        w.offset = static_cast<int32_t>(at);
        words.push_back(w);
    };
    // Ends the open token; false when that set an error.
    auto endToken = [&]() -> bool {
        switch (state) {
        case State::word:
            // The match is exact and in lower case: "AND" stays a plain word.
            finish(current.text == "and" ? LexAnd : current.text == "or" ? LexOr : LexWordType);
            break;
        case State::number:
            if (!fitsInt32(current.text)) {
                fail(ParseErrorWrongLexical, current.offset);
                return false;
            }
            finish(LexNumber);
            break;
        case State::comparison:
            // Comparison characters are gathered greedily, so "<=" is one token and a run such as
            // "=<" reaches this lookup whole and is refused.
            if (!operatorTable().count(current.text)) {
                fail(ParseErrorWrongLexical, current.offset);
                return false;
            }
            finish(LexComparison);
            break;
        case State::fen:
            finish(LexFenString);
            break;
        case State::start:
            break;
        }
        return true;
    };

    for (size_t i = 0; i <= length && error == ParseErrorNone; i++) {
        const char c = query[i];   // the terminating zero ends the last token
        bool again = true;
        // A character that ends a token is not part of it, so it goes round again in the new
        // state: in "a<b" the '<' first closes "a" and then opens the comparison.
        while (again && error == ParseErrorNone) {
            again = false;
            switch (state) {
            case State::start:
                // Needed before the strchr test below, which would find the terminating zero in
                // its own string and store it as a bracket.
                if (c == 0) break;
                if (isLetter(c) || isDigit(c) || isComparisonChar(c)) {
                    current.text = std::string(1, c);
                    current.offset = static_cast<int32_t>(i);
                    state = isLetter(c) ? State::word : isDigit(c) ? State::number : State::comparison;
                } else if (c == '#') {
                    single(LexHash, c, i);
                } else if (std::strchr("()[]{}", c)) {
                    single(LexBracket, c, i);
                } else if (c == '*') {
                    single(LexTimes, c, i);
                } else if (c == '+') {
                    single(LexPlus, c, i);
                } else if (c == ',') {
                    single(LexComma, c, i);
                } else if (c == '-') {
                    single(LexMinus, c, i);
                } else if (c == '/') {
                    single(LexDivide, c, i);
                }
                break;
            case State::word:
                if (isLetter(c) || isDigit(c)) {
                    current.text += c;
                } else if (c == '/') {
                    state = State::fen;
                    again = true;
                } else {
                    again = endToken();
                }
                break;
            case State::number:
                if (isDigit(c)) {
                    current.text += c;
                } else if (isLetter(c) || c == '-' || c == '/') {
                    // Digits followed by a letter, '-' or '/' were the start of a FEN string, as
                    // in "2k5/8"; the text so far and its offset are kept. With blanks, "1 - 3"
                    // stays number, minus, number.
                    state = State::fen;
                    again = true;
                } else {
                    again = endToken();
                }
                break;
            case State::comparison:
                if (isComparisonChar(c)) {
                    current.text += c;
                } else {
                    again = endToken();
                }
                break;
            case State::fen:
                // Blanks belong to the FEN string, whose fields they separate, so it runs on until
                // something like a comma, a closing bracket or the end of the query.
                if (isLetter(c) || isDigit(c) || isBlank(c) || c == '-' || c == '/') {
                    current.text += c;
                } else {
                    again = endToken();
                }
                break;
            }
        }
    }
    return words;
}

}  // namespace kelbo
