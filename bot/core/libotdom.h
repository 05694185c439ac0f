#pragma once
// Readers of the game streams' lines straight from simdjson's document: a
// state arrives after every move, and a jsoncpp tree of each (its long move
// list copied twice) cost more than all the rest of its handling. A member
// absent, or of another type, reads as empty text, 0 or false; a member of
// something that is not an object is absent.
#include <QString>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace libotdom {

using Found = simdjson::simdjson_result<simdjson::dom::element>;

inline Found found(const simdjson::dom::element& e)
{
    return Found(simdjson::dom::element(e));
}

inline std::string_view textView(const Found& v)
{
    std::string_view s;
    return v.get(s) == simdjson::SUCCESS ? s : std::string_view();
}

inline QString text(const Found& v)
{
    const std::string_view s = textView(v);
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

inline bool isText(const Found& v)
{
    std::string_view s;
    return v.get(s) == simdjson::SUCCESS;
}

// A text member into out, left alone when it holds the text already (a
// stream's states repeat long move lists); empty when absent. True when out
// changed.
inline bool readText(const Found& v, std::string& out)
{
    const std::string_view s = textView(v);
    if (out.size() == s.size() && out.compare(0, s.size(), s) == 0) return false;
    out.assign(s.data(), s.size());
    return true;
}

// A number as an int, one out of range at the nearest end; 0 when absent.
inline int number(const Found& v)
{
    constexpr int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    int64_t i = 0;
    if (v.get(i) == simdjson::SUCCESS) return i < low ? low : i > high ? high : static_cast<int>(i);
    uint64_t u = 0;
    if (v.get(u) == simdjson::SUCCESS) return high;
    double d = 0;
    if (v.get(d) == simdjson::SUCCESS) return d <= low ? low : d >= high ? high : static_cast<int>(d);
    return 0;
}

inline bool flag(const Found& v)
{
    bool b = false;
    return v.get(b) == simdjson::SUCCESS && b;
}

}  // namespace libotdom
