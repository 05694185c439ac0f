#pragma once
// The one way a preferences page writes a change: the settings member, a
// save, and the bus event by which open windows follow. Check boxes and
// colour swatches are bound to their member here too.
#include <functional>

#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

class ClickableLabel;
class QCheckBox;
class QWidget;

namespace pagestore {

constexpr int noEvent = -1;

// False, with nothing written, when there are no settings.
template <class T, class V>
bool store(T Settings::*member, V value, int event = noEvent)
{
    Settings* s = Settings::instance;
    if (!s) return false;
    s->*member = static_cast<T>(value);
    s->save();
    if (event != noEvent) CustomEventMng::doEmitCustomEvent(event, 0);
    return true;
}

// The member and the bus event, without a save: for the values that reach
// the file only with the next save from anywhere. False when there are no
// settings.
template <class T, class V>
bool keep(T Settings::*member, V value, int event = noEvent)
{
    Settings* s = Settings::instance;
    if (!s) return false;
    s->*member = static_cast<T>(value);
    if (event != noEvent) CustomEventMng::doEmitCustomEvent(event, 0);
    return true;
}

// The colour dialog on a swatch's member; nothing changes when it is cancelled.
inline void pickColour(QWidget* parent, ClickableLabel* swatch, unsigned Settings::*member, int event = noEvent)
{
    Settings* s = Settings::instance;
    if (!s || !UiLib::colorPickup(parent, swatch, s->*member)) return;
    if (event != noEvent) CustomEventMng::doEmitCustomEvent(event, 0);
}

// Settings::save(), then the bus event (none for noEvent) with the value 0.
void saveAndEmit(int event = noEvent);

// A 48 x 20 boxed swatch named `name`, not yet painted.
ClickableLabel* swatch(QWidget* parent, const char* name);

// Paints the swatch from `argb` and opens the colour dialog on a click.
// When a colour was chosen (the dialog has stored it and saved), `saveAgain`
// saves once more and `after` runs; a cancelled dialog does nothing.
void bindSwatch(QWidget* page, ClickableLabel* swatch, unsigned& argb, bool saveAgain,
                std::function<void()> after = nullptr);

// Checks the box from `member`; then every toggle stores the state, saves
// and sends the bus event (none for noEvent).
void bindCheck(QWidget* page, QCheckBox* box, bool& member, int event);

}  // namespace pagestore
