#pragma once
// The side bar a board tab keeps beside its board for the Jieqi variant; it
// stays empty and hidden, and its piece operations do nothing.
#include <QWidget>

#include "uikit/events/customeventmng.h"

class QGridLayout;
class QVBoxLayout;

class JeiqiBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit JeiqiBarWidget(QWidget* parent = nullptr);
    ~JeiqiBarWidget() override;

    void createPieces();
    void setVisible(bool visible) override;

public slots:
    void updateCaptures();
    void onCustomEvent(CustomEvent event);

private:
    QVBoxLayout* verticalLayout = nullptr;
    QGridLayout* grid = nullptr;
};
