#pragma once
// The colour box of the preferences' colour settings: a clickable label at
// least 48 x 20 with a box frame, painted by ClickableLabel::setColor.
class ClickableLabel;
class QWidget;

ClickableLabel* makeColorSwatch(QWidget* parent, const char* objectName);
