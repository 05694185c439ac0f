#pragma once
// A table of the moves that leave a tree node, walked from the keyboard:
// Enter (and Right) goes into the selected move, Left and Shift+Tab go back
// one step, Home back to the start; W, A, S and D stand for the arrows.
#include <QTableView>

class QKeyEvent;

class TreeNodeTableView : public QTableView {
    Q_OBJECT
public:
    explicit TreeNodeTableView(QWidget* parent = nullptr);

    // On (the default) Left asks to go back and Right acts as Enter; off,
    // both move between cells as in any table.
    void setArrowsWalkTree(bool on) { arrowsWalkTree = on; }
    bool arrowsWalkingTree() const { return arrowsWalkTree; }

    // Handles the key as if the user had pressed it, without modifiers.
    void playKey(int key);

signals:
    void signalKeyEnter();
    void signalGoBack(bool toBegin);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowTotal() const;
    // Selects the row, or in a table of cells the row's cell in the current column.
    void goToRow(int row);
    bool arrowsWalkTree = true;
};
