#pragma once
// The application event bus: small {type, value, text} records broadcast from
// any thread to every registered receiver, delivered on the receiver's thread.
#include <QMetaType>
#include <QObject>
#include <QString>

// Event numbers carried in CustomEvent::type. Numbers without a name are
// unused. Wrapped in a namespace so the names stay out of the global scope
// while still converting to int.
namespace CustomEventType {
enum Type : int {
    variantChanged = 0,
    gameOpened = 1,
    moveMade = 2,
    moveReviewMade = 3,
    showGameSetupDialog = 5,
    showSettingsDialog = 6,
    gameStateChanged = 7,
    gameConnected = 8,
    gameReturned = 9,
    autoNextChanged = 10,
    flipBoardRequest = 11,
    addGameToBook = 12,
    moveStatsChanged = 14,
    graphicsBackgroundChanged = 15,
    gameSetupApplied = 16,
    playersChanged = 17,
    serverChanged = 18,
    serverModeChanged = 19,
    engineListChanged = 21,
    checkDownloadedEvalFile = 22,
    exclusiveMovesChanged = 23,
    scoreIndicatorChanged = 24,
    remoteEnginesChanged = 25,
    networkConnectionChanged = 26,
    remoteEngineAdded = 27,
    chartSettingsChanged = 28,
    mainTabChanged = 30,
    closeSceneTab = 31,
    onlineGameEnded = 32,
    bookListChanged = 33,
    bookProbeResult = 34,
    tablebasesLoaded = 35,
    openDatabase = 36,
    openBook = 37,
    showConfigFilesDialog = 38,
    showErrorDialog = 39,
    showDownloadDialog = 40,
    moveListContentChanged = 41,
    evalTableFontChanged = 42,
    engineLogFontChanged = 43,
    tourTextFontChanged = 45,
    showGameInTab = 46,
    showCreateTourDialog = 47,
    tourStarted = 48,
    tourStopped = 49,
    tourMatchStarted = 50,
    tourMatchCompleted = 51,
    tourPlayingFileEdited = 52,
    tourMatchListChanged = 54,
    tourMatchListLoaded = 55,
    tourSelectMainGame = 56,
    demoTourNextGame = 57,
    closeDemoGameTabs = 58,
    bubbleChanged = 59,
    boardSizeChanged = 61,
    pieceStyleChanged = 62,
    graphicsBoardChanged = 63,
    centerTextChanged = 64,
    graphicsBgChanged = 65,
    helpersChanged = 66,
    panelBackgroundChanged = 67,
    toolbarStyleChanged = 68,
    moveMarkChanged = 69,
    clockLayoutChanged = 70,
    scoreUnitChanged = 71,
    botStateChanged = 72,
    botGameChanged = 73,
    botChallengeChanged = 74,
    dbShowingFieldsChanged = 75,
    broadcastMove = 77,
    broadcastGameEnded = 78,
    showNewVersionDialog = 79,
    vkaShowBoard = 80,
    vkaCurrentNodeChanged = 81,
    vkaTreeDataChanged = 82,
    vkaScoreChanged = 83,
    vkaTreeStateChanged = 84,
    vkaProjectListChanged = 85,
    vkaActiveProjectChanged = 86,
    vkaTreeLoaded = 87,
    vkaShowTreeImage = 88,
    vkaAllEvaluated = 89,
    vkaCannotExpand = 90,
    variationEdited = 91,
    variationChanged = 92,
    windowResized = 93,
    windowClosing = 94,
    windowStateChanged = 95,
    quitApplication = 96,
    shutdownComputer = 97,
};
}  // namespace CustomEventType

// One bus record, passed by value (the text is implicitly shared).
struct CustomEvent {
    int type = 0;
    int value = 0;   // -1 when posted with a text only
    QString text;
};
Q_DECLARE_METATYPE(CustomEvent)

class CustomEventMng : public QObject {
    Q_OBJECT
public:
    CustomEventMng();
    ~CustomEventMng() override;

    // The one bus object while the program runs; null after shutdown().
    static CustomEventMng* instance;

    static void doEmitCustomEvent(int type, int value);
    static void doEmitCustomEvent(int type, const QString& text);
    static void doEmitCustomEvent(int type, int value, const QString& text);

    // Connect/disconnect receiver's onCustomEvent(CustomEvent). These act on
    // the static bus object itself, so they keep working after shutdown().
    template <class Receiver>
    static void doConnect(Receiver* receiver)
    {
        connect(&bus(), &CustomEventMng::signalCustomEvent, receiver, &Receiver::onCustomEvent, Qt::AutoConnection);
    }
    static void removeConnect(const QObject* receiver);

    // Drops every later emit.
    static void shutdown();

signals:
    void signalCustomEvent(CustomEvent);

private:
    // The static bus object, which outlives shutdown().
    static CustomEventMng& bus();
};
