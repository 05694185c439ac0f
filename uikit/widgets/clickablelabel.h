#pragma once
// A label that reports clicks and dropped files, or shows a colour, or acts
// as a link.
#include <QLabel>

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    // The flags are not used: the label is made with none.
    explicit ClickableLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Makes the label a colour box; withAlpha reads the colour as ARGB.
    void setColor(unsigned color, bool withAlpha);
    void setAsUrlLink(bool on);

    bool urlLink = false;

signals:
    void clicked();
    void signalFileDropped(QString path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
