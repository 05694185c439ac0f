/*
 * Fills mark style records from built-in presets and moves them to and from the settings. Values
 * already in a record act as defaults when loading, so reset() before load() decides what missing
 * keys give.
 */
#include "uikit/settings/markstyle.h"

#include <QSettings>

#include <algorithm>

void MarkStyleRec::reset(MarkStyleTheme theme)
{
    if (theme == markStyleThemeCustom) {
        return;
    }
    percent = 100;
    color = 0x66cccc00u;
    gradient = true;
    border = 0x22cccc00u;
    if (theme >= markStyleTheme0 && theme <= markStyleTheme3) {
        style = theme;
    }
    if (theme == markStyleTheme2) {
        // Equal colors make the gradient uniform, although its flag stays set.
        color = border = 0xbbcccc00u;
    } else if (theme == markStyleTheme3) {
        percent = 50;
    }
}

void MarkStyleRec::load(QSettings* settings, const QString& prefix)
{
    style = settings->value(prefix + "style", style).toInt();
    // Out-of-range sizes are pulled in: 500 becomes 200, and text that is no number reads as 0 and
    // becomes 1.
    percent = std::clamp(settings->value(prefix + "percent", percent).toInt(), 1, 200);
    color = settings->value(prefix + "color", color).toUInt();
    border = settings->value(prefix + "border", border).toUInt();
    gradient = settings->value(prefix + "gradient", gradient).toBool();
}

void MarkStyleRec::save(QSettings* settings, const QString& prefix) const
{
    settings->setValue(prefix + "style", style);
    settings->setValue(prefix + "percent", percent);
    settings->setValue(prefix + "color", color);
    settings->setValue(prefix + "border", border);
    settings->setValue(prefix + "gradient", gradient);
}
