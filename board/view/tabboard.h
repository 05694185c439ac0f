#pragma once
// One page of the main window's board tabs: the main board with its clocks
// between four filler widgets, and the (hidden) Jieqi bar.
#include <QColor>
#include <QString>
#include <QWidget>

class ClockAndBoard;
class GraphicsView;
class JeiqiBarWidget;
class QHBoxLayout;
class QVBoxLayout;
class Scene;

class TabBoard : public QWidget {
    Q_OBJECT
public:
    explicit TabBoard(QWidget* parent = nullptr);
    ~TabBoard() override;

    Scene* scene();
    const Scene* scene() const;
    GraphicsView* graphicsView() const;
    ClockAndBoard* clockAndBoard() const { return clockBoardWidget; }
    void changeBoardSize();
    void updateJeiqiBarVisible();
    QString tabTitle();
    QColor tabColor() const;

    // The id number of the game the main window shows on this page.
    int gameIdNumber = -1;

private:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* topExpandingWidget = nullptr;
    QWidget* bottomExpandingWidget = nullptr;
    QWidget* leftExpandingWidget = nullptr;
    QWidget* rightExpandingWidget = nullptr;
    JeiqiBarWidget* jeiqiBarWidget = nullptr;
    ClockAndBoard* clockBoardWidget = nullptr;
};
