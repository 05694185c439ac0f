#include "uikit/events/customeventmng.h"

CustomEventMng* CustomEventMng::instance = nullptr;

namespace {
// Built while the program loads, before its entry runs.
CustomEventMng customEventMng;
}  // namespace

CustomEventMng::CustomEventMng()
{
    // Records cross threads through queued connections, which look the type
    // up by name; registering is idempotent, so the program entry may do it too.
    qRegisterMetaType<CustomEvent>("CustomEvent");
    instance = this;
}

CustomEventMng::~CustomEventMng()
{
    if (instance == this) instance = nullptr;
}

void CustomEventMng::doEmitCustomEvent(int type, int value)
{
    doEmitCustomEvent(type, value, QString());
}

void CustomEventMng::doEmitCustomEvent(int type, const QString& text)
{
    doEmitCustomEvent(type, -1, text);
}

void CustomEventMng::doEmitCustomEvent(int type, int value, const QString& text)
{
    // A plain read: an emit racing with shutdown() is either delivered or dropped.
    CustomEventMng* bus = instance;
    if (!bus) return;
    CustomEvent event;
    event.type = type;
    event.value = value;
    event.text = text;
    emit bus->signalCustomEvent(event);
}

void CustomEventMng::removeConnect(const QObject* receiver)
{
    disconnect(&bus(), &CustomEventMng::signalCustomEvent, receiver, nullptr);
}

CustomEventMng& CustomEventMng::bus()
{
    return customEventMng;
}

void CustomEventMng::shutdown()
{
    instance = nullptr;
}
