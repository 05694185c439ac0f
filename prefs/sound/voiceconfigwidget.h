#pragma once
// The voice settings: the speech engine, its language and voice, pitch and
// rate, and a line to hear them. The lists mirror the program's speech
// engine (the speech sink of Sound), which each choice re-creates or sets
// up again at once.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

class VoiceConfigWidget : public QWidget {
    Q_OBJECT
public:
    explicit VoiceConfigWidget(QWidget* parent);

    void updateLanguageList();
    void updateVoiceList();
    void on_testBtn_clicked(bool checked);

private:
    struct Form {
        QLabel* engineLabel = nullptr;
        QComboBox* speechEngineComboBox = nullptr;
        QLabel* languageLabel = nullptr;
        QComboBox* speechLanguageComboBox = nullptr;
        QLabel* voiceLabel = nullptr;
        QComboBox* speechVoiceComboBox = nullptr;
        QLabel* pitchLabel = nullptr;
        QSlider* pitchSlider = nullptr;
        QLabel* rateLabel = nullptr;
        QSlider* rateSlider = nullptr;
        QLabel* testLabel = nullptr;
        QLineEdit* testLineEdit = nullptr;
        QToolButton* testBtn = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    void engineChosen(int index);
    void languageChosen(int index);
    void voiceChosen(int index);
    void pitchMoved(int value);
    void rateMoved(int value);
};
