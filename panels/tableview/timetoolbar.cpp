/*
 * Passes the parent to CustomToolBar, with the second argument fixed to true.
 */
#include "panels/tableview/timetoolbar.h"

TimeToolBar::TimeToolBar(QWidget* parent) : CustomToolBar(parent, true) {}
