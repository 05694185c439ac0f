#pragma once
// The "Tournament" dock: title and progress of the tournament, its control
// button and concurrency, the match-record table with its commands and a
// preview board of a record's last position.
#include <QPointer>

#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;
class BoardViewWidget;
class LogViewerWidget;
class TourTableDelegate;
class TourTableModel;
class TourViewTableView;

class TourViewWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit TourViewWidget(QWidget* parent = nullptr);
    ~TourViewWidget() override;

    void setupUI();
    void showBrief();
    QString createTourBrief() const;
    void updateWarning();
    void moveSelection(bool up);
    void languageChange() override;

    // Resets and marks the rows (or the row under the pointer when none is
    // given), then plays only the marked records.
    void playRecords(const QList<int>& rows);
    // The resign of the main game when a human plays it; asks first. The
    // window calls it from its Resign action.
    void resignMainGame();
    // The record shown by a double click: event 46 for a game in play, the
    // preview of its last position otherwise.
    void showRecordAt(int row);

    // The manual adjudication of a record row, run modally.
    void adjudicateRecord(int row);

    bool previewShown = false;
    int ctrlState = 0;   // 0 New, 1 Stop, 2 Resume
    int playingRange[2] = {0, 0};
    QPointer<LogViewerWidget> logViewerWindow;
    TourTableModel* model = nullptr;
    TourTableDelegate* delegate = nullptr;

public slots:
    virtual void onCustomEvent(CustomEvent event);

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Form {
        QLabel* titleLabel = nullptr;
        QLabel* infoLabel = nullptr;
        QPushButton* ctrlBtn = nullptr;
        QComboBox* viewComboBox = nullptr;
        QLabel* concurrencyLabel = nullptr;
        QSpinBox* concurrencySpinBox = nullptr;
        QCheckBox* concurrencyThreadCheckBox = nullptr;
        QToolButton* upBtn = nullptr;
        QToolButton* downBtn = nullptr;
        QToolButton* delBtn = nullptr;
        TourViewTableView* tableView = nullptr;
        QLabel* warningLabel = nullptr;
        QToolButton* warningCloseBtn = nullptr;
        BoardViewWidget* boardViewWidget = nullptr;
        QSplitter* splitter = nullptr;
    } ui;

    void buildForm();
    void onCtrlClicked();
    void storePlayingRange();
    void resizeVisibleRows();
    void enableRowButtons();
    void tourAction(int action);
};
