#pragma once
// One image-viewer dock: a picture (still or animated GIF), a looping video
// or the default camera, chosen through the context menu and kept in the
// settings per viewer index.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class AspectRatioPixmapLabel;
class MyMenu;
class QCamera;
class QCameraInfo;
class QCameraViewfinder;
class QLabel;
class QMediaPlayer;
class QMovie;
class QPixmap;
class QPushButton;
class QVBoxLayout;
class QVideoWidget;

class ImgViewerWidget : public QWidget {
    Q_OBJECT
public:
    // Stored in bits 24 to 31 of the viewer's flags word.
    enum ImageType : int { picture = 0, video = 1, camera = 2 };
    // Bits of the flags word below the type byte.
    static constexpr int aspectRatioFlag = 2;
    static constexpr int dockableFlag = 4;

    ImgViewerWidget(int index, QWidget* parent);
    ~ImgViewerWidget() override;

    ImageType getImageType() const;
    // Replaces the type byte; does not save.
    void setImageType(ImageType type);

    void loadMedia();
    void loadImage(const QString& path);
    void loadVideo(const QString& url);
    void loadVideo(const QUrl& url);
    void cameraInit();
    void setCamera(const QCameraInfo& info);
    void playCamera(bool on);
    void openMediaFile(ImageType type);
    void removeAll();
    void updateDockable();
    void updateAspeceRatio();

    void showMsg(const QString& text);
    void addTheWidget(QWidget* widget);

    // The context menu as it would open now; null for an index outside
    // the settings. The caller owns it.
    MyMenu* createContextMenu();

    // What is on show, for the panel's owner and tests.
    QLabel* messageLabel() const { return msgLabel; }
    AspectRatioPixmapLabel* pictureLabel() const { return imgLabel; }
    QMovie* movie() const { return gifMovie; }
    QMediaPlayer* mediaPlayer() const { return player; }
    QVideoWidget* videoWidget() const { return videoOutput; }
    QCameraViewfinder* viewfinder() const { return cameraView; }
    QPushButton* cameraButton() const { return cameraBtn; }
    QCamera* cameraDevice() const { return cam; }
    bool isLoaded() const { return loaded; }
    bool isPlaying() const { return playing; }

public slots:
    void handleError();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool validIndex() const;
    int flags() const;
    void setFlags(int value);
    QString storedPath() const;
    void toggleFlag(int bit);
    void saveSettings();

    bool playing = true;
    QLabel* msgLabel = nullptr;
    int index;
    bool loaded = false;
    QString currentPath;
    QVBoxLayout* layout = nullptr;
    AspectRatioPixmapLabel* imgLabel = nullptr;
    QPixmap* pixmap = nullptr;
    QCameraViewfinder* cameraView = nullptr;
    QPushButton* cameraBtn = nullptr;
    QCamera* cam = nullptr;
    QMediaPlayer* player = nullptr;
    QVideoWidget* videoOutput = nullptr;
    QMovie* gifMovie = nullptr;
};
