#include "tourui/log/logviewerwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBlock>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "panels/boardview/boardviewwidget.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

using namespace quorvel;

namespace {

QToolButton* iconButton(const char* icon, QWidget* parent, const char* name)
{
    auto* btn = named<QToolButton>(parent, name);
    btn->setIcon(IconLookup::icon(QString::fromLatin1(icon)));
    return btn;
}

}  // namespace

LogViewerWidget::LogViewerWidget(QWidget* parent) : TheWidgetDialog(true, parent, "logViewer")
{
    buildForm();
    languageChange();
    connect(ui.copyPathBtn, &QPushButton::clicked, this, [this]() {
        ui.pathLineEdit->selectAll();
        QApplication::clipboard()->setText(ui.pathLineEdit->text());
    });
    connect(ui.openBtn, &QPushButton::clicked, this, [this]() {
        if (!ui.pathLineEdit->text().isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(ui.pathLineEdit->text()));
    });
    connect(ui.spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { showLogWithGameRow(value - 1); });
    connect(ui.reloadBtn, &QPushButton::clicked, this, [this]() {
        if (gameRow >= 0) showLogWithGameRow(gameRow);
    });
    auto refilter = [this]() {
        showLog(ui.comboBox->currentIndex() - 1);
        showBrief();
    };
    connect(ui.comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, refilter);
    for (QCheckBox* box : {ui.whiteCheckBox, ui.blackCheckBox, ui.outCheckBox, ui.inCheckBox})
        connect(box, &QCheckBox::toggled, this, refilter);
    connect(ui.beginBtn, &QToolButton::clicked, this, [this]() {
        ui.plainTextEdit->moveCursor(QTextCursor::Start);
        ui.plainTextEdit->ensureCursorVisible();
    });
    connect(ui.endBtn, &QToolButton::clicked, this, [this]() {
        ui.plainTextEdit->moveCursor(QTextCursor::End);
        ui.plainTextEdit->ensureCursorVisible();
    });
    connect(ui.copyLogBtn, &QToolButton::clicked, this, [this]() {
        ui.plainTextEdit->selectAll();
        ui.plainTextEdit->copy();
    });
    connect(ui.boardBtn, &QToolButton::clicked, this, [this]() {
        boardShown = !boardShown;
        ui.splitter->setSizes({500, boardShown ? 200 : 0});
        ui.boardViewWidget->parentWidget()->setVisible(boardShown);
        ui.boardViewWidget->setVisible(boardShown);
    });
    connect(ui.plainTextEdit, &QPlainTextEdit::selectionChanged, this,
            [this]() { showBoardAt(ui.plainTextEdit->textCursor().blockNumber()); });
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "logViewer/aot");
    setLoadControlsEnabled(true);
    restoreWinGeo();
}

LogViewerWidget::~LogViewerWidget()
{
    // Reports still queued are dropped with the window.
    keepLoading = false;
    loadJob.wait();
    for (LogSection& section : sections) delete section.board;
}

void LogViewerWidget::buildForm()
{
    auto* layout = new QVBoxLayout(this);

    auto* row1 = new QHBoxLayout();
    ui.pathLabel = named<QLabel>(this, "pathLabel");
    row1->addWidget(ui.pathLabel);
    ui.pathLineEdit = named<QLineEdit>(this, "pathLineEdit");
    ui.pathLineEdit->setReadOnly(true);
    ui.copyPathBtn = named<QPushButton>(this, "copyPathBtn");
    ui.openBtn = named<QPushButton>(this, "openBtn");
    row1->addWidget(ui.pathLineEdit, 1);
    row1->addWidget(ui.copyPathBtn);
    row1->addWidget(ui.openBtn);
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    ui.gameLabel = named<QLabel>(this, "gameLabel");
    row2->addWidget(ui.gameLabel);
    ui.spinBox = named<QSpinBox>(this, "spinBox");
    ui.spinBox->setRange(1, 10000);
    ui.spinBox->setMinimumWidth(50);
    ui.reloadBtn = named<QPushButton>(this, "reloadBtn");
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.boardBtn = iconButton(":/board@2x.png", this, "boardBtn");
    ui.alwaysOnTopCheckBox = named<QCheckBox>(this, "alwaysOnTopCheckBox");
    row2->addWidget(ui.spinBox);
    row2->addWidget(ui.reloadBtn);
    row2->addWidget(ui.infoLabel, 1);
    row2->addWidget(ui.boardBtn);
    row2->addWidget(ui.alwaysOnTopCheckBox);
    layout->addLayout(row2);

    auto* row3 = new QHBoxLayout();
    ui.comboBox = named<QComboBox>(this, "comboBox");
    ui.comboBox->addItem(QString());
    ui.comboBox->setMinimumWidth(100);
    ui.comboBox->hide();
    ui.whiteCheckBox = named<QCheckBox>(this, "whiteCheckBox");
    ui.blackCheckBox = named<QCheckBox>(this, "blackCheckBox");
    ui.outCheckBox = named<QCheckBox>(this, "outCheckBox");
    ui.inCheckBox = named<QCheckBox>(this, "inCheckBox");
    ui.briefLabel = named<QLabel>(this, "briefLabel");
    ui.briefLabel->setIndent(10);
    ui.briefLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.beginBtn = iconButton(":/moveleft@2x.png", this, "beginBtn");
    ui.endBtn = iconButton(":/moveright@2x.png", this, "endBtn");
    ui.copyLogBtn = iconButton(":/copy@2x.png", this, "copyLogBtn");
    row3->addWidget(ui.comboBox);
    for (QCheckBox* box : {ui.whiteCheckBox, ui.blackCheckBox, ui.outCheckBox, ui.inCheckBox}) {
        box->setChecked(true);
        row3->addWidget(box);
    }
    row3->addWidget(ui.briefLabel, 1);
    row3->addWidget(ui.beginBtn);
    row3->addWidget(ui.endBtn);
    row3->addWidget(ui.copyLogBtn);
    layout->addLayout(row3);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Horizontal);
    ui.plainTextEdit = named<QPlainTextEdit>(ui.splitter, "plainTextEdit");
    ui.plainTextEdit->setReadOnly(true);
    ui.plainTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* right = new QWidget(ui.splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ui.boardViewWidget = new BoardViewWidget(right, boardPurposePv, false);
    ui.boardViewWidget->showAutoDisplayPv(false);
    ui.boardViewWidget->hide();
    ui.helpLabel = named<QLabel>(right, "helpLabel");
    rightLayout->addWidget(ui.boardViewWidget, 1);
    rightLayout->addWidget(ui.helpLabel);
    right->hide();
    ui.splitter->setSizes({500, 0});
    layout->addWidget(ui.splitter, 1);
}

void LogViewerWidget::languageChange()
{
    if (gameRow >= 0) setWindowTitle(tr("Log viewer for game %1").arg(gameRow + 1));
    ui.pathLabel->setText(tr("Log path:"));
    ui.copyPathBtn->setText(tr("Copy path"));
    ui.openBtn->setText(tr("Open"));
    ui.openBtn->setToolTip(tr("Open in a text editor"));
    ui.gameLabel->setText(tr("Game:"));
    ui.reloadBtn->setText(tr("Reload"));
    ui.reloadBtn->setToolTip(tr("Reload current game log"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    ui.comboBox->setItemText(0, tr("All logs"));
    ui.whiteCheckBox->setText(tr("white"));
    ui.blackCheckBox->setText(tr("black"));
    ui.outCheckBox->setText(tr("out"));
    ui.inCheckBox->setText(tr("in"));
    ui.beginBtn->setToolTip(tr("Scroll to top"));
    ui.endBtn->setToolTip(tr("Scroll to end"));
    ui.copyLogBtn->setToolTip(tr("Copy text log to clipboard"));
    ui.helpLabel->setText(tr("<- Click text to show\ncorrespondent board"));
    if (!ui.briefLabel->text().isEmpty()) showBrief();
}

void LogViewerWidget::setLoadControlsEnabled(bool enabled)
{
    ui.reloadBtn->setEnabled(enabled);
    ui.spinBox->setEnabled(enabled);
    ui.comboBox->setEnabled(enabled);
}

void LogViewerWidget::resetLog()
{
    board = nullptr;
    records.clear();
    for (LogSection& section : sections) delete section.board;
    sections.clear();
    whiteName.clear();
    blackName.clear();
    fileLineCount = shownLineCount = 0;
    boardReady = false;
    ui.plainTextEdit->clear();
}

void LogViewerWidget::showLogWithGameRow(int row)
{
    if (loadRunning) return;
    resetLog();
    gameRow = row;
    {
        QSignalBlocker blocker(ui.spinBox);
        ui.spinBox->setValue(row + 1);
    }
    setWindowTitle(tr("Log viewer for game %1").arg(row + 1));
    ui.briefLabel->clear();

    loadRunning = true;
    keepLoading = true;
    ui.comboBox->hide();
    setLoadControlsEnabled(false);
    loadJob.start(
        [this, row] {
            tourMng.getLog(
                row,
                [this](const std::string& text, int value, LoadLogReport report) {
                    const QString line = QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
                    postToGui(this, [this, line, value, report] { handleReport(line, value, report); });
                },
                &keepLoading);
        },
        [this] { postToGui(this, [this] { loadFinished(); }); });
}

void LogViewerWidget::loadFinished()
{
    loadJob.wait();
    loadRunning = false;
    const bool several = sections.size() > 1;
    ui.comboBox->setVisible(several);
    {
        QSignalBlocker blocker(ui.comboBox);
        ui.comboBox->clear();
        ui.comboBox->addItem(tr("All logs"));
        if (several) {
            for (int i = 0; i < sections.size(); ++i) ui.comboBox->addItem(QString("log %1").arg(i + 1));
        }
        ui.comboBox->setCurrentIndex(0);
    }
    setLoadControlsEnabled(true);
    emit signalLoadFinished();
}

void LogViewerWidget::startSection()
{
    std::unique_ptr<BoardCore> created(Game::createBoard(chessVariant));
    if (created) created->newGame(std::string());
    board = created.release();
    boardReady = false;
    sections.append(LogSection{board, records.size()});
}

void LogViewerWidget::appendRecord(LogRecord record)
{
    record.board = board;
    record.ply = board ? static_cast<int>(board->histList.size()) : 0;
    record.index = records.size();
    records.append(record);
    if (isVisible(record)) {
        ui.plainTextEdit->appendHtml(record.line);
        ++shownLineCount;
    }
}

void LogViewerWidget::handleReport(const QString& text, int value, LoadLogReport report)
{
    switch (report) {
    case LoadLogReport::begin:
        loading = true;
        showInfo();
        break;
    case LoadLogReport::end:
        loading = false;
        showInfo();
        showBrief();
        break;
    case LoadLogReport::path: ui.pathLineEdit->setText(text); break;
    case LoadLogReport::whiteName: whiteName = text; break;
    case LoadLogReport::blackName: blackName = text; break;
    case LoadLogReport::firstLine:
    case LoadLogReport::lastLine: {
        if (report == LoadLogReport::firstLine) startSection();
        LogRecord record;
        record.line = QString("<font color=\"%1\"><h3><b>%2</b></h3></font>")
                          .arg(report == LoadLogReport::firstLine ? "blue" : "black", text.toHtmlEscaped());
        record.flags = other;
        appendRecord(record);
        showInfo();
        break;
    }
    case LoadLogReport::line:
        if (sections.isEmpty()) startSection();
        appendRecord(parseLine(text));
        showInfo();
        break;
    case LoadLogReport::reading:
        fileLineCount = value;
        showInfo();
        break;
    case LoadLogReport::noLog:
        loading = false;
        UiLib::showMsg(ui.infoLabel, tr("Error: cannot get engine log"), MsgType::error);
        break;
    }
}

int LogViewerWidget::choice() const
{
    int c = 0;
    if (ui.whiteCheckBox->isChecked()) c |= white;
    if (ui.blackCheckBox->isChecked()) c |= black;
    if (ui.inCheckBox->isChecked()) c |= in;
    if (ui.outCheckBox->isChecked()) c |= out;
    return c;
}

bool LogViewerWidget::isVisible(const LogRecord& record) const
{
    if (record.flags & other) return true;
    const int f = record.flags & choice();
    return (f & (white | black)) && (f & (in | out));
}

LogRecord LogViewerWidget::parseLine(const QString& t)
{
    LogRecord record;
    record.line = t;
    record.flags = other;

    const int lt = t.indexOf('<'), gt = t.indexOf('>');
    const bool ltCounts = lt >= 1, gtCounts = gt >= 1;
    if (!ltCounts && !gtCounts) return record;
    int marker;
    if (ltCounts && gtCounts) marker = std::min(lt, gt);
    else marker = ltCounts ? lt : gt;
    const bool sent = t.at(marker) == '<';
    const int direction = sent ? out : in;

    const QString headText = t.left(marker);
    const QString rest = t.mid(marker + 1);
    const bool hasWhite = !whiteName.isEmpty() && headText.contains(whiteName);
    const bool hasBlack = !blackName.isEmpty() && headText.contains(blackName);
    if (!hasWhite && !hasBlack) return record;

    const int side = hasWhite ? white : black;
    record.flags = direction | side;
    const QString headHtml = QString("<font color=\"%1\">%2</font>")
                                 .arg(side == white ? "darkred" : "darkgreen", headText.toHtmlEscaped());
    const QStringList words = rest.split(' ', Qt::SkipEmptyParts);
    QString restHtml = rest.toHtmlEscaped().replace("\n", "<br/>");

    if (!words.isEmpty()) {
        const QString w = words.first().toLower();
        if (w.startsWith("error") || w.startsWith("warning")) {
            restHtml = QString("<font color=\"red\">%1</font>").arg(restHtml);
        } else if (PlainTextLog::loggingKeywords.contains(w)) {
            restHtml = QString("<font color=\"blue\">%1</font>").arg(restHtml);
        }

        if (board && !boardReady && sent && (w == "setboard" || w == "position" || w == "go")) {
            QString fen, moves;
            if (w == "setboard") {
                fen = rest.mid(9).trimmed();
            } else {
                const int fenAt = rest.indexOf(" fen ");
                const int movesAt = rest.indexOf(" moves ");
                if (fenAt >= 1) {
                    const int end = movesAt > fenAt ? movesAt : rest.size();
                    fen = rest.mid(fenAt + 5, end - fenAt - 5).trimmed();
                }
                if (movesAt >= 1) moves = rest.mid(movesAt + 7).trimmed();
            }
            board->newGame(fen.toStdString());
            if (!moves.isEmpty()) {
                PgnRecord pgn;
                pgn.fen = fen.toStdString();
                pgn.moves = moves.toStdString();
                board->fromMoveList(pgn, Notation::coordinate, moveFormat, 17);
            }
            boardReady = true;
        } else if (board && boardReady && !sent && (w == "bestmove" || w == "move") && words.size() >= 2) {
            const std::string m = words.at(1).toStdString();
            auto usable = [this](const Move& move) {
                return move.from != move.dest && move.from >= 0 && move.dest >= 0 && board->isPositionValid(move.from)
                       && board->isPositionValid(move.dest);
            };
            Move move = board->moveFromString_coordinate(m, moveFormat);
            if (!usable(move)) move = board->moveFromString_san(m, moveFormat);
            if (usable(move)) board->checkMake(move.from, move.dest, move.promotion);
        }
    }
    record.line = headHtml + (sent ? "&lt;" : "&gt;") + restHtml;
    return record;
}

void LogViewerWidget::rangeOf(int index, int& from, int& to) const
{
    from = 0;
    to = records.size();
    if (index >= 0 && index < sections.size()) {
        from = sections[index].first;
        to = index + 1 < sections.size() ? sections[index + 1].first : records.size();
    }
}

void LogViewerWidget::showLog(int index)
{
    int from, to;
    rangeOf(index, from, to);
    shownLineCount = 0;
    ui.plainTextEdit->clear();
    for (int i = from; i < to; ++i) {
        if (!isVisible(records[i])) continue;
        ui.plainTextEdit->appendHtml(records[i].line);
        ++shownLineCount;
    }
    if (index >= 0 && index < sections.size()) ui.boardViewWidget->showBoard(sections[index].board, -1);
}

void LogViewerWidget::showBrief()
{
    const int item = ui.comboBox->currentIndex();
    int from, to;
    rangeOf(item - 1, from, to);
    const QString name = item <= 0 ? tr("All logs") : tr("Log %1").arg(item);
    ui.briefLabel->setText(QString("%1, total lines: %2 of %3").arg(name).arg(shownLineCount).arg(to - from));
}

void LogViewerWidget::showInfo()
{
    UiLib::showMsg(ui.infoLabel,
                   QString("%1All file lines: %2, found: %3, log%4: %5")
                       .arg(loading ? "Searching... " : "")
                       .arg(fileLineCount)
                       .arg(records.size())
                       .arg(sections.size() > 1 ? "s" : "")
                       .arg(sections.size()),
                   MsgType::success);
}

LogRecord LogViewerWidget::getLogRecordWithScreenIdx(int screenIdx) const
{
    int from, to;
    rangeOf(ui.comboBox->currentIndex() - 1, from, to);
    int seen = 0;
    for (int i = from; i < to; ++i) {
        if (!isVisible(records[i])) continue;
        if (seen == screenIdx) return records[i];
        ++seen;
    }
    return LogRecord();
}

void LogViewerWidget::showBoardAt(int screenIdx)
{
    if (!boardShown || screenIdx < 0 || screenIdx >= records.size()) return;
    const LogRecord record = getLogRecordWithScreenIdx(screenIdx);
    if (record.board) ui.boardViewWidget->showBoard(record.board, record.ply);
}
