// Server text in pieces becomes the same whole lines wherever it is cut.
#include <gtest/gtest.h>

#include "ics/core/icslineassembler.h"

namespace {

// Each call uses a new assembler, so nothing carries over between cuts. cut has to be above 0, or
// the loop would not advance. Only what feed() returns is collected: an unfinished line at the end
// that is no prompt does not appear.
QStringList feedInPieces(const QByteArray& text, int cut, int* dropped = nullptr)
{
    IcsLineAssembler assembler;
    QStringList lines;
    int long_ = 0;
    for (int from = 0; from < text.size(); from += cut) {
        // The last piece is shorter when the cut does not divide the text: 10 bytes cut by 4 go in
        // as 4, 4 and 2.
        const auto piece = assembler.feed(text.constData() + from, qMin(cut, int(text.size()) - from));
        lines += piece.lines;
        long_ += piece.droppedLong;
    }
    if (dropped) *dropped = long_;
    return lines;
}

// As a server sends it: each prompt ends a read, the answer's echo is a line end.
const QByteArray transcript =
    "Welcome to the test server\n\nlogin: \nPress return to enter the server as \"GuestABCD\": "
    "\n**** Starting FICS session as GuestABCD(U) ****\nfics% "
    "\n<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 7 A B 1 2 12 39 39 "
    "119000 122000 1 P/e2-e4 (0:06) e4 0 0 0\nfics% ";

TEST(IcsLineAssembler, TheSameLinesWhereverTheTextIsCut)
{
    const QStringList whole = feedInPieces(transcript, transcript.size());
    // Empty lines are left out, and a prompt counts as a line before any line end arrives. That is
    // why the last "fics% " is there, and why the line end after a prompt adds nothing.
    ASSERT_EQ(whole.size(), 7);
    EXPECT_EQ(whole[1], "login: ");
    EXPECT_EQ(whole[2], "Press return to enter the server as \"GuestABCD\": ");
    EXPECT_EQ(whole[4], "fics% ");
    EXPECT_TRUE(whole[5].startsWith("<12> ") && whole[5].endsWith("e4 0 0 0"));
    EXPECT_EQ(whole[6], "fics% ");
    // Every cut size is tried, so pieces also end inside "login: " and inside the board line.
    for (int cut = 1; cut < transcript.size(); cut++) {
        const QStringList pieces = feedInPieces(transcript, cut);
        EXPECT_EQ(pieces.join('|'), QStringList(whole).join('|')) << "cut " << cut;
    }
}

TEST(IcsLineAssembler, AnOverlongLineIsDroppedAndTheNextOneKept)
{
    const QByteArray text = "before\n" + QByteArray(100 * 1024, 'x') + "\nafter\n";
    // The long line arrives in many small pieces, in blocks of 64 KiB, or all at once. It must be
    // counted once in each case, not once per piece.
    for (int cut : {1000, 64 * 1024, int(text.size())}) {
        int dropped = 0;
        EXPECT_EQ(feedInPieces(text, cut, &dropped), QStringList({"before", "after"})) << cut;
        EXPECT_EQ(dropped, 1) << cut;
    }
    // The length 6 is given because the text holds a NUL, where a plain C string would end. The
    // NUL vanishes and "a" and "b" close up.
    EXPECT_EQ(feedInPieces(QByteArray("a\0b\nc\n", 6), 6), QStringList({"ab", "c"}));
}

TEST(IcsLineAssembler, A64KiBLineIsKeptOneByteMoreIsNot)
{
    const int max = IcsLineAssembler::maxLine;
    // Words or one run, ending on the limit or one past it; NULs do not count.
    const QByteArray words = QByteArray("word ").repeated(max / 5 + 1);
    struct Case {
        const char* name;
        QByteArray line;
        bool kept;
    } cases[] = {
        {"one run at the limit", QByteArray(max, 'x'), true},
        {"one run past it", QByteArray(max + 1, 'x'), false},
        {"words at the limit", words.left(max), true},
        {"words past it", words.left(max + 1), false},
        {"a space past it", QByteArray(max, 'x') + ' ', false},
        {"NULs beyond the limit", QByteArray(max, 'x') + QByteArray(3, '\0'), true},
    };
    for (const Case& c : cases) {
        const QByteArray text = "before\n" + c.line + "\nafter\n";
        for (int cut : {1, 777, 64 * 1024, int(text.size())}) {
            int dropped = 0;
            const QStringList lines = feedInPieces(text, cut, &dropped);
            // This one is an ASSERT because the checks below read single lines by position.
            ASSERT_EQ(lines.size(), c.kept ? 3 : 2) << c.name << ", cut " << cut;
            EXPECT_EQ(dropped, c.kept ? 0 : 1) << c.name << ", cut " << cut;
            if (c.kept) { EXPECT_EQ(lines.at(1).size(), max) << c.name << ", cut " << cut; }
            EXPECT_EQ(lines.last(), "after") << c.name << ", cut " << cut;
        }
    }
}

}  // namespace
