/*
 * Holds an empty grid layout; showInfo ignores its three texts, so calling it changes nothing on
 * screen.
 */
#include "board/widgets/enginebriefwidget.h"

#include <QGridLayout>

EngineBriefWidget::EngineBriefWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("EngineBriefWidget");
    grid = new QGridLayout(this);
}

EngineBriefWidget::~EngineBriefWidget() = default;

void EngineBriefWidget::showInfo(const QString&, const QString&, const QString&) {}
