#pragma once
// The "Tree" tab: the outline of the active tree; a selected row previews
// its position on the panel's board, Enter opens or closes it.
#include <QWidget>

class DPATreeDelegate;
class DPATreeModel;
class DPATreeView;

namespace quorvel {
class BoardCore;
}

class DPATreeWidget : public QWidget {
    Q_OBJECT
public:
    explicit DPATreeWidget(QWidget* parent = nullptr);
    ~DPATreeWidget() override;

    void loadTree();
    void updateDisplayingData();
    void languageChange();
    void setupUI() {}
    void updateActiveProject() {}
    void showMessage(const QString&) {}
    DPATreeModel* treeModel() const { return model; }

signals:
    void signalShowBoard(void* board);

protected:
    void changeEvent(QEvent* event) override;

private:
    void preview();

    quorvel::BoardCore* previewBoard = nullptr;
    DPATreeModel* model = nullptr;
    DPATreeDelegate* delegate = nullptr;
    DPATreeView* treeView = nullptr;
};
