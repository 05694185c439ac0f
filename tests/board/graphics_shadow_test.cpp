// Piece shadows are made once per piece picture: repainting a board keeps
// every shadow, also when the board's pictures together are larger than
// Qt's default pixmap cache (which dropped the pieces' pictures, so every
// repaint blurred every shadow again).
#include <algorithm>
#include <map>
#include <set>

#include "board/pieces/cachedshadoweffect.h"
#include "board/pieces/piecesets.h"
#include "boardtesthelper.h"

namespace {

class ShadowCacheTest : public boardtest::BoardFixture {
protected:
    // The shadowed picture of the piece on each square.
    std::map<int, qint64> shadowKeys()
    {
        std::map<int, qint64> keys;
        for (int pos = 0; pos < 64; ++pos) {
            const PieceG* piece = board->pieceAt(pos);
            if (!piece || !piece->hasShadowEffect()) continue;
            keys[pos] = static_cast<CachedShadowEffect*>(piece->graphicsEffect())->pictureKey();
        }
        return keys;
    }
};

TEST_F(ShadowCacheTest, RepaintingABoardKeepsThePiecesShadows)
{
    settings->piece_style = 14;
    settings->piece_shadow = true;
    startPosition();
    render(1200);
    const std::map<int, qint64> first = shadowKeys();
    ASSERT_EQ(first.size(), 32u);
    for (const auto& [square, key] : first) EXPECT_NE(key, 0) << square;
    render(1200);
    EXPECT_EQ(shadowKeys(), first);
}

// An export draws the board at its own size between the view's repaints:
// each size keeps its shadows, nothing is blurred again in turn.
TEST_F(ShadowCacheTest, TwoSizesInTurnKeepTheirShadows)
{
    settings->piece_style = 14;
    settings->piece_shadow = true;
    startPosition();
    render(1200);
    const std::map<int, qint64> large = shadowKeys();
    render(720);
    const std::map<int, qint64> small = shadowKeys();
    ASSERT_EQ(small.size(), 32u);
    for (const auto& [square, key] : small) EXPECT_NE(key, large.at(square)) << square;
    for (int round = 0; round < 2; ++round) {
        render(1200);
        EXPECT_EQ(shadowKeys(), large) << round;
        render(720);
        EXPECT_EQ(shadowKeys(), small) << round;
    }
}

// Setting a piece where it stands leaves it as Qt drew it: a position set
// again draws no piece again, a move only the piece that moved, which finds
// its shadow made.
TEST_F(ShadowCacheTest, SettingTheSamePositionAgainDrawsNoPieceAgain)
{
    settings->piece_style = 14;
    settings->piece_shadow = true;
    startPosition();
    render(720);
    std::map<int, qint64> keys = shadowKeys();
    quint64 drawn = CachedShadowEffect::sourcesDrawn();
    startPosition();
    render(720);
    EXPECT_EQ(CachedShadowEffect::sourcesDrawn() - drawn, 0u);
    EXPECT_EQ(shadowKeys(), keys);

    drawn = CachedShadowEffect::sourcesDrawn();
    board->setNewPiece(quorvel::Piece::emptyPiece, 52);   // e2-e4
    board->setNewPiece(boardtest::white(quorvel::PAWN), 36);
    render(720);
    EXPECT_EQ(CachedShadowEffect::sourcesDrawn() - drawn, 1u);
    keys[36] = keys.at(52);
    keys.erase(52);
    EXPECT_EQ(shadowKeys(), keys);
}

// The pieces of a kind at a size share one shadowed picture, whichever items
// draw them; each kind has its own.
TEST_F(ShadowCacheTest, PiecesOfAKindShareTheirShadowAtASize)
{
    settings->piece_style = 14;
    settings->piece_shadow = true;
    startPosition();
    render(720);
    auto keysOfKinds = [this] {
        std::map<int, std::set<qint64>> kinds;
        for (QGraphicsItem* item : board->childItems()) {
            auto piece = dynamic_cast<PieceG*>(item);
            if (!piece || !piece->isVisible() || !piece->hasShadowEffect()) continue;
            kinds[piecesets::pieceIndex(piece->getPiece())].insert(
                static_cast<CachedShadowEffect*>(piece->graphicsEffect())->pictureKey());
        }
        return kinds;
    };
    const std::map<int, std::set<qint64>> kinds = keysOfKinds();
    ASSERT_EQ(kinds.size(), 12u);
    std::set<qint64> all;
    for (const auto& [kind, keys] : kinds) {
        EXPECT_EQ(keys.size(), 1u) << kind;
        all.insert(keys.begin(), keys.end());
    }
    EXPECT_EQ(all.size(), 12u);

    // New items of the same kinds find the same pictures.
    board->clearPiecesForNewStyle();
    startPosition();
    render(720);
    EXPECT_EQ(keysOfKinds(), kinds);
}

// Boards drawn at ever new sizes keep the shared pictures within their limit,
// and the size in use keeps its shadows.
TEST_F(ShadowCacheTest, TheSharedShadowsStayWithinTheirLimit)
{
    settings->piece_style = 14;
    settings->piece_shadow = true;
    startPosition();
    qint64 most = 0;
    for (int width = 1000; width <= 2000; width += 100) {
        render(width);
        most = std::max(most, CachedShadowEffect::sharedBytes());
        EXPECT_LE(CachedShadowEffect::sharedBytes(), CachedShadowEffect::sharedLimit) << width;
    }
    // The limit was reached, not merely never approached.
    EXPECT_GT(most, CachedShadowEffect::sharedLimit * 3 / 4);
    const std::map<int, qint64> last = shadowKeys();
    const quint64 drawn = CachedShadowEffect::sourcesDrawn();
    render(2000);
    EXPECT_EQ(CachedShadowEffect::sourcesDrawn(), drawn);
    EXPECT_EQ(shadowKeys(), last);
}

}  // namespace
