// Pictures of the board for a person to look at, saved into the build
// folder (tests/board/board-pictures): the default look, the frame and the
// coordinate modes, the piece sets, every annotation and mark, the bar and
// the texts, and the plain Xiangqi board.
#include <QFileInfo>

#include "board/pieces/piecesets.h"
#include "boardtesthelper.h"

using namespace boardtest;

namespace {

// Each test puts the board into one look and writes it as a PNG through save, which checks little
// more than that a file came out; judging the look is left to the viewer. Settings are changed
// first and then applied by the matching board call, since the board does not take them up from
// the settings object alone in these tests. Squares run from a8 = 0 row by row, so e2 is 4 + 6 * 8
// = 52.
constexpr int sqE2 = 52, sqE4 = 36, sqE7 = 12, sqE5 = 28, sqG1 = 62, sqF3 = 45, sqB8 = 1, sqC6 = 18, sqD2 = 51, sqD4 = 35;

// Packs a move into one number with the target in the higher part: e2e4 is 52 + 256 * 36 = 9268.
// This is the form taken by the showArrow call that draws several moves under one id.
int snapCode(int from, int to) { return from + 256 * to; }

class SnapshotTest : public BoardFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the two mat settings below are laid over its settings.
        BoardFixture::SetUp();
        // The default look: textured squares.
        settings->cell_white_mat = 17;
        settings->cell_black_mat = 18;
    }
    // With wholeScene the picture takes in all items, including what lies beside the board, such
    // as the score bar; otherwise it shows the board. A failed ASSERT leaves only this helper, so
    // the calling test goes on with its next picture.
    void save(const QString& name, bool wholeScene = false)
    {
        board->update();
        const QImage image = wholeScene ? renderArea(scene().itemsBoundingRect(), 640) : render(560);
        ASSERT_TRUE(image.save(outputPath(name))) << name.toStdString();
        EXPECT_TRUE(QFileInfo(outputPath(name)).size() > 1000);
    }
};

TEST_F(SnapshotTest, DefaultLook)
{
    startPosition();
    save("default.png");
}

TEST_F(SnapshotTest, FlippedWithFrameAndOutsideCoordinates)
{
    settings->showBoardBase = true;
    settings->coordinate_mode = 3;
    // The frame and the coordinates change the layout, so sizes are worked out again before the
    // pieces are placed.
    board->setupSizes();
    board->setFlipped(true);
    startPosition();
    board->showGameSpecialString("Flipped");
    save("flipped-base-mode3.png");
}

TEST_F(SnapshotTest, EveryCoordinateMode)
{
    startPosition();
    for (int mode = 0; mode <= 6; ++mode) {
        settings->coordinate_mode = mode;
        board->setupSizes();
        // The pieces are set up anew for every mode, after the sizes, so each picture is built
        // under its own layout.
        startPosition();
        save(QString("coordinates-mode%1.png").arg(mode));
    }
}

TEST_F(SnapshotTest, VectorStyle)
{
    settings->piece_style = 0;
    settings->showBoardBase = true;
    settings->coordinate_mode = 1;
    board->setupSizes();
    startPosition();
    save("vector-style.png");
}

TEST_F(SnapshotTest, XboardSet)
{
    const QString folder = "/usr/share/games/xboard/themes/default";
    // Only the white king is looked for; if it is there, the other eleven files are taken to be
    // there too.
    if (!QFileInfo::exists(folder + "/WhiteKing.svg")) GTEST_SKIP() << "xboard's SVG pieces are not installed";
    QStringList paths;
    // The list must follow the piece index from 0 to 11, since each path is found by its position.
    for (int index = 0; index < 12; ++index) paths << folder + "/" + piecesets::elementIds(index)[2] + ".svg";
    settings->piece_custom_paths = paths;
    settings->piece_style = 22;
    startPosition();
    save("xboard-set.png");
}

TEST_F(SnapshotTest, ArrowsBubblesAndTags)
{
    startPosition();
    // Four moves share id 1 here, whereas the calls below draw one arrow per id: b1-c3 (57 to 42),
    // g8-f6 (6 to 21) and d7-d5 (11 to 27) among them.
    board->showArrow(1, {snapCode(sqE2, sqE4), snapCode(sqE7, sqE5), snapCode(sqG1, sqF3), snapCode(sqB8, sqC6)}, 0xff0000ffu, 0, false,
                     arrowTypeThinking);
    board->showArrow(2, sqD2, sqD4, 0xffff8800u, 0, false, arrowTypeUser);
    board->showArrow(3, 57, 42, 0xff00aa00u, 0, false, arrowTypeMove);
    board->showArrow(4, 6, 21, 0xffcc0000u, 0, false, arrowTypeThreat);
    board->showArrow(5, 11, 27, 0xff888888u, 0, false, arrowTypeTemporary);
    board->showBubble(6, 50, 34, 0xff008800u, arrowTypeBook, 1, "42%", "+0.3", false);
    // The same id 6 as the line above, so one id carries two bubbles, for c2-c4 and f2-f4.
    board->showBubble(6, 53, 37, 0xff008800u, arrowTypeBook, 0, "7%", "", true);
    board->showBubble(7, -1, 26, 0xff663399u, arrowTypeTablebase, 2, "M12", "", false);
    board->showScore(8, "+1.25", false, -1, 44);
    board->showScore(9, "-0.40", true, -1, 20);
    board->showNumberTag(sqE4, "!?");
    save("arrows-bubbles.png");
}

TEST_F(SnapshotTest, EveryMoveMarkStyle)
{
    startPosition();
    for (int theme = 0; theme <= 3; ++theme) {
        settings->move_movemark_theme = theme;
        // The mark is set again after each change of theme so that it is drawn in the new style.
        board->setMark_move(quorvel::Move(sqE2, sqE4));
        save(QString("movemark-style%1.png").arg(theme));
    }
}

TEST_F(SnapshotTest, MarksHighlightsBarAndTexts)
{
    startPosition();
    settings->score_indicator_mode = 1;
    board->updateScoreIndicatorVisiualization();
    board->updateScoreIndicator(350);
    board->setMark(4, markTypeCheck);
    board->setMarks({3, 5}, markTypeThreat);
    board->setMarks({33}, markTypeUser, QColor(0, 0, 255, 120), Qt::black);
    board->setMarks({38}, markTypeUser, QColor(255, 255, 0, 120), Qt::black);
    board->setMark_selection(sqG1);
    board->setHighlights({sqF3, 47});
    // f3 was made a highlight just above, so the picture shows a hovered target beside the plain
    // one on h3 (47).
    board->hoverAtPos(sqF3);
    board->showGameResultString("1-0");
    save("marks-bar-left-result.png", true);

    // Empty values clear the highlights and the result before the second picture, which moves the
    // bar to the other side.
    board->setHighlights({});
    board->showGameResultString("");
    settings->score_indicator_mode = 2;
    board->updateScoreIndicatorVisiualization();
    board->updateScoreIndicator(-1500);
    settings->board_centralText_text = "QVG";
    settings->board_centralText_shadow = true;
    board->centerTextChanged();
    board->setMark_cursor(27);
    save("cursor-bar-right-central.png", true);
}

TEST_F(SnapshotTest, PlainXiangqiBoard)
{
    // startPosition is not called in this test, so it places no pieces itself.
    board->setChessVariant(quorvel::ChessVariant::xiangqi);
    board->setPurpose(boardPurposeEmbedded);
    save("xiangqi.png");
}

}  // namespace
