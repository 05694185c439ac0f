/*
 * Plays short sound files and speaks texts through two replaceable sinks, each held in a
 * function-local slot and made on first use. A sound request passes the settings test, becomes a
 * resource URL and gets a media player of its own, which frees itself when it ends or fails. A
 * spoken text goes to a holder that creates its engine when first needed and sets it up from the
 * settings. The speech slot is emptied by an exit handler, so the engine is gone before its
 * plug-in.
 */
#include "board/scene/sound.h"

#include <QLocale>
#include <QMediaPlayer>
#include <QTextToSpeech>
#include <QVoice>

#include <cstdlib>
#include <memory>

#include "uikit/settings/settings.h"

namespace {

std::unique_ptr<SoundSink>& soundSinkSlot()
{
    static std::unique_ptr<SoundSink> sink;
    return sink;
}

std::unique_ptr<SpeechSink>& speechSinkSlot()
{
    static std::unique_ptr<SpeechSink> sink;
    return sink;
}

// Counts players that have been created and not yet released; a released one leaves the count at
// once although its deletion comes later.
int livePlayerCount = 0;

void releaseSpeechSink()
{
    speechSinkSlot().reset();
}

}  // namespace

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initSoundResources()
{
    // The static initialiser registers the resources once, however often sounds are played.
    static const bool done = [] {
        Q_INIT_RESOURCE(sounds);
        return true;
    }();
    (void)done;
}

void MediaSoundSink::play(const QUrl& url)
{
    auto player = new QMediaPlayer;
    ++livePlayerCount;
    // Several signals and the test at the end of play() can all report the same end. The shared
    // flag lets only the first one lower the count and schedule the deletion.
    auto released = std::make_shared<bool>(false);
    auto release = [player, released] {
        if (*released) return;
        *released = true;
        --livePlayerCount;
        // Deletion must be deferred: release may run inside one of the player's own signals, or
        // during play(), which still uses the player afterwards.
        player->deleteLater();
    };
    QObject::connect(player, &QMediaPlayer::stateChanged, player, [release](QMediaPlayer::State state) {
        if (state == QMediaPlayer::StoppedState) release();
    });
    QObject::connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), player,
                     [release](QMediaPlayer::Error) { release(); });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [release](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia) release();
                     });
    player->setMedia(url);
    player->play();
    // No back end at all: the player never leaves the stopped state.
    if (player->state() == QMediaPlayer::StoppedState || player->availability() != QMultimedia::Available) release();
}

int MediaSoundSink::livePlayers()
{
    return livePlayerCount;
}

TextToSpeechHolder::~TextToSpeechHolder()
{
    delete engine;
}

// Any former engine is deleted first, so a changed engine name takes effect. An empty name or
// "default" leaves the choice to Qt.
void TextToSpeechHolder::createEngine()
{
    delete engine;
    engine = nullptr;
    const QString name = Settings::instance ? Settings::instance->sound_engineName : QString();
    if (!name.isEmpty() && name != QLatin1String("default")) engine = new QTextToSpeech(name, this);
    else engine = new QTextToSpeech(this);
    // The engine's plug-in is unloaded at exit: the sink goes first. Made
    // after the first engine, the handler runs before that unloading.
    static const bool released = std::atexit(releaseSpeechSink) == 0;
    (void)released;
    engine->setVolume(1.0);
    setupEngine();
}

// Locale and voice fall back to the first one offered when the setting is empty or matches
// nothing. The locale is set before the voices are asked for, because the voices offered depend on
// it.
void TextToSpeechHolder::setupEngine()
{
    if (!engine || !Settings::instance) return;
    const auto* s = Settings::instance;
    const QVector<QLocale> locales = engine->availableLocales();
    if (!locales.isEmpty()) {
        QLocale chosen = locales.first();
        for (const QLocale& l : locales) {
            if (!s->sound_language.isEmpty() && l.name() == s->sound_language) {
                chosen = l;
                break;
            }
        }
        engine->setLocale(chosen);
    }
    const QVector<QVoice> voices = engine->availableVoices();
    if (!voices.isEmpty()) {
        QVoice chosen = voices.first();
        for (const QVoice& v : voices) {
            if (!s->sound_voice.isEmpty() && v.name() == s->sound_voice) {
                chosen = v;
                break;
            }
        }
        engine->setVoice(chosen);
    }
    // Settings hold tenths: a rate of 5 becomes 0.5 and -10 becomes -1.0.
    engine->setRate(s->sound_rate / 10.0);
    engine->setPitch(s->sound_pich / 10.0);
}

void TextToSpeechHolder::speak(const QString& text)
{
    if (text.isEmpty()) return;
    QTextToSpeech* e = ensureEngine();
    if (e && e->state() != QTextToSpeech::BackendError) e->say(text);
}

// The text, locale and voice calls go through here, so merely opening the voice settings can
// create the engine.
QTextToSpeech* TextToSpeechHolder::ensureEngine()
{
    if (!engine) createEngine();
    return engine;
}

QStringList TextToSpeechHolder::engineNames()
{
    return QTextToSpeech::availableEngines();
}

QVector<QLocale> TextToSpeechHolder::locales()
{
    return ensureEngine()->availableLocales();
}

QVector<SpeechVoice> TextToSpeechHolder::voices()
{
    QVector<SpeechVoice> list;
    for (const QVoice& v : ensureEngine()->availableVoices())
        list.push_back(SpeechVoice{v.name(), QVoice::genderName(v.gender()), QVoice::ageName(v.age())});
    return list;
}

QString TextToSpeechHolder::currentLocaleName()
{
    return ensureEngine()->locale().name();
}

QString TextToSpeechHolder::currentVoiceName()
{
    return ensureEngine()->voice().name();
}

QString Sound::soundName(SoundType type)
{
    // The order must follow SoundType, as the value is the index. Both error (3) and error2 (8)
    // give "error", and none (9) falls outside the range.
    static const char* const names[] = {"move", "cap", "check", "error", "tick", "win", "alert1", "alert2", "error"};
    const int i = int(type);
    if (i < 0 || i > 8) return QString();
    return QString::fromLatin1(names[i]);
}

void Sound::playSound(SoundType type)
{
    if (!Settings::instance || Settings::instance->sound_move != 1) return;
    // The resources are registered before the URL is used, since a qrc path can be opened only
    // after that.
    const QString name = soundName(type);
    if (name.isEmpty()) return;
    initSoundResources();
    soundSink()->play(QUrl(QStringLiteral("qrc:/%1.wav").arg(name)));
}

void Sound::speak(const QString& text)
{
    if (text.isEmpty()) return;
    speechSink()->speak(text);
}

SoundSink* Sound::soundSink()
{
    auto& slot = soundSinkSlot();
    if (!slot) slot = std::make_unique<MediaSoundSink>();
    return slot.get();
}

SpeechSink* Sound::speechSink()
{
    auto& slot = speechSinkSlot();
    if (!slot) slot = std::make_unique<TextToSpeechHolder>();
    return slot.get();
}

// The former sink is destroyed here, so pointers from soundSink() must not be kept across this
// call. A null leaves the slot empty, and the next soundSink() makes the real one.
void Sound::setSoundSink(std::unique_ptr<SoundSink> sink)
{
    soundSinkSlot() = std::move(sink);
}

void Sound::setSpeechSink(std::unique_ptr<SpeechSink> sink)
{
    speechSinkSlot() = std::move(sink);
}
