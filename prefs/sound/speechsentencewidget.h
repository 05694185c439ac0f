#pragma once
// The editor of one speech pattern: the pattern, a "default" button, the
// sample it gives for a fixed move and a button that speaks the sample.
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
// uikit/settings/settings.h
enum LangString : int;

class SpeechSentenceWidget : public QWidget {
    Q_OBJECT
public:
    explicit SpeechSentenceWidget(QWidget* parent);

    // Shows the pattern of `which` (the stored one or the built-in one)
    // without announcing it.
    void setStrings(LangString which);
    // The sample of the trimmed pattern for a white pawn a7-a8 promoting to a rook.
    void createSampleString();

    void on_defaultBtn_clicked(bool checked);
    void on_testBtn_clicked(bool checked);

signals:
    void signalChanged(const QString& pattern);

private:
    struct Form {
        QLineEdit* lineEdit = nullptr;
        QToolButton* defaultBtn = nullptr;
        QLabel* sampleLabel = nullptr;
        QToolButton* testBtn = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    void edited();

    QString defaultPattern;
};
