// The GIF image: what save writes (read back through giflib), what load
// gives back, and the frame accessors at and beyond their ends.
#include <QBuffer>
#include <QFile>

#include <algorithm>

#include <vector>

#include "dialogs/gif/qgifimage.h"
#include "gifpeers.h"

namespace {

using giftest::decode;
using giftest::filled;
using giftest::stripes;

// Builds animations in memory, saves them and checks the bytes, mostly through giflib, so the
// writer is judged apart from the class's own loader; the round trip test goes through load as
// well. The usual path is addFrame, write(), then decode(), which returns null for a file giflib
// refuses, so the pointer is asserted before a field is read. The accessor test writes nothing,
// and the size test saves to a buffer, since giflib cannot read a file without images. The
// application is ensured before a test body runs, and the temporary directory belongs to the
// fixture, so tests share no files.
class GifImageTest : public ::testing::Test {
protected:
    void SetUp() override { giftest::ensureApp(); }

    // A failed save is only recorded here, because ASSERT cannot be used in a function that
    // returns a value; the path comes back either way and the caller must check what decode()
    // gives. The default name is the same for each call, so a loop overwrites its file, which
    // works because decode() has read the previous one whole by then.
    std::string write(const QGifImage& gif, const std::string& name = "out.gif")
    {
        const std::string path = tmp.file(name);
        EXPECT_TRUE(gif.save(QString::fromStdString(path)));
        return path;
    }

    qvgtest::TempDir tmp;
};

TEST_F(GifImageTest, OneRgbFrameGetsALocalMapTheDefaultDelayAndTheLoopBlock)
{
    QGifImage gif;
    gif.addFrame(filled(20, 10, qRgb(200, 30, 40)), QPoint(3, 4), -1);
    const std::string path = write(gif);

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(6), QByteArray("GIF89a"));

    auto read = decode(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->SColorMap, nullptr);
    // No canvas was given, so the screen stretches from the origin to the frame's far corner: 3 +
    // 20 = 23 wide and 4 + 10 = 14 high.
    EXPECT_EQ(read->SWidth, 23);
    EXPECT_EQ(read->SHeight, 14);
    ASSERT_EQ(read->ImageCount, 1);
    const SavedImage& image = read->SavedImages[0];
    EXPECT_NE(image.ImageDesc.ColorMap, nullptr);
    EXPECT_EQ(image.ImageDesc.Left, 3);
    EXPECT_EQ(image.ImageDesc.Top, 4);
    // The delay -1 stands for the default, which nobody changed here: 1000 ms, or 100 hundredths
    // in the file.
    EXPECT_EQ(giftest::delayOf(read.get(), 0), 100);
    EXPECT_EQ(giftest::transparentOf(read.get(), 0), NO_TRANSPARENT_COLOR);
    // Two blocks make up the loop extension and one is the graphics control block that delayOf
    // found. This must be an ASSERT, as blocks 0 and 1 are indexed next.
    ASSERT_GE(image.ExtensionBlockCount, 3);
    EXPECT_EQ(image.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.ExtensionBlocks[0].Bytes), image.ExtensionBlocks[0].ByteCount),
              QByteArray("NETSCAPE2.0"));
    // The loop data is a sub-block number, 1, followed by the count as two bytes, low byte first.
    // A count of 0 means repeat for ever.
    ASSERT_EQ(image.ExtensionBlocks[1].ByteCount, 3);
    EXPECT_EQ(image.ExtensionBlocks[1].Bytes[0], 1);
    EXPECT_EQ(image.ExtensionBlocks[1].Bytes[1], 0);
    EXPECT_EQ(image.ExtensionBlocks[1].Bytes[2], 0);
}

TEST_F(GifImageTest, DelaysAreWrittenInWholeHundredths)
{
    struct Case {
        int delay, defaultDelay, hundredths;
    };
    // Milliseconds are divided by ten and rounded down, so 1005 gives 100 and 9 gives 0. With -1
    // the default is used, 250 giving 25. 655360 would give 65536, one more than the 16-bit field
    // holds, and is written as 65535.
    const std::vector<Case> cases = {
        {1005, 1000, 100}, {9, 1000, 0}, {-1, 1000, 100}, {-1, 250, 25}, {10, 1000, 1}, {655360, 1000, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        QGifImage gif;
        gif.setDefaultDelay(c.defaultDelay);
        gif.addFrame(filled(4, 4, qRgb(1, 2, 3)), c.delay);
        auto read = decode(write(gif));
        ASSERT_TRUE(read);
        EXPECT_EQ(giftest::delayOf(read.get(), 0), c.hundredths);
    }
}

TEST_F(GifImageTest, CanvasAndColourMaps)
{
    struct Case {
        const char* name;
        QSize canvas;             // of the constructor; invalid: none
        QVector<unsigned int> global;
        QSize writtenScreen;
        // GIF colour maps have a power of two as their size, so this can be larger than the number
        // of colours given.
        int screenColours;        // 0: no screen map
    };
    QVector<unsigned int> many;
    // Red runs from 0 to 255 and green becomes 1 from entry 256 on, so all 300 colours differ:
    // entry 256 is (0, 1, 7), not a repeat of entry 0.
    for (int i = 0; i < 300; ++i) many.append(qRgb(i % 256, i / 256, 7));
    const std::vector<Case> cases = {
        {"canvas kept though the frame reaches beyond", QSize(10, 10), {}, QSize(10, 10), 0},
        {"three colours make a map of four", QSize(), {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, QSize(16, 16), 4},
        {"one colour makes a map of two", QSize(), {qRgb(9, 9, 9)}, QSize(16, 16), 2},
        {"over 256 colours keep the first 256", QSize(), many, QSize(16, 16), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A default QSize is -1 by -1 and so invalid; those rows take the constructor without a
        // canvas and get their 16 by 16 screen from the frame.
        std::unique_ptr<QGifImage> gif = c.canvas.isValid() ? std::make_unique<QGifImage>(c.canvas)
                                                            : std::make_unique<QGifImage>();
        // The last colour serves as background because its index is usually not 0, so a background
        // that was never looked up would show. In the row of 300 it is entry 299, (43, 1, 7),
        // which lies past the cut.
        if (!c.global.isEmpty()) gif->setGlobalColorTable(c.global, QColor(c.global.last()));
        gif->addFrame(filled(16, 16, qRgb(255, 0, 0)));
        auto read = decode(write(*gif));
        ASSERT_TRUE(read);
        EXPECT_EQ(QSize(read->SWidth, read->SHeight), c.writtenScreen);
        if (c.screenColours == 0) {
            EXPECT_EQ(read->SColorMap, nullptr);
            continue;
        }
        ASSERT_NE(read->SColorMap, nullptr);
        EXPECT_EQ(read->SColorMap->ColorCount, c.screenColours);
        for (int i = 0; i < c.screenColours; ++i) {
            const GifColorType& got = read->SColorMap->Colors[i];
            // Slots beyond the given colours are filled with black: three colours in a map of four
            // leave entry 3 as (0, 0, 0).
            const QRgb want = i < c.global.size() ? c.global[i] : qRgb(0, 0, 0);
            EXPECT_EQ(qRgb(got.Red, got.Green, got.Blue), (want & 0xffffffu) | 0xff000000u) << i;
        }
        // The background is the given colour's place, 0 when it is not listed.
        const int last = std::min(c.global.size(), 256) - 1;
        // Three colours give index 2 and one gives 0. For 300 colours the background is not among
        // the 256 kept, so 0 is expected instead of the computed 255.
        EXPECT_EQ(read->SBackGroundColor, c.global.size() > 256 ? 0 : last);
    }
}

TEST_F(GifImageTest, AFrameOnTheGlobalTableGetsNoLocalMap)
{
    const QVector<unsigned int> table = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    QGifImage gif;
    gif.setGlobalColorTable(table, QColor(Qt::black));
    QImage same(8, 8, QImage::Format_Indexed8);
    same.setColorTable(table);
    same.fill(2);
    QImage other = same;
    // Entry 2 stays red, so both frames look alike and only their tables differ: the choice of a
    // local map has to rest on the table, not on the colours in use. Setting the table detaches
    // this copy, so the first image keeps its own.
    other.setColorTable({qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(255, 0, 0), qRgb(3, 3, 3)});
    gif.addFrame(same);
    gif.addFrame(other);
    auto read = decode(write(gif));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ImageCount, 2);
    EXPECT_EQ(read->SavedImages[0].ImageDesc.ColorMap, nullptr);
    EXPECT_NE(read->SavedImages[1].ImageDesc.ColorMap, nullptr);
}

TEST_F(GifImageTest, TransparentIndexOnlyForAColourTheTableHolds)
{
    const QVector<unsigned int> table = {qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(255, 0, 0)};
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable(table);
    indexed.fill(0);
    struct Case {
        const char* name;
        QImage frame;
        QVector<unsigned int> global;
        // The first belongs to the one frame, the second to the whole image. An invalid QColor
        // means that none is set.
        QColor frameColour, defaultColour;
        int index;
    };
    // The expected index is the colour's position in the table searched: (10, 20, 30) is entry 1
    // and red entry 2. RGB frames have no table of their own, so for them the global one is
    // searched.
    const std::vector<Case> cases = {
        {"none set", indexed, {}, QColor(), QColor(), NO_TRANSPARENT_COLOR},
        {"frame colour in its table", indexed, {}, QColor(10, 20, 30), QColor(), 1},
        {"default colour in the frame's table", indexed, {}, QColor(), QColor(255, 0, 0), 2},
        {"frame colour before the default", indexed, {}, QColor(10, 20, 30), QColor(255, 0, 0), 1},
        {"not in the frame's table", indexed, {}, QColor(1, 2, 3), QColor(), NO_TRANSPARENT_COLOR},
        {"no frame table, in the global one", filled(4, 4, qRgb(0, 0, 0)), table, QColor(255, 0, 0), QColor(), 2},
        {"no frame table, not in the global one", filled(4, 4, qRgb(0, 0, 0)), table, QColor(9, 9, 9), QColor(),
         NO_TRANSPARENT_COLOR},
        {"no table anywhere", filled(4, 4, qRgb(0, 0, 0)), {}, QColor(0, 0, 0), QColor(), NO_TRANSPARENT_COLOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGifImage gif;
        if (!c.global.isEmpty()) gif.setGlobalColorTable(c.global);
        gif.setDefaultTransparentColor(c.defaultColour);
        gif.addFrame(c.frame);
        // This has to follow addFrame, because the setter ignores an index that has no frame yet.
        gif.setFrameTransparentColor(0, c.frameColour);
        auto read = decode(write(gif));
        ASSERT_TRUE(read);
        EXPECT_EQ(giftest::transparentOf(read.get(), 0), c.index);
    }
}

TEST_F(GifImageTest, LoadGivesBackWhatSaveWrote)
{
    QGifImage gif(QSize(40, 30));
    gif.setLoopCount(3);
    // Every pixel is entry 1, the colour made transparent below, so any pixel of the loaded frame
    // can show whether alpha was dropped.
    QImage red(10, 10, QImage::Format_Indexed8);
    red.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    red.fill(1);
    gif.addFrame(red, QPoint(0, 0), 1005);
    gif.addFrame(filled(20, 5, qRgb(0, 0, 255)), QPoint(7, 9), 9);
    gif.addFrame(stripes(30, 21), QPoint(2, 1), -1);
    gif.setFrameTransparentColor(0, QColor(255, 0, 0));
    const std::string path = write(gif);

    QGifImage back(QString::fromStdString(path));
    EXPECT_EQ(back.loopCount(), 3);
    ASSERT_EQ(back.frameCount(), 3);
    const std::vector<QPoint> offsets = {{0, 0}, {7, 9}, {2, 1}};
    // Delays return as the file holds them: 1005 was cut to 100 hundredths and reads 1000, 9
    // became 0, and -1 was replaced by the default when saving, so it does not come back as -1.
    const std::vector<int> delays = {1000, 0, 1000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.frameOffset(i), offsets[i]) << i;
        // The offset is kept in two places, the frame record and the QImage itself, and load has
        // to fill both.
        EXPECT_EQ(back.frame(i).offset(), offsets[i]) << i;
        EXPECT_EQ(back.frameDelay(i), delays[i]) << i;
        // Loaded frames are indexed even where an RGB image was added, so pixels are compared by
        // colour and not by image equality unless converted first.
        EXPECT_EQ(back.frame(i).format(), QImage::Format_Indexed8);
        EXPECT_EQ(back.frame(i).size(), gif.frame(i).size());
    }
    EXPECT_EQ(back.frameTransparentColor(0), QColor(255, 0, 0));
    EXPECT_FALSE(back.frameTransparentColor(1).isValid());
    EXPECT_EQ(back.frame(1).pixel(3, 3), qRgb(0, 0, 255));
    // The transparent entry comes back without alpha.
    EXPECT_EQ(qAlpha(back.frame(0).pixel(0, 0)), 0);
    // The 21 rows have 21 colours at most, few enough for a palette to hold them exactly, so
    // nothing may be lost to colour reduction.
    EXPECT_EQ(back.frame(2).convertToFormat(QImage::Format_RGB32), stripes(30, 21));

    // A second load appends and takes the canvas of the file.
    QGifImage twice(QSize(5, 5));
    ASSERT_TRUE(twice.load(QString::fromStdString(path)));
    ASSERT_TRUE(twice.load(QString::fromStdString(path)));
    EXPECT_EQ(twice.frameCount(), 6);
}

TEST_F(GifImageTest, NothingToSizeOrBeyondTheFieldsIsNotSaved)
{
    struct Case {
        const char* name;
        QSize canvas;
        QSize frame;
        QPoint offset;
        bool saved;
    };
    // An invalid canvas leaves the size to the frames, while 0 by 0 is valid and counts as given.
    // Screen sizes are 16-bit fields: a frame 4 wide at 65533 would end at 65537, past the limit
    // of 65535.
    const std::vector<Case> cases = {
        {"no frame and no canvas", QSize(-1, -1), QSize(), QPoint(), false},
        {"an empty canvas of its own", QSize(0, 0), QSize(), QPoint(), true},
        {"a canvas without frames", QSize(30, 20), QSize(), QPoint(), true},
        {"a canvas beyond 65535", QSize(70000, 10), QSize(4, 4), QPoint(), false},
        {"a frame left of the canvas", QSize(-1, -1), QSize(4, 4), QPoint(-1, 0), false},
        {"a frame reaching past 65535", QSize(-1, -1), QSize(4, 4), QPoint(65533, 0), false},
        {"a null frame", QSize(-1, -1), QSize(0, 0), QPoint(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGifImage gif(c.canvas);
        // An invalid size adds no frame at all, whereas 0 by 0 is valid and adds a null image.
        // Those are two separate ways of having nothing to measure.
        if (c.frame.isValid()) gif.addFrame(QImage(c.frame, QImage::Format_RGB32), c.offset, -1);
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        EXPECT_EQ(gif.save(&buffer), c.saved);
        if (!c.saved) continue;
        // giflib reads no file without images: the screen descriptor and
        // the trailer right after it.
        const QByteArray bytes = buffer.data();
        // Six bytes of signature, seven of screen descriptor and one of trailer make 14, so no
        // loop block or colour map may be present. The exact size also keeps the indexing below in
        // range.
        ASSERT_EQ(bytes.size(), 14);
        EXPECT_EQ(bytes.left(6), QByteArray("GIF87a"));
        // Sizes are stored low byte first, so a width of 30 is the bytes 30 and 0. The casts keep
        // bytes above 127 from turning negative.
        EXPECT_EQ(uchar(bytes[6]) | uchar(bytes[7]) << 8, c.canvas.width());
        EXPECT_EQ(uchar(bytes[8]) | uchar(bytes[9]) << 8, c.canvas.height());
        EXPECT_EQ(bytes.at(13), ';');
    }
}

TEST_F(GifImageTest, AccessorsOutsideTheFramesGiveNeutralValues)
{
    QGifImage gif;
    // Offset and delay differ from frame to frame, so a refused call that still shifted or changed
    // a record would show in the loop below.
    for (int i = 0; i < 3; ++i) gif.addFrame(filled(2, 2, qRgb(i, i, i)), QPoint(i, i), 10 * i);
    EXPECT_TRUE(gif.frame(-1).isNull());
    EXPECT_TRUE(gif.frame(3).isNull());
    EXPECT_EQ(gif.frameDelay(5), -1);
    EXPECT_EQ(gif.frameOffset(-1), QPoint(0, 0));
    EXPECT_FALSE(gif.frameTransparentColor(3).isValid());
    gif.setFrameOffset(7, QPoint(9, 9));
    gif.setFrameDelay(-1, 99);
    gif.setFrameTransparentColor(3, Qt::red);
    // With three frames the positions 0 to 3 are valid, 3 meaning append. Both 4 and -1 must leave
    // the list as it was.
    gif.insertFrame(4, filled(2, 2, 0));
    gif.insertFrame(-1, filled(2, 2, 0));
    ASSERT_EQ(gif.frameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gif.frameOffset(i), QPoint(i, i));
        EXPECT_EQ(gif.frameDelay(i), 10 * i);
        EXPECT_FALSE(gif.frameTransparentColor(i).isValid());
    }
    // Inserting at the end and at the front; the image's own offset is used.
    QImage placed = filled(2, 2, qRgb(50, 50, 50));
    placed.setOffset(QPoint(5, 6));
    gif.insertFrame(3, placed);
    gif.insertFrame(0, placed, QPoint(1, 1), 70);
    ASSERT_EQ(gif.frameCount(), 5);
    // The image appended at position 3 has moved to 4, because the second insertion went in at the
    // front.
    EXPECT_EQ(gif.frameOffset(4), QPoint(5, 6));
    // An omitted delay is stored as -1 and not replaced by the default; that happens only when
    // saving.
    EXPECT_EQ(gif.frameDelay(4), -1);
    EXPECT_EQ(gif.frameOffset(0), QPoint(1, 1));
    EXPECT_EQ(gif.frameDelay(0), 70);
    // The stored image is the one handed in.
    EXPECT_EQ(gif.frame(4).format(), QImage::Format_RGB32);
}

}  // namespace
