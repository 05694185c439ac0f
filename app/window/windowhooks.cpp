#include "app/window/windowhooks.h"

#include "booktools/browser/zlvtreeviewwidget.h"
#include "booktools/treeview/booktreehook.h"
#include "panels/boardview/boardviewpicturesource.h"

void installWindowHooks()
{
    // The database window's book pane for Polyglot, Vintaro and OBK books.
    installBookTreeViewer();
    // Tooltips and HTML boards are drawn like the program's small boards.
    BoardViewPictureSource::install();
    // The database window's Tree tab of a ZLV book.
    ZlvTreeViewWidget::installFactory();
}
