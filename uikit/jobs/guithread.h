#pragma once
// Handing values from job and engine threads to the GUI thread.
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

// Ends the program with `where` in the message when called off the GUI
// thread (the application object's). A slot that touches widgets with values
// from another thread starts with it, so a direct connection made by mistake
// fails at once instead of racing.
void assertGuiThread(const char* where);

namespace guithread_detail {
// Qt's event queue orders the poster before the receiver with locks the
// thread checker cannot see; these tell it so for what postToGui hands over.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
inline void handedOver(void* what)
{
    __tsan_release(what);
}
inline void takenOver(void* what)
{
    __tsan_acquire(what);
}
#else
inline void handedOver(void*) {}
inline void takenOver(void*) {}
#endif
}  // namespace guithread_detail

// Runs `work` on the GUI thread after the events queued before it; dropped
// when `context` (an object of the GUI thread) is gone by then. What the work
// reads may have changed meanwhile: it re-checks first (the game's id, the
// job's generation) and does nothing when that no longer holds.
template <class F>
void postToGui(QObject* context, F work)
{
    struct Hand {
        F work;
    };
    struct Take {
        void operator()(Hand* hand) const
        {
            guithread_detail::takenOver(hand);
            delete hand;
        }
    };
    std::unique_ptr<Hand, Take> hand(new Hand{std::move(work)});
    guithread_detail::handedOver(hand.get());
    QMetaObject::invokeMethod(
        context,
        [hand = std::move(hand)]() {
            guithread_detail::takenOver(hand.get());
            assertGuiThread("postToGui");
            hand->work();
        },
        Qt::QueuedConnection);
}
