#pragma once
// The player's name beside the time: a long name is shown cut with an
// ellipsis rather than widening the whole window or running into the time.
#include <QLabel>

class ClockNameLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int gapWidth() const;
};
