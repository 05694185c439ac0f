#pragma once
// Small pieces the look pages share: colour swatches bound to a settings
// member, and the save-then-announce step that ends most edits.
#include <functional>

class ClickableLabel;
class QCheckBox;
class QWidget;

namespace lookcontrols {

// A 48 x 20 boxed swatch named `name`, not yet painted.
ClickableLabel* swatch(QWidget* parent, const char* name);

// Paints the swatch from `argb` and opens the colour dialog on a click.
// When a colour was chosen (the dialog has stored it and saved), `saveAgain`
// saves once more and `after` runs; a cancelled dialog does nothing.
void bindSwatch(QWidget* page, ClickableLabel* swatch, unsigned& argb, bool saveAgain,
                std::function<void()> after = nullptr);

// Checks the box from `member`; then every toggle stores the state, saves
// and sends the bus event `type` (none for a negative type).
void bindCheck(QWidget* page, QCheckBox* box, bool& member, int type);

// Settings::save(), then the bus event `type` with the value 0 (none for a
// negative type).
void saveAndEmit(int type = -1);

}  // namespace lookcontrols
