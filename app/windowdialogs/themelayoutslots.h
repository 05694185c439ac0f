#pragma once
// The numbered layout and theme slots of the main window, as the
// save-theme-and-layout dialog sees them.
#include <QList>

class ThemeLayoutSlots {
public:
    virtual ~ThemeLayoutSlots() = default;
    virtual QList<int> availableLayoutList() const = 0;
    virtual QList<int> availableThemeList() const = 0;
    virtual void saveLayout(int slot) = 0;
    virtual void saveCustomTheme(int slot) = 0;
    virtual void removeLayout(int slot) = 0;
    virtual void removeTheme(int slot) = 0;
};
