#pragma once
// The overall engine options of one game manager: when on, they replace
// every engine's own ponder, threads and hash. Each change is written into
// the manager and saved at once.
#include "uikit/widgets/basicwidget.h"

class QCheckBox;
class QLabel;
class QSpacerItem;
class QSpinBox;

namespace quorvel {
class GameMng;
}

class EngineOveralOptionWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit EngineOveralOptionWidget(QWidget* parent = nullptr);

    void setup(quorvel::GameMng* gameMng);
    void read();
    void updateUi();
    void updateGameMng();
    void languageChange() override;

    quorvel::GameMng* gameMng = nullptr;

signals:
    void signalDataChanged();

private:
    struct Form {
        QCheckBox* overallOptionCheckBox = nullptr;
        QCheckBox* ponderCheckBox = nullptr;
        QLabel* coreGPULabel = nullptr;
        QSpinBox* coreGPUSpinBox = nullptr;
        QLabel* coreLabel = nullptr;
        QSpinBox* coreSpinBox = nullptr;
        QLabel* hashSizeLabel = nullptr;
        QSpinBox* hashSizeSpinBox = nullptr;
        QCheckBox* syzygyCheckBox = nullptr;
        QLabel* syzygyInfoLabel = nullptr;
        QSpacerItem* spacer = nullptr;
    } ui;

    void buildForm();
};
