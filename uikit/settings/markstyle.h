#pragma once
// The look of the mark on the from- and destination squares of the last move.
#include <QString>

class QSettings;

// 0 to 3 are the built-in themes, 4 the custom theme made of the two stored
// records.
enum MarkStyleTheme : int {
    markStyleTheme0 = 0,
    markStyleTheme1 = 1,
    markStyleTheme2 = 2,
    markStyleTheme3 = 3,
    markStyleThemeCustom = 4
};

struct MarkStyleRec {
    int style = 1;          // drawing style, one of the built-in theme numbers
    bool gradient = true;   // radial gradient from color to border (else flat)
    int percent = 100;      // 1..200, size in percent of a square
    unsigned color = 0x66cccc00u;
    unsigned border = 0x22cccc00u;

    // Sets the preset of a built-in theme; the custom theme changes nothing.
    void reset(MarkStyleTheme theme);

    // Five keys prefix + "style", "percent", "color", "border", "gradient",
    // relative to the group the caller has entered.
    void load(QSettings* settings, const QString& prefix);
    void save(QSettings* settings, const QString& prefix) const;

    bool operator==(const MarkStyleRec& o) const {
        return style == o.style && gradient == o.gradient && percent == o.percent &&
               color == o.color && border == o.border;
    }
};
