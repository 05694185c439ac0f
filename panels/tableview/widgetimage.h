#pragma once
// Saves a widget's picture as a PNG file the user picks.
class QWidget;

void saveWidgetImage(QWidget* widget);
