// Written files as other decoders read them (PIL, ImageMagick, gifsicle,
// Qt's own GIF reader), and files other encoders wrote (PIL, gifsicle) as
// the image loads them.
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMovie>

#include <vector>

#include "dialogs/gif/qgifimage.h"
#include "gifpeers.h"

namespace {

using giftest::runPeer;

// Frames PIL writes: 8 colours in rows, moved by one row per frame and by
// one colour every 8 columns.
const char* const peerPalette = "[(255,0,0),(0,255,0),(0,0,255),(255,255,0),(0,255,255),(255,0,255),(128,128,128),"
                                "(255,255,255)]";
// The palette above as Qt colours, entry for entry. pilWrite() hands the text to Python and
// peerPixel() reads this list, so a change to one must be made in the other. Both sides take the
// index modulo 8, which ties the length to eight.
const QVector<QRgb> peerColours = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
                                   qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(128, 128, 128), qRgb(255, 255, 255)};
// Side of the square frames in pixels: five blocks of 8 columns, so all column shifts from 0 to 4
// occur.
constexpr int peerSide = 40;

// Repeats the formula of the Python script in pilWrite(), and the two must agree. For frame 1 at x
// = 17, y = 6 the index is (6 + 1 + 2) % 8 = 1, green. Neighbouring rows always differ, so rows
// put in the wrong order are noticed.
QRgb peerPixel(int frame, int x, int y)
{
    return peerColours[(y + frame + x / 8) % 8];
}

// Writes `frames` frames with PIL; extra is Python keyword arguments of save.
QString pilWrite(const QString& python, const std::string& path, int frames, const QString& extra)
{
    // The markers %1 to %4 are filled by the arg() calls. Python's own modulo is written with a
    // space before the 8, since arg() would take a percent sign directly followed by a digit for a
    // marker.
    const QString script = QString(R"(
import sys
from PIL import Image
pal = %1
frames = []
for k in range(%2):
    im = Image.new('P', (%3, %3))
    im.putpalette([c for rgb in pal for c in rgb])
    im.putdata([(y + k + x // 8) % 8 for y in range(%3) for x in range(%3)])
    frames.append(im)
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], optimize=False, %4)
)")
                               .arg(peerPalette)
                               .arg(frames)
                               .arg(peerSide)
                               .arg(extra);
    // The script prints nothing when it succeeds, and runPeer() merges error output into the text,
    // so callers treat anything but blank output as a failure and show it.
    return runPeer(python, {"-c", script, QString::fromStdString(path)}).out;
}

// What PIL reads: frame count, loop, durations and each frame's RGB bytes.
QJsonObject pilRead(const QString& python, const std::string& path)
{
    // Pixels travel as hex because JSON cannot carry raw bytes. A file without a loop entry gives
    // null there, which differs from a loop of 0.
    const char* script = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1])
out = {'n_frames': im.n_frames, 'loop': im.info.get('loop', None), 'durations': [], 'size': list(im.size),
       'frames': []}
for i in range(im.n_frames):
    im.seek(i)
    out['durations'].append(im.info.get('duration'))
    out['frames'].append(im.convert('RGB').tobytes().hex())
print(json.dumps(out))
)";
    const giftest::PeerRun run = runPeer(python, {"-c", script, QString::fromStdString(path)});
    // Output that is not JSON, such as a Python traceback, parses to an empty object, so callers
    // need only check isEmpty().
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// Gives the pixels in the layout of PIL's tobytes(): red, green, blue, row after row without gaps.
QByteArray rgbBytes(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    // Rows are copied one by one because QImage pads each to a multiple of four bytes: 30 pixels
    // take 90 bytes but the scan line has 92.
    for (int y = 0; y < rgb.height(); ++y) bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return bytes;
}

// The loaded frame's opaque pixels against the peer's frame at its place.
void expectPeerFrame(const QImage& frame, int k)
{
    // Counts the pixels really checked. Without it a frame that loaded fully transparent would
    // skip them all and pass.
    int compared = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb got = frame.pixel(x, y);
            // A transparent pixel says nothing about the peer's colour at that place, as the
            // picture beneath shows through.
            if (qAlpha(got) == 0) continue;
            // An encoder may store only part of the picture, so the frame's offset is added to get
            // the position on the canvas, which is what peerPixel() expects.
            const QPoint at = frame.offset() + QPoint(x, y);
            // ASSERT leaves only this function, so one wrong pixel ends the frame without a
            // message for each of the others, and the caller goes on.
            ASSERT_EQ(got, peerPixel(k, at.x(), at.y())) << "frame " << k << " at " << at.x() << "," << at.y();
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

class GifPeersTest : public ::testing::Test {
protected:
    void SetUp() override { giftest::ensureApp(); }
    qvgtest::TempDir tmp;
};

// Three frames of our own: 1000 ms, 500 ms and the default delay.
QGifImage* ownAnimation()
{
    // The caller owns the result; the tests put it straight into a unique_ptr.
    auto* gif = new QGifImage;
    gif->addFrame(giftest::stripes(30, 20), 1000);
    gif->addFrame(giftest::filled(30, 20, qRgb(10, 200, 30)), 500);
    // Upside down, so the last frame differs from the first in row order alone, and a decoder's
    // mix-up of the two is seen.
    gif->addFrame(giftest::stripes(30, 20).mirrored(), -1);
    return gif;
}

TEST_F(GifPeersTest, WrittenFilesDecodeInPil)
{
    // Declares the variable and skips the test when PIL is missing. The skip returns from the
    // enclosing function, so this has to stand in the test body, ahead of any use of the
    // interpreter.
    GIF_REQUIRE_PIL(python);
    std::unique_ptr<QGifImage> gif(ownAnimation());
    const std::string path = tmp.file("own.gif");
    ASSERT_TRUE(gif->save(QString::fromStdString(path)));
    const QJsonObject read = pilRead(python, path);
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read["n_frames"].toInt(), 3);
    // The fallback -1 keeps a missing loop entry apart from a real 0, which means for ever.
    EXPECT_EQ(read["loop"].toInt(-1), 0);
    EXPECT_EQ(read["durations"].toArray(), QJsonArray({1000, 500, 1000}));
    EXPECT_EQ(read["size"].toArray(), QJsonArray({30, 20}));
    const QJsonArray frames = read["frames"].toArray();
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QByteArray::fromHex(frames[i].toString().toLatin1()), rgbBytes(gif->frame(i))) << i;
    }
}

TEST_F(GifPeersTest, WrittenFilesDecodeInIdentifyGifsicleAndQMovie)
{
    std::unique_ptr<QGifImage> gif(ownAnimation());
    const std::string path = tmp.file("own.gif");
    ASSERT_TRUE(gif->save(QString::fromStdString(path)));
    const QString file = QString::fromStdString(path);

    // Each program is checked only if it is installed, instead of skipping the test, so the Qt
    // part below runs in any case.
    if (!qvgtest::findProgram("identify").empty()) {
        const giftest::PeerRun run = runPeer("identify", {"-format", "%T %w %h\n", file});
        EXPECT_EQ(run.code, 0) << run.out.toStdString();
        // identify reports delays in hundredths of a second: 1000 ms is 100 and 500 ms is 50. The
        // last frame's -1 was written as the default, again 100.
        EXPECT_EQ(run.out, "100 30 20\n50 30 20\n100 30 20\n");
    }
    if (!qvgtest::findProgram("gifsicle").empty()) {
        const giftest::PeerRun run = runPeer("gifsicle", {"--info", file});
        EXPECT_EQ(run.code, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("3 images")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("loop forever")) << run.out.toStdString();
        // No global table was set, so each of the three RGB frames must carry its own.
        EXPECT_EQ(run.out.count("local color table"), 3) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("delay 1.00s")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("delay 0.50s")) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("interlaced")) << run.out.toStdString();
    }

    QMovie movie(file);
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.frameCount(), 3);
    EXPECT_EQ(movie.loopCount(), -1);   // for ever
    ASSERT_TRUE(movie.jumpToFrame(0));
    EXPECT_EQ(movie.currentImage().convertToFormat(QImage::Format_RGB32), giftest::stripes(30, 20));
    // QMovie takes the time it spent decoding off its delay; the reader under
    // it gives the delay as written.
    QImageReader reader(file);
    const std::vector<int> delays = {1000, 500, 1000};
    for (size_t k = 0; k < delays.size(); ++k) {
        ASSERT_FALSE(reader.read().isNull()) << k;
        // Asked after read(), the reader gives the delay of the frame just read, in milliseconds.
        EXPECT_EQ(reader.nextImageDelay(), delays[k]) << k;
    }
    // A fourth read finds nothing, so the file holds no frame beyond the three.
    EXPECT_TRUE(reader.read().isNull());
}

TEST_F(GifPeersTest, FilesOfPilLoadWithTheirColoursInDisplayOrder)
{
    GIF_REQUIRE_PIL(python);
    struct Case {
        const char* name;
        // Keyword arguments pasted as they are into the Python save call.
        QString extra;
        int loop;            // expected; -1: none given, 0 kept
        bool transparent;
    };
    // Transparency 7 names the palette's last entry, white. The durations are multiples of ten and
    // so survive storage in hundredths: 120 ms is stored as 12 and read back as 120.
    const std::vector<Case> cases = {
        {"interlaced, looping twice", "loop=2, duration=[120, 340, 560], interlace=True", 2, false},
        {"not interlaced, for ever", "loop=0, duration=200, interlace=False", 0, false},
        {"white transparent", "loop=0, duration=200, transparency=7", 0, true},
        {"no loop block", "duration=70", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.file("pil.gif");
        const QString failure = pilWrite(python, path, 3, c.extra);
        ASSERT_TRUE(failure.trimmed().isEmpty()) << failure.toStdString();
        QGifImage gif;
        ASSERT_TRUE(gif.load(QString::fromStdString(path)));
        ASSERT_EQ(gif.frameCount(), 3);
        // A file without a loop block leaves the count of a new image at 0, so -1 in the table is
        // only a mark for that case.
        EXPECT_EQ(gif.loopCount(), c.loop < 0 ? 0 : c.loop);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // Interlaced files store their rows out of order; since adjacent rows differ in
            // colour, rows left in stored order fail here.
            expectPeerFrame(gif.frame(k), k);
            EXPECT_EQ(gif.frameTransparentColor(k).isValid(), c.transparent);
            if (c.transparent) {
                EXPECT_EQ(gif.frameTransparentColor(k), QColor(255, 255, 255));
            }
        }
        // Only the first case gives each frame a duration of its own.
        if (c.loop == 2) {
            EXPECT_EQ(gif.frameDelay(0), 120);
            EXPECT_EQ(gif.frameDelay(2), 560);
        }
    }
}

TEST_F(GifPeersTest, FilesOfGifsicleLoadAndInterlacedFramesAreWrittenInterlaced)
{
    GIF_REQUIRE_PIL(python);
    QVG_REQUIRE_PROGRAM("gifsicle", gifsicle);
    const std::string plain = tmp.file("plain.gif");
    // Written without interlacing, so the interlacing found later can only come from gifsicle's
    // -i.
    ASSERT_TRUE(pilWrite(python, plain, 3, "loop=0, duration=100, interlace=False").trimmed().isEmpty());
    const std::string made = tmp.file("gifsicle.gif");
    // Interlaced, one global table, no loop block.
    giftest::PeerRun run = runPeer(QString::fromStdString(gifsicle),
                                   {"-i", "--no-loopcount", QString::fromStdString(plain), "-o",
                                    QString::fromStdString(made)});
    ASSERT_EQ(run.code, 0) << run.out.toStdString();
    run = runPeer(QString::fromStdString(gifsicle), {"--info", QString::fromStdString(made)});
    // These checks are on the input, not on the class: if gifsicle had not produced an interlaced
    // file with a global table and no loop block, the rest would prove nothing.
    ASSERT_TRUE(run.out.contains("interlaced")) << run.out.toStdString();
    ASSERT_TRUE(run.out.contains("global color table")) << run.out.toStdString();
    ASSERT_FALSE(run.out.contains("loop")) << run.out.toStdString();

    QGifImage gif;
    ASSERT_TRUE(gif.load(QString::fromStdString(made)));
    ASSERT_EQ(gif.frameCount(), 3);
    // Only the first eight entries are compared, so a map with further entries after them still
    // passes.
    EXPECT_EQ(gif.globalColorTable().mid(0, 8), peerColours);
    for (int k = 0; k < 3; ++k) expectPeerFrame(gif.frame(k), k);

    // Saved again, the loaded frames keep their interlace flag.
    const std::string again = tmp.file("again.gif");
    ASSERT_TRUE(gif.save(QString::fromStdString(again)));
    run = runPeer(QString::fromStdString(gifsicle), {"--info", QString::fromStdString(again)});
    EXPECT_EQ(run.out.count("interlaced"), 3) << run.out.toStdString();
    // The loaded file had no loop block, but its count of 0 is written out as one that repeats for
    // ever.
    EXPECT_TRUE(run.out.contains("loop forever")) << run.out.toStdString();
    const QJsonObject read = pilRead(python, again);
    const QJsonArray frames = read["frames"].toArray();
    ASSERT_EQ(frames.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QByteArray bytes = QByteArray::fromHex(frames[k].toString().toLatin1());
        // Checked before the raw pointer is used below: 40 * 40 * 3 = 4800 bytes.
        ASSERT_EQ(bytes.size(), peerSide * peerSide * 3);
        for (int y = 0; y < peerSide; ++y) {
            // One pixel per row, at column 0, is enough to show the row order. Row y starts at
            // byte y * 120.
            const QRgb want = peerPixel(k, 0, y);
            const char* px = bytes.constData() + y * peerSide * 3;
            ASSERT_EQ(qRgb(uchar(px[0]), uchar(px[1]), uchar(px[2])), want) << "frame " << k << " row " << y;
        }
    }
}

}  // namespace
