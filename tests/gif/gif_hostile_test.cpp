// Outside files and failing devices: broken, empty, random and huge files
// give false and leave the image as it was; a fill index the table does not
// hold is not used; a write that fails midway gives false and stops writing.
#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <random>

#include "common/filesizelimit.h"
#include "dialogs/gif/qgifimage.h"
#include "gifpeers.h"

namespace {

// A device that takes `room` bytes and fails every write after them.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;
    // Counts the failed writes; a count above one means that the writer went on after the first
    // failure.
    int refused = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // A write that does not fit is refused whole, never cut short. With room for 6 bytes and 6
        // taken, one more byte makes 7 and returns -1, so "taken" holds complete writes only.
        if (taken.size() + length > room) {
            ++refused;
            return -1;
        }
        taken.append(data, static_cast<int>(length));
        return length;
    }

private:
    qint64 room;
};

QByteArray savedBytes(const QGifImage& gif)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(gif.save(&buffer));
    return buffer.data();
}

// Three 64 x 48 frames with a global table.
QByteArray sampleFile()
{
    QGifImage gif;
    gif.setGlobalColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(90, 0, 0)}, QColor(90, 0, 0));
    // The mirroring makes the frames differ: the first is plain, the second flipped sideways, the
    // third upside down.
    for (int i = 0; i < 3; ++i) gif.addFrame(giftest::stripes(64, 48).mirrored(i % 2, i / 2), 100);
    return savedBytes(gif);
}

bool loadsFrom(const QByteArray& bytes, QGifImage& gif)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores setData on an open
    // device.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return gif.load(&buffer);
}

// The start of a GIF89a file: screen descriptor without a global table.
QByteArray header(int width, int height)
{
    QByteArray bytes("GIF89a");
    // GIF stores sizes with the low byte first, so 300 (0x012c) becomes 2c 01.
    bytes.append(char(width & 0xff)).append(char(width >> 8)).append(char(height & 0xff)).append(char(height >> 8));
    // The high bit of this packed byte is clear, which tells a reader that no global table
    // follows. The header is 13 bytes long: 6 of signature and 7 of screen descriptor.
    bytes.append(char(0x70)).append(char(0)).append(char(0));
    return bytes;
}

TEST(GifHostile, BrokenEmptyRandomAndHugeFilesGiveFalseAndChangeNothing)
{
    giftest::ensureApp();
    const QByteArray sample = sampleFile();
    // Makes sure that every cut below, up to the fixed 60, really shortens the file.
    ASSERT_GT(sample.size(), 200);

    std::vector<std::pair<std::string, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"only the signature", QByteArray("GIF89a")},
        {"not a GIF", QByteArray("\x89PNG\r\n\x1a\n and more bytes that follow the signature")},
    };
    // The cuts fall inside the screen descriptor (7), right after it (13), in later parts, and two
    // bytes before the end, so even a nearly complete file must be refused.
    for (int cut : {7, 13, 20, 60, sample.size() / 2, sample.size() - 2}) {
        cases.push_back({"cut at " + std::to_string(cut), sample.left(cut)});
    }
    // The fixed seed gives the same noise on every run, so a failing case can be repeated by its
    // number.
    std::mt19937 random(54);
    for (int i = 0; i < 20; ++i) {
        QByteArray noise(1 + int(random() % 4000), '\0');
        for (char& c : noise) c = char(random());
        // Every second case gets a valid signature, so that the noise gets past that check and
        // reaches the parsing behind it.
        if (i % 2) noise.replace(0, 6, "GIF89a");
        cases.push_back({"random " + std::to_string(i), noise});
    }
    // 65535 x 65535: a screen, and a frame of that size whose data stops.
    QByteArray huge = header(65535, 65535);
    // 0x87 announces a local table of 2^(7+1) = 256 colours, hence the 768 bytes that follow. The
    // frame claims 65535 x 65535 = 4294836225 pixels, too many for a signed 32-bit count.
    huge.append(",").append(QByteArray(4, '\0')).append("\xff\xff\xff\xff", 4).append(char(0x87));
    huge.append(QByteArray(256 * 3, '\x11'));
    // The length is passed explicitly because the data starts with a zero byte, which would end a
    // C string at once.
    huge.append(char(8)).append(char(3)).append("\x00\x01\x02", 3);
    cases.push_back({"65535 x 65535 frame cut short", huge});
    cases.push_back({"65535 x 65535 screen cut short", header(65535, 65535)});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case starts from an image with a frame and a loop count of its own, so a load that
        // fails after changing something is noticed.
        QGifImage gif(QSize(3, 4));
        gif.setLoopCount(7);
        gif.addFrame(giftest::filled(2, 2, qRgb(1, 2, 3)));
        EXPECT_FALSE(loadsFrom(c.second, gif));
        EXPECT_EQ(gif.frameCount(), 1);
        EXPECT_EQ(gif.loopCount(), 7);
        EXPECT_TRUE(gif.globalColorTable().isEmpty());
    }

    // A file that does not exist, and a folder.
    qvgtest::TempDir tmp;
    QGifImage missing(QString::fromStdString(tmp.file("none.gif")));
    EXPECT_EQ(missing.frameCount(), 0);
    QGifImage folder;
    EXPECT_FALSE(folder.load(QString::fromStdString(tmp.path())));
    // The cast selects the overload that takes a device.
    EXPECT_FALSE(folder.load(static_cast<QIODevice*>(nullptr)));
}

// A 2 x 2 frame over a table of two colours whose control block names
// index 200 as transparent, on a screen whose background index is 9.
bool writeFileWithIndexesOutsideTheTable(const std::string& path)
{
    // Written through giflib directly, because the test needs indexes that lie outside the colour
    // table.
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, 2, 2, 8, 9, map) == GIF_OK;
    GraphicsControlBlock control;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = 10;
    control.TransparentColor = 200;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr) == GIF_OK;
    GifPixelType row[2] = {1, 0};
    ok = ok && EGifPutLine(gif, row, 2) == GIF_OK && EGifPutLine(gif, row, 2) == GIF_OK;
    // The close stands before "&& ok" so that it runs even when an earlier step failed; the other
    // way round the handle would stay open.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

TEST(GifHostile, FillIndexesOutsideTheTableAreNotUsed)
{
    giftest::ensureApp();
    qvgtest::TempDir tmp;
    ASSERT_TRUE(writeFileWithIndexesOutsideTheTable(tmp.file("outside.gif")));
    QGifImage gif;
    ASSERT_TRUE(gif.load(QString::fromStdString(tmp.file("outside.gif"))));
    ASSERT_EQ(gif.frameCount(), 1);
    const QImage frame = gif.frame(0);
    // The table must not grow to make room for index 200 or 9.
    EXPECT_EQ(frame.colorTable().size(), 2);
    EXPECT_FALSE(gif.frameTransparentColor(0).isValid());
    EXPECT_FALSE(gif.backgroundColor().isValid());
    for (int y = 0; y < 2; ++y) {
        // Only 0 and 1 are valid here; a pixel filled with either of the outside indexes would
        // fail.
        for (int x = 0; x < 2; ++x) EXPECT_LT(frame.pixelIndex(x, y), 2) << x << "," << y;
    }
}

TEST(GifHostile, AWriteFailingMidwayGivesFalseAndStopsWriting)
{
    giftest::ensureApp();
    QGifImage gif;
    for (int i = 0; i < 4; ++i) gif.addFrame(giftest::stripes(120, 90).mirrored(i % 2, false), 100);
    const QByteArray whole = savedBytes(gif);
    // Room 0 refuses the very first write, 6 holds just the signature, 13 the signature and screen
    // descriptor, and one byte less than the whole fails only near the end.
    for (qint64 room : {qint64(0), qint64(6), qint64(13), qint64(400), qint64(whole.size() / 2), qint64(whole.size() - 1)}) {
        SCOPED_TRACE(room);
        FullDevice device(room);
        EXPECT_FALSE(gif.save(&device));
        EXPECT_EQ(device.refused, 1);
        // What did get through must be an unbroken start of the full file.
        EXPECT_EQ(device.taken, whole.left(device.taken.size()));
    }
    // A device with exactly enough room succeeds, so the failures above come from the missing
    // space alone.
    FullDevice enough(whole.size());
    EXPECT_TRUE(gif.save(&enough));
    EXPECT_EQ(enough.taken, whole);
}

TEST(GifHostile, AFailedSaveToAFileKeepsTheOldFile)
{
    giftest::ensureApp();
    qvgtest::TempDir tmp;
    const QString path = QString::fromStdString(tmp.file("kept.gif"));
    const QByteArray old(3000, 'o');
    {
        // The inner block closes the file, so the old bytes are on disk before the save is tried.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QGifImage gif;
    for (int i = 0; i < 6; ++i) gif.addFrame(giftest::stripes(300, 200).mirrored(i % 2, i % 3 == 0), 100);
    {
        // The limit lies above the 3000 bytes of the old file, so the new data is what runs into
        // it, and it ends with this block, before the result is read.
        qvgtest::FileSizeLimit limit(4000);
        EXPECT_FALSE(gif.save(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // A target whose folder does not exist gives false as well.
    EXPECT_FALSE(gif.save(QString::fromStdString(tmp.file("no/such/folder/x.gif"))));
}

}  // namespace
