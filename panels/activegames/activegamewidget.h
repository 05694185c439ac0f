#pragma once
// The "Playing games" dock: a wrapping grid of small previews, one per
// running game of gameMng and, while a tournament plays, of tourMng. A
// preview is framed when the game's recent scores run high; a click asks
// the main window to show that game in a board tab. GUI thread only.
#include <QList>
#include <QMutex>
#include <QWidget>

#include <vector>

#include "core/base/move.h"
#include "core/base/types.h"
#include "uikit/events/customeventmng.h"

class ClickableLabel;
class FlowLayout;
class PreviewBoardViewWidget;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace quorvel {
class Game;
}

class ActiveGameWidget : public QWidget {
    Q_OBJECT
public:
    explicit ActiveGameWidget(QWidget* parent = nullptr);
    ~ActiveGameWidget() override;

    QSize size4Board() const;
    void setupAllBoardSizes();
    PreviewBoardViewWidget* boardAt(int index) const;
    int boardCount() const;
    void removeAllViews();
    void updateHighLightThresholdForAllBoards();
    bool highLightThreshold(const std::vector<quorvel::Hist>& history, int threshold) const;
    void setupUI();
    void languageChange();

    // The form, by object name.

signals:
    void signalUpdateActiveGames();

public slots:
    void updateActiveGames();
    virtual void onCustomEvent(CustomEvent event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QComboBox* gameTypeComboBox = nullptr;
        QCheckBox* limitCheckBox = nullptr;
        QSpinBox* limitSpinBox = nullptr;
        QLabel* label = nullptr;
        QSpinBox* gamePerRowSpinBox = nullptr;
        QCheckBox* highLightCheckBox = nullptr;
        QSpinBox* highLightScoreSpinBox = nullptr;
        ClickableLabel* highLightColorLabel = nullptr;
        QScrollArea* scrollArea = nullptr;
        QWidget* scrollAreaWidgetContents = nullptr;
    } ui;

    void buildForm();
    void connectWidgets();
    void _addNew(quorvel::Game* game);
    void _add(PreviewBoardViewWidget* preview);
    void onMoveMade(PreviewBoardViewWidget* preview, int idNumber, const quorvel::MoveFull& move);
    void disconnectPreview(PreviewBoardViewWidget* preview);
    int threshold() const;
    // The game a preview shows, looked up again in its manager.
    static quorvel::Game* findGame(int idNumber, bool tourPlaying);

    FlowLayout* flowLayout = nullptr;
    QList<PreviewBoardViewWidget*> spareWidgets;
    QMutex sizeMutex;
    QMutex addMutex;
    QMutex refreshMutex;
};
