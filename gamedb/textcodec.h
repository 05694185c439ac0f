#pragma once
// Input text of unknown encoding: UTF-8 when the bytes are valid UTF-8,
// else Latin-1 (every byte a character).
#include <cstddef>

#include <QString>

namespace kelbo {

bool isValidUtf8(const char* text, size_t length);
QString decodeText(const char* text, size_t length);
QString decodeText(const char* text);

}  // namespace kelbo
