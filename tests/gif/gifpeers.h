#pragma once
// What the GIF tests share: an application for Qt's image plug-ins, files
// read back through giflib, and the outside decoders run as programs.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <string>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "common/testdata.h"

namespace giftest {

inline void ensureApp()
{
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qvg_test_gif";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);   // lives for the whole run
}

// A file decoded whole by giflib; null when giflib refuses it.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using Decoded = std::unique_ptr<GifFileType, GifCloser>;

inline Decoded decode(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return nullptr;
    Decoded owned(gif);
    if (DGifSlurp(gif) != GIF_OK) return nullptr;
    return owned;
}

inline int delayOf(GifFileType* gif, int image)
{
    GraphicsControlBlock control;
    return DGifSavedExtensionToGCB(gif, image, &control) == GIF_OK ? control.DelayTime : -2;
}

inline int transparentOf(GifFileType* gif, int image)
{
    GraphicsControlBlock control;
    return DGifSavedExtensionToGCB(gif, image, &control) == GIF_OK ? control.TransparentColor : -2;
}

inline QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture every row of which differs, so row order shows.
inline QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb colour = qRgb((y * 37) % 256, (y * 91) % 256, (y * 13) % 256);
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colour);
    }
    return image;
}

struct PeerRun {
    int code = -1;
    QString out;
};

// Runs a decoder with a bound; code -1 when it could not run or hung.
inline PeerRun runPeer(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    PeerRun run;
    if (!process.waitForStarted(10000)) return run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAll());
    return run;
}

// Python with PIL: the interpreter, or empty when either is missing.
inline QString pilPython()
{
    static const QString python = [] {
        const QString path = "/usr/bin/python3";
        return runPeer(path, {"-c", "import PIL.Image"}).code == 0 ? path : QString();
    }();
    return python;
}

}  // namespace giftest

#define GIF_REQUIRE_PIL(var)                                                                          \
    const QString var = giftest::pilPython();                                                         \
    if (var.isEmpty()) GTEST_SKIP() << "/usr/bin/python3 with PIL is missing (bash scripts/install-deps)"
