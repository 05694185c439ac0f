#pragma once
// A tool button showing a colour bound to a colour member of the settings.
#include <QToolButton>

class QHBoxLayout;
class QLabel;

class ColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr);

    void initData();
    // Binds the button to a settings member (0xAARRGGBB) and shows it.
    void setSettingColorVariant(unsigned& color);
    void setColor(unsigned color, bool withAlpha);

    unsigned* settingColor = nullptr;
    QHBoxLayout* layout = nullptr;
    QLabel* colorBox = nullptr;

signals:
    void signalColorChanged(unsigned color);

private:
    void pickColor();
};
