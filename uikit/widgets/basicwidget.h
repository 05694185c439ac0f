#pragma once
// A widget filled with one background colour that retranslates itself when
// the interface language changes.
#include <QColor>
#include <QWidget>

class BasicWidget : public QWidget {
    Q_OBJECT
public:
    BasicWidget(int alpha, QColor color);
    BasicWidget(QWidget* parent, int alpha, QColor color);

    void setBackground(int alpha, QColor color);

    bool paintBackground = true;
    QColor backgroundColor;
    int backgroundAlpha = 255;

    // Subclasses set their texts here.
    virtual void languageChange() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};
