#pragma once
// The "Sound & Accessibility" page: how moves are announced and for which
// games and players, the spoken move sentence, the keyboard mark with its
// colours and square sentence, and the voice settings. Each change is
// saved at once; the boards read these settings as they speak.
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class SpeechSentenceWidget;
class VoiceConfigWidget;

class SetupSoundWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupSoundWidget(QWidget* parent);

    // Stores the mode of the radio button that is on (0 when none is).
    void saveSoundMode();
    void languageChange() override;

private:
    struct Form {
        QLabel* moveSoundLabel = nullptr;
        QRadioButton* offSoundRadioButton = nullptr;
        QRadioButton* simpleSoundRadioButton = nullptr;
        QRadioButton* speechSoundRadioButton = nullptr;
        QLabel* gamesLabel = nullptr;
        QCheckBox* normalGameCheckBox = nullptr;
        QCheckBox* tourGameCheckBox = nullptr;
        QLabel* movesLabel = nullptr;
        QCheckBox* engineMoveCheckBox = nullptr;
        QCheckBox* humanMoveCheckBox = nullptr;
        QLabel* movePatternLabel = nullptr;
        SpeechSentenceWidget* moveSpeechSentenceWidget = nullptr;
        QLabel* accessibilityLabel = nullptr;
        QCheckBox* accessiblityModeCheckBox = nullptr;
        QLabel* accessibilityNote = nullptr;
        QLabel* markColorLabel = nullptr;
        ClickableLabel* mainColorLabel = nullptr;
        QLabel* borderLabel = nullptr;
        ClickableLabel* borderColorLabel = nullptr;
        QLabel* speechLabel = nullptr;
        QCheckBox* voiceCheckBox = nullptr;
        QLabel* speechNote = nullptr;
        QLabel* squarePatternLabel = nullptr;
        SpeechSentenceWidget* squareSpeechSentenceWidget = nullptr;
        QLabel* configLabel = nullptr;
        VoiceConfigWidget* voiceConfigWidget = nullptr;
    } ui;

    void buildForm();
    void loadAndConnect();
};
