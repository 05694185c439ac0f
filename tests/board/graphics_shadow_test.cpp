// Piece shadows are made once per piece picture: repainting a board keeps
// every shadow, also when the board's pictures together are larger than
// Qt's default pixmap cache (which dropped the pieces' pictures, so every
// repaint blurred every shadow again).
#include <map>

#include "board/pieces/cachedshadoweffect.h"
#include "boardtesthelper.h"

namespace {

class ShadowCacheTest : public boardtest::BoardFixture {
protected:
    std::map<int, qint64> shadowKeys()
    {
        std::map<int, qint64> keys;
        for (QGraphicsItem* item : board->childItems()) {
            auto piece = dynamic_cast<PieceG*>(item);
            if (!piece || !piece->hasShadowEffect()) continue;
            keys[piece->getSquare()] = static_cast<CachedShadowEffect*>(piece->graphicsEffect())->pictureKey();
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

}  // namespace
