// The analysis-tree dock's panel.
#pragma once

#include <QWidget>

class DPAWidget : public QWidget {
    Q_OBJECT
public:
    explicit DPAWidget(QWidget* parent = nullptr);
    ~DPAWidget() override;
};
