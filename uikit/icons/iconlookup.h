#pragma once
// Icons by the resource names the forms use. Each name maps to a
// freedesktop icon name, looked up in the desktop's icon theme with Breeze
// as the fallback, and last in the project's own small SVG pictures.
// Disabled, an icon is drawn faded, so that it reads as disabled on any
// background and in any palette.
#include <QIcon>
#include <QString>

class IconLookup {
public:
    // resourceName: a name such as ":/plus@2x.png". A name without a
    // freedesktop mapping is loaded as the resource itself.
    static QIcon icon(const QString& resourceName);
    // The freedesktop name of a resource name; empty when it has none.
    static QString freedesktopName(const QString& resourceName);
    // The project's own picture of a freedesktop name.
    static QString ownIconPath(const QString& freedesktopName);
};
