#pragma once
// The engine log view: one coloured line per engine-log record, lines sent
// to an engine told apart from lines it wrote, white's engine from black's,
// protocol keywords and errors highlighted. At most 500 lines are kept.
//
// Records that arrive through signalLog, from any thread, are queued and
// shown in batches: one posted flush per batch rather than one event and one
// layout per line, so a chatty engine cannot flood the GUI thread.
#include <QMutex>
#include <QVector>
#include <QPlainTextEdit>
#include <QSet>

#include "game/base/gamecallback.h"

class PlainTextLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PlainTextLog(QWidget* parent = nullptr);

    // The HTML line of a record (empty when the record holds no words).
    QString formatLine(const quorvel::EngineLog& record, bool side, int index, const QString& name) const;
    void setupFontSize();

    // Record texts are escaped; text the program built itself may be shown
    // as markup by turning this off.
    bool escapeHtml = true;
    bool showEngineIndex = false;
    // A hidden log drops what arrives; a log in a tool's tab keeps it, so the
    // user finds a run's lines when turning to the tab.
    bool keepWhileHidden = false;
    QMutex logMutex;

    static const QSet<QString> loggingKeywords;
    static constexpr int maxLines = 500;
    // Lines appended in one turn of the event loop; the rest waits for the next.
    static constexpr int linesPerFlush = 40;

    // Records handled so far (shown, or dropped because newer ones push them
    // out of the kept lines anyway); read on the GUI thread.
    long long handledCount() const { return handled; }

signals:
    // May be emitted on any thread.
    void signalLog(const quorvel::EngineLog& log, bool side, int index, const QString& name = QString());

public slots:
    void clear();
    void log(const quorvel::EngineLog& log, bool side, int index, const QString& name);
    // False (after a message box) when the file could not be written.
    bool saveLogToFile(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    struct Pending {
        quorvel::EngineLog record;
        bool side;
        int index;
        QString name;
    };
    // Any thread: queues the record and posts a flush unless one is posted.
    void enqueue(const quorvel::EngineLog& record, bool side, int index, const QString& name);
    void flushPending();
    void appendLines(const QStringList& lines);

    QMutex pendingMutex;
    QVector<Pending> pending;
    long long pendingDropped = 0;
    bool flushPosted = false;
    long long handled = 0;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
