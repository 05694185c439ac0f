/*
 * Shows a colour in a box inside the button and lets a click change it. Once
 * setSettingColorVariant has bound a variable, a click opens the colour prompt, writes the choice
 * through the stored pointer, repaints the box and saves the settings.
 */
#include "uikit/widgets/colorbutton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

ColorButton::ColorButton(QWidget* parent)
    : QToolButton(parent)
{
    // The form comes first because languageChange uses its colour box.
    buildForm();
    languageChange();
}

void ColorButton::buildForm()
{
    setFixedSize(50, 22);
    setText(QString());
    ui.layout = new QHBoxLayout(this);
    ui.layout->setContentsMargins(0, 0, 0, 0);
    ui.colorBox = new QLabel(this);
    ui.colorBox->setObjectName("colorBox");
    ui.colorBox->setFrameShape(QFrame::Box);
    ui.colorBox->setFrameShadow(QFrame::Plain);
    ui.colorBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ui.colorBox->setAutoFillBackground(true);
    ui.layout->addWidget(ui.colorBox);
}

void ColorButton::languageChange()
{
    ui.colorBox->setAccessibleName(tr("Color box"));
}

void ColorButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QToolButton::changeEvent(event);
}

void ColorButton::setSettingColorVariant(unsigned& color)
{
    const bool first = settingColor == nullptr;
    // Only the address is kept, so the variable must outlive the button or at least its last
    // click.
    settingColor = &color;
    setColor(color, true);
    // Connected on the first binding only; a second connection would open the prompt twice for one
    // click.
    if (first) connect(this, &QToolButton::clicked, this, &ColorButton::pickColor);
}

// Changes the display only, not the bound variable.
void ColorButton::setColor(unsigned color, bool withAlpha)
{
    const QColor colour = withAlpha ? UiLib::colorWithAlpha(color) : QColor(QRgb(color | 0xff000000u));
    QPalette pal = ui.colorBox->palette();
    pal.setBrush(QPalette::All, ui.colorBox->backgroundRole(), QBrush(colour));
    ui.colorBox->setPalette(pal);
}

void ColorButton::pickColor()
{
    if (!settingColor) return;
    const QColor colour = prompts::colour(parentWidget(), UiLib::colorWithAlpha(*settingColor));
    // An invalid colour leaves both the setting and the box as they were.
    if (!colour.isValid()) return;
    *settingColor = colour.rgba();
    setColor(*settingColor, true);
    Settings::saveInstance();
}
