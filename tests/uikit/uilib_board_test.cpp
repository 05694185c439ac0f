// The chess helpers of the interface: boards from UCI position commands,
// move texts, vector outlines and board pictures through a stub source.
#include <QBuffer>
#include <QImage>
#include <QToolTip>
#include <QWidget>

#include <memory>

#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "uikit/lib/boardpicturesource.h"
#include "uikit/lib/uilib.h"

using quorvel::ChessVariant;

namespace {

// Checks the chess side of UiLib against boards, texts and pictures whose right answers are known
// beforehand. Position commands are compared with boards on which fenAfter plays the same moves by
// square number, and move texts and outlines with fixed tables. For pictures, a stub source
// registered through the BoardPictureSource factory replaces the real drawing, and the PNG is
// decoded again from the HTML to measure it. The factory and the tooltip are shared by the whole
// process, so the picture fixture resets both around its tests.
std::string fenAfter(ChessVariant variant, const std::string& fen,
                     std::initializer_list<std::pair<int, int>> moves)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(variant));
    board->newGame(fen);
    for (auto [from, dest] : moves) EXPECT_TRUE(board->checkMake(from, dest, 0));
    return board->getFen(false, false);
}

// Squares count from a8 = 0 along each rank and down the board, so a square is 8 * row from the
// top + file. e2 is 8 * 6 + 4 = 52 and f3 is 8 * 5 + 5 = 45.
constexpr int e2 = 52, e4 = 36, e7 = 12, e5 = 28, g1 = 62, f3 = 45;
const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class UciPositionTest : public qvgtest::SettingsFixture {};

TEST_F(UciPositionTest, CommandsGiveTheirPositions)
{
    const std::string afterE4 = fenAfter(ChessVariant::standard, "", {{e2, e4}});
    // The ply count is checked besides the FEN, because a command with moves must leave them in
    // the history and not just set up the resulting position.
    const struct {
        const char* text;
        std::string fen;
        size_t plies;
    } cases[] = {
        {"position startpos", fenAfter(ChessVariant::standard, "", {}), 0},
        {"position startpos moves e2e4 e7e5", fenAfter(ChessVariant::standard, "", {{e2, e4}, {e7, e5}}), 2},
        {"position startpos   ", fenAfter(ChessVariant::standard, "", {}), 0},
        {"position fen 8/8/8/4k3/8/8/8/4K2R w K - 0 1", "8/8/8/4k3/8/8/8/4K2R w K - 0 1", 0},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4", afterE4, 1},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves g1f3",
         fenAfter(ChessVariant::standard, startFen, {{g1, f3}}), 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<quorvel::BoardCore> board(UiLib::parseUCIPositionCmd(ChessVariant::standard, c.text));
        ASSERT_NE(board, nullptr) << c.text;
        EXPECT_EQ(board->getFen(false, false), c.fen) << c.text;
        EXPECT_EQ(board->histList.size(), c.plies) << c.text;
    }
}

// The command word has to stand at the very start and in lower case: a capital P or a leading
// space is enough for null. A bare "position" or "position fen" names no position and gives null
// too.
TEST_F(UciPositionTest, OtherTextsGiveNull)
{
    for (const char* text : {"Position startpos", "go depth 10", "", "position", "position fen",
                             "uci", " position startpos"}) {
        EXPECT_EQ(UiLib::parseUCIPositionCmd(ChessVariant::standard, text), nullptr) << text;
    }
}

TEST_F(UciPositionTest, AnInvalidFinalPositionGivesNull)
{
    // Three kings, and a board without kings: the board made for them is
    // deleted (the suite runs under AddressSanitizer too).
    for (const char* text : {"position fen 8/8/8/4k3/8/8/8/K3K3 w - - 0 1",
                             "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
                             "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1 moves e1e2 e5e4 e2e3 e4e3"}) {
        // The caller owns the returned board, hence the delete below. The loop accepts null or a
        // valid board, since the third text starts from a valid position and fails in its moves:
        // after e1e2 e5e4 the kings stand on e2 and e4, and e2e3 would put them side by side.
        quorvel::BoardCore* board = UiLib::parseUCIPositionCmd(ChessVariant::standard, text);
        if (board) {
            // A move that cannot be made stops the replay; the position stays valid.
            EXPECT_TRUE(board->isValid()) << text;
            delete board;
        }
    }
    // The two texts whose starting position is itself invalid are pinned down to null here, which
    // the loop above leaves open.
    EXPECT_EQ(UiLib::parseUCIPositionCmd(ChessVariant::standard, "position fen 8/8/8/4k3/8/8/8/K3K3 w - - 0 1"),
              nullptr);
    EXPECT_EQ(UiLib::parseUCIPositionCmd(ChessVariant::standard, "position fen 8/8/8/8/8/8/8/8 w - - 0 1"),
              nullptr);
}

// The variant passed in must not change what startpos means, not even for xiangqi. The command is
// repeated because a start position drawn at random for chess960 could match the standard one
// once, but hardly in five rounds.
TEST_F(UciPositionTest, StartposIsTheStandardStartForEveryVariant)
{
    for (ChessVariant variant : {ChessVariant::chess960, ChessVariant::nocastling, ChessVariant::xiangqi}) {
        for (int round = 0; round < 5; ++round) {
            std::unique_ptr<quorvel::BoardCore> board(
                UiLib::parseUCIPositionCmd(variant, "position startpos moves e2e4"));
            ASSERT_NE(board, nullptr);
            EXPECT_EQ(board->histList.size(), 1u);
            // The first 45 characters are exactly the piece placement. The fields after it, such
            // as castling rights, may differ between variants and are left out.
            EXPECT_EQ(board->getFen(false, false).substr(0, 45),
                      std::string("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"));
        }
    }
}

class MoveTextTest : public qvgtest::SettingsFixture {
protected:
    static quorvel::MoveFull move(int from, int dest, int type, int promotion = 0)
    {
        // MoveFull takes the promotion before the piece, while this helper takes the piece type
        // before the promotion, so that plain moves can leave the promotion out.
        return quorvel::MoveFull(from, dest, promotion, quorvel::Piece(type, quorvel::Side::white));
    }
};

TEST_F(MoveTextTest, SanLanAndCoordinates)
{
    using namespace quorvel;
    // The king's path decides about castling: 60 to 62 is two files and gives O-O, 60 to 61 is one
    // and gives Kf1. In Chess960 distance doesn't decide, as 61 to 63 and 60 to 63 both give O-O,
    // and 57 to 49 is a step up one rank and stays Kb2. Promotions are written =N or =Q in
    // notations 0 and 1, but as a bare small letter in 2. A xiangqi board is nine files wide, so 0
    // to 9 is one rank down the a file, a9a8, and notation 0 gives coordinates there.
    const struct {
        int notation;
        ChessVariant variant;
        MoveFull move;
        const char* text;
    } cases[] = {
        {0, ChessVariant::standard, move(60, 62, KING), "O-O"},
        {0, ChessVariant::standard, move(60, 58, KING), "O-O-O"},
        {0, ChessVariant::standard, move(60, 61, KING), "Kf1"},
        {0, ChessVariant::standard, move(12, 4, PAWN, KNIGHT), "e8=N"},
        {0, ChessVariant::standard, move(g1, f3, KNIGHT), "Nf3"},
        {0, ChessVariant::standard, move(e2, e4, PAWN), "e4"},
        {1, ChessVariant::standard, move(g1, f3, KNIGHT), "Ng1f3"},
        {1, ChessVariant::standard, move(e2, e4, PAWN), "e2e4"},
        {1, ChessVariant::standard, move(12, 4, PAWN, QUEEN), "e7e8=Q"},
        {2, ChessVariant::standard, move(e2, e4, PAWN), "e2e4"},
        {2, ChessVariant::standard, move(12, 4, PAWN, QUEEN), "e7e8q"},
        {0, ChessVariant::xiangqi, move(0, 9, 4), "a9a8"},
        // Chess960: the king onto its own rook.
        {0, ChessVariant::chess960, move(61, 63, KING), "O-O"},
        {0, ChessVariant::chess960, move(60, 63, KING), "O-O"},
        {0, ChessVariant::chess960, move(62, 56, KING), "O-O-O"},
        {0, ChessVariant::chess960, move(57, 49, KING), "Kb2"},
    };
    for (const auto& c : cases) {
        // moveToString has no parameter for the notation and takes it from the settings, so it
        // must be set before each call.
        settings->notation = c.notation;
        EXPECT_EQ(UiLib::moveToString(c.move, c.variant), c.text) << c.text;
    }
}

TEST(OutlineStream, ClosedPieceAndWholeOutline)
{
    // The stream carries no length; the -1 ends it. The expected points show the mapping: 31, 16
    // becomes (0, 0) and 34, 16 becomes (7, 0), so 3 units across make 7.
    const double stream[] = {0, 31, 16, 1, 34, 16, 4, -1};
    const QList<QPainterPath> paths = UiLib::dataToBezierPaths(stream);
    // The first path is the whole outline and the closed pieces follow, so one piece gives two
    // paths with the same points.
    ASSERT_EQ(paths.size(), 2);
    for (const QPainterPath& p : paths) {
        ASSERT_GE(p.elementCount(), 3);
        EXPECT_EQ(QPointF(p.elementAt(0)), QPointF(0, 0));
        EXPECT_EQ(QPointF(p.elementAt(1)), QPointF(7, 0));
        EXPECT_EQ(QPointF(p.elementAt(p.elementCount() - 1)), QPointF(0, 0)) << "closed back to the start";
    }

    QPainterPath single;
    // The variant that fills one path must build the same elements as the first entry of the list.
    UiLib::dataToBezierPath(single, stream, 1);
    EXPECT_EQ(single, paths[0]);
}

TEST(OutlineStream, AnUnclosedLastPieceIsInTheWholeOutlineOnly)
{
    const double stream[] = {0, 31, 16, 1, 34, 16, 4,         // closed piece
                             0, 31, 19, 2, 34, 19, 34, 22,    // open curve
                             9, 1, 1,                         // skipped command
                             -1};
    const QList<QPainterPath> paths = UiLib::dataToBezierPaths(stream);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths[0].contains(QPointF(7, -7)) || paths[0].elementCount() > paths[1].elementCount());
    EXPECT_GT(paths[0].elementCount(), paths[1].elementCount());
    // The closed piece has a move, a line and the line that closes it. The open curve has no entry
    // of its own and shows just in the higher element count of the whole outline.
    EXPECT_EQ(paths[1].elementCount(), 3);
    // The whole outline's last point is the curve's end, mapped.
    const QPainterPath& whole = paths[0];
    // The curve ends at 34, 22 in the stream: 3 units right make 7, and 6 units in y make -14, so
    // the vertical axis is flipped. The skipped command after it must not add a point.
    EXPECT_EQ(QPointF(whole.elementAt(whole.elementCount() - 1)), QPointF(7, -14));
}

// Draws a plain 5:2 picture and records what it was shown.
class StubSource : public BoardPictureSource {
public:
    // The FEN is copied at once, so the test can compare it later without relying on the board
    // pointer. A null board is recorded as an empty text.
    void showBoard(const quorvel::BoardCore* board, int ply) override
    {
        shownFen = board ? board->getFen(false, false) : std::string();
        shownPly = ply;
    }
    QImage render(int height) override
    {
        // Width follows from height in whole numbers: a height of 50 gives 50 * 5 / 2 = 125.
        QImage image(height * 5 / 2, height, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        return image;
    }
    // The factory makes the source inside UiLib's calls, where a test can't reach the object.
    // Static members let it read what was shown even after that object is gone. They keep their
    // values from one test to the next.
    static inline std::string shownFen;
    static inline int shownPly = -2;
};

class BoardPictureTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the settings exist for as long
        // as this fixture's own steps run.
        SettingsFixture::SetUp();
        QToolTip::hideText();
    }
    void TearDown() override
    {
        // The factory outlives a test. Left in place, it would give a picture to the tests that
        // expect no source at all.
        BoardPictureSource::setFactory(nullptr);
        QToolTip::hideText();
        SettingsFixture::TearDown();
    }
    static void installStub()
    {
        BoardPictureSource::setFactory([] { return std::make_unique<StubSource>(); });
    }
    // Cuts out the text between the prefix and the closing quote and turns it from base64 back
    // into a PNG. If the prefix is missing the result is a null image with height 0, so a check on
    // the height fails instead of reading some other text.
    static QImage decode(const QString& html, const QString& prefix)
    {
        const int at = html.indexOf(prefix);
        if (at < 0) return QImage();
        const int start = at + prefix.size();
        const int end = html.indexOf('\'', start);
        const QByteArray png = QByteArray::fromBase64(html.mid(start, end - start).toLatin1());
        return QImage::fromData(png, "PNG");
    }
};

TEST_F(BoardPictureTest, WithoutASourceTheHtmlIsEmpty)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame("");
    EXPECT_TRUE(UiLib::board2ImageHtml(board.get(), 0, 100).isEmpty());
}

// A height of 20 is raised to 50, while 120 further down is used as given. The width must follow
// the raised height, and the ply reaches the source unchanged although no move was played on the
// board.
TEST_F(BoardPictureTest, HtmlPictureIsAtLeastFiftyHigh)
{
    installStub();
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame("");
    const QString html = UiLib::board2ImageHtml(board.get(), 3, 20);
    EXPECT_TRUE(html.startsWith("<img style='background-color:transparent;' src='data:image/png;base64, "));
    EXPECT_TRUE(html.endsWith("'>"));
    const QImage picture = decode(html, "base64, ");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.height(), 50);
    EXPECT_EQ(picture.width(), 125) << "aspect kept";
    EXPECT_EQ(StubSource::shownPly, 3);
    EXPECT_EQ(StubSource::shownFen, board->getFen(false, false));

    EXPECT_EQ(decode(UiLib::board2ImageHtml(board.get(), 0, 120), "base64, ").height(), 120);
}

// Two moments are checked: the source gets the board during the call, but the tooltip must still
// be hidden when the call returns. The wait then lets the delay run out, for 3 seconds at most.
// The picture takes its height from the settings.
TEST_F(BoardPictureTest, TooltipComesLaterWithTextBeforeImage)
{
    installStub();
    settings->tooltipHeight = 80;
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame("");
    QWidget widget;
    widget.resize(200, 200);
    widget.show();

    UiLib::showBoardToolTip(board.get(), 1, &widget, "Line 12");
    EXPECT_FALSE(QToolTip::isVisible()) << "not before the delay";
    EXPECT_EQ(StubSource::shownPly, 1) << "the board is shown at once";
    ASSERT_TRUE(qvgtest::waitFor([] { return QToolTip::isVisible(); }, 3000));
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.startsWith("Line 12<img src='data:image/png;base64, ")) << tip.left(60).toStdString();
    EXPECT_EQ(decode(tip, "base64, ").height(), 80);
}

// A missing source costs the tooltip its picture and not its text: the text appears alone, without
// an image tag.
TEST_F(BoardPictureTest, TooltipWithoutSourceShowsItsText)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame("");
    QWidget widget;
    widget.show();
    UiLib::showBoardToolTip(board.get(), 0, &widget, "plain text");
    ASSERT_TRUE(qvgtest::waitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), "plain text");
}

TEST_F(BoardPictureTest, NoTooltipOnceTheWidgetIsGone)
{
    installStub();
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(ChessVariant::standard));
    board->newGame("");
    // On the heap, because the widget has to be destroyed in the middle of the test, between the
    // request and the end of the delay.
    auto widget = new QWidget;
    widget->show();
    UiLib::showBoardToolTip(board.get(), 0, widget, "gone");
    delete widget;
    // The condition can't become true, so this is a plain wait of 300 ms that gives a tooltip
    // still pending the chance to appear.
    qvgtest::waitFor([] { return false; }, 300);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_FALSE(QToolTip::text().startsWith("gone"));
}

}  // namespace
