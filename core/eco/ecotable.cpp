// The ECO table and the chess board's opening lookups.
#include "core/eco/ecotable.h"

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
    const std::string* last = nullptr;
    auto visit = [&last](uint64_t key) {
        auto it = ecoMap.find(key);
        if (it != ecoMap.end()) last = &it->second;
    };
    for (const auto& hist : histList) visit(hist.hashKey);
    visit(hashKey);
    return last ? *last : std::string();
}

std::string ChessBoard::getLastEcoString() const
{
    auto text = getLastFullEcoString();
    if (text.empty()) return text;
    auto pieces = splitString(text, ";");
    return pieces.empty() ? std::string() : pieces.front();
}

}  // namespace quorvel
