#pragma once
// The Main tab of the database window: opens a game, EPD or other SQLite
// database (asking for the key of an encrypted one), or builds a PGN or EPD
// text file into an in-memory database, lists its tables in the selector
// and shows the standard games query or a table; saves the database as
// PGN or as a copy, and gives one game's PGN for the window.
#include <QString>
#include <QStringList>

#include <atomic>

#include "dbui/main/sqlmainwidget.h"
#include "gamedb/builder.h"
#include "gamedb/exporter.h"

class DbMainWidget : public SqlMainWidget, virtual public kelbo::Builder {
    Q_OBJECT
public:
    explicit DbMainWidget(QWidget* parent);
    ~DbMainWidget() override;

    // Opens or builds `path` on the background job; ends with
    // signalAfterLoadingDb(ok).  Returns at once when the key prompt is
    // cancelled.  Stops and waits for a running job first.
    void openGameDb(const QString& path);
    // Opens an SQLite file on the tab's connection and checks it (job thread).
    bool openSQLiteDb(const QString& path, const QString& key);
    // Fills the selector from the open database; shows its default view.
    void initDb(bool show);
    // Writes the database to a PGN file or a copy (".db3") on the job.
    void saveAs(const QString& path, const QString& key);
    // Stops the job and the table's worker, then closes the database.
    void closeDb() override;
    bool getCurrentPGN(int gameId, quorvel::ChessVariant& variant, QString& pgn);
    void _updateShowingFields(bool fromGamesTable);
    // True when no job ran; tells the running one (open, build or export) to stop.
    bool couldCloseDown();
    // Whether the open database needed a key.
    bool isEncryptedDb() const { return needsKey; }
    bool isJobRunning() const { return job.isRunning(); }
    // Whether the last open that failed said why.
    bool saidWhyOpenFailed() const { return failureSaid; }

    void printStats(bool done) override;
    void showProgress(long long done, long long total, bool finished) override;

signals:
    void signalErrorNotSupportedVariant();

protected:
    // The games' columns by the showing mode (hidden ones not measured).
    void fitColumns(bool fromGamesTable) override;

private:
    void startOpen(const QString& path, const QString& key, bool storeKey);
    bool loadJob(const QString& lower, const QString& path, const QString& key, quorvel::ChessVariant variant,
                 const QString& optionPgn);
    void afterLoading(bool ok);
    void askKeyAgain();
    void selectorChanged(int index);
    void exportJob(const QString& lower, const QString& path, const QString& key, const QString& targetKeyToStore);
    void post(const QString& text, MsgType type);
    // Closes the tab's connection and its workers' (GUI thread).
    void closeBases();

    kelbo::Exporter exporter;
    bool needsKey = false;
    QString openPath;
    QString openKey;
    bool storeOpenKey = false;
    // What an SQLite error met while opening says of the file named name
    // (damaged, locked); empty for the rest.
    static QString openFailureText(const QString& name, const QString& sqliteError);
    bool wrongKey = false;
    std::atomic<bool> failureSaid{false};
    quint64 loadGen = 0;
    QStringList tableNames;
    QMetaObject::Connection selectorConnection;
};
