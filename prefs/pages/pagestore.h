#pragma once
// How a preferences page writes a change: the settings member, a save, and
// the bus event by which open windows follow.
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

class ClickableLabel;
class QWidget;

namespace pagestore {

constexpr int noEvent = -1;

template <class T, class V>
void store(T Settings::*member, V value, int event = noEvent)
{
    Settings* s = Settings::instance;
    if (!s) return;
    s->*member = static_cast<T>(value);
    s->save();
    if (event != noEvent) CustomEventMng::doEmitCustomEvent(event, 0);
}

// The colour dialog on a swatch's member; nothing changes when it is cancelled.
inline void pickColour(QWidget* parent, ClickableLabel* swatch, unsigned Settings::*member, int event = noEvent)
{
    Settings* s = Settings::instance;
    if (!s || !UiLib::colorPickup(parent, swatch, s->*member)) return;
    if (event != noEvent) CustomEventMng::doEmitCustomEvent(event, 0);
}

}  // namespace pagestore
