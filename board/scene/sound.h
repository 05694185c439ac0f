#pragma once
// Move sounds and spoken texts. Both go through a sink that tests replace
// with a recorder; the real sinks play "qrc:/<name>.wav" with a media player
// and speak with the text-to-speech engine the "sound" settings choose.
// Without audio output or a speech engine nothing is heard and nothing fails.
// GUI thread only.
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <memory>

class QTextToSpeech;

class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void play(const QUrl& url) = 0;
};

// A voice as the voice settings list it.
struct SpeechVoice {
    QString name;
    QString gender;   // translated gender name
    QString age;      // translated age name
};

class SpeechSink {
public:
    virtual ~SpeechSink() = default;
    virtual void speak(const QString& text) = 0;

    // The engine behind the sink, for the voice settings. A sink without
    // an engine offers nothing and ignores the set-up calls.
    virtual QStringList engineNames() { return {}; }
    virtual QVector<QLocale> locales() { return {}; }
    // The voices of the current locale.
    virtual QVector<SpeechVoice> voices() { return {}; }
    virtual QString currentLocaleName() { return {}; }
    virtual QString currentVoiceName() { return {}; }
    // Makes the engine "sound/engineName" names anew, then setupEngine().
    virtual void createEngine() {}
    // Locale, voice, rate and pitch from the "sound" settings.
    virtual void setupEngine() {}
};

// One media player per sound, released when it stops or fails.
class MediaSoundSink : public SoundSink {
public:
    void play(const QUrl& url) override;
    // Players still playing.
    static int livePlayers();
};

// The speech engine, made from the "sound" settings on first use and again
// after setupEngine/createEngine.
class TextToSpeechHolder : public QObject, public SpeechSink {
    Q_OBJECT
public:
    TextToSpeechHolder() = default;
    ~TextToSpeechHolder() override;
    void createEngine() override;
    void setupEngine() override;
    void speak(const QString& text) override;
    QStringList engineNames() override;
    QVector<QLocale> locales() override;
    QVector<SpeechVoice> voices() override;
    QString currentLocaleName() override;
    QString currentVoiceName() override;

private:
    QTextToSpeech* ensureEngine();
    QTextToSpeech* engine = nullptr;
};

class Sound {
public:
    enum SoundType : int {
        move = 0,
        capture = 1,
        check = 2,
        error = 3,
        tick = 4,
        win = 5,
        alert1 = 6,
        alert2 = 7,
        error2 = 8,
        none = 9,
    };

    // "move", "cap", ...; empty for none and out-of-range types.
    static QString soundName(SoundType type);
    // Plays only while the sound "move" setting is exactly 1.
    static void playSound(SoundType type);
    static void speak(const QString& text);

    // The sinks in use (the real ones until a caller sets others). The
    // setters take ownership; null restores the real sink.
    static SoundSink* soundSink();
    static SpeechSink* speechSink();
    static void setSoundSink(std::unique_ptr<SoundSink> sink);
    static void setSpeechSink(std::unique_ptr<SpeechSink> sink);
};
