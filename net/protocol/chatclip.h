#pragma once
// A chat text or name from another machine, cut to what is shown: one
// unbroken megabyte took the chat box minutes to lay out.
#include <QString>

namespace netchat {

constexpr int maxTextChars = 2000;
constexpr int maxNameChars = 64;

inline QString clipped(const QString& text, int max = maxTextChars)
{
    if (text.size() <= max) return text;
    // Never between the two halves of a character outside the BMP.
    const int kept = text.at(max - 1).isHighSurrogate() ? max - 1 : max;
    return text.left(kept) + QStringLiteral(" [%1 more characters]").arg(text.size() - kept);
}

}  // namespace netchat
