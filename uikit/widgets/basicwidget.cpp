/*
 * Paints the whole widget in one colour before the normal paint, and calls the languageChange hook
 * when Qt reports a new language.
 */
#include "uikit/widgets/basicwidget.h"

#include <QEvent>
#include <QPainter>

BasicWidget::BasicWidget(int alpha, QColor color)
    : BasicWidget(nullptr, alpha, color)
{
}

BasicWidget::BasicWidget(QWidget* parent, int alpha, QColor color)
    : QWidget(parent)
{
    setBackground(alpha, color);
}

void BasicWidget::setBackground(int alpha, QColor color)
{
    backgroundAlpha = alpha;
    // The separate alpha replaces any alpha the colour came with, and the stored colour is the
    // combined one.
    color.setAlpha(alpha);
    backgroundColor = color;
    paintBackground = true;
    update();
}

void BasicWidget::paintEvent(QPaintEvent* event)
{
    if (paintBackground) {
        QPainter painter(this);
        painter.fillRect(rect(), backgroundColor);
    }
    QWidget::paintEvent(event);
}

void BasicWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}
