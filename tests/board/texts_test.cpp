// The evaluation bar, the result and special texts and the central text.
#include <QSignalSpy>

#include "board/texts/boardtext.h"
#include "board/texts/scoreindicator.h"
#include "boardtesthelper.h"

using namespace boardtest;

namespace {

// Checks the texts and the evaluation bar partly by their reported state and partly by counting
// pixels in rendered pictures. Pixel checks use colour limits and minimum counts instead of exact
// pictures, so that smoothing and fonts do not decide the result. Settings are applied through the
// board's update calls before a picture is taken, and the tests that compare before and after keep
// their first picture or drain pending events first.
class TextTest : public BoardFixture {
protected:
    // Pixels of the bar painted in the advantage fill's light grey.
    int lightFill(int score, int range)
    {
        // Range and mode are set before the score, so the bar is on show and scaled when the score
        // arrives.
        settings->score_indicator_range = range;
        settings->score_indicator_mode = 1;
        board->updateScoreIndicatorVisiualization();
        board->updateScoreIndicator(score);
        board->getScoreIndicator()->update();
        // The bar's rectangle is in the item's own coordinates, while the picture is taken of a
        // scene area, so it is mapped first.
        const QRectF bar = board->getScoreIndicator()->mapRectToScene(board->getScoreIndicator()->bar);
        const QImage image = renderArea(bar, 40);
        return countPixels(image, image.rect(), [](QColor c) { return c.red() >= 236 && c.green() >= 236 && c.blue() >= 236; });
    }
};

TEST_F(TextTest, TheMarkerFollowsTheScoreWithinTheRange)
{
    // The bar is 4.2 cells high. With range 10, a score of 600 moves the marker up by 600 / 2000
    // of the height, from 0.5 to 0.2. Scores past the range stop at the ends, and a range of 0 or
    // less sends every non-zero score straight to its end.
    const double h = 4.2 * board->getCellWidth();
    const struct {
        int score, range;
        int y;
    } cases[] = {
        {0, 10, int(h / 2)},  {600, 10, int(0.2 * h)}, {-600, 10, int(0.8 * h)}, {5000, 10, 0},
        {-5000, 10, int(h)},  {0, 0, int(h / 2)},      {1, 0, 0},               {-1, -3, int(h)},
        {1500, 30, int(1500 * h / 6000)},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreIndicator::markerY(c.score, c.range, h), c.y) << c.score << "/" << c.range;
}

TEST_F(TextTest, TheAdvantageFillStartsAtHalfTheRangeOrAPawnTen)
{
    // With range 10 half the range is 500, so 600 shows a fill. With range 30 half would be 1500,
    // but the limit stops at ten pawns: 900 shows none and 1000 does.
    EXPECT_EQ(lightFill(0, 10), 0);
    EXPECT_GT(lightFill(600, 10), 50);
    EXPECT_EQ(lightFill(900, 30), 0);
    EXPECT_GT(lightFill(1000, 30), 50);
    EXPECT_EQ(lightFill(-1200, 30), 0);   // Black's fill is black
}

TEST_F(TextTest, TheBarShowsOnMainAndPreviewBoardsOnly)
{
    for (int mode : {0, 1, 2, 3}) {
        settings->score_indicator_mode = mode;
        for (BoardPurpose purpose : {boardPurposeMain, boardPurposePv, boardPurposeEmbedded, boardPurposeMoveList,
                                     boardPurposeExclusion, boardPurposeEditor, boardPurposeActiveGame, boardPurposeGif}) {
            // Setting the purpose also makes the board decide anew whether the bar shows, which
            // brings in the mode changed above.
            board->setPurpose(purpose);
            const bool expected = mode != 0 && (purpose == boardPurposeMain || purpose == boardPurposeActiveGame);
            EXPECT_EQ(board->isScoreIndicatorVisible(), expected) << mode << "/" << purpose;
        }
    }
    settings->score_indicator_mode = 2;
    board->setPurpose(boardPurposeMain);
    // A cell is 792 units wide. The bar starts 2.1 cells above the centre line, half its height of
    // 4.2, so it is centred; mode 2 puts it on the right and mode 1 on the left.
    EXPECT_EQ(board->getScoreIndicator()->pos(), QPointF(int(3.95 * 792), int(-2.1 * 792)));
    settings->score_indicator_mode = 1;
    board->updateScoreIndicatorVisiualization();
    EXPECT_EQ(board->getScoreIndicator()->pos(), QPointF(int(-4.45 * 792), int(-2.1 * 792)));
}

TEST_F(TextTest, AnEqualResultTextDoesNotRepaint)
{
    board->showGameResultString("1-0");
    // Scene changes are reported from the event loop. Running it here uses up those of the first
    // text, so the spy counts only what follows.
    QCoreApplication::processEvents();
    QSignalSpy changed(&scene(), &QGraphicsScene::changed);
    board->showGameResultString("1-0");
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    board->showGameResultString("0-1");
    QCoreApplication::processEvents();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(board->getResultText()->getResultString(), "0-1");
    EXPECT_EQ(board->getResultText()->boundingRect(), board->boundingRect());
}

TEST_F(TextTest, TheSpecialTextStaysTopLeftWhenFlipped)
{
    // A white frame gives the text a plain ground, so blue pixels above the cells can come only
    // from the text.
    settings->showBoardBase = true;
    settings->boardMat = 1;
    settings->boardColor = QColor(255, 255, 255);
    board->setupSizes();
    board->showGameSpecialString("Analysis");
    for (bool flip : {false, true}) {
        board->setFlipped(flip);
        board->getResultText()->update();
        const QImage image = render(800);
        const QRect cells(pixelOf(image, board->getCellRect().topLeft()), pixelOf(image, board->getCellRect().bottomRight()));
        auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; };
        // The two areas are the left and right halves of the strip above the cells, so a text that
        // turned with the board would be found in neither expected place.
        const QRect topLeft(0, 0, image.width() / 2, cells.top());
        const QRect topRight(image.width() / 2, 0, image.width() / 2, cells.top());
        EXPECT_GT(countPixels(image, topLeft, blue), 30) << flip;
        EXPECT_EQ(countPixels(image, topRight, blue), 0) << flip;
    }
}

TEST_F(TextTest, TheResultIsCentredAndTheCentralTextFollowsTheSettings)
{
    // Taken without a text, so every pixel that differs later belongs to the result.
    const QImage before = render(400);
    board->showGameResultString("1-0");
    QImage image = render(400);
    // The text covers the middle of the board, not its edges.
    int middle = 0, edge = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            // Equal pixels are skipped; the rest count as middle inside x 100 to 299 and y 120 to
            // 279, and as edge elsewhere.
            if (before.pixel(x, y) == image.pixel(x, y)) continue;
            (QRect(100, 120, 200, 160).contains(x, y) ? middle : edge)++;
        }
    }
    EXPECT_GT(middle, 500);
    EXPECT_EQ(edge, 0);
    EXPECT_TRUE(board->getResultText()->hasShadowEffect());

    settings->board_centralText_text = "QVG";
    settings->board_centralText_color = 0xffff0000u;
    settings->board_centralText_fontSz = 600;
    board->centerTextChanged();
    image = render(400);
    // The result text is still on the board, so only strongly red pixels are counted as the
    // central text.
    auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    EXPECT_GT(countPixels(image, QRect(50, 120, 300, 160), red), 100);
    EXPECT_FALSE(board->getCentralText()->hasShadowEffect());
    // The shadow follows the setting only once centerTextChanged has been called again.
    settings->board_centralText_shadow = true;
    board->centerTextChanged();
    render(400);
    EXPECT_TRUE(board->getCentralText()->hasShadowEffect());
}

}  // namespace
