/*
 * Shows a database or book beside a board. The constructor, show, reload and a changed selector
 * all lead to loadDb, which shuts down the old database, settles the path and hands it to the tab
 * container or the book tree; setupUI then shows whichever of the two fits the path's suffix.
 * Records picked in the tabs come back as signals, are turned into a board and shown on the right.
 * listMode decides where the path comes from: the selector's current entry, or path itself, which
 * may also hold the text of games instead of a file name.
 */
#include "dbui/window/dbviewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "core/text/pgnreader.h"
#include "dbui/keys/passmngdlg.h"
#include "dbui/tables/releasegate.h"
#include "dbui/window/dbtabhooks.h"
#include "dbui/window/dbwidget.h"
#include "game/model/game.h"
#include "panels/boardview/boardviews.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/dbnamelist.h"
#include "uikit/paths/filelistselector.h"
#include "uikit/settings/settings.h"

// A record goes to the board only if one of its fields has a name from this list, compared with
// case. The lookups by name that follow in slot_showGameWithSqlRecord ignore case.
const QStringList DbViewer::boardFieldNames = {"fen",    "FEN",    "epd",    "EPD",    "move",
                                               "MOVE",   "moves",  "MOVES",  "moves1", "MOVES1",
                                               "moves2", "MOVES2", "pv",     "PV"};

namespace {

// Points into the settings, so an insert changes the stored list itself. Null while there is no
// Settings instance.
DbNameList* recentDatabases()
{
    return Settings::instance ? &Settings::instance->dbNameList : nullptr;
}

}  // namespace

// Builds and wires the window but opens nothing yet: the first loadDb comes from the timer at the
// end, once the event loop runs. In list mode a given path enters the recent list before the
// selector is filled from it, because loadDb then reads the selector and not path.
DbViewer::DbViewer(const QString& path_, bool listMode_, QWidget* parent)
    : TheWidgetDialog(true, parent, "dbViewer"), path(path_), listMode(listMode_)
{
    buildForm();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "dbViewer/aot");

    ui.fileListSelector->setVisible(listMode);
    if (listMode) {
        if (!path.isEmpty()) insertRecent(path);
        ui.fileListSelector->caption = tr("Database");
        ui.fileListSelector->filter = TheWidgetDialog::getDbFilterString();
        ui.fileListSelector->setupList(recentDatabases());
    }
    // Bound in both modes: a window built for text can be pointed at the list later.
    connect(ui.fileListSelector, &FileListSelector::signalDataChanged, this, [this]() {
        if (this->listMode) loadDb();
    });

    // The splitter treats these as weights when they don't match its real width, so the left side
    // gets two thirds and the board one third.
    ui.splitter->setSizes({1200, 600});
    connect(ui.kelboWidget, &DbWidget::signalShowGameWithSqlRecord, this, &DbViewer::slot_showGameWithSqlRecord);
    connect(ui.kelboWidget, &DbWidget::signalShowBoard, this, &DbViewer::slot_showBoard);
    connect(ui.kelboWidget, &DbWidget::signalSetupTitle, this, &DbViewer::slot_setupTitle);
    connect(ui.kelboWidget, &DbWidget::signalEnableSaveAsBtn, ui.exportBtn, &QWidget::setEnabled);
    connect(ui.bookTreeViewWidget, &BookTreeViewWidgetBase::signalShowBoard, this,
            [this](const QString& fen, const std::vector<quorvel::MoveFull>& moves, quorvel::ChessVariant variant) {
                ui.boardViewWidget->showLine(fen, moves, variant);
            });
    // The tab container's info bar is hidden beside the tree, so a book that
    // failed to load or a weight left unwritten is told in a box of its own.
    connect(ui.bookTreeViewWidget, &BookTreeViewWidgetBase::signalShowInfo, this,
            [this](const QString& text, bool error) {
                if (error) prompts::notice(this, windowTitle(), text, prompts::Sign::warning, "bookTreeInfo");
            });
    connect(ui.switchModeCheckBox, &QCheckBox::toggled, this, &DbViewer::switchMode);
    connect(ui.exportBtn, &QPushButton::clicked, this, &DbViewer::on_exportBtn_clicked);
    connect(ui.settingsBtn, &QToolButton::clicked, this, &DbViewer::on_settingsBtn_clicked);
    connect(ui.keyMngBtn, &QToolButton::clicked, this, &DbViewer::on_keyMngBtn_clicked);
    connect(ui.openGameBtn, &QToolButton::clicked, this, &DbViewer::on_openGameBtn_clicked);
    // Stays disabled until signalEnableSaveAsBtn switches it on.
    ui.exportBtn->setEnabled(false);

    languageChange();
    slot_setupTitle(quorvel::ChessVariant::unknown);
    QTimer::singleShot(100, this, &DbViewer::loadDb);
}

DbViewer::~DbViewer() = default;

// Writes the game text held in path to a temporary file, since openGameDb takes a file name.
// Returns an empty string when the file can't be made or fully written. Each call replaces
// contentFile and so deletes the file before it, which is why loadDb closes the old database
// first.
QString DbViewer::contentFilePath()
{
    contentFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quorvel-games-XXXXXX.pgn"));
    const QByteArray bytes = path.toUtf8();
    if (!contentFile->open() || contentFile->write(bytes) != bytes.size() || !contentFile->flush()) {
        contentFile.reset();
        return QString();
    }
    const QString name = contentFile->fileName();
    // Closing keeps the file on disk; QTemporaryFile removes it when the object is destroyed.
    // contentFile therefore has to live as long as the database reads from it.
    contentFile->close();
    return name;
}

void DbViewer::buildForm()
{
    resize(910, 677);
    auto outer = new QVBoxLayout(this);
    outer->setSpacing(4);
    outer->setContentsMargins(2, 2, 2, 2);

    auto top = new QHBoxLayout;
    ui.label = named<QLabel>(this, "label");
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                      Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ui.keyMngBtn = named<QToolButton>(this, "keyMngBtn");
    ui.keyMngBtn->setIcon(IconLookup::icon(":/encryption.png"));
    ui.keyMngBtn->setStyleSheet("QToolButton{border: 0px}");
    ui.fileListSelector = named<FileListSelector>(this, "fileListSelector");
    ui.exportBtn = named<QPushButton>(this, "exportBtn");
    ui.switchModeCheckBox = named<QCheckBox>(this, "switchModeCheckBox");
    ui.alwaysOnTopCheckBox = named<QCheckBox>(this, "alwaysOnTopCheckBox");
    top->addWidget(ui.label);
    top->addWidget(ui.keyMngBtn);
    top->addWidget(ui.fileListSelector, 1);
    top->addWidget(ui.exportBtn);
    top->addWidget(ui.switchModeCheckBox);
    top->addWidget(ui.alwaysOnTopCheckBox);
    outer->addLayout(top);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Horizontal);
    auto left = new QWidget(ui.splitter);
    auto leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    ui.kelboWidget = named<DbWidget>(left, "kelboWidget");
    ui.kelboWidget->setMinimumWidth(200);
    const auto& makeBookTree = dbtabs::factories().bookTree;
    ui.bookTreeViewWidget = makeBookTree ? makeBookTree(left) : nullptr;
    // Without a factory, or when it returns null, the plain base serves as an empty pane. The
    // pointer is thus never null, and the rest of the class uses it unchecked.
    if (!ui.bookTreeViewWidget) ui.bookTreeViewWidget = new BookTreeViewWidgetBase(left);
    ui.bookTreeViewWidget->setObjectName("bookTreeViewWidget");
    ui.bookTreeViewWidget->setMinimumWidth(200);
    // Both views share the left side; setupUI hides one of them.
    leftLayout->addWidget(ui.kelboWidget);
    leftLayout->addWidget(ui.bookTreeViewWidget);

    auto right = new QWidget(ui.splitter);
    auto rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.openGameBtn = named<QToolButton>(right, "openGameBtn");
    buttons->addWidget(ui.openGameBtn);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.settingsBtn = named<QToolButton>(right, "settingsBtn");
    ui.settingsBtn->setIcon(IconLookup::icon(":/setting@2x.png"));
    buttons->addWidget(ui.settingsBtn);
    rightLayout->addLayout(buttons);
    ui.boardViewWidget = named<EmbededBoardMoveListViewWidget>(right, "boardViewWidget");
    ui.boardViewWidget->setMinimumSize(100, 100);
    rightLayout->addWidget(ui.boardViewWidget, 1);
    ui.splitter->addWidget(left);
    ui.splitter->addWidget(right);
    outer->addWidget(ui.splitter, 1);
}

void DbViewer::languageChange()
{
    ui.label->setText(tr("File:"));
    ui.exportBtn->setText(tr("Export"));
    ui.exportBtn->setToolTip(tr("Export database to file"));
    // The box names the form a click leads to, not the present one. With no settings the window
    // counts as a dialog.
    const bool dialogMode = !Settings::instance || Settings::instance->db_dlgmode;
    ui.switchModeCheckBox->setText(dialogMode ? tr("Show as a panel") : tr("Show as a dialog"));
    ui.alwaysOnTopCheckBox->setText(tr("Always On Top"));
    ui.openGameBtn->setText(tr("Open game"));
    // Set again here so that a language change leaves the visible parts matching the path.
    setupUI();
}

// ---- the view for the path ----

bool DbViewer::viewAsTree(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(".bin") || lower.endsWith(".vntr") || lower.endsWith(".obk");
}

// Decides in setupUI whether the export button is hidden.
bool DbViewer::isBook(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(".bin") || lower.endsWith(".vntr") || lower.endsWith(".zlv.db3");
}

void DbViewer::setupUI()
{
    const bool tree = viewAsTree(path);
    ui.kelboWidget->setVisible(!tree);
    ui.bookTreeViewWidget->setVisible(tree);
    ui.exportBtn->setVisible(!isBook(path));
    // The key button appears only for a .db3 file that has a key in the settings, so it has to be
    // worked out again after the key manager has run.
    const bool keyed = !path.isEmpty() && !tree && path.endsWith(".db3") && Settings::instance &&
                       !Settings::instance->getEncryptKey(path).isEmpty();
    ui.keyMngBtn->setVisible(keyed);
}

// Closes what is open and loads the current choice. The early returns therefore leave the window
// with no open database and the plain title, while path keeps its former value if the selector's
// entry is empty or not a file.
void DbViewer::loadDb()
{
    // The tabs' old results are let go of after the open's build, not
    // beside it; the open's job holds the gate from its start on.
    ReleaseGate::Hold hold;
    // Nothing of the old database may go on under the new one.
    ui.kelboWidget->stopAllJobs();
    // Order matters: jobs stop first so that none starts a new query, then the shown queries are
    // finished, and only then is the connection closed. The 0 asks for no task to start
    // afterwards.
    ui.kelboWidget->slot_closeAllQueries(0);
    ui.kelboWidget->closeDb();
    slot_setupTitle(quorvel::ChessVariant::unknown);

    if (listMode) {
        const QString current = ui.fileListSelector->getCurrentString();
        // Nothing chosen yet is no error.
        if (current.isEmpty()) return;
        if (!QFileInfo(current).isFile()) {
            emit ui.kelboWidget->signalMessage(tr("Fatal Error: Path is empty or not a file"), MsgType::error);
            return;
        }
        path = current;
    }
    // Three ways lead on: a tree book by its suffix, game text given in place of a path, and
    // otherwise a file. Text is considered only outside list mode and only if no file has that
    // name; path goes on holding the text, and just the temporary file's name is passed to
    // openGameDb.
    if (viewAsTree(path)) {
        ui.bookTreeViewWidget->loadOpening(path);
    } else if (!listMode && !QFileInfo(path).isFile() && quorvel::checkMultiGamesWithContent(path.toStdString()) > 0) {
        const QString file = contentFilePath();
        if (file.isEmpty()) {
            emit ui.kelboWidget->signalMessage(tr("Error: cannot write the games to a temporary file"), MsgType::error);
            return;
        }
        ui.kelboWidget->openGameDb(file);
    } else {
        ui.kelboWidget->openGameDb(path);
    }
    ui.exportBtn->setVisible(!viewAsTree(path));
    setupUI();
}

// Puts the path at the front of the recent list and saves both the list and the settings. Does
// nothing without settings.
void DbViewer::insertRecent(const QString& newPath)
{
    DbNameList* list = recentDatabases();
    if (!list) return;
    DbNameItem item;
    item.name = item.path = newPath;
    list->insert(0, item);
    list->save();
    Settings::instance->save();
}

// Opens a path through the recent list. loadDb takes its path from the selector in list mode, so
// the insert and the refill have to come before it. An empty path changes nothing.
void DbViewer::show(const QString& newPath)
{
    if (newPath.isEmpty()) return;
    insertRecent(newPath);
    ui.fileListSelector->setupList(recentDatabases());
    loadDb();
}

// Points an existing window at something else. Outside list mode it loads newPath at once,
// whatever was open. A window already in list mode loads only if newPath differs from the
// selector's entry, or if the first recent entry does, so asking again for the database in view
// doesn't restart it.
void DbViewer::reload(const QString& newPath, bool newListMode)
{
    DbNameList* list = recentDatabases();
    const bool hasRecent = list && !list->items.isEmpty();
    if (!newListMode) {
        listMode = false;
        ui.fileListSelector->setVisible(false);
        path = newPath;
        loadDb();
        return;
    }
    if (listMode) {
        const QString current = ui.fileListSelector->getCurrentString();
        if (!newPath.isEmpty() && newPath != current) {
            show(newPath);
        } else if (hasRecent && current != list->items.first().path) {
            loadDb();
        }
        return;
    }
    // Set before show or loadDb runs, as loadDb would otherwise take the old path instead of the
    // selector's entry.
    listMode = true;
    ui.fileListSelector->caption = tr("Database");
    ui.fileListSelector->filter = TheWidgetDialog::getDbFilterString();
    ui.fileListSelector->setupList(list);
    ui.fileListSelector->setVisible(true);
    if (!newPath.isEmpty()) {
        show(newPath);
    } else if (hasRecent) {
        loadDb();
    }
}

// ---- the board ----

void DbViewer::slot_showGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record)
{
    if (record.isEmpty()) return;
    bool shown = false;
    for (int i = 0; i < record.count() && !shown; i++) shown = boardFieldNames.contains(record.fieldName(i));
    if (!shown) return;

    // Takes the first name whose field exists and is not null: with GID null and ID 42 the result
    // is 42. isNull is also true for a field the record lacks, so absent columns are skipped.
    auto firstOf = [&record](std::initializer_list<const char*> names) -> QVariant {
        for (const char* name : names) {
            if (!record.isNull(QLatin1String(name))) return record.value(QLatin1String(name));
        }
        return QVariant();
    };
    const QVariant id = firstOf({"GID", "EID", "ID"});
    const int shownId = id.isNull() ? -1 : id.toInt();
    const QString fen = firstOf({"FEN", "EPD"}).toString();
    const QString result = firstOf({"Result"}).toString();

    // Kind 0 means moves as text, 1 and 2 the binary columns Moves1 and Moves2. Moves2 wins when
    // both are filled, and text is read only when both are null.
    int kind = 0;
    QByteArray codes;
    QString moveText;
    if (!record.isNull(QLatin1String("Moves2"))) {
        kind = 2;
        codes = record.value(QLatin1String("Moves2")).toByteArray();
    } else if (!record.isNull(QLatin1String("Moves1"))) {
        kind = 1;
        codes = record.value(QLatin1String("Moves1")).toByteArray();
    } else {
        moveText = firstOf({"Moves", "Move", "pv", "bm", "am"}).toString();
    }
    slot_showGameWithBlob(variant, shownId, kind, fen, moveText, codes, result);
}

// Rebuilds the position and its moves on the window's own board, then shows it. The board is made
// anew only when the variant changes; otherwise newGame sets it to the given FEN.
void DbViewer::slot_showGameWithBlob(quorvel::ChessVariant variant, int id, int kind, const QString& fen,
                                     const QString& moveText, const QByteArray& moveCodes, const QString& result)
{
    gameId = id;
    moveKind = kind;
    if (!board || board->variant != variant) board.reset(quorvel::Game::createBoard(variant));
    board->newGame(fen.toStdString());

    quorvel::PgnRecord record;
    record.gameID = record.eventID = record.siteID = record.whiteID = record.blackID = -1;
    record.fen = fen.toStdString();
    // The kind chooses the decoding: binary codes for 1 and 2, each with its own flags, and SAN
    // text for anything else.
    if (kind == 1 || kind == 2) {
        const std::vector<int8_t> codes(moveCodes.constBegin(), moveCodes.constEnd());
        board->fromMoveList(record, codes, kind == 1 ? 128 : 67);
    } else {
        record.moves = moveText.toStdString();
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, 66);
    }
    // Cleared first, so a game without a result doesn't keep the one of the game shown before.
    board->result.reset();
    if (!result.isEmpty()) board->result.result = quorvel::string2ResultType(result.toStdString());
    ui.boardViewWidget->showBoardWithSetup(board.get());
}

// Shows a board owned by the sender and leaves this window's own board untouched. A null board
// changes only the ID.
void DbViewer::slot_showBoard(const quorvel::BoardCore* shown, int id)
{
    gameId = id;
    if (shown) ui.boardViewWidget->showBoard(shown, -1);
}

void DbViewer::slot_setupTitle(quorvel::ChessVariant variant)
{
    QString title = tr("Database Viewer");
    if (variant != quorvel::ChessVariant::unknown) {
        title += " - " + QString::fromStdString(quorvel::chessVariant2String(variant));
    }
    setWindowTitle(title);
}

// ---- buttons ----

void DbViewer::on_exportBtn_clicked()
{
    // isHidden tells that setupUI has put the tree pane in place of the tab container, whose
    // signal does the export.
    if (!ui.kelboWidget->isHidden()) emit ui.kelboWidget->signalSaveAs();
}

void DbViewer::on_settingsBtn_clicked()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 2);
}

void DbViewer::on_keyMngBtn_clicked()
{
    PassMngDlg::runKeyManager(this);
    setupUI();
}

// Hands the current game to the shell as PGN. For a kelbo database the text is fetched by gameId,
// the ID last shown; for other types it is written from the board, which is null until a first
// record has been shown.
void DbViewer::on_openGameBtn_clicked()
{
    if (ui.kelboWidget->isHidden()) return;
    // The program's current variant is the starting value; getCurrentPGN receives it as an
    // argument, and the other branch replaces it with the board's.
    quorvel::ChessVariant variant = quorvel::chessVariant;
    QString text;
    if (ui.kelboWidget->getDbType() == kelbo::DbType::kelbo) {
        ui.kelboWidget->getCurrentPGN(gameId, variant, text);
    } else {
        if (!board) return;
        const quorvel::PgnRecord record;
        text = QString::fromStdString(board->toPgn(&record));
        variant = board->variant;
    }
    if (WindowServices::instance) WindowServices::instance->newGameWithContent(static_cast<int>(variant), text);
}

// ---- dialog or panel ----

void DbViewer::switchMode()
{
    Settings* settings = Settings::instance;
    if (!settings) return;
    {
        // The box serves as a button and goes back to unchecked. Unblocked, that would emit
        // toggled, run this method again and flip the setting back.
        const QSignalBlocker block(ui.switchModeCheckBox);
        ui.switchModeCheckBox->setChecked(false);
    }
    settings->db_dlgmode = !settings->db_dlgmode;
    settings->save();
    // The shell builds the window anew in the other form and removes this
    // one, so the request leaves the window's own call stack first.
    QTimer::singleShot(200, this, [this]() {
        // Copied by value because the posted call is tied to qApp and may run when this window is
        // gone. The timer is tied to the window and dies with it.
        const QString shownPath = path;
        const bool shownListMode = listMode;
        postToGui(qApp, [shownPath, shownListMode]() {
            if (WindowServices::instance) WindowServices::instance->showDb(shownPath, shownListMode);
        });
    });
}

// ---- closing ----

void DbViewer::closeEvent(QCloseEvent* event)
{
    if (closing || ui.kelboWidget->isHidden() || ui.kelboWidget->couldCloseDown()) {
        closeNow();
        TheWidgetDialog::closeEvent(event);
        return;
    }
    // The jobs have been told to stop; the window goes a little later whatever they do.
    event->ignore();
    // Another request during the wait asks couldCloseDown again and may close the window early,
    // but it starts no second timer.
    if (closePending) return;
    closePending = true;
    QTimer::singleShot(3000, Qt::CoarseTimer, this, [this]() {
        // Set before close(), so that the new closeEvent passes the first test without asking the
        // jobs again.
        closing = true;
        close();
    });
}

// Marks the window as closing and stops the tab container's jobs before the base class handles the
// event.
void DbViewer::closeNow()
{
    closing = true;
    ui.kelboWidget->stopAllJobs();
}
