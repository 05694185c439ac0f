#pragma once
// The "Books/Egtb" dock: the moves of one selected book for the main game's
// position, with the book's play and bubble switches, playing a move by
// double click and editing Polyglot and ZLV values in place.
#include "core/base/move.h"
#include "uikit/widgets/panelwidget.h"

class BookMoveTableModel;
class ClickableLabel;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class QVBoxLayout;

class BookMoveWidget : public PanelWidget {
    Q_OBJECT
public:
    explicit BookMoveWidget(QWidget* parent = nullptr);
    ~BookMoveWidget() override;

    void setupBookNames();
    void setupUI();
    void showBookInfo();
    void showInfo(const QString& text, bool isError);
    void updateModel();
    void resizeColumns();
    void playMove(const quorvel::Move& move);
    void languageChange() override;

    BookMoveTableModel* model() const { return bookModel; }
    QSortFilterProxyModel* proxy() const { return proxyModel; }

    // The form's widgets.

public slots:
    void onCustomEvent(CustomEvent event) override;

private:
    struct Form {
        QCheckBox* activeCheckBox = nullptr;
        ClickableLabel* bestMoveLabel = nullptr;
        QToolButton* prevBookBtn = nullptr;
        QToolButton* nextBookBtn = nullptr;
        QToolButton* addGameToolButton = nullptr;
        QToolButton* bookSetupToolButton = nullptr;
        QCheckBox* bubbleCheckBox = nullptr;
        QComboBox* bookMoveNameComboBox = nullptr;
        QTableView* bookMoveTableView = nullptr;
        QLabel* bookInfoLabel = nullptr;
    } ui;

    void buildForm();
    void connectWidgets();
    void onBookIndexChanged(int index);
    void onDoubleClicked(const QModelIndex& index);
    void onSelectionChanged();
    void setBookFlag(bool bubble, bool on);

    QSortFilterProxyModel* proxyModel = nullptr;
    BookMoveTableModel* bookModel = nullptr;
    int sortColumn = 1;
    int sortOrder = 1;   // descending
    quorvel::Move bestMove = quorvel::Move::illegalMove;
    QVBoxLayout* verticalLayout = nullptr;
};
