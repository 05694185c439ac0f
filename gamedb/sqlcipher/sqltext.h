#pragma once
// Small lexical helpers over SQL text in UTF-8.

namespace kelbo {

// The first byte at or after `p` that is neither white space nor part of an
// SQL comment; `end` when there is none.
const char* skipSqlBlanks(const char* p, const char* end);

}  // namespace kelbo
