/*
 * Turns queued pictures into GIF frames on a thread of its own and then writes the file. The owner
 * calls start(), addPicture() in frame order and then finish(); run() takes pictures from the
 * front and goes on to write() once the input has ended and the queue is empty. The queue and the
 * two flags are shared under one mutex, and a condition variable wakes run(). A stop is noticed
 * between frames and once more before the file is committed.
 */
#include "dialogs/gifexport/gifexportjob.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <chrono>
#include <memory>

#include "dialogs/gif/qgifimage.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString tr(const char* text)
{
    return QCoreApplication::translate("GifExportJob", text);
}

}  // namespace

GifExportJob::~GifExportJob()
{
    stop();
    wait();
}

void GifExportJob::start(const Params& params, Done done)
{
    // The flags are reset only after the earlier run has ended; clearing `stopping` sooner could
    // hide a stop from it.
    thread.wait();
    {
        std::lock_guard<std::mutex> lock(mutex);
        pictures.clear();
        inputEnded = false;
        stopping = false;
    }
    thread.start([this, params, done = std::move(done)] {
        const Result result = run(params);
        {
            // Pictures still waiting are not needed any more.
            std::lock_guard<std::mutex> lock(mutex);
            pictures.clear();
        }
        // Called without the mutex, so the callback may use methods that lock it, such as
        // backlog().
        if (done) done(result);
    });
}

void GifExportJob::addPicture(const QImage& picture)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pictures.push_back(picture);
    }
    wake.notify_one();
}

void GifExportJob::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        inputEnded = true;
    }
    wake.notify_one();
}

void GifExportJob::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        pictures.clear();
    }
    wake.notify_one();
}

void GifExportJob::wait()
{
    thread.wait();
}

int GifExportJob::backlog() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(pictures.size());
}

QImage GifExportJob::makeFrame(const QImage& picture, int height, bool gray)
{
    const QImage converted = picture.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (converted.isNull()) return QImage();
    // The width follows the proportions: 1000 by 800 at height 400 becomes 500 by 400.
    const QImage scaled = converted.scaledToHeight(height, Qt::SmoothTransformation);
    if (scaled.isNull()) return QImage();
    // What the save would do anyway, done now: a frame waits as one byte a pixel.
    return scaled.convertToFormat(QImage::Format_Indexed8);
}

GifExportJob::Result GifExportJob::run(const Params& params)
{
    Result result;
    std::unique_ptr<QGifImage> gif;
    for (;;) {
        QImage picture;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The condition is tested before sleeping, so a picture or flag set before this line
            // is not missed. A stop goes first, and finish() with two pictures waiting still gives
            // two more frames before the loop ends.
            wake.wait(lock, [this] { return stopping || inputEnded || !pictures.empty(); });
            if (stopping) {
                result.stopped = true;
                return result;
            }
            if (pictures.empty()) break;   // the input has ended
            picture = std::move(pictures.front());
            pictures.pop_front();
        }
        const auto start = Clock::now();
        const QImage frame = makeFrame(picture, params.height, params.gray);
        picture = QImage();
        result.framesMs += msSince(start);
        if (frame.isNull()) {
            // `frames` counts finished frames, so after four good ones the message names frame 5.
            result.error = tr("Error: not enough memory for frame %1").arg(result.frames + 1);
            return result;
        }
        // The first frame sets the canvas size.
        if (!gif) gif = std::make_unique<QGifImage>(frame.size());
        gif->addFrame(frame, params.delay);
        ++result.frames;
    }
    if (!gif) {
        result.error = tr("Error: no move in the chosen range");
        return result;
    }
    return write(*gif, params, result);
}

GifExportJob::Result GifExportJob::write(const QGifImage& gif, const Params& params, Result result) const
{
    const auto start = Clock::now();
    QSaveFile file(params.path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = tr("Error: cannot write %1: %2").arg(params.path, file.errorString());
        return result;
    }
    const bool encoded = gif.save(&file);
    {
        // A stop made during encoding is looked at before the encoder's result, so it is reported
        // as a stop and not as an error. Once this lock is released, a stop no longer prevents the
        // commit.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
            file.cancelWriting();
            result.stopped = true;
            return result;
        }
    }
    if (!encoded) {
        // Read before cancelWriting(), which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        result.error = tr("Error: cannot write %1: %2").arg(params.path, reason);
        return result;
    }
    if (!file.commit()) {
        result.error = tr("Error: cannot write %1: %2").arg(params.path, file.errorString());
        return result;
    }
    result.encodeMs = msSince(start);
    result.saved = true;
    return result;
}
