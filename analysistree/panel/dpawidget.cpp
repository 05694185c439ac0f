#include "analysistree/panel/dpawidget.h"

DPAWidget::DPAWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DPAWidget"));
}

DPAWidget::~DPAWidget() = default;
