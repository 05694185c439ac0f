/*
 * Decodes bytes of unknown encoding by checking the whole text as strict UTF-8 first, so a single
 * bad byte turns all of it into Latin-1.
 */
#include "gamedb/textcodec.h"

#include <cstring>

namespace kelbo {

bool isValidUtf8(const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        unsigned min;
        unsigned cp;
        // The lead byte sets how many bytes follow and the smallest value that needs this length.
        // C3 A9 starts with cp 3 and becomes 3 * 64 + 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) { extra = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= length || (s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 gives 0, below 0x80), surrogates and values beyond
        // Unicode.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

QString decodeText(const char* text, size_t length)
{
    if (!text || !length) return QString("");
    if (isValidUtf8(text, length)) return QString::fromUtf8(text, static_cast<int>(length));
    return QString::fromLatin1(text, static_cast<int>(length));
}

QString decodeText(const char* text)
{
    return decodeText(text, text ? std::strlen(text) : 0);
}

}  // namespace kelbo
