#pragma once
// A multi-frame GIF image: frames (each a QImage with its place on the
// canvas, delay, interlace flag and transparent colour) and the image-wide
// canvas size, loop count, default delay, default transparent colour and
// global colour table. Whole files are read and written in memory through
// giflib. One thread at a time.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

class QGifImagePrivate;
class QIODevice;

class QGifImage {
public:
    QGifImage();
    explicit QGifImage(const QSize& size);
    // Loads the file; a file that cannot be read leaves an empty image.
    explicit QGifImage(const QString& fileName);
    ~QGifImage();
    QGifImage(const QGifImage&) = delete;
    QGifImage& operator=(const QGifImage&) = delete;

    QVector<unsigned int> globalColorTable() const;
    QColor backgroundColor() const;
    void setGlobalColorTable(const QVector<unsigned int>& table, const QColor& background = QColor());
    // Milliseconds, for every frame whose own delay is -1.
    int defaultDelay() const;
    void setDefaultDelay(int delay);
    QColor defaultTransparentColor() const;
    void setDefaultTransparentColor(const QColor& color);
    // 0 repeats for ever.
    int loopCount() const;
    void setLoopCount(int loop);

    // A delay of -1 takes the default delay. Indexes outside 0..frameCount()
    // insert nothing.
    void addFrame(const QImage& frame, int delay = -1);
    void addFrame(const QImage& frame, const QPoint& offset, int delay = -1);
    void insertFrame(int index, const QImage& frame, int delay = -1);
    void insertFrame(int index, const QImage& frame, const QPoint& offset, int delay = -1);

    int frameCount() const;
    // The frame as stored, not composed with the ones before it.
    QImage frame(int index) const;

    QPoint frameOffset(int index) const;
    void setFrameOffset(int index, const QPoint& offset);
    int frameDelay(int index) const;
    void setFrameDelay(int index, int delay);
    QColor frameTransparentColor(int index) const;
    void setFrameTransparentColor(int index, const QColor& color);

    // False when the file or device cannot be written, or there is nothing
    // a GIF can hold (no frame and no canvas, a size beyond 65535).
    bool save(QIODevice* device) const;
    // Through a temporary file: a failed save leaves the old file as it was.
    bool save(const QString& fileName) const;
    // Appends the file's frames; false (the image unchanged) when it is no
    // readable GIF or a frame cannot be held in memory.
    bool load(QIODevice* device);
    bool load(const QString& fileName);

private:
    QGifImagePrivate* d;
};
