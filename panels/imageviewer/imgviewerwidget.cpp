/*
 * Shows a picture, a video or the camera in a panel, with the kind and the path kept in the
 * settings under the viewer's index. Showing the panel or choosing from its menu leads to
 * loadMedia, which reads the stored kind and starts the matching loader. A loader that changes the
 * kind of view first calls removeAll, then puts its own widgets below the message label. The
 * pointers to these widgets double as state: a null one means that view is not up. The camera
 * object outlives removeAll and is freed by setCamera or the destructor.
 */
#include "panels/imageviewer/imgviewerwidget.h"

#include <QCamera>
#include <QCameraInfo>
#include <QCameraViewfinder>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMediaPlayer>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/aspectratiopixmaplabel.h"
#include "uikit/widgets/mymenu.h"

ImgViewerWidget::ImgViewerWidget(int viewerIndex, QWidget* parent) : QWidget(parent), index(viewerIndex)
{
    updateDockable();
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    msgLabel = UiLib::createAccessibilyLabel(QString(), this);
    msgLabel->setStyleSheet("QLabel{color:red}");
    msgLabel->hide();
    layout->addWidget(msgLabel);
    setToolTip(tr("Right-click for menu"));
}

ImgViewerWidget::~ImgViewerWidget()
{
    // Stops the camera and takes it off its view before it is deleted. The camera has no parent,
    // so nothing else would free it.
    removeAll();
    delete cam;
}

// Covers the list of flags alone; the list of paths has a length of its own and is checked apart,
// in storedPath and openMediaFile.
bool ImgViewerWidget::validIndex() const
{
    return Settings::instance && index >= 0 && index < Settings::instance->image_viewer_flags.size();
}

int ImgViewerWidget::flags() const
{
    return validIndex() ? Settings::instance->image_viewer_flags.at(index) : 0;
}

void ImgViewerWidget::setFlags(int value)
{
    if (validIndex()) Settings::instance->image_viewer_flags[index] = value;
}

QString ImgViewerWidget::storedPath() const
{
    if (!Settings::instance || index < 0 || index >= Settings::instance->image_viewer_paths.size()) return QString();
    return Settings::instance->image_viewer_paths.at(index);
}

void ImgViewerWidget::saveSettings()
{
    Settings::saveInstance();
}

// Takes a mask, not a bit position, and saves at once.
void ImgViewerWidget::toggleFlag(int bit)
{
    setFlags(flags() ^ bit);
    saveSettings();
}

// The kind sits in the top byte of the flags. The unsigned cast keeps the shift free of the sign:
// 0x02000001 gives 2. A value above camera counts as picture, so a stored number outside the enum
// does not reach the switches.
ImgViewerWidget::ImageType ImgViewerWidget::getImageType() const
{
    const int type = (unsigned(flags()) >> 24) & 0xff;
    return type > camera ? picture : ImageType(type);
}

// Replaces the top byte and keeps the lower 24 bits: 0x01000005 with kind 2 becomes 0x02000005.
// Saving is left to the caller.
void ImgViewerWidget::setImageType(ImageType type)
{
    setFlags(int((unsigned(flags()) & 0x00ffffffu) | (unsigned(type) << 24)));
}

void ImgViewerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // loadImage alone sets loaded, so a picture on display is not read again, while a video or the
    // camera goes through loadMedia at each show.
    if (!loaded) loadMedia();
}

void ImgViewerWidget::loadMedia()
{
    if (!validIndex()) return;
    const QString path = storedPath();
    msgLabel->hide();
    switch (getImageType()) {
    case video:
        loadVideo(path);
        break;
    case camera:
        // Bound to this widget, so the call is dropped if the viewer goes within the 100 ms.
        QTimer::singleShot(100, this, &ImgViewerWidget::cameraInit);
        break;
    default:
        loadImage(path);
        break;
    }
}

void ImgViewerWidget::loadImage(const QString& path)
{
    if (path.isEmpty() || (loaded && path == currentPath) || !validIndex()) return;
    // Has to come before the new state is set, because it resets loaded and currentPath and
    // deletes the label.
    removeAll();
    msgLabel->clear();
    msgLabel->hide();
    imgLabel = new AspectRatioPixmapLabel(this);
    addTheWidget(imgLabel);
    currentPath = path;
    loaded = true;
    updateAspeceRatio();
    // The name decides, in either case: "Cat.GIF" matches at 3. QMovie plays the frames, where
    // QPixmap would hold a single still. Neither object gets a parent, so removeAll has to delete
    // them.
    if (path.toLower().indexOf(".gif") > 0) {
        gifMovie = new QMovie(path);
        imgLabel->setMovie(gifMovie);
        gifMovie->start();
    } else {
        pixmap = new QPixmap(path);
        imgLabel->setPixmap(*pixmap);
    }
}

void ImgViewerWidget::loadVideo(const QString& url)
{
    if (url.isEmpty() || url == currentPath || !validIndex()) return;
    loadVideo(QUrl(url));
}

void ImgViewerWidget::loadVideo(const QUrl& url)
{
    // The player and its output are made together and dropped together, so a player at hand means
    // the video view is up and just the media needs changing.
    if (!player) {
        removeAll();
        videoOutput = new QVideoWidget(this);
        addTheWidget(videoOutput);
        player = new QMediaPlayer(this, QMediaPlayer::VideoSurface);
        player->setVideoOutput(videoOutput);
        connect(player, &QMediaPlayer::stateChanged, this, [this](QMediaPlayer::State state) {
            // The end of a clip reports StoppedState, a pause PausedState, so a paused clip is not
            // restarted. playing, which the menu sets and clears, decides whether a stopped one
            // runs again.
            if (state == QMediaPlayer::StoppedState && playing && player) {
                // Loading the clip again rather than seeking to 0: after the end
                // of a stream GStreamer answers the seek with "Internal data
                // stream error" and the video stays stopped.
                player->setMedia(player->media());
                player->play();
            }
        });
        // QMediaPlayer has both a getter and a signal named error, so the overload has to be
        // picked out.
        connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &ImgViewerWidget::handleError);
    }
    player->setMedia(url);
    player->play();
}

// Falls back to the error number when the player has no text, so error 1 is shown as #1.
void ImgViewerWidget::handleError()
{
    if (!msgLabel || !player) return;
    const QString text = player->errorString();
    msgLabel->setText(tr("Error: ") + (text.isEmpty() ? " #" + QString::number(player->error()) : text));
    msgLabel->setVisible(true);
}

void ImgViewerWidget::cameraInit()
{
    msgLabel->clear();
    msgLabel->hide();
    try {
        setCamera(QCameraInfo::defaultCamera());
    } catch (...) {
        // A broken camera driver leaves the viewer as it was.
    }
}

// Makes the camera ready without starting it: the button stands in front and the view stays hidden
// until playCamera(true). The widgets are made once, the camera object anew at each call.
void ImgViewerWidget::setCamera(const QCameraInfo& info)
{
    if (!cameraView) {
        removeAll();
        cameraBtn = new QPushButton(this);
        cameraBtn->setFlat(true);
        cameraBtn->setIcon(IconLookup::icon(":/camera.png"));
        cameraBtn->setIconSize(QSize(64, 64));
        cameraBtn->setStyleSheet("QPushButton { background-color: transparent }");
        connect(cameraBtn, &QPushButton::clicked, this, [this] { playCamera(true); });
        addTheWidget(cameraBtn);
        cameraView = new QCameraViewfinder(this);
        cameraView->hide();
        addTheWidget(cameraView);
    }
    delete cam;
    cam = new QCamera(info);
    cam->setViewfinder(cameraView);
    if (cam->isCaptureModeSupported(QCamera::CaptureVideo)) cam->setCaptureMode(QCamera::CaptureVideo);
}

void ImgViewerWidget::playCamera(bool on)
{
    // Both are needed: after removeAll the camera object may still exist while its view is gone.
    if (!cameraView || !cam) return;
    if (cameraBtn) cameraBtn->setVisible(!on);
    cameraView->setVisible(on);
    if (!on) {
        playing = false;
        cam->stop();
        return;
    }
    playing = true;
    msgLabel->clear();
    msgLabel->hide();
    cam->start();
}

// Can be called in any state, since deleting null does nothing and each pointer is reset for the
// tests in the loaders. Users go before what they use: the label before its pixmap and movie, the
// player before its video output.
void ImgViewerWidget::removeAll()
{
    loaded = false;
    // The path names what is shown: once it is gone, choosing the same
    // picture again must load it.
    currentPath.clear();
    delete imgLabel;
    imgLabel = nullptr;
    delete pixmap;
    pixmap = nullptr;
    delete gifMovie;
    gifMovie = nullptr;
    if (player) {
        player->stop();
        delete player;
        player = nullptr;
    }
    delete videoOutput;
    videoOutput = nullptr;
    if (cam) {
        cam->stop();
        // The cast picks one of several overloads, as a bare nullptr would be ambiguous. The
        // camera must let go of the view before the view is deleted below.
        cam->setViewfinder(static_cast<QVideoWidget*>(nullptr));
    }
    delete cameraView;
    cameraView = nullptr;
    delete cameraBtn;
    cameraBtn = nullptr;
}

// Acts only when the direct parent is a dock. Setting the flag again allows docking but does not
// dock the panel; it floats until the user moves it.
void ImgViewerWidget::updateDockable()
{
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    if (!dock) return;
    if (flags() & dockableFlag) {
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    } else {
        dock->setAllowedAreas(Qt::NoDockWidgetArea);
        // Forbidding the areas does not move a panel that is already docked, so it is made to
        // float as well.
        dock->setFloating(true);
    }
}

void ImgViewerWidget::updateAspeceRatio()
{
    if (imgLabel) imgLabel->setRatioMode(flags() & aspectRatioFlag);
}

void ImgViewerWidget::showMsg(const QString& text)
{
    msgLabel->setText(text);
    msgLabel->setVisible(!text.isEmpty());
}

void ImgViewerWidget::addTheWidget(QWidget* widget)
{
    // Ignoring the size hint keeps the media from dictating the panel's size: a picture 4000
    // pixels wide is fitted into the space there is.
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(widget);
}

// Kind and path are stored together in the callback, once there is a file, and not when the dialog
// opens.
void ImgViewerWidget::openMediaFile(ImageType type)
{
    if (!Settings::instance || index < 0 || index >= Settings::instance->image_viewer_paths.size()) return;
    const bool isPicture = type == picture;
    prompts::chooser(
        this, prompts::Pick::openFile, isPicture ? tr("Open Image") : tr("Open Movie"),
        fileDialogStart(Settings::instance->image_viewer_paths.at(index)),
        isPicture ? UiLib::imageFilter : tr("All files (*.*)"),
        [this, type, isPicture](const QString& file) {
            rememberFileDialogChoice(file);
            // The window stays usable while the dialog is open, so the settings may have changed
            // since the first check.
            if (!Settings::instance || index < 0 || index >= Settings::instance->image_viewer_paths.size()) return;
            // A video is kept as the URL of its file.
            Settings::instance->image_viewer_paths[index] = isPicture ? file : QUrl::fromLocalFile(file).toString();
            // Must precede loadMedia, which picks the loader by the stored kind.
            setImageType(type);
            saveSettings();
            loadMedia();
        },
        // Not modal: the window goes on while a file is looked for.
        Qt::NonModal);
}

// Builds a new menu from the current state at each call, so the check marks need no updating.
// Gives null when the viewer has no entry in the settings; otherwise the caller deletes the menu.
MyMenu* ImgViewerWidget::createContextMenu()
{
    if (!validIndex()) return nullptr;
    auto* menu = new MyMenu(this);
    const ImageType type = getImageType();
    const int bits = flags();

    QAction* action = menu->addAction(tr("Select an image"), this, [this] { openMediaFile(picture); });
    action->setCheckable(true);
    // Picture is also the fallback kind, so it is ticked only if a path is stored.
    action->setChecked(type == picture && !storedPath().isEmpty());

    action = menu->addAction(tr("Select a video"), this, [this] { openMediaFile(video); });
    action->setCheckable(true);
    action->setChecked(type == video);

    action = menu->addAction(tr("Camera"), this, [this] {
        setImageType(camera);
        saveSettings();
        loadMedia();
    });
    action->setCheckable(true);
    action->setChecked(type == camera);

    menu->addSeparator();
    if (type == picture) {
        action = menu->addAction(tr("Aspect ratio"), this, [this] {
            toggleFlag(aspectRatioFlag);
            updateAspeceRatio();
        });
        action->setCheckable(true);
        action->setChecked(bits & aspectRatioFlag);
    }
    if (type == video && player) {
        if (player->state() == QMediaPlayer::PlayingState) {
            menu->addAction(tr("Pause movie"), this, [this] {
                // Set before the player is told, because the state handler in loadVideo reads it.
                // The player is tested again since the open menu runs an event loop in which it
                // may be removed.
                playing = false;
                if (player) player->pause();
            });
        } else {
            menu->addAction(tr("Play movie"), this, [this] {
                playing = true;
                if (player) player->play();
            });
        }
    }
    if (type == camera && cameraView && cam) {
        // A camera that is still starting is not active yet and so gets the start entry.
        if (cam->status() == QCamera::ActiveStatus) {
            menu->addAction(tr("Stop camera"), this, [this] { playCamera(false); });
        } else {
            menu->addAction(tr("Start camera"), this, [this] { playCamera(true); });
        }
    }

    menu->addSeparator();
    menu->addAction(tr("Hide this panel"), this, [this] {
        // Hiding just the viewer would leave an empty dock on the screen.
        if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) {
            dock->hide();
        } else {
            hide();
        }
    });
    action = menu->addAction(tr("Dockable"), this, [this] {
        toggleFlag(dockableFlag);
        updateDockable();
    });
    action->setCheckable(true);
    action->setChecked(bits & dockableFlag);
    return menu;
}

void ImgViewerWidget::contextMenuEvent(QContextMenuEvent* event)
{
    MyMenu* menu = createContextMenu();
    if (!menu) return;
    menu->exec(event->globalPos());
    // exec returns after the menu has closed and the chosen action has run. Without the delete,
    // each menu would stay a child of the viewer until the viewer goes.
    delete menu;
}
