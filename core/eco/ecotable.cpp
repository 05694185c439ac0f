// The ECO table and the chess board's opening lookups.
#include "core/eco/ecotable.h"

#include <vector>

#include "core/base/helpers.h"
#include "core/board/chessboard.h"

namespace quorvel {

namespace {

std::map<uint64_t, std::string> buildEcoMap()
{
    std::map<uint64_t, std::string> map;
    // The rows come sorted, so each insertion at the end is constant time;
    // a repeated key keeps its first text.
    for (size_t i = 0; i < ecoRowCount; i++) map.emplace_hint(map.end(), ecoRows[i].key, ecoRows[i].text);
    return map;
}

// The table's keys in open addressing, for the many positions of a game
// that are in no opening: one probe or two each instead of a walk down the map.
class EcoKeys {
public:
    EcoKeys()
    {
        size_t size = 1;
        while (size < 4 * ecoRowCount) size <<= 1;
        slots.assign(size, 0);
        mask = size - 1;
        for (size_t i = 0; i < ecoRowCount; i++) {
            const uint64_t key = ecoRows[i].key;
            const unsigned bit = filterBit(key);
            filter[bit >> 6] |= uint64_t(1) << (bit & 63);
            if (key == 0) {
                hasZero = true;
                continue;
            }
            size_t at = static_cast<size_t>(key) & mask;
            while (slots[at] != 0 && slots[at] != key) at = (at + 1) & mask;
            slots[at] = key;
        }
    }
    bool contains(uint64_t key) const
    {
        // Most positions of a game leave the table at its first bit test.
        const unsigned bit = filterBit(key);
        if (!(filter[bit >> 6] & (uint64_t(1) << (bit & 63)))) return false;
        if (key == 0) return hasZero;
        for (size_t at = static_cast<size_t>(key) & mask;; at = (at + 1) & mask) {
            if (slots[at] == key) return true;
            if (slots[at] == 0) return false;
        }
    }

private:
    // The key's top bits: the probe table uses its low ones.
    static unsigned filterBit(uint64_t key) { return static_cast<unsigned>(key >> 49); }

    // A bit for every key's top 15 bits, 4 KB: stays in the first-level cache
    // where the probe table does not.
    uint64_t filter[512] = {};
    std::vector<uint64_t> slots;
    size_t mask = 0;
    bool hasZero = false;
};

const EcoKeys& ecoKeys()
{
    static const EcoKeys keys;
    return keys;
}

}  // namespace

const std::map<uint64_t, std::string> ecoMap = buildEcoMap();

std::string ChessBoard::getEcoString(uint64_t key)
{
    auto it = ecoMap.find(key);
    return it == ecoMap.end() ? std::string() : it->second;
}

std::vector<std::string> ChessBoard::commentEcoString()
{
    return _commentEcoString(ecoMap);
}

std::string ChessBoard::getLastFullEcoString() const
{
    // The last position of the history (the current one after all records)
    // that the table knows; walked from the end, the first one found.
    const EcoKeys& keys = ecoKeys();
    auto find = [&keys](uint64_t key) -> const std::string* {
        if (!keys.contains(key)) return nullptr;
        auto it = ecoMap.find(key);
        return it == ecoMap.end() ? nullptr : &it->second;
    };
    if (const std::string* text = find(hashKey)) return *text;
    for (auto it = histList.rbegin(); it != histList.rend(); ++it)
        if (const std::string* text = find(it->hashKey)) return *text;
    return std::string();
}

std::string ChessBoard::getLastEcoString() const
{
    auto text = getLastFullEcoString();
    if (text.empty()) return text;
    auto pieces = splitString(text, ";");
    return pieces.empty() ? std::string() : pieces.front();
}

}  // namespace quorvel
