#pragma once
// A tool button showing a colour bound to a colour member of the settings.
#include <QToolButton>

class QEvent;
class QHBoxLayout;
class QLabel;

class ColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr);

    // Binds the button to a settings member (0xAARRGGBB) and shows it.
    void setSettingColorVariant(unsigned& color);
    void setColor(unsigned color, bool withAlpha);

signals:
    void signalColorChanged(unsigned color);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QHBoxLayout* layout = nullptr;
        QLabel* colorBox = nullptr;
    } ui;
    unsigned* settingColor = nullptr;

    void buildForm();
    void languageChange();
    void pickColor();
};
