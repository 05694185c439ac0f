#pragma once
// A label that shows a picture or an animation scaled to its size,
// optionally keeping the aspect ratio through its margins.
#include <QLabel>
#include <QSize>

class QMovie;

class AspectRatioPixmapLabel : public QLabel {
    Q_OBJECT
public:
    explicit AspectRatioPixmapLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setPixmap(const QPixmap& pixmap);
    void setMovie(QMovie* movie);
    void updateMargins(QSize size);
    void setRatioMode(bool keep);

    bool ratioMode = false;
    QSize contentSize = QSize(0, 0);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMargins();
};
