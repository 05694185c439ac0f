#pragma once
// The operator words of the query language and the pattern operands.
#include <map>
#include <string>
#include <unordered_map>

#include "core/board/bitboards.h"

namespace kelbo {

enum OperatorCode : int {
    OpAnd = 0,
    OpOr = 1,
    OpPlus = 2,
    OpMinus = 3,
    OpTimes = 4,
    OpDivide = 5,
    OpEqual = 6,
    OpLess = 7,
    OpLessEqual = 8,
    OpGreater = 9,
    OpGreaterEqual = 10,
    OpNotEqual = 11,
    OpNone = 12
};

// Operator text to code, every spelling ("and" and "&&", "<>" and "!=" ...).
const std::unordered_map<std::string, int>& operatorTable();

// The code of an operator text, OpNone when it is none.
int operatorCode(const std::string& text);

// "=", "==", "<", ">", "#" to how a pattern is compared.
const std::map<std::string, PatternOperand>& patternOperandTable();

}  // namespace kelbo
