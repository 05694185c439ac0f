#include "uikit/widgets/colorbutton.h"

#include <QHBoxLayout>
#include <QLabel>

#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

ColorButton::ColorButton(QWidget* parent)
    : QToolButton(parent)
{
    initData();
}

void ColorButton::initData()
{
    setFixedSize(50, 22);
    setText(QString());
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    colorBox = new QLabel(this);
    colorBox->setFrameShape(QFrame::Box);
    colorBox->setFrameShadow(QFrame::Plain);
    colorBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    colorBox->setAccessibleName(tr("Color box"));
    colorBox->setAutoFillBackground(true);
    layout->addWidget(colorBox);
}

void ColorButton::setSettingColorVariant(unsigned& color)
{
    const bool first = settingColor == nullptr;
    settingColor = &color;
    setColor(color, true);
    if (first) connect(this, &QToolButton::clicked, this, &ColorButton::pickColor);
}

void ColorButton::setColor(unsigned color, bool withAlpha)
{
    const QColor colour = withAlpha ? UiLib::colorWithAlpha(color) : QColor(QRgb(color | 0xff000000u));
    QPalette pal = colorBox->palette();
    pal.setBrush(QPalette::All, colorBox->backgroundRole(), QBrush(colour));
    colorBox->setPalette(pal);
}

void ColorButton::pickColor()
{
    if (!settingColor) return;
    const QColor colour = prompts::colour(parentWidget(), UiLib::colorWithAlpha(*settingColor));
    if (!colour.isValid()) return;
    *settingColor = colour.rgba();
    setColor(*settingColor, true);
    Settings::saveInstance();
}
