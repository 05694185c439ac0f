#pragma once
// The data behind QGifImage and its giflib conversions; only qgifimage.cpp
// includes it.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QVector>

#include <gif_lib.h>

class QGifImage;
class QIODevice;

struct QGifFrameInfoData {
    QImage image;
    QPoint offset;
    int delay = -1;   // -1: the default delay
    bool interlace = false;
    QColor transparentColor;   // invalid: the default transparent colour
};

class QGifImagePrivate {
public:
    explicit QGifImagePrivate(QGifImage* owner) : q(owner) {}

    bool load(QIODevice* device);
    bool save(QIODevice* device) const;

    QVector<unsigned int> colorTableFromColorMapObject(ColorMapObject* map, int transparentIndex) const;
    // Null for an empty table; entries past 256 are dropped.
    ColorMapObject* colorTableToColorMapObject(QVector<unsigned int> table) const;
    QSize getCanvasSize() const;
    int getFrameTransparentColorIndex(const QGifFrameInfoData& frame) const;

    QSize canvasSize{-1, -1};
    int loopCount = 0;
    int defaultDelayTime = 1000;
    QColor defaultTransparentColor;
    QVector<unsigned int> globalColorTable;
    QColor bgColor;
    QList<QGifFrameInfoData> frameInfos;
    QGifImage* q;

private:
    // Appends frame `index` to the encoder's images; false when it cannot
    // be converted or held.
    bool appendSavedImage(GifFileType* gif, const QGifFrameInfoData& frame, int index) const;
    // Whether every size and place fits the 16-bit fields of the file.
    bool fitsTheFormat(const QSize& canvas) const;
};
