/*
 * Ties check boxes and colour swatches directly to variables of the caller: each binder shows the
 * current value, then connects a handler that writes through a kept pointer.
 */
#include "prefs/pages/lookcontrols.h"

#include <QCheckBox>
#include <QObject>

#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace lookcontrols {

ClickableLabel* swatch(QWidget* parent, const char* name)
{
    auto* label = new ClickableLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(48, 20);
    label->setFrameShape(QFrame::Box);
    return label;
}

void bindSwatch(QWidget* page, ClickableLabel* swatch, unsigned& argb, bool saveAgain, std::function<void()> after)
{
    swatch->setColor(argb, true);
    // The handler keeps this address, so the variable must outlive the connection, which ends with
    // the page or the swatch.
    unsigned* member = &argb;
    QObject::connect(swatch, &ClickableLabel::clicked, page, [page, swatch, member, saveAgain, after] {
        if (!UiLib::colorPickup(page, swatch, *member)) return;
        if (saveAgain) Settings::saveInstance();
        if (after) after();
    });
}

void bindCheck(QWidget* page, QCheckBox* box, bool& member, int type)
{
    // Set before connecting, so that showing the stored state neither saves nor sends an event.
    box->setChecked(member);
    bool* m = &member;
    QObject::connect(box, &QCheckBox::toggled, page, [m, type](bool on) {
        *m = on;
        saveAndEmit(type);
    });
}

void saveAndEmit(int type)
{
    Settings::saveInstance();
    if (type >= 0) CustomEventMng::doEmitCustomEvent(type, 0);
}

}  // namespace lookcontrols
