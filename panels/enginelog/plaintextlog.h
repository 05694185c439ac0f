#pragma once
// The engine log view: one coloured line per engine-log record, lines sent
// to an engine told apart from lines it wrote, white's engine from black's,
// protocol keywords and errors highlighted. At most 500 lines are kept.
#include <QMutex>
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
    QMutex logMutex;

    static const QSet<QString> loggingKeywords;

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
    void contextMenuEvent(QContextMenuEvent* event) override;
};
