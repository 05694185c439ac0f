/*
 * Registers a factory with the database window; a viewer is built only when it is called.
 */
#include "booktools/treeview/booktreehook.h"

#include "booktools/treeview/booktreeviewwidget.h"
#include "dbui/window/dbtabhooks.h"

void installBookTreeViewer()
{
    dbtabs::factories().bookTree = [](QWidget* parent) -> BookTreeViewWidgetBase* {
        return new BookTreeViewWidget(parent);
    };
}
