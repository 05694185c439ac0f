/*
 * Converts between a list of indexed or true-colour QImage frames and a GIF stream, with giflib
 * doing the coding. Saving checks that all sizes fit, builds every frame as a giflib record in
 * memory and only then writes them to the device in one go. Loading runs the other way: giflib
 * reads the whole stream, the frames and image-wide values are collected in locals, and the object
 * changes only after the last frame has succeeded. The public class holds the private part through
 * d, guards indexes and null devices, and leaves the work to it. Memory handed to giflib records
 * belongs to them, so the error paths depend on how far a record has got.
 */
#include "dialogs/gif/qgifimage.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dialogs/gif/qgifimage_p.h"

namespace {

// Sizes, places, delays and the loop count are 16-bit fields in a GIF.
constexpr int maxField = 65535;
// A GIF pixel is an index of at most 8 bits, so a colour table has no use for more entries.
constexpr int maxColors = 256;

// Reached through the UserData pointer of the giflib handle, so it must outlive that handle;
// save() keeps it on its stack until the handle is closed.
struct DeviceWriter {
    QIODevice* device;
    bool failed = false;   // once set, nothing more reaches the device
};

int writeToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    auto* writer = static_cast<DeviceWriter*>(gif->UserData);
    if (writer->failed) return 0;
    // A short write counts as a failure like an error does. Returning 0 makes giflib stop, and the
    // flag keeps later calls from adding bytes after a gap.
    if (writer->device->write(reinterpret_cast<const char*>(data), length) != length) {
        writer->failed = true;
        return 0;
    }
    return length;
}

int readFromDevice(GifFileType* gif, GifByteType* data, int length)
{
    const qint64 got = static_cast<QIODevice*>(gif->UserData)->read(reinterpret_cast<char*>(data), length);
    // QIODevice reports an error as -1, while giflib expects a count of bytes. With 0 it sees a
    // short read and fails the decoding.
    return got < 0 ? 0 : static_cast<int>(got);
}

QVector<unsigned int> firstColors(QVector<unsigned int> table)
{
    if (table.size() > maxColors) table.resize(maxColors);
    return table;
}

// The records EGifSpew leaves behind once it has closed the file.
void freeSavedImages(SavedImage* images, int count)
{
    // GifFreeSavedImages() wants a file handle, but the real one is gone by now. A zeroed handle
    // with just the image array and its count gives it what it needs.
    GifFileType holder;
    std::memset(&holder, 0, sizeof(holder));
    holder.SavedImages = images;
    holder.ImageCount = count;
    GifFreeSavedImages(&holder);
}

// Display row of the n-th row stored in a file, and back: passes from row 0
// every 8th, from 4 every 8th, from 2 every 4th, from 1 every 2nd.
template <class Visit>
void forEachInterlacedRow(int height, Visit visit)
{
    static const int start[] = {0, 4, 2, 1};
    static const int step[] = {8, 8, 4, 2};
    int stored = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (int row = start[pass]; row < height; row += step[pass]) visit(stored++, row);
    }
}

}  // namespace

// ---- the private part ----

QVector<unsigned int> QGifImagePrivate::colorTableFromColorMapObject(ColorMapObject* map, int transparentIndex) const
{
    QVector<unsigned int> table;
    // No map gives an empty table, which callers take as "no colours given".
    if (!map || !map->Colors) return table;
    table.reserve(map->ColorCount);
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        // A transparentIndex of -1 matches no entry, so all colours come out opaque. Otherwise the
        // one matching entry keeps its colour but gets alpha 0.
        table.append(i == transparentIndex ? qRgba(c.Red, c.Green, c.Blue, 0) : qRgb(c.Red, c.Green, c.Blue));
    }
    return table;
}

ColorMapObject* QGifImagePrivate::colorTableToColorMapObject(QVector<unsigned int> table) const
{
    table = firstColors(table);
    if (table.isEmpty()) return nullptr;
    // giflib accepts only powers of two as the size of a map. Five colours need 3 bits, so the map
    // gets 8 entries; the three spare ones stay black through the memset below. The caller owns
    // the map returned.
    const int count = 1 << GifBitSize(table.size());
    ColorMapObject* map = GifMakeMapObject(count, nullptr);
    if (!map) return nullptr;
    std::memset(map->Colors, 0, sizeof(GifColorType) * static_cast<size_t>(count));
    for (int i = 0; i < table.size(); ++i) {
        map->Colors[i].Red = static_cast<GifByteType>(qRed(table[i]));
        map->Colors[i].Green = static_cast<GifByteType>(qGreen(table[i]));
        map->Colors[i].Blue = static_cast<GifByteType>(qBlue(table[i]));
    }
    return map;
}

QSize QGifImagePrivate::getCanvasSize() const
{
    // A size that was set wins, even if frames reach beyond it. Otherwise the canvas is the
    // smallest one from the origin that holds all frames: 100x80 at (10, 5) and 50x50 at (90, 0)
    // give 140x85. Without frames the result is -1x-1, which save() refuses.
    if (canvasSize.width() >= 0 && canvasSize.height() >= 0) return canvasSize;
    int width = -1, height = -1;
    for (const QGifFrameInfoData& frame : frameInfos) {
        width = std::max(width, frame.offset.x() + frame.image.width());
        height = std::max(height, frame.offset.y() + frame.image.height());
    }
    return QSize(width, height);
}

int QGifImagePrivate::getFrameTransparentColorIndex(const QGifFrameInfoData& frame) const
{
    // The frame's own colour goes before the image-wide default. With neither set, or with a
    // colour the table does not hold, the result is -1, giflib's value for no transparency.
    const QColor color = frame.transparentColor.isValid() ? frame.transparentColor : defaultTransparentColor;
    if (!color.isValid()) return -1;
    const QVector<QRgb> own = frame.image.colorTable();
    // Cut to 256 entries like the tables that are written, so an index found here also exists in
    // the file.
    const QVector<unsigned int> table = firstColors(own.isEmpty() ? globalColorTable : own);
    return table.indexOf(color.rgb());
}

bool QGifImagePrivate::fitsTheFormat(const QSize& canvas) const
{
    if (canvas.width() > maxField || canvas.height() > maxField) return false;
    for (const QGifFrameInfoData& frame : frameInfos) {
        const QPoint at = frame.offset;
        if (at.x() < 0 || at.y() < 0) return false;
        // Added in 64 bits so that a huge offset cannot overflow int. The far edge has to fit as
        // well: a frame 600 wide at x = 65000 ends at 65600 and is refused, though each number
        // fits by itself.
        if (at.x() + qint64(frame.image.width()) > maxField || at.y() + qint64(frame.image.height()) > maxField) {
            return false;
        }
    }
    return true;
}

// Adds one frame to the handle's image list. index must be the place the new record gets there,
// since the control block is attached by index at the end; save() ensures this by going through
// the frames in order from 0. On false, whatever has been added to the list is left for save() to
// free.
bool QGifImagePrivate::appendSavedImage(GifFileType* gif, const QGifFrameInfoData& frame, int index) const
{
    const QVector<unsigned int> global = firstColors(globalColorTable);
    QImage image = frame.image;
    // GIF pixels are table indexes, so other formats are reduced first, to the global colours if
    // there are some, else to a table Qt makes for this frame.
    if (image.format() != QImage::Format_Indexed8) {
        image = global.isEmpty() ? image.convertToFormat(QImage::Format_Indexed8)
                                 : image.convertToFormat(QImage::Format_Indexed8, global);
    }
    if (image.isNull()) return false;

    const int width = image.width(), height = image.height();
    const QVector<unsigned int> own = firstColors(image.colorTable());
    // A local map is written only when the frame's colours differ from the global ones. An indexed
    // frame without a table of its own relies on the global table too. The second test tells a
    // failed allocation from a map that is not needed.
    ColorMapObject* localMap = !own.isEmpty() && own != global ? colorTableToColorMapObject(own) : nullptr;
    if (!own.isEmpty() && own != global && !localMap) return false;

    // Must come from malloc, because giflib releases the raster with free().
    auto* raster = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height)));
    if (!raster) {
        GifFreeMapObject(localMap);
        return false;
    }
    // giflib interlaces the rows itself while it writes them, so they are
    // handed over in display order.
    for (int row = 0; row < height; ++row) {
        // Copied row by row because QImage pads each scan line to a multiple of 4 bytes, while
        // giflib wants the rows packed: a row of 5 pixels takes 8 bytes there and 5 here.
        std::memcpy(raster + static_cast<size_t>(row) * width, image.constScanLine(row), static_cast<size_t>(width));
    }

    // A fresh record: giflib drops the extension blocks of one copied in.
    SavedImage* saved = GifMakeSavedImage(gif, nullptr);
    // The raster and the map do not belong to a record yet, so they are freed by hand here.
    if (!saved) {
        std::free(raster);
        GifFreeMapObject(localMap);
        return false;
    }
    saved->ImageDesc.Left = frame.offset.x();
    saved->ImageDesc.Top = frame.offset.y();
    saved->ImageDesc.Width = width;
    saved->ImageDesc.Height = height;
    saved->ImageDesc.Interlace = frame.interlace;
    saved->ImageDesc.ColorMap = localMap;
    // From here on the record owns the raster and the map, and the later failure returns free
    // nothing themselves.
    saved->RasterBits = raster;

    // The loop count applies to the whole animation and goes out once, before the first frame, as
    // the NETSCAPE2.0 application extension with one data block.
    if (index == 0) {
        unsigned char name[] = "NETSCAPE2.0";
        const int loop = std::clamp(loopCount, 0, maxField);
        // A leading 1, then the count with its low byte first: 300 is 0x012c and gives 1, 44, 1.
        // load() puts it together again the same way.
        unsigned char loopBytes[] = {1, static_cast<unsigned char>(loop & 0xff),
                                     static_cast<unsigned char>((loop >> 8) & 0xff)};
        if (GifAddExtensionBlock(&saved->ExtensionBlockCount, &saved->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                                 11, name) == GIF_ERROR ||
            GifAddExtensionBlock(&saved->ExtensionBlockCount, &saved->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                                 loopBytes) == GIF_ERROR) {
            return false;
        }
    }

    GraphicsControlBlock control;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.TransparentColor = getFrameTransparentColorIndex(frame);
    const int delay = frame.delay == -1 ? defaultDelayTime : frame.delay;
    // Frame delays are in milliseconds, the file's in hundredths of a second. The division drops
    // the rest, so 45 ms is stored as 4 and reads back as 40; negative values other than -1 become
    // 0.
    control.DelayTime = std::clamp(delay / 10, 0, maxField);
    return EGifGCBToSavedExtension(&control, gif, index) == GIF_OK;
}

bool QGifImagePrivate::save(QIODevice* device) const
{
    // Settled before giflib is opened, so a refused image sends nothing to the device.
    const QSize canvas = getCanvasSize();
    // Nothing gives the screen a size, and sizes the fields cannot hold.
    if (canvas.width() < 0 || canvas.height() < 0 || !fitsTheFormat(canvas)) return false;

    DeviceWriter writer{device};
    int error = 0;
    GifFileType* gif = EGifOpen(&writer, writeToDevice, &error);
    if (!gif) {
        qWarning("%s", GifErrorString(error));
        return false;
    }
    gif->SWidth = canvas.width();
    gif->SHeight = canvas.height();
    gif->SColorResolution = 8;
    gif->SBackGroundColor = 0;
    gif->AspectByte = 0;
    gif->ImageCount = 0;
    gif->SavedImages = nullptr;
    gif->ExtensionBlockCount = 0;
    gif->ExtensionBlocks = nullptr;

    const QVector<unsigned int> global = firstColors(globalColorTable);
    // The screen descriptor writes a copy of this map; ours is freed here.
    ColorMapObject* screenMap = colorTableToColorMapObject(global);
    gif->SColorMap = screenMap;
    // The file names the background by its place in the global table. A colour that is not in the
    // table gives -1, which is raised to entry 0.
    if (!global.isEmpty()) gif->SBackGroundColor = std::max(0, global.indexOf(bgColor.rgba()));

    // An empty global table needs no map; a filled one without a map means the allocation failed.
    // Building stops at the first frame that fails, and then nothing is written.
    bool built = global.isEmpty() || screenMap;
    for (int i = 0; built && i < frameInfos.size(); ++i) built = appendSavedImage(gif, frameInfos.at(i), i);

    bool written = false;
    if (built) {
        // Noted before the call because a successful EGifSpew() frees the handle but not its
        // images, and the handle must not be read afterwards.
        SavedImage* images = gif->SavedImages;
        const int count = gif->ImageCount;
        if (EGifSpew(gif) == GIF_OK) {
            // Closed and freed, all but the images.
            freeSavedImages(images, count);
            // The flag has the last word, so a device error counts even when giflib has reported
            // success.
            written = !writer.failed;
            gif = nullptr;
        }
    }
    if (gif) {
        // Nothing more goes to the device: the trailer would end a broken file.
        writer.failed = true;
        // Closing the handle frees the map it holds. Before the screen descriptor is written that
        // is still screenMap, which is freed below, so it is taken out here to avoid a double
        // free. Afterwards it is giflib's own copy and may go with the handle.
        if (gif->SColorMap == screenMap) gif->SColorMap = nullptr;
        // EGifCloseFile() does not release the saved images, so they go first, while the handle
        // still exists.
        GifFreeSavedImages(gif);
        EGifCloseFile(gif, &error);
    }
    GifFreeMapObject(screenMap);
    return written;
}

// Reads a whole GIF and appends its frames to those present, while canvas size, global table,
// background and loop count are replaced where the file supplies them. The device is read from its
// current position.
bool QGifImagePrivate::load(QIODevice* device)
{
    int error = 0;
    GifFileType* gif = DGifOpen(device, readFromDevice, &error);
    if (!gif) {
        qWarning("%s", GifErrorString(error));
        return false;
    }
    // Decodes all images and their extensions into the handle, so the device is not needed after
    // this.
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return false;
    }

    // Everything is read into these first, so a failure changes nothing.
    const QVector<unsigned int> global =
        gif->SColorMap ? colorTableFromColorMapObject(gif->SColorMap, -1) : globalColorTable;
    QColor background = bgColor;
    // The index means something only with a global map in the file and may lie past its end; in
    // both cases the former background stays.
    if (gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < global.size()) {
        background = QColor::fromRgba(global[gif->SBackGroundColor]);
    }
    int loop = loopCount;
    QList<QGifFrameInfoData> loaded;
    bool ok = true;
    for (int i = 0; ok && i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& desc = saved.ImageDesc;
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) {
            // A frame without a control block is valid: it gets no delay and no transparency.
            control.DelayTime = 0;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
        }
        const int transparent = control.TransparentColor;
        QVector<unsigned int> table;
        // A local map goes before the global one. With a transparent index the global map is
        // converted anew for this frame, because that entry differs by its alpha and the shared
        // table must stay opaque for the others.
        if (desc.ColorMap) table = colorTableFromColorMapObject(desc.ColorMap, transparent);
        else if (transparent != NO_TRANSPARENT_COLOR) table = colorTableFromColorMapObject(gif->SColorMap, transparent);
        else table = global;
        // The file may name an index its table lacks, say 200 with 128 colours. Such a frame is
        // treated as having no transparent colour.
        const bool transparentInTable = transparent >= 0 && transparent < table.size();

        QGifFrameInfoData frame;
        if (transparentInTable) frame.transparentColor = QColor::fromRgb(table[transparent] | 0xff000000u);
        // Hundredths of a second to milliseconds, the reverse of the division on saving.
        frame.delay = control.DelayTime * 10;
        frame.interlace = desc.Interlace;
        frame.offset = QPoint(desc.Left, desc.Top);

        QImage image(desc.Width, desc.Height, QImage::Format_Indexed8);
        // The image is null when its memory cannot be had or a side is zero. Leaving the loop
        // rather than the function lets the handle be closed below.
        if (image.isNull() || !saved.RasterBits) {
            ok = false;
            break;
        }
        // The place is kept in the QImage too, so a frame taken out and passed to addFrame()
        // without an offset lands where it was.
        image.setOffset(frame.offset);
        image.setColorTable(table);
        // An index the table does not hold is never used to fill.
        if (transparentInTable) image.fill(static_cast<uint>(transparent));
        else if (gif->SColorMap && gif->SBackGroundColor < table.size()) image.fill(static_cast<uint>(gif->SBackGroundColor));
        else image.fill(0u);
        // giflib hands interlaced rasters over in display order already.
        for (int row = 0; row < desc.Height; ++row) {
            std::memcpy(image.scanLine(row), saved.RasterBits + static_cast<size_t>(row) * desc.Width,
                        static_cast<size_t>(desc.Width));
        }
        frame.image = image;

        if (i == 0) {
            // Looks for the application block followed directly by its data block, hence the bound
            // that leaves room for b + 1. The data needs at least 3 bytes as bytes 1 and 2 are
            // read: 44 and 1 give 44 + 256 = 300. Without such a pair the former loop count stays.
            for (int b = 0; b + 1 < saved.ExtensionBlockCount; ++b) {
                const ExtensionBlock& app = saved.ExtensionBlocks[b];
                const ExtensionBlock& data = saved.ExtensionBlocks[b + 1];
                if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                    std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
                    data.ByteCount >= 3) {
                    loop = data.Bytes[1] | (data.Bytes[2] << 8);
                    break;
                }
            }
        }
        loaded.append(frame);
    }
    // Copied out now, because closing frees the handle. The frames hold their own pixels and
    // tables and need nothing from it.
    const QSize screen(gif->SWidth, gif->SHeight);
    DGifCloseFile(gif, &error);
    if (!ok) return false;

    // Only assignments from here on: each step that can refuse the file lies above, which is what
    // keeps a failed load from leaving half a result.
    canvasSize = screen;
    globalColorTable = global;
    bgColor = background;
    loopCount = loop;
    frameInfos.append(loaded);
    return true;
}

// ---- the image ----

QGifImage::QGifImage() : d(new QGifImagePrivate(this)) {}

QGifImage::QGifImage(const QSize& size) : d(new QGifImagePrivate(this))
{
    // A size given here is used as it is on saving, instead of the one worked out from the frames.
    // A successful load replaces it.
    d->canvasSize = size;
}

QGifImage::QGifImage(const QString& fileName) : d(new QGifImagePrivate(this))
{
    // The result is dropped; a caller can tell a failure by a frameCount() of 0.
    load(fileName);
}

QGifImage::~QGifImage()
{
    delete d;
}

QVector<unsigned int> QGifImage::globalColorTable() const
{
    return d->globalColorTable;
}

QColor QGifImage::backgroundColor() const
{
    return d->bgColor;
}

void QGifImage::setGlobalColorTable(const QVector<unsigned int>& table, const QColor& background)
{
    // Kept whole here; the cut to 256 colours takes place on saving. The background is replaced
    // along with the table, so leaving it out resets it to an invalid colour.
    d->globalColorTable = table;
    d->bgColor = background;
}

int QGifImage::defaultDelay() const
{
    return d->defaultDelayTime;
}

void QGifImage::setDefaultDelay(int delay)
{
    d->defaultDelayTime = delay;
}

QColor QGifImage::defaultTransparentColor() const
{
    return d->defaultTransparentColor;
}

void QGifImage::setDefaultTransparentColor(const QColor& color)
{
    d->defaultTransparentColor = color;
}

int QGifImage::loopCount() const
{
    return d->loopCount;
}

void QGifImage::setLoopCount(int loop)
{
    d->loopCount = loop;
}

void QGifImage::addFrame(const QImage& frame, int delay)
{
    // Without an explicit place the offset stored in the QImage is used, which is (0, 0) unless it
    // was set.
    addFrame(frame, frame.offset(), delay);
}

void QGifImage::addFrame(const QImage& frame, const QPoint& offset, int delay)
{
    insertFrame(frameCount(), frame, offset, delay);
}

void QGifImage::insertFrame(int index, const QImage& frame, int delay)
{
    insertFrame(index, frame, frame.offset(), delay);
}

void QGifImage::insertFrame(int index, const QImage& frame, const QPoint& offset, int delay)
{
    // An index equal to frameCount() is allowed and appends, which is how addFrame() works.
    if (index < 0 || index > frameCount()) return;
    QGifFrameInfoData info;
    info.image = frame;
    info.offset = offset;
    info.delay = delay;
    d->frameInfos.insert(index, info);
}

int QGifImage::frameCount() const
{
    return d->frameInfos.size();
}

QImage QGifImage::frame(int index) const
{
    if (index < 0 || index >= frameCount()) return QImage();
    return d->frameInfos.at(index).image;
}

QPoint QGifImage::frameOffset(int index) const
{
    if (index < 0 || index >= frameCount()) return QPoint(0, 0);
    return d->frameInfos.at(index).offset;
}

void QGifImage::setFrameOffset(int index, const QPoint& offset)
{
    if (index < 0 || index >= frameCount()) return;
    d->frameInfos[index].offset = offset;
}

int QGifImage::frameDelay(int index) const
{
    // -1 is also what a frame with the default delay returns, so it does not by itself show that
    // the index is bad.
    if (index < 0 || index >= frameCount()) return -1;
    return d->frameInfos.at(index).delay;
}

void QGifImage::setFrameDelay(int index, int delay)
{
    if (index < 0 || index >= frameCount()) return;
    d->frameInfos[index].delay = delay;
}

QColor QGifImage::frameTransparentColor(int index) const
{
    if (index < 0 || index >= frameCount()) return QColor();
    return d->frameInfos.at(index).transparentColor;
}

void QGifImage::setFrameTransparentColor(int index, const QColor& color)
{
    // An invalid colour removes the frame's own choice, and the default transparent colour applies
    // again on saving.
    if (index < 0 || index >= frameCount()) return;
    d->frameInfos[index].transparentColor = color;
}

bool QGifImage::save(QIODevice* device) const
{
    return device && d->save(device);
}

bool QGifImage::save(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The target file is replaced in commit() alone. Errors while flushing or renaming show up
    // there too, so its result is the answer.
    if (!d->save(&file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool QGifImage::load(QIODevice* device)
{
    return device && d->load(device);
}

bool QGifImage::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Decoding finishes within this call, so the file may close when it goes out of scope.
    return d->load(&file);
}
