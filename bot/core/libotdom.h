#pragma once
// Readers of the game streams' lines straight from simdjson's document: a
// state arrives after every move, and a jsoncpp tree of each (its long move
// list copied twice) cost more than all the rest of its handling. A member
// absent, or of another type, reads as empty text, 0 or false; a member of
// something that is not an object is absent.
#include <QString>

#include <array>
#include <cstddef>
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

// The members named in keys, found in one pass over the object (a state
// line's seven members one by one were seven scans of it); the first of a
// repeated name counts, as with operator[]. Absent ones read as absent.
template <size_t N>
std::array<Found, N> members(const simdjson::dom::element& e, const std::array<std::string_view, N>& keys)
{
    std::array<Found, N> out;
    simdjson::dom::object object;
    const simdjson::error_code kind = e.get(object);
    out.fill(Found(kind == simdjson::SUCCESS ? simdjson::NO_SUCH_FIELD : kind));
    if (kind != simdjson::SUCCESS) return out;
    size_t left = N;
    for (const simdjson::dom::key_value_pair field : object) {
        for (size_t i = 0; i < N; i++) {
            if (out[i].error() != simdjson::NO_SUCH_FIELD || field.key != keys[i]) continue;
            out[i] = Found(simdjson::dom::element(field.value));
            if (--left == 0) return out;
            break;
        }
    }
    return out;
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
