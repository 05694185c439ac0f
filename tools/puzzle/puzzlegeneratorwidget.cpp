/*
 * Shows the puzzle generator window and drives a PuzzleGenerator from it. Saved settings and the
 * engine list fill the controls, updateUI() checks the paths and enables the start button, and a
 * click turns the controls into a PuzzleParam for the job. The state moves from idle to running
 * and then to aborted or done; the button's text and the locked controls follow it. The job's
 * messages, log lines and end signal can come from other threads and reach the widgets as signals,
 * which keeps the controls on the GUI thread.
 */
#include "tools/puzzle/puzzlegeneratorwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/enums.h"
#include "engine/configs/configmng.h"
#include "panels/enginelog/dpaenginelogwidget.h"
#include "panels/tableview/infobar.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

const char* const PuzzleGeneratorWidget::helpAddress = "https://quorvelgui.org/help/puzzle-generator";

// Pointers to the controls, filled by buildForm(), which must therefore run before anything that
// uses form. The controls belong to their Qt parents, so deleting the Form frees the pointers and
// not the widgets.
struct PuzzleGeneratorWidget::Form {
    QTabWidget* tabWidget = nullptr;
    QWidget* tabMain = nullptr;
    InfoBar* infoBarWidget = nullptr;
    QPushButton* ctrlBtn = nullptr;

    QLabel* purposeLabel = nullptr;
    QComboBox* modeComboBox = nullptr;
    QLabel* scoreThresholdLabel = nullptr;
    QSpinBox* scoreThresholdSpinBox = nullptr;
    QCheckBox* logViewCheckBox = nullptr;
    QCheckBox* alwaysOnTopCheckBox = nullptr;
    QToolButton* helpBtn = nullptr;

    QLabel* inputLabel = nullptr;
    PathEditWidget* inputPathEditWidget = nullptr;
    QLabel* sqlLabel = nullptr;
    QPlainTextEdit* sqlQueryPlainTextEdit = nullptr;
    QPushButton* sqlQueryDefaultBtn = nullptr;
    QPushButton* sqlClearBtn = nullptr;
    QLabel* outputLabel = nullptr;
    PathEditWidget* outputPathEditWidget = nullptr;

    QLabel* engineLabel = nullptr;
    QComboBox* engineComboBox = nullptr;
    QLabel* concurrencyLabel = nullptr;
    QSpinBox* concurrencySpinBox = nullptr;
    QCheckBox* restartCheckBox = nullptr;
    QLabel* depthLabel = nullptr;
    QSpinBox* depthSpinBox = nullptr;
    QLabel* verifyLabel = nullptr;
    QSpinBox* verifySpinBox = nullptr;

    QLabel* conditionsLabel = nullptr;
    QLabel* piecesLabel = nullptr;
    QSpinBox* maxPieceCntSpinBox = nullptr;
    QLabel* piecesToLabel = nullptr;
    QSpinBox* minPieceCntSpinBox = nullptr;
    QLabel* materialLabel = nullptr;
    QComboBox* matComboBox = nullptr;
    QLabel* matThresholdLabel = nullptr;
    QSpinBox* matThresholdSpinBox = nullptr;
    QLabel* skipLabel = nullptr;
    QCheckBox* skipDrawCheckBox = nullptr;
    QCheckBox* stopAfterFoundingCheckBox = nullptr;
    QLabel* mateFromLabel = nullptr;
    QSpinBox* mateFromSpinBox = nullptr;
    QCheckBox* sacrificeCheckBox = nullptr;
};

namespace {

// QSpinBox clamps later values to this range, so a saved number outside it cannot reach the job:
// with 0 to 1000, a stored 5000 becomes 1000.
QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high)
{
    auto box = named<QSpinBox>(parent, name);
    box->setRange(low, high);
    return box;
}

// Null when there is no settings object. stored() then gives the fallback and store() does
// nothing, so both can be called regardless.
QSettings* ini()
{
    return Settings::instance ? Settings::instance->settings : nullptr;
}

// The group's keys are read when the window is built and written only when
// a job starts, so they are kept apart from the settings object's members.
QVariant stored(const char* key, const QVariant& fallback)
{
    QSettings* s = ini();
    return s ? s->value(QString("DbTask/") + key, fallback) : fallback;
}

void store(const char* key, const QVariant& value)
{
    if (QSettings* s = ini()) s->setValue(QString("DbTask/") + key, value);
}

}  // namespace

// The order counts: the controls are built first, then filled from the settings, and connected
// only afterwards, so loading the saved values fires none of the slots connected here. The
// generator gets its first concurrency through start(), not from the spin box signal.
PuzzleGeneratorWidget::PuzzleGeneratorWidget(QWidget* parent) : TheWidgetDialog(true, parent, "puzzlegenerator")
{
    // Queued signals copy their arguments into an event, which Qt can only do for types known to
    // its meta-type system. Without this, log lines from the engine threads would not be
    // delivered.
    qRegisterMetaType<quorvel::EngineLog>("quorvel::EngineLog");
    qRegisterMetaType<MsgType>("MsgType");
    buildForm();
    setupAlwaysOnTop(form->alwaysOnTopCheckBox, "puzzlegenerator/aot");
    readSettings();
    setupEngineList();

    PathEditWidget* input = form->inputPathEditWidget;
    input->showCheckBox(false);
    input->browseMode = 1;
    input->setSavingKey("path/puzzle/input");
    PathEditWidget* output = form->outputPathEditWidget;
    output->showCheckBox(false);
    output->showDeleteBtn(true);
    output->browseMode = 0;
    output->setSavingKey("path/puzzle/output");

    form->infoBarWidget->showStopBtn(false);
    form->infoBarWidget->showProgress(false, 0);

    // An automatic connection: emitted on another thread, the message is queued to the info bar's
    // thread; emitted on the GUI thread, it is shown at once.
    connect(this, &PuzzleGeneratorWidget::signalMessage, form->infoBarWidget, &InfoBar::showMsg);
    connect(input, &PathEditWidget::signalEditingFinished, this, &PuzzleGeneratorWidget::updateUI);
    connect(output, &PathEditWidget::signalEditingFinished, this, &PuzzleGeneratorWidget::updateUI);
    connect(form->concurrencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { generator.setConcurrency(value); });
    // The job may finish on its own thread.
    connect(&generator, &PuzzleGenerator::signalFinished, this, &PuzzleGeneratorWidget::onFinished,
            Qt::QueuedConnection);
    connect(form->logViewCheckBox, &QCheckBox::toggled, this, &PuzzleGeneratorWidget::showEngineLogTab);
    connect(this, &PuzzleGeneratorWidget::signalEngineLog, this, &PuzzleGeneratorWidget::onEngineLog,
            Qt::QueuedConnection);
    // Set once, before any run: the job calls it from its own threads.
    generator.messageFunc = [this](const QString& text, MsgType type) { emit signalMessage(text, type); };
    // Engine threads only emit; the panel pointer is read on the GUI thread.
    generator.engineLogFunc = [this](int index, const quorvel::EngineLog& log) { emit signalEngineLog(index, log); };
    connect(form->ctrlBtn, &QPushButton::clicked, this, &PuzzleGeneratorWidget::on_ctrlBtn_clicked);
    connect(form->sqlQueryDefaultBtn, &QPushButton::clicked, this,
            &PuzzleGeneratorWidget::on_sqlQueryDefaultBtn_clicked);
    connect(form->sqlClearBtn, &QPushButton::clicked, this, &PuzzleGeneratorWidget::on_sqlClearBtn_clicked);
    connect(form->helpBtn, &QToolButton::clicked, this, &PuzzleGeneratorWidget::on_helpBtn_clicked);

    // With only the main page there is nothing to switch between; the bar appears together with
    // the log page.
    form->tabWidget->tabBar()->hide();
    languageChange();
    CustomEventMng::doConnect(this);
}

// Custom events are cut off first, since onCustomEvent() uses form. The panel pointer is set to
// null after the delete because onEngineLog() tests it before use.
PuzzleGeneratorWidget::~PuzzleGeneratorWidget()
{
    CustomEventMng::removeConnect(this);
    // The job's engines go before the panel their lines were meant for.
    generator.stopWorking();
    delete engineLog;
    engineLog = nullptr;
    delete form;
}

// Makes and lays out the controls without texts or saved values. Those come from languageChange()
// and readSettings(), so a new control may need an entry there too.
void PuzzleGeneratorWidget::buildForm()
{
    form = new Form;
    Form& f = *form;
    setObjectName("PuzzleGeneratorWidget");
    auto top = new QVBoxLayout(this);
    top->setContentsMargins(6, 8, 6, 6);
    f.tabWidget = named<QTabWidget>(this, "tabWidget");
    f.tabMain = named<QWidget>(f.tabWidget, "tabMain");
    f.tabWidget->addTab(f.tabMain, QString());
    top->addWidget(f.tabWidget);
    f.infoBarWidget = named<InfoBar>(this, "infoBarWidget");
    top->addWidget(f.infoBarWidget);
    auto buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    f.ctrlBtn = named<QPushButton>(this, "ctrlBtn");
    buttonRow->addWidget(f.ctrlBtn);
    buttonRow->addStretch();
    top->addLayout(buttonRow);

    QWidget* tab = f.tabMain;
    auto main = new QVBoxLayout(tab);

    auto row1 = new QHBoxLayout;
    f.purposeLabel = named<QLabel>(tab, "purposeLabel");
    f.modeComboBox = named<QComboBox>(tab, "modeComboBox");
    f.scoreThresholdLabel = named<QLabel>(tab, "scoreThresholdLabel");
    f.scoreThresholdSpinBox = spinBox(tab, "scoreThresholdSpinBox", 1, 10000);
    f.logViewCheckBox = named<QCheckBox>(tab, "logViewCheckBox");
    f.alwaysOnTopCheckBox = named<QCheckBox>(tab, "alwaysOnTopCheckBox");
    f.helpBtn = named<QToolButton>(tab, "helpBtn");
    f.helpBtn->setIcon(IconLookup::icon(":/question.png"));
    formrows::add(row1, {f.purposeLabel, f.modeComboBox, f.scoreThresholdLabel, f.scoreThresholdSpinBox});
    row1->addStretch();
    row1->addWidget(f.logViewCheckBox);
    row1->addWidget(f.alwaysOnTopCheckBox);
    row1->addWidget(f.helpBtn);
    main->addLayout(row1);

    auto paths = new QGridLayout;
    f.inputLabel = named<QLabel>(tab, "inputLabel");
    f.inputPathEditWidget = named<PathEditWidget>(tab, "inputPathEditWidget");
    f.inputPathEditWidget->setMinimumHeight(24);
    paths->addWidget(f.inputLabel, 0, 0);
    paths->addWidget(f.inputPathEditWidget, 0, 1);
    f.sqlLabel = named<QLabel>(tab, "sqlLabel");
    paths->addWidget(f.sqlLabel, 1, 1);
    auto sqlRow = new QHBoxLayout;
    f.sqlQueryPlainTextEdit = named<QPlainTextEdit>(tab, "sqlQueryPlainTextEdit");
    f.sqlQueryPlainTextEdit->setMaximumHeight(50);
    sqlRow->addWidget(f.sqlQueryPlainTextEdit);
    auto sqlButtons = new QVBoxLayout;
    f.sqlQueryDefaultBtn = named<QPushButton>(tab, "sqlQueryDefaultBtn");
    f.sqlClearBtn = named<QPushButton>(tab, "sqlClearBtn");
    for (QPushButton* b : {f.sqlQueryDefaultBtn, f.sqlClearBtn}) {
        b->setMinimumWidth(110);
        sqlButtons->addWidget(b);
    }
    sqlRow->addLayout(sqlButtons);
    paths->addLayout(sqlRow, 2, 1);
    f.outputLabel = named<QLabel>(tab, "outputLabel");
    f.outputPathEditWidget = named<PathEditWidget>(tab, "outputPathEditWidget");
    paths->addWidget(f.outputLabel, 3, 0);
    paths->addWidget(f.outputPathEditWidget, 3, 1);
    main->addLayout(paths);

    auto engineFrame = named<QFrame>(tab, "engineFrame");
    engineFrame->setFrameShape(QFrame::StyledPanel);
    auto engineGrid = new QGridLayout(engineFrame);
    f.engineLabel = named<QLabel>(engineFrame, "engineLabel");
    f.engineComboBox = named<QComboBox>(engineFrame, "engineComboBox");
    f.concurrencyLabel = named<QLabel>(engineFrame, "concurrencyLabel");
    f.concurrencySpinBox = spinBox(engineFrame, "concurrencySpinBox", 0, 1000);
    f.restartCheckBox = named<QCheckBox>(engineFrame, "restartCheckBox");
    f.depthLabel = named<QLabel>(engineFrame, "depthLabel");
    f.depthSpinBox = spinBox(engineFrame, "depthSpinBox", 0, 99);
    f.verifyLabel = named<QLabel>(engineFrame, "verifyLabel");
    f.verifySpinBox = spinBox(engineFrame, "verifySpinBox", 0, 99);
    f.depthSpinBox->setMinimumWidth(50);
    f.verifySpinBox->setMinimumWidth(50);
    engineGrid->addWidget(f.engineLabel, 0, 0);
    engineGrid->addWidget(f.engineComboBox, 0, 1);
    engineGrid->addWidget(f.concurrencyLabel, 0, 2);
    engineGrid->addWidget(f.concurrencySpinBox, 0, 3);
    engineGrid->addWidget(f.restartCheckBox, 0, 4);
    engineGrid->addWidget(f.depthLabel, 1, 0);
    engineGrid->addWidget(f.depthSpinBox, 1, 1);
    engineGrid->addWidget(f.verifyLabel, 1, 2);
    engineGrid->addWidget(f.verifySpinBox, 1, 3);
    main->addWidget(engineFrame);

    f.conditionsLabel = named<QLabel>(tab, "conditionsLabel");
    main->addWidget(f.conditionsLabel);
    auto condFrame = named<QFrame>(tab, "conditionsFrame");
    condFrame->setFrameShape(QFrame::StyledPanel);
    auto cond = new QGridLayout(condFrame);
    f.piecesLabel = named<QLabel>(condFrame, "piecesLabel");
    f.maxPieceCntSpinBox = spinBox(condFrame, "maxPieceCntSpinBox", 3, 32);
    f.piecesToLabel = named<QLabel>(condFrame, "piecesToLabel");
    f.minPieceCntSpinBox = spinBox(condFrame, "minPieceCntSpinBox", 3, 32);
    f.materialLabel = named<QLabel>(condFrame, "materialLabel");
    f.matComboBox = named<QComboBox>(condFrame, "matComboBox");
    f.matThresholdLabel = named<QLabel>(condFrame, "matThresholdLabel");
    f.matThresholdSpinBox = spinBox(condFrame, "matThresholdSpinBox", 0, 10000);
    f.skipLabel = named<QLabel>(condFrame, "skipLabel");
    f.skipDrawCheckBox = named<QCheckBox>(condFrame, "skipDrawCheckBox");
    f.stopAfterFoundingCheckBox = named<QCheckBox>(condFrame, "stopAfterFoundingCheckBox");
    f.mateFromLabel = named<QLabel>(condFrame, "mateFromLabel");
    f.mateFromSpinBox = spinBox(condFrame, "mateFromSpinBox", 1, 1000);
    f.sacrificeCheckBox = named<QCheckBox>(condFrame, "sacrificeCheckBox");
    // The counter puts the eight widgets side by side in row 0, so a widget added to the list
    // moves the later ones right by one.
    int column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{f.piecesLabel, f.maxPieceCntSpinBox, f.piecesToLabel,
                                                      f.minPieceCntSpinBox, f.materialLabel, f.matComboBox,
                                                      f.matThresholdLabel, f.matThresholdSpinBox})
        cond->addWidget(w, 0, column++);
    cond->addWidget(f.skipLabel, 1, 0);
    cond->addWidget(f.skipDrawCheckBox, 1, 1);
    cond->addWidget(f.stopAfterFoundingCheckBox, 1, 2, 1, 2);
    cond->addWidget(f.mateFromLabel, 2, 0);
    cond->addWidget(f.mateFromSpinBox, 2, 1);
    cond->addWidget(f.sacrificeCheckBox, 2, 2, 1, 2);
    main->addWidget(condFrame);
    main->addStretch();

    // Empty entries hold the places that languageChange() fills by index. Their number must match
    // the lists there: setItemText() ignores an index that does not exist, so a fifth purpose
    // would not appear.
    f.modeComboBox->addItems({QString(), QString(), QString(), QString()});
    f.matComboBox->addItems({QString(), QString(), QString(), QString()});
    // The purpose is not among the saved settings, so a new window opens with index 2, which
    // languageChange() labels Puzzle.
    f.modeComboBox->setCurrentIndex(2);
}

// Can run again to switch languages: texts are replaced in place, so the selected entries and the
// numbers stay.
void PuzzleGeneratorWidget::languageChange()
{
    Form& f = *form;
    setWindowTitle(tr("Puzzle Generator"));
    f.tabWidget->setTabText(0, tr("Main"));
    if (engineLog) f.tabWidget->setTabText(f.tabWidget->indexOf(engineLog), tr("Engine info"));
    f.purposeLabel->setText(tr("Purpose:"));
    const QStringList purposes = {tr("Good scores"), tr("Mates only"), tr("Puzzle"), tr("Edge of Hell")};
    for (int i = 0; i < purposes.size(); i++) f.modeComboBox->setItemText(i, purposes.at(i));
    f.scoreThresholdLabel->setText(tr("Good score threshold:"));
    f.scoreThresholdSpinBox->setToolTip(tr("Centipawns"));
    f.logViewCheckBox->setText(tr("Show Log"));
    f.alwaysOnTopCheckBox->setText(tr("Always On Top"));
    f.inputLabel->setText(tr("Input:"));
    f.inputPathEditWidget->setToolTip(tr("PGN/KELBO file"));
    f.inputPathEditWidget->setPlaceholderText(
        tr("Games or positions: .pgn, .epd (text) or .kelbo.db3, .epd.db3 (SQLite)"));
    // In Qt's file dialog format, ;; separates the choices and the brackets hold the patterns, so
    // a translation must keep both.
    f.inputPathEditWidget->filter = tr("All Known Files (*.kelbo.db3 *.epd.db3 *.pgn *.epd);;KELBO (*.kelbo.db3);;"
                                       "KELBO-EPD (*.epd.db3);;SQLite (*.db3);;PGN Files (*.pgn);;"
                                       "EPD Files (*.epd);;All files (*.*)");
    f.sqlLabel->setText(tr("SQL query (for SQLite databases only):"));
    f.sqlQueryPlainTextEdit->setPlaceholderText(tr("SQL query, let empty for default ones"));
    f.sqlQueryDefaultBtn->setText(tr("Default query"));
    f.sqlClearBtn->setText(tr("Clear"));
    f.outputLabel->setText(tr("Output:"));
    f.outputPathEditWidget->setToolTip(tr("EPD/KELBO-EPD file"));
    f.outputPathEditWidget->setPlaceholderText(tr("Puzzles: .epd (text) or .epd.db3 (SQLite)"));
    f.outputPathEditWidget->filter = tr("All Known Files (*.epd.db3 *.epd);;KELBO-EPD (*.epd.db3);;"
                                        "SQLite (*.db3);;EPD Files (*.epd);;All files (*.*)");
    f.engineLabel->setText(tr("Engine:"));
    f.concurrencyLabel->setText(tr("Concurrency:"));
    f.concurrencySpinBox->setToolTip(tr("0 for pausing. It could be changed and affected when computing"));
    f.restartCheckBox->setText(tr("Restart for each game"));
    f.restartCheckBox->setToolTip(tr("Restart engine for each game"));
    f.depthLabel->setText(tr("Search depth:"));
    f.verifyLabel->setText(tr("verify to:"));
    f.verifySpinBox->setToolTip(tr("Verify to depth"));
    f.conditionsLabel->setText(tr("Conditions for selected positions:"));
    f.piecesLabel->setText(tr("Total pieces from:"));
    f.piecesToLabel->setText(tr("to:"));
    f.materialLabel->setText(tr("Material:"));
    const QStringList materials = {tr("any"), tr("equal"), tr(">= threshold"), tr("<= -threshold")};
    for (int i = 0; i < materials.size(); i++) f.matComboBox->setItemText(i, materials.at(i));
    f.matComboBox->setToolTip(tr("Compare material of the side to move with other side"));
    f.matThresholdLabel->setText(tr("threshold:"));
    f.matThresholdSpinBox->setToolTip(tr("Material threshold in centipawns"));
    f.skipLabel->setText(tr("Skip games:"));
    f.skipDrawCheckBox->setText(tr("draw"));
    f.stopAfterFoundingCheckBox->setText(tr("after 1st found"));
    f.stopAfterFoundingCheckBox->setToolTip(tr("Ignore the rest of the game after founding the first puzzle"));
    f.mateFromLabel->setText(tr("Mate from:"));
    f.sacrificeCheckBox->setText(tr("Sacrifice"));
    f.sacrificeCheckBox->setToolTip(tr("First move is a sacrifice/losing exchange"));
    updateUI();
}

// One table of key, control and default serves readSettings() and writeSettings(), so a row added
// here is both loaded and saved, under the same key. With nothing saved, concurrency starts at 4
// and the two depths at 10 and 14.
std::vector<PuzzleGeneratorWidget::SpinKey> PuzzleGeneratorWidget::spinKeys() const
{
    const Form& f = *form;
    return {{"threshold", f.scoreThresholdSpinBox, 300}, {"concurrency", f.concurrencySpinBox, 4},
            {"depthmin", f.depthSpinBox, 10},           {"depthmax", f.verifySpinBox, 14},
            {"piecemax", f.maxPieceCntSpinBox, 26},     {"piecemin", f.minPieceCntSpinBox, 5},
            {"matthreshold", f.matThresholdSpinBox, 200}, {"matefrom", f.mateFromSpinBox, 2}};
}

// The same scheme for the check boxes. The keys are what the settings hold: after renaming one,
// the saved choice is no longer found and the default applies.
std::vector<PuzzleGeneratorWidget::CheckKey> PuzzleGeneratorWidget::checkKeys() const
{
    const Form& f = *form;
    return {{"restart", f.restartCheckBox, false},
            {"skipdraw", f.skipDrawCheckBox, false},
            {"skip1st", f.stopAfterFoundingCheckBox, true},
            {"sacrifice", f.sacrificeCheckBox, true}};
}

// The saved engine is not read here but in setupEngineList(), since it can only be selected once
// the list is filled.
void PuzzleGeneratorWidget::readSettings()
{
    Form& f = *form;
    for (const SpinKey& k : spinKeys()) k.box->setValue(stored(k.key, k.fallback).toInt());
    for (const CheckKey& k : checkKeys()) k.box->setChecked(stored(k.key, k.fallback).toBool());
    f.sqlQueryPlainTextEdit->setPlainText(stored("query", QString()).toString());
    // Clamped to the four entries: a stored 7 selects index 3 and a stored -1 selects index 0, so
    // the box is not left without a selection.
    f.matComboBox->setCurrentIndex(qBound(0, stored("matmode", 0).toInt(), 3));
}

// Called when a job is about to start, so changes in a window that never starts one are not kept.
// The two paths are saved by their own widgets.
void PuzzleGeneratorWidget::writeSettings()
{
    Form& f = *form;
    for (const SpinKey& k : spinKeys()) store(k.key, k.box->value());
    for (const CheckKey& k : checkKeys()) store(k.key, k.box->isChecked());
    store("engineName", f.engineComboBox->currentData().toString());
    store("matmode", f.matComboBox->currentIndex());
    store("query", f.sqlQueryPlainTextEdit->toPlainText().trimmed());
}

// Rebuilds the list from the current configurations. The selection follows the saved name; when
// that engine is no longer listed, or none was saved, the first entry stays selected. A run under
// way is not affected, as it works with the PuzzleParam copied at its start.
void PuzzleGeneratorWidget::setupEngineList()
{
    Form& f = *form;
    const QSignalBlocker engineBlock(f.engineComboBox);
    const QSignalBlocker concurrencyBlock(f.concurrencySpinBox);
    f.engineComboBox->clear();
    const auto configs = quorvel::configMng.configList(
        quorvel::chessVariant, {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine});
    for (const quorvel::Config* config : configs) {
        // The box shows the full name, while the configuration's name travels as item data and is
        // what gets saved, compared and handed to the job.
        f.engineComboBox->addItem(QString::fromStdString(config->fullName), QString::fromStdString(config->name));
    }
    const QString wanted = stored("engineName", QString()).toString();
    for (int i = 0; i < f.engineComboBox->count(); i++) {
        if (f.engineComboBox->itemData(i).toString() == wanted) {
            f.engineComboBox->setCurrentText(f.engineComboBox->itemText(i));
            break;
        }
    }
}

void PuzzleGeneratorWidget::onCustomEvent(CustomEvent event)
{
    if (event.type == CustomEventType::remoteEnginesChanged || event.type == CustomEventType::networkConnectionChanged)
        setupEngineList();
}

// In idle and running the text says what a click does; in aborted and done it tells how the run
// ended, and the next click only goes back to idle.
QString PuzzleGeneratorWidget::stateText() const
{
    switch (state) {
    case running: return tr("Stop processing...");
    case aborted: return tr("Aborted!");
    case done: return tr("Done");
    default: return tr("Start");
    }
}

// Derives the look of the window from the paths and the state, so it has to run after either
// changes. With a path missing, the button is disabled without a message; with a wrong extension,
// an error is sent as well.
void PuzzleGeneratorWidget::updateUI()
{
    Form& f = *form;
    // Lower case is for comparing only: Games.PGN passes as .pgn, while paramFromControls() hands
    // on the path as typed.
    const QString input = f.inputPathEditWidget->getPath().trimmed().toLower();
    const QString output = f.outputPathEditWidget->getPath().trimmed().toLower();
    QString message;
    bool ok = false;
    if (!input.isEmpty() && !output.isEmpty()) {
        const bool goodInput = input.endsWith(".pgn") || input.endsWith(".epd") || input.endsWith(".kelbo.db3") ||
                               input.endsWith(".epd.db3");
        if (!goodInput) {
            message = tr("Error: input path must have extension .pgn, .epd (text) or .kelbo.db3, .epd.db3 (SQLite)");
        } else if (!output.endsWith(".epd") && !output.endsWith(".epd.db3")) {
            message = tr("Error: output path must have extension .epd (text) or .epd.db3 (SQLite)");
        } else {
            ok = true;
        }
    }
    f.ctrlBtn->setEnabled(ok);
    const bool sql = input.endsWith(".db3");
    for (QWidget* w : std::initializer_list<QWidget*>{f.sqlLabel, f.sqlQueryPlainTextEdit, f.sqlQueryDefaultBtn,
                                                      f.sqlClearBtn})
        w->setVisible(sql);
    f.ctrlBtn->setText(stateText());
    // The concurrency box is not in the list below, because its changes reach a run under way.
    const bool editable = state != running;
    for (QWidget* w : std::initializer_list<QWidget*>{
             f.modeComboBox, f.inputPathEditWidget, f.outputPathEditWidget, f.engineComboBox, f.restartCheckBox,
             f.maxPieceCntSpinBox, f.minPieceCntSpinBox, f.depthSpinBox, f.verifySpinBox, f.skipDrawCheckBox,
             f.stopAfterFoundingCheckBox, f.sacrificeCheckBox, f.sqlQueryPlainTextEdit, f.sqlQueryDefaultBtn,
             f.sqlClearBtn, f.scoreThresholdSpinBox, f.mateFromSpinBox, f.matComboBox})
        w->setEnabled(editable);
    if (!message.isEmpty()) emit signalMessage(message, MsgType::error);
}

// The state moves first and the action follows, chosen by the old state: from idle the job is
// started, from running it is stopped, and from aborted or done the message is cleared.
// generatePuzzles() may set the state again when the start fails or is called off, which is why
// updateUI() comes last.
void PuzzleGeneratorWidget::on_ctrlBtn_clicked(bool)
{
    const int old = state;
    // old + 1 counts on the order of the enumerators: running directly after idle, and aborted
    // directly after running. A state put between them would break the button.
    state = (old == aborted || old == done) ? idle : old + 1;
    if (old == running) {
        emit signalMessage("Aborted", MsgType::error);
        generator.stopWorking();
    } else if (old == aborted || old == done) {
        emit signalMessage(QString(), MsgType::success);
    } else {
        generatePuzzles();
    }
    updateUI();
}

// A snapshot of the controls. The job keeps its own copy, so later edits do not reach a run; only
// the concurrency has a separate way in.
PuzzleParam PuzzleGeneratorWidget::paramFromControls() const
{
    const Form& f = *form;
    PuzzleParam p;
    p.purpose = f.modeComboBox->currentIndex();
    p.matMode = f.matComboBox->currentIndex();
    p.pieceMax = f.maxPieceCntSpinBox->value();
    p.pieceMin = f.minPieceCntSpinBox->value();
    p.depthMax = f.verifySpinBox->value();
    p.depthMin = f.depthSpinBox->value();
    p.mateFrom = f.mateFromSpinBox->value();
    p.threshold = f.scoreThresholdSpinBox->value();
    p.matThreshold = f.matThresholdSpinBox->value();
    p.skipDraw = f.skipDrawCheckBox->isChecked();
    p.skip1st = f.stopAfterFoundingCheckBox->isChecked();
    p.sacrifice = f.sacrificeCheckBox->isChecked();
    p.restart = f.restartCheckBox->isChecked();
    p.inputPath = f.inputPathEditWidget->getPath().trimmed();
    p.outputPath = f.outputPathEditWidget->getPath().trimmed();
    // The configuration's name: the box shows its full name.
    p.engineName = f.engineComboBox->currentData().toString();
    p.query = f.sqlQueryPlainTextEdit->toPlainText().trimmed();
    p.concurrency = f.concurrencySpinBox->value();
    return p;
}

// Ends in one of three ways: the job runs and the state set by the click stays, the user declines
// to replace a database and the state returns to idle, or the start fails and the state becomes
// aborted. An empty output path or engine name counts as a failed start, and the message then
// carries no reason.
void PuzzleGeneratorWidget::generatePuzzles()
{
    const PuzzleParam p = paramFromControls();
    QString reason;
    if (!p.outputPath.isEmpty() && !p.engineName.isEmpty()) {
        // A database output is made anew at the first puzzle.
        if (p.outputPath.toLower().endsWith(".epd.db3") && QFile::exists(p.outputPath) &&
            !prompts::warningQuestion(this, tr("Puzzle Generator"),
                                      tr("The database %1 exists and will be replaced. Continue?").arg(p.outputPath))) {
            state = idle;
            return;
        }
        // Saved before the start, so the choices are kept even when the job refuses them.
        writeSettings();
        form->inputPathEditWidget->save();
        form->outputPathEditWidget->save();
        // Blocks the GUI thread until the source has been opened on the job's thread. A run that
        // ends at once is still handled: its signal is queued and arrives after the click, with
        // the state at running.
        if (generator.start(p)) return;
        reason = generator.lastError();
    }
    state = aborted;
    generator.stopWorking();
    // updateUI() can send a message of its own, so the reason is sent after it and is the one left
    // showing.
    updateUI();
    const QString text = tr("Error: Cannot start. Aborted!");
    emit signalMessage(reason.isEmpty() ? text : text + " " + reason, MsgType::error);
}

// The signal is queued, so by now the user may have stopped the run or started another. An aborted
// state is then kept, and a job that is working again is not marked as done.
void PuzzleGeneratorWidget::onFinished()
{
    if (state == running && !generator.isWorking()) state = generator.hasFailed() ? aborted : done;
    updateUI();
}

void PuzzleGeneratorWidget::onEngineLog(int index, const quorvel::EngineLog& log)
{
    assertGuiThread("PuzzleGeneratorWidget::onEngineLog");
    // Without a log page the line is dropped, so the log begins at the moment the page is opened.
    if (engineLog) emit engineLog->signalLog(log, true, index);
}

void PuzzleGeneratorWidget::on_sqlQueryDefaultBtn_clicked(bool)
{
    form->sqlQueryPlainTextEdit->setPlainText(
        PuzzleGenerator::getDefaultQuery(form->inputPathEditWidget->getPath().trimmed()));
}

// An empty box is a valid choice: start() then puts in the default query for the input.
void PuzzleGeneratorWidget::on_sqlClearBtn_clicked(bool)
{
    form->sqlQueryPlainTextEdit->clear();
}

void PuzzleGeneratorWidget::on_helpBtn_clicked(bool)
{
    UiLib::openLink(helpAddress);
}

// Checking the box makes the panel and shows the tab bar; unchecking it hides the bar and deletes
// the panel. A repeated call with the box unchanged adds or deletes nothing more.
void PuzzleGeneratorWidget::showEngineLogTab()
{
    Form& f = *form;
    if (f.logViewCheckBox->isChecked()) {
        if (!engineLog) {
            engineLog = new DPAEngineLogWidget(nullptr);
            f.tabWidget->addTab(engineLog, tr("Engine info"));
        }
        f.tabWidget->tabBar()->show();
        return;
    }
    f.tabWidget->tabBar()->hide();
    if (engineLog) {
        DPAEngineLogWidget* panel = engineLog;
        engineLog = nullptr;
        // The log page was added after the main page, so it is the last one. removeTab() takes a
        // page out without deleting it, hence the delete; the member is null by then, so no log
        // line goes to a dying panel.
        f.tabWidget->removeTab(f.tabWidget->count() - 1);
        delete panel;
    }
}

// The blocker keeps the toggled signal from calling showEngineLogTab() through its connection, so
// the page is removed once, by the call below.
void PuzzleGeneratorWidget::deleteEngineLogTab()
{
    const QSignalBlocker block(form->logViewCheckBox);
    form->logViewCheckBox->setChecked(false);
    showEngineLogTab();
}
