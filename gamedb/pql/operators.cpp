/*
 * Turns the text of an operator into the code that evaluation switches on, and the text of a
 * pattern operand into its way of comparing, through two constant tables; the lexer also uses the
 * first to tell which comparison runs exist.
 */
#include "gamedb/pql/operators.h"

namespace kelbo {

const std::unordered_map<std::string, int>& operatorTable()
{
    // Built on the first call, which C++ makes thread-safe.
    static const std::unordered_map<std::string, int> table = {
        {"and", OpAnd}, {"&&", OpAnd}, {"or", OpOr}, {"||", OpOr},
        {"+", OpPlus}, {"-", OpMinus}, {"*", OpTimes}, {"/", OpDivide},
        {"=", OpEqual}, {"==", OpEqual}, {"<", OpLess}, {"<=", OpLessEqual},
        {">", OpGreater}, {">=", OpGreaterEqual}, {"<>", OpNotEqual}, {"!=", OpNotEqual}};
    return table;
}

int operatorCode(const std::string& text)
{
    const auto& table = operatorTable();
    auto it = table.find(text);
    return it == table.end() ? OpNone : it->second;
}

const std::map<std::string, PatternOperand>& patternOperandTable()
{
    static const std::map<std::string, PatternOperand> table = {
        {"=", PatternOperandEqual}, {"==", PatternOperandEqual}, {"<", PatternOperandLess},
        {">", PatternOperandGreater}, {"#", PatternOperandShift}};
    return table;
}

}  // namespace kelbo
