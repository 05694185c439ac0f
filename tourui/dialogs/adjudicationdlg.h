#pragma once
// "Adjudication Configuration": how tournament games are adjudicated (game
// length, score draw, score resign with lost material), the tablebase
// switch and the online server. Every change is stored at once; games
// started after it use it.
#include <utility>
#include <vector>

#include "app/dialogs/mydialog.h"

namespace quorvel {
struct GameConfig;
}

class PathEditWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class AdjudicationDlg : public MyDialog {
    Q_OBJECT
public:
    explicit AdjudicationDlg(QWidget* parent);

    // Shows the edited fields of a configuration.
    void reset(const quorvel::GameConfig& config);
    void languageChange() override;

private:
    struct Form {
        QSpinBox* adjudicationMaxGameLengthSpinBox = nullptr;
        QLabel* syzygyLabel = nullptr;
        PathEditWidget* egtbPathEditWidget = nullptr;
        QRadioButton* noServerRB = nullptr;
        QRadioButton* chessdbRB = nullptr;
        QRadioButton* lichessRB = nullptr;
        QDoubleSpinBox* timeoutDoubleSpinBox = nullptr;
        QLabel* syzygyInfoLabel = nullptr;
        QCheckBox* drawModeCheckBox = nullptr;
        QSpinBox* drawStartPlySpinBox = nullptr;
        QSpinBox* drawRangePlySpinBox = nullptr;
        QSpinBox* drawScoreSpinBox = nullptr;
        QCheckBox* resignModeCheckBox = nullptr;
        QSpinBox* resignScoreSpinBox = nullptr;
        QSpinBox* resignRangePlySpinBox = nullptr;
        QRadioButton* oneSideRadioButton = nullptr;
        QRadioButton* twoSideRadioButton = nullptr;
        QComboBox* resignMaterialComboBox = nullptr;
        QSpinBox* resignMaterialSpinBox = nullptr;
        QPushButton* resetBtn = nullptr;
        QPushButton* okBtn = nullptr;
        QLabel* lengthLabel = nullptr;
        QLabel* startLabel = nullptr;
        QLabel* drawRangeLabel = nullptr;
    } ui;

    void buildForm();
    // Changes one field of the tournament's configuration and saves.
    template <class F>
    void store(F change);
    void tablebaseSwitched();

    // Labels and buttons with their untranslated texts.
    std::vector<std::pair<QWidget*, const char*>> texts;
};
