/*
 * Binds check boxes and swatches to variables owned by the caller and gives them, and other
 * editors, a common last step of saving and then sending an event.
 */
#include "prefs/pages/pagestore.h"

#include <QCheckBox>
#include <QObject>

#include "uikit/widgets/clickablelabel.h"

namespace pagestore {

ClickableLabel* swatch(QWidget* parent, const char* name)
{
    auto* label = named<ClickableLabel>(parent, name);
    label->setFixedSize(48, 20);
    label->setFrameShape(QFrame::Box);
    return label;
}

void bindSwatch(QWidget* page, ClickableLabel* swatch, unsigned& argb, bool saveAgain, std::function<void()> after)
{
    swatch->setColor(argb, true);
    // The click handler writes through this address later, so the variable must outlive the
    // connection.
    unsigned* member = &argb;
    QObject::connect(swatch, &ClickableLabel::clicked, page, [page, swatch, member, saveAgain, after] {
        if (!UiLib::colorPickup(page, swatch, *member)) return;
        if (saveAgain) Settings::saveInstance();
        if (after) after();
    });
}

void bindCheck(QWidget* page, QCheckBox* box, bool& member, int event)
{
    box->setChecked(member);
    bool* m = &member;
    QObject::connect(box, &QCheckBox::toggled, page, [m, event](bool on) {
        *m = on;
        saveAndEmit(event);
    });
}

void saveAndEmit(int event)
{
    Settings::saveInstance();
    // The value noEvent, -1, is the one that is held back; every other number is sent.
    if (event != noEvent) CustomEventMng::doEmitCustomEvent(event, 0);
}

}  // namespace pagestore
