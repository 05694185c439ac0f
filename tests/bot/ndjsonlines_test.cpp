// A stream's text cut into reads anywhere (inside a line, between "\r" and
// "\n", inside a UTF-8 character) gives the same lines as the whole text.
#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "bot/core/ndjsonlines.h"

namespace {

// The sum over all feeds of one text, so that results can be compared however many reads it took.
struct Result {
    QList<QByteArray> lines;
    int keepAlives = 0;
    int oversized = 0;
};

// Feeds text in the pieces the cut positions (ascending) make.
Result feedCut(const QByteArray& text, const std::vector<int>& cuts)
{
    // One reader takes all the pieces, since it has to carry an unfinished line from one feed to
    // the next.
    NdjsonLines reader;
    Result out;
    int from = 0;
    std::vector<int> ends = cuts;
    ends.push_back(text.size());
    for (int end : ends) {
        // Equal cuts give an empty piece: a text of 10 bytes with cuts 3 and 3 is fed as 3, 0 and
        // 7 bytes.
        const QByteArray piece = text.mid(from, end - from);
        const NdjsonLines::Fed fed = reader.feed(piece.constData(), piece.size(), [&](const char* line, int size) {
            // Makes a copy, because the pointer is not to be relied on after the callback.
            out.lines << QByteArray(line, size);
        });
        out.keepAlives += fed.keepAlives;
        out.oversized += fed.oversized;
        from = end;
    }
    return out;
}

TEST(NdjsonLinesTest, TheSameLinesWhereverTheReadsCutTheText)
{
    // Keep-alives, "\r\n" ends, and characters of two, three and four bytes.
    const QByteArray text = QString::fromUtf8(
                                "{\"type\":\"chatLine\",\"text\":\"gl hf é\"}\n"
                                "\n"
                                "{\"username\":\"Дмитрий\",\"text\":\"王手 ♞\"}\r\n"
                                "\r\n"
                                "{\"text\":\"😀 ok\"}\n"
                                "{\"tail\":\"no newline yet\"}")
                                .toUtf8();
    // Three lines out of four: the tail has no newline yet, so it must not be handed out.
    const QList<QByteArray> expected{
        QString::fromUtf8("{\"type\":\"chatLine\",\"text\":\"gl hf é\"}").toUtf8(),
        QString::fromUtf8("{\"username\":\"Дмитрий\",\"text\":\"王手 ♞\"}").toUtf8(),
        QString::fromUtf8("{\"text\":\"😀 ok\"}").toUtf8(),
    };
    // The uncut text is checked first and stops the test if wrong, as the cuts would then all fail
    // for the same reason.
    const Result whole = feedCut(text, {});
    ASSERT_EQ(whole.lines, expected);
    // The bare "\n" and the bare "\r\n" both count as keep-alives and give no line.
    EXPECT_EQ(whole.keepAlives, 2);
    EXPECT_EQ(whole.oversized, 0);

    auto check = [&](const std::vector<int>& cuts) {
        const Result cut = feedCut(text, cuts);
        EXPECT_EQ(cut.lines, expected) << "cut at " << cuts.front() << (cuts.size() > 1 ? "," + std::to_string(cuts.back()) : "");
        EXPECT_EQ(cut.keepAlives, 2);
        EXPECT_EQ(cut.oversized, 0);
        // Every line still decodes whole: no character was split between two.
        for (const QByteArray& line : cut.lines) EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line);
    };
    // Both ends are included, so the first or last piece can be empty. With j starting at i, an
    // empty read in the middle is tried as well.
    for (int i = 0; i <= text.size(); i++) {
        check({i});
        for (int j = i; j <= text.size(); j++) check({i, j});
    }
}

// The "\r" of the line end does not count towards the limit: a line of exactly the limit is kept
// with either end.
TEST(NdjsonLinesTest, ALineOverTheLimitIsDroppedWhereverTheReadsCutIt)
{
    const int limit = NdjsonLines::maxLineBytes;
    struct Case {
        const char* name;
        QByteArray line;       // without its end
        QByteArray end;
        bool kept;
    };
    const Case cases[] = {
        {"at the limit", QByteArray(limit, 'x'), "\n", true},
        {"at the limit, \\r\\n", QByteArray(limit, 'x'), "\r\n", true},
        {"one over", QByteArray(limit + 1, 'x'), "\n", false},
        {"one over, \\r\\n", QByteArray(limit + 1, 'x'), "\r\n", false},
    };
    // A good line after the long one shows that the reader finds its place again once a line was
    // dropped.
    const QByteArray after = "{\"after\":1}";
    for (const Case& c : cases) {
        const QByteArray text = c.line + c.end + after + "\n";
        const int lineEnd = c.line.size();
        // The cuts lie around the limit and around the line's end. With "\r\n", lineEnd + 1 falls
        // between the two characters, where limit + 1 bytes of a line that must be kept have been
        // read.
        for (int cut : {0, 1, limit - 1, limit, limit + 1, lineEnd, lineEnd + 1, lineEnd + 2}) {
            if (cut > text.size()) continue;
            const Result got = feedCut(text, {cut});
            SCOPED_TRACE(std::string(c.name) + ", cut at " + std::to_string(cut));
            // A dropped line is reported once, even when its bytes come in two reads.
            EXPECT_EQ(got.oversized, c.kept ? 0 : 1);
            // Stops here on a wrong count, as first() and last() below need a list that isn't
            // empty.
            ASSERT_EQ(got.lines.size(), c.kept ? 2 : 1);
            if (c.kept) {
                EXPECT_EQ(got.lines.first(), c.line);
            }
            EXPECT_EQ(got.lines.last(), after);
        }
    }
}

}  // namespace
