/*
 * Builds a framed, centred label for showing a colour, owned by its parent; the caller paints it
 * and connects it.
 */
#include "prefs/graphics/colorswatch.h"

#include "uikit/widgets/clickablelabel.h"

ClickableLabel* makeColorSwatch(QWidget* parent, const char* objectName)
{
    auto swatch = new ClickableLabel(parent);
    swatch->setObjectName(QString::fromLatin1(objectName));
    swatch->setMinimumSize(48, 20);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAlignment(Qt::AlignCenter);
    return swatch;
}
