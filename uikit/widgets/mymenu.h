#pragma once
// The menu class of the program's context menus.
#include <QMenu>

class MyMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;
};
