// The image viewer docks: settings per viewer, pictures, an animated GIF
// made here, videos chosen through the file dialog, and no camera.
#include <QCamera>
#include <QCameraViewfinder>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVideoWidget>

#include <gif_lib.h>

#include <algorithm>
#include <memory>

#include "common/settingsfixture.h"
#include "common/testdata.h"
#include "panels/imageviewer/imgviewerwidget.h"
#include "uikit/widgets/aspectratiopixmaplabel.h"
#include "uikit/widgets/mymenu.h"

namespace {

// A looping GIF of `frames` frames, 16 x 16, each a flat colour of its own.
bool writeGif(const std::string& path, int frames)
{
    // Each giflib call after the file is open runs only while ok is still true, so the first
    // failure skips the remaining writes but still reaches the clean-up at the end.
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    GifColorType colours[4] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 255, 0}};
    // giflib wants a power of two here. The screen descriptor takes its own copy of the map, so
    // this one is freed separately below.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The version goes into the file header, which the screen descriptor call writes, so it has to
    // be chosen first. Extension blocks belong to the 89a format.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, 16, 16, 2, 0, map) == GIF_OK;
    // Netscape loop block: loop for ever.
    const unsigned char loop[] = {1, 0, 0};
    // The loop block must stand before the first frame: an 11 byte application name, then 3 bytes
    // of data, a 1 and a 16 bit repeat count. A count of 0 means no end.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    for (int f = 0; ok && f < frames; ++f) {
        GraphicsControlBlock control{};
        control.DelayTime = 2;   // hundredths of a second
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&control, ext);
        // A graphics control block applies to the image that follows it, so it is written before
        // each image descriptor. The null map makes the frame use the global colours.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, 16, 16, false, nullptr) == GIF_OK;
        GifPixelType line[16];
        // The remainder keeps the index inside the four colours: frames 0, 1 and 2 are red, green
        // and blue, and a frame 4 would be red again.
        for (auto& pixel : line) pixel = GifPixelType(f % 4);
        for (int y = 0; ok && y < 16; ++y) ok = EGifPutLine(gif, line, 16) == GIF_OK;
    }
    GifFreeMapObject(map);
    // Closing stands left of the && so that it runs even when ok is already false; the other way
    // round a failed write would leave the file open.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

class ImageViewerTest : public qvgtest::SettingsFixture {
protected:
    QString writePng(const QString& name, QColor colour)
    {
        // Twice as wide as high, so the tests can recognise the picture by its size of 40 x 20.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QString::fromStdString(dir.path()) + "/" + name;
        // A failed save marks the test as failed but does not stop it; the path is returned either
        // way.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The entries of a menu by text.
    static QAction* entry(QMenu* menu, const QString& text)
    {
        // The text must match exactly. Null means there is no such entry, which some tests check
        // for; those that trigger the result at once rely on the entry being there.
        for (QAction* action : menu->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    static QStringList texts(QMenu* menu)
    {
        QStringList list;
        // Separators appear as "-", so one list comparison covers both the entries and their
        // grouping.
        for (QAction* action : menu->actions()) list << (action->isSeparator() ? "-" : action->text());
        return list;
    }

    // The viewer's open file dialog after a menu entry asked for one.
    static QFileDialog* fileDialog(ImgViewerWidget& viewer)
    {
        // A closed dialog can remain a child of the viewer until its deferred deletion runs, so
        // only a visible one counts.
        for (QFileDialog* dialog : viewer.findChildren<QFileDialog*>()) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

    // Reads the flags and paths back from the file, as a restart would.
    std::unique_ptr<Settings> reread()
    {
        // Saving first puts the present values into the file that the copy then loads. The global
        // pointer is remembered and put back, so the copy is not left behind as the current
        // settings.
        settings->save();
        Settings* keep = Settings::instance;
        auto copy = std::make_unique<Settings>(iniPath, std::make_unique<MemorySecretStore>());
        copy->load();
        Settings::instance = keep;
        return copy;
    }
};

TEST_F(ImageViewerTest, FreshViewersArePicturesWithNothingChosen)
{
    settings->load();
    // The loop below reads entries 0 to 4, so a shorter list has to end the test here.
    ASSERT_GE(settings->image_viewer_flags.size(), 5);
    for (int index = 0; index < 5; ++index) {
        // 255 is 0x000000ff: the top byte is 0, which reads as a picture, and the bits for aspect
        // ratio (2) and dockable (4) are both on.
        EXPECT_EQ(settings->image_viewer_flags.at(index), 255) << index;
        EXPECT_TRUE(settings->image_viewer_paths.at(index).isEmpty()) << index;
        ImgViewerWidget viewer(index, nullptr);
        viewer.show();
        EXPECT_EQ(viewer.getImageType(), ImgViewerWidget::picture);
        EXPECT_FALSE(viewer.isLoaded());
        EXPECT_EQ(viewer.pictureLabel(), nullptr);
        EXPECT_EQ(viewer.toolTip(), "Right-click for menu");
        std::unique_ptr<MyMenu> menu(viewer.createContextMenu());
        ASSERT_TRUE(menu);
        EXPECT_EQ(texts(menu.get()), QStringList({"Select an image", "Select a video", "Camera", "-", "Aspect ratio",
                                                  "-", "Hide this panel", "Dockable"}));
        // The type is already picture, yet nothing is ticked, because no path has been chosen.
        EXPECT_FALSE(entry(menu.get(), "Select an image")->isChecked());
        EXPECT_FALSE(entry(menu.get(), "Select a video")->isChecked());
        EXPECT_FALSE(entry(menu.get(), "Camera")->isChecked());
        EXPECT_TRUE(entry(menu.get(), "Aspect ratio")->isChecked());
        EXPECT_TRUE(entry(menu.get(), "Dockable")->isChecked());
    }
    // An index outside the lists has no menu and loads nothing.
    ImgViewerWidget outside(7, nullptr);
    EXPECT_EQ(outside.createContextMenu(), nullptr);
    outside.loadMedia();
    outside.loadImage(writePng("x.png", Qt::red));
    EXPECT_FALSE(outside.isLoaded());
}

TEST_F(ImageViewerTest, TheTypeLivesInTheTopByte)
{
    settings->load();
    ImgViewerWidget viewer(1, nullptr);
    viewer.setImageType(ImgViewerWidget::video);
    // Video is 1 and goes into bits 24 to 31, so 0x000000ff becomes 0x010000ff; camera is 2 and
    // gives 0x020000ff.
    EXPECT_EQ(settings->image_viewer_flags.at(1), 0x010000ff);
    viewer.setImageType(ImgViewerWidget::camera);
    EXPECT_EQ(settings->image_viewer_flags.at(1), 0x020000ff);
    EXPECT_EQ(viewer.getImageType(), ImgViewerWidget::camera);
    // Any type above camera is a picture; the lower bits stay.
    settings->image_viewer_flags[1] = 0x070000f0;
    EXPECT_EQ(viewer.getImageType(), ImgViewerWidget::picture);
    // The old type must be cleared before the new one is written: merely or-ing 1 into 7 would
    // leave 7. The low byte f0 shows that the other bits are kept as they were.
    viewer.setImageType(ImgViewerWidget::video);
    EXPECT_EQ(settings->image_viewer_flags.at(1), 0x010000f0);
}

TEST_F(ImageViewerTest, AnAnimatedGifPlays)
{
    settings->load();
    const std::string gif = dir.file("moves.gif");
    ASSERT_TRUE(writeGif(gif, 3));
    // The path is stored before the viewer is built, and this test makes no load call, so the
    // viewer has to find the GIF in the settings by itself.
    settings->image_viewer_paths[0] = QString::fromStdString(gif);
    ImgViewerWidget viewer(0, nullptr);
    viewer.resize(200, 200);
    viewer.show();
    ASSERT_TRUE(viewer.isLoaded());
    QMovie* movie = viewer.movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    EXPECT_EQ(movie->frameCount(), 3);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_EQ(viewer.pictureLabel()->movie(), movie);
    EXPECT_TRUE(viewer.pictureLabel()->ratioMode);

    // It moves on through its frames by itself.
    QSignalSpy frames(movie, &QMovie::frameChanged);
    QSet<int> seen;
    // Each wait ends at a frame change or after 100 ms, so the loop gives up after about ten
    // seconds. Because the GIF repeats, a frame number missed in one pass can still be caught in
    // the next.
    for (int round = 0; round < 100 && seen.size() < 3; ++round) {
        frames.wait(100);
        seen.insert(movie->currentFrameNumber());
    }
    EXPECT_EQ(seen.size(), 3);
    // An opaque pixel has alpha 255 and so is not 0 even when black; 0 would mean that nothing was
    // drawn.
    EXPECT_NE(movie->currentImage().pixel(2, 2), 0u);
}

TEST_F(ImageViewerTest, StillPicturesAndTheirReloadRule)
{
    settings->load();
    const QString red = writePng("red.png", Qt::red);
    ImgViewerWidget viewer(2, nullptr);
    viewer.loadImage(red);
    ASSERT_TRUE(viewer.isLoaded());
    AspectRatioPixmapLabel* label = viewer.pictureLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(viewer.movie(), nullptr);
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(40, 20));
    // With the Ignored policy a layout disregards the label's size hint, so a large picture cannot
    // force the panel to grow.
    EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(label->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);

    // The same file again reloads nothing.
    viewer.loadImage(red);
    EXPECT_EQ(viewer.pictureLabel(), label);
    // An empty path is ignored as well: the label is still the same object, so the picture on show
    // was neither removed nor rebuilt.
    viewer.loadImage(QString());
    EXPECT_EQ(viewer.pictureLabel(), label);

    // After the picture was taken away the same file loads again.
    viewer.removeAll();
    EXPECT_EQ(viewer.pictureLabel(), nullptr);
    viewer.loadImage(red);
    EXPECT_TRUE(viewer.isLoaded());
    ASSERT_NE(viewer.pictureLabel(), nullptr);

    // A ".gif" at the very start of the path is no GIF.
    const QString keep = QDir::currentPath();
    // The name has to be relative for ".gif" to stand at position 0, so the test moves into its
    // own directory. The working directory belongs to the whole process and is put back right
    // after the load.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
    writePng(".gif-still.png", Qt::blue);
    viewer.loadImage(".gif-still.png");
    QDir::setCurrent(keep);
    EXPECT_EQ(viewer.movie(), nullptr);
    ASSERT_NE(viewer.pictureLabel(), nullptr);
    EXPECT_EQ(viewer.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(40, 20));

    // A file that cannot be read leaves an empty label and no message.
    viewer.loadImage(QString::fromStdString(dir.file("missing.png")));
    ASSERT_NE(viewer.pictureLabel(), nullptr);
    EXPECT_TRUE(viewer.pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(viewer.messageLabel()->isHidden());
}

TEST_F(ImageViewerTest, AspectRatioAndDockableAreMenuToggles)
{
    settings->load();
    QMainWindow window;
    // The window owns the dock and the dock owns the viewer, so neither is deleted by hand.
    auto* dock = new QDockWidget("Image viewer 1", &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    auto* viewer = new ImgViewerWidget(0, dock);
    dock->setWidget(viewer);
    viewer->updateDockable();
    window.show();
    EXPECT_EQ(dock->allowedAreas(), Qt::AllDockWidgetAreas);
    viewer->loadImage(writePng("a.png", Qt::green));

    std::unique_ptr<MyMenu> menu(viewer->createContextMenu());
    entry(menu.get(), "Aspect ratio")->trigger();
    // Aspect ratio is the bit of value 2: 255 - 2 = 253. Reading the file again shows that the
    // toggle was also saved.
    EXPECT_EQ(settings->image_viewer_flags.at(0), 253);
    EXPECT_FALSE(viewer->pictureLabel()->ratioMode);
    EXPECT_EQ(reread()->image_viewer_flags.at(0), 253);

    entry(menu.get(), "Dockable")->trigger();
    // Dockable is the bit of value 4: 253 - 4 = 249. Switching it off makes the dock float and
    // leaves it no area to dock in.
    EXPECT_EQ(settings->image_viewer_flags.at(0), 249);
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);

    // A newly built menu shows that the ticks come from the stored flags and not from the old
    // menu's actions.
    menu.reset(viewer->createContextMenu());
    EXPECT_FALSE(entry(menu.get(), "Aspect ratio")->isChecked());
    EXPECT_FALSE(entry(menu.get(), "Dockable")->isChecked());
    // Whether loadImage() stored a path is left open here; the tick only has to agree with the
    // setting.
    EXPECT_TRUE(entry(menu.get(), "Select an image")->isChecked() == !settings->image_viewer_paths.at(0).isEmpty());
    entry(menu.get(), "Dockable")->trigger();
    EXPECT_EQ(dock->allowedAreas(), Qt::AllDockWidgetAreas);
    // 249 + 4 = 253: docking is back while aspect ratio stays off, so the two bits do not disturb
    // each other.
    EXPECT_EQ(settings->image_viewer_flags.at(0), 253);

    entry(menu.get(), "Hide this panel")->trigger();
    EXPECT_TRUE(dock->isHidden());
}

TEST_F(ImageViewerTest, PicturesAndVideosAreChosenInTheFileDialog)
{
    settings->load();
    const QString picture = writePng("chosen.png", Qt::yellow);
    ImgViewerWidget viewer(3, nullptr);
    viewer.show();

    std::unique_ptr<MyMenu> menu(viewer.createContextMenu());
    entry(menu.get(), "Select an image")->trigger();
    // The dialog is not modal, so trigger() has already returned and the open dialog can be looked
    // up.
    QFileDialog* dialog = fileDialog(viewer);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open Image");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->selectFile(picture);
    // accept() is protected in QFileDialog, so it is called by name through the meta object. In
    // the same thread that is a direct call, and the results can be checked on the next line.
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(settings->image_viewer_paths.at(3), picture);
    EXPECT_EQ(viewer.getImageType(), ImgViewerWidget::picture);
    EXPECT_TRUE(viewer.isLoaded());
    QTest::qWait(1);   // the closed dialog deletes itself
    // Deferred deletions are flushed here, so the next search starts without the first dialog. The
    // old pointer must not be used until it is assigned again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A video: its URL text is stored with type 1 and survives a restart.
    const QString movieFile = QString::fromStdString(dir.file("clip.webm"));
    QFile file(movieFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file only has to exist to be selected; as its bytes are no movie, the checks below must
    // hold without playback.
    file.write("not really a movie");
    file.close();
    menu.reset(viewer.createContextMenu());
    entry(menu.get(), "Select a video")->trigger();
    dialog = fileDialog(viewer);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open Movie");
    dialog->selectFile(movieFile);
    QMetaObject::invokeMethod(dialog, "accept");
    const QString url = QUrl::fromLocalFile(movieFile).toString();
    EXPECT_EQ(settings->image_viewer_paths.at(3), url);
    // The unsigned cast makes the shift bring in zeros, so 0x010000ff gives exactly 1.
    EXPECT_EQ(unsigned(settings->image_viewer_flags.at(3)) >> 24, 1u);
    // isLoaded() stays false for a video; the picture label is gone, and a player and a video
    // widget exist instead.
    EXPECT_FALSE(viewer.isLoaded());
    EXPECT_EQ(viewer.pictureLabel(), nullptr);
    ASSERT_NE(viewer.mediaPlayer(), nullptr);
    ASSERT_NE(viewer.videoWidget(), nullptr);
    EXPECT_EQ(viewer.mediaPlayer()->media().request().url(), QUrl(url));

    const auto restarted = reread();
    EXPECT_EQ(restarted->image_viewer_paths.at(3), url);
    EXPECT_EQ(unsigned(restarted->image_viewer_flags.at(3)) >> 24, 1u);

    // The menu names what the player does now.
    menu.reset(viewer.createContextMenu());
    // Whether the player is running depends on the media back end, so the expected text is taken
    // from its actual state.
    const bool running = viewer.mediaPlayer()->state() == QMediaPlayer::PlayingState;
    EXPECT_NE(entry(menu.get(), running ? "Pause movie" : "Play movie"), nullptr);
    EXPECT_EQ(entry(menu.get(), "Aspect ratio"), nullptr);
    EXPECT_TRUE(entry(menu.get(), "Select a video")->isChecked());

    // Shown again, a video viewer reloads; a failing player says so in red.
    viewer.hide();
    viewer.show();
    viewer.handleError();
    // The back end may not have reported an error by now, so the message is checked only if there
    // is one.
    if (viewer.mediaPlayer()->error() != QMediaPlayer::NoError) {
        EXPECT_TRUE(viewer.messageLabel()->isVisible());
        EXPECT_TRUE(viewer.messageLabel()->text().startsWith("Error: "));
        EXPECT_EQ(viewer.messageLabel()->styleSheet(), "QLabel{color:red}");
    }
}

TEST_F(ImageViewerTest, ARealVideoPlaysAndLoops)
{
    QVG_REQUIRE_PROGRAM("gst-launch-1.0", gst);
    // One second of a test pattern, Theora in Ogg (both in the base plugins).
    const QString clip = QString::fromStdString(dir.file("pattern.ogv"));
    QProcess make;
    // 10 buffers at 10 frames a second make the 1000 ms that the length is compared with below.
    make.start(QString::fromStdString(gst),
               {"-q", "videotestsrc", "num-buffers=10", "!", "video/x-raw,width=64,height=48,framerate=10/1", "!",
                "theoraenc", "!", "oggmux", "!", "filesink", "location=" + clip});
    ASSERT_TRUE(make.waitForFinished(30000));
    // A GStreamer installation without the needed plugins skips the test and does not fail it.
    if (make.exitCode() != 0 || QFileInfo(clip).size() == 0) {
        GTEST_SKIP() << "gst-launch-1.0 could not make an Ogg clip: " << make.readAllStandardError().toStdString();
    }

    settings->load();
    settings->image_viewer_paths[2] = QUrl::fromLocalFile(clip).toString();
    // The mask keeps the lower 24 bits and clears the old type: 0x000000ff becomes 0x010000ff.
    // Path and type are both set before the viewer is built.
    settings->image_viewer_flags[2] = (settings->image_viewer_flags[2] & 0xffffff) | (ImgViewerWidget::video << 24);
    ImgViewerWidget viewer(2, nullptr);
    viewer.resize(200, 150);
    viewer.show();
    ASSERT_NE(viewer.mediaPlayer(), nullptr);
    QMediaPlayer* player = viewer.mediaPlayer();
    if (player->availability() != QMultimedia::Available) GTEST_SKIP() << "no media service (Qt's GStreamer plugin)";
    ASSERT_NE(viewer.videoWidget(), nullptr);

    // It plays: the position moves and the clip's length is known.
    QList<qint64> positions;
    qint64 length = 0;   // the player forgets it while it loads the clip again
    // The handlers write to local variables by reference, so they must be disconnected before
    // those variables go out of scope.
    const QMetaObject::Connection seen =
        QObject::connect(player, &QMediaPlayer::positionChanged, &viewer, [&](qint64 at) { positions << at; });
    const QMetaObject::Connection measured = QObject::connect(
        player, &QMediaPlayer::durationChanged, &viewer, [&](qint64 ms) { length = std::max(length, ms); });
    // The list goes before the viewer does.
    const std::shared_ptr<void> forget(nullptr, [&](void*) {
        // A shared_ptr runs its deleter even for a null pointer. Declared after the list, it is
        // destroyed before it, also when an ASSERT or a skip leaves the test early.
        QObject::disconnect(seen);
        QObject::disconnect(measured);
    });
    auto looped = [&] {
        // A position lower than the one before it means a restart, for example 900 followed by 0.
        // With fewer than two positions the answer is false.
        for (int i = 1; i < positions.size(); i++) {
            if (positions[i] < positions[i - 1]) return true;
        }
        return false;
    };
    // Waits at most 750 x 20 ms, about 15 seconds, and stops early at the first loop or error.
    for (int i = 0; i < 750 && !looped() && player->error() == QMediaPlayer::NoError; ++i) QTest::qWait(20);
    // Looping must not end in an error (a seek after the end of an Ogg
    // stream does with Qt's GStreamer back end).
    ASSERT_EQ(player->error(), QMediaPlayer::NoError) << player->errorString().toStdString();
    EXPECT_NEAR(double(length), 1000.0, 250.0);
    // On an empty list max_element() returns end(), which must not be dereferenced, so this check
    // has to stop the test first.
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_GT(*std::max_element(positions.begin(), positions.end()), 0);
    // At its end it starts again from the beginning.
    EXPECT_TRUE(looped()) << "positions seen: " << positions.size();
    EXPECT_TRUE(viewer.messageLabel()->isHidden());
    viewer.removeAll();
    EXPECT_EQ(viewer.mediaPlayer(), nullptr);
}

// The test does not ask whether the machine has a camera, so it checks only the viewer's own state
// and widgets.
TEST_F(ImageViewerTest, NoCameraIsFine)
{
    settings->load();
    ImgViewerWidget viewer(4, nullptr);
    viewer.show();
    std::unique_ptr<MyMenu> menu(viewer.createContextMenu());
    entry(menu.get(), "Camera")->trigger();
    EXPECT_EQ(viewer.getImageType(), ImgViewerWidget::camera);
    EXPECT_EQ(unsigned(reread()->image_viewer_flags.at(4)) >> 24, 2u);

    // The camera is set up 100 ms later and waits for a click.
    for (int i = 0; i < 50 && !viewer.viewfinder(); ++i) QTest::qWait(20);
    ASSERT_NE(viewer.viewfinder(), nullptr);
    ASSERT_NE(viewer.cameraButton(), nullptr);
    ASSERT_NE(viewer.cameraDevice(), nullptr);
    QCoreApplication::processEvents();   // a layout shows new children queued
    EXPECT_TRUE(viewer.viewfinder()->isHidden());
    EXPECT_FALSE(viewer.cameraButton()->isHidden());
    EXPECT_EQ(viewer.cameraButton()->iconSize(), QSize(64, 64));

    menu.reset(viewer.createContextMenu());
    EXPECT_TRUE(entry(menu.get(), "Camera")->isChecked());
    QAction* start = entry(menu.get(), "Start camera");
    ASSERT_NE(start, nullptr);
    start->trigger();
    // The state changes as soon as the action is triggered, without waiting for a device. Button
    // and viewfinder swap places: one is hidden while the other is shown.
    EXPECT_TRUE(viewer.isPlaying());
    EXPECT_TRUE(viewer.cameraButton()->isHidden());
    EXPECT_FALSE(viewer.viewfinder()->isHidden());
    viewer.playCamera(false);
    EXPECT_FALSE(viewer.isPlaying());
    EXPECT_FALSE(viewer.cameraButton()->isHidden());

    // Back to a picture: the camera widgets go.
    viewer.loadImage(writePng("after.png", Qt::black));
    EXPECT_EQ(viewer.viewfinder(), nullptr);
    EXPECT_EQ(viewer.cameraButton(), nullptr);
    EXPECT_NE(viewer.pictureLabel(), nullptr);
}

}  // namespace
