#pragma once
// The worker half of the animated GIF export. The GUI thread renders the
// board of each ply and hands the picture over; the job's own thread turns
// each into a frame of the chosen height and colours, reduced to 8-bit
// colour at once, and finally writes the GIF through a temporary file, so
// an old file survives a failure or a stop. The job touches no scene or
// pixmap and never waits on the GUI thread: its owner may wait for it.
#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "uikit/jobs/jobthread.h"

class QGifImage;

class GifExportJob {
public:
    struct Params {
        QString path;
        int height = 720;
        int delay = 1000;    // milliseconds, every frame
        bool gray = false;
    };
    struct Result {
        bool saved = false;
        bool stopped = false;
        QString error;       // "Error: ..." when it failed
        int frames = 0;
        double framesMs = 0;   // converting, scaling and reducing all frames
        double encodeMs = 0;   // encoding and writing the file
    };
    // Called on the job's thread as its last step.
    using Done = std::function<void(const Result&)>;

    GifExportJob() = default;
    // Stops the job and waits for it.
    ~GifExportJob();
    GifExportJob(const GifExportJob&) = delete;
    GifExportJob& operator=(const GifExportJob&) = delete;

    // Waits for an earlier job, then starts one that takes pictures.
    void start(const Params& params, Done done);
    // The picture of the next ply (GUI thread).
    void addPicture(const QImage& picture);
    // No more pictures: the job writes the file once it has made the frames.
    void finish();
    // Ends the job before its next step without writing anything.
    void stop();
    void wait();
    bool isRunning() const { return thread.isRunning(); }
    // Pictures handed over and not yet taken by the job.
    int backlog() const;

    // A picture as a frame: colour or grey, scaled smoothly to the height,
    // 8-bit indexed. Null when it cannot be held in memory.
    static QImage makeFrame(const QImage& picture, int height, bool gray);

private:
    Result run(const Params& params);
    Result write(const QGifImage& gif, const Params& params, Result result) const;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<QImage> pictures;
    bool inputEnded = false;
    bool stopping = false;
    JobThread thread;
};
