/*
 * Shows the dialog that sets up, starts, stops and resumes the computing of an opening book. One
 * button steps through the states idle, running and done, and setupUI() redraws the form to match
 * the state. The form is filled from the settings and saved back before a run starts or resumes
 * and when the dialog goes. News of the run arrives through signals, whose slots work on the GUI
 * thread. The evaluation table is bound to the engine once a run has started and released when the
 * engine is gone.
 */
#include "booktools/computingpanel/bookcomputingwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "core/base/jsonable.h"
#include "core/base/jsonsavable.h"
#include "core/board/boardcore.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/driver/engine.h"
#include "game/mng/analysisgamemng.h"
#include "panels/boardview/boardviews.h"
#include "panels/eval/evaltablewidget.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// Used when the settings hold no time control or one that cannot be loaded.
const char* const defaultTimer = "{ \"mode\" : \"movetime\", \"time\" : 60.0 }";

}  // namespace

// The order matters: buildForm() creates the widgets that all later steps use, and read() fills
// timeRecord before its address goes to the time control. languageChange() comes after both, since
// it ends in setupUI(), which looks at the path and the state.
BookComputingWidget::BookComputingWidget(QWidget* parent) : TheWidgetDialog(true, parent, QStringLiteral("bookcompdlg"))
{
    buildForm();
    read();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, QStringLiteral("bookcomputing/aot"));
    setupEngineComboBox();
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->browseMode = 0;
    ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeTool, &timeRecord);

    // The path decides whether Start is enabled, so the form is refreshed after each edit.
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, &BookComputingWidget::setupUI);
    connect(ui.processingBtn, &QPushButton::clicked, this, &BookComputingWidget::processingBtnClicked);
    // These are default connections: a signal emitted on another thread is queued and its slot
    // runs on the dialog's thread, which the assertions in the slots check.
    connect(this, &BookComputingWidget::signalGo, this, &BookComputingWidget::goReceived);
    connect(this, &BookComputingWidget::signalUpdateProgress, this, &BookComputingWidget::updateProgress);
    connect(this, &BookComputingWidget::signalUpdateUI, this, &BookComputingWidget::setupUI);
    connect(this, &BookComputingWidget::signalEngineScore, ui.evalTableWidget, &EvalTableWidget::onEval);
    // Passing this as the context makes the lambda run on the dialog's thread and ends the
    // connection with the dialog.
    connect(this, &BookComputingWidget::signalMessage, this, [this](const QString& text, int type) {
        assertGuiThread("BookComputingWidget::signalMessage");
        UiLib::showMsg(ui.infoLabel, text, static_cast<MsgType>(type));
    });

    ui.evalTableWidget->removePlayer();
    ui.splitter->setStretchFactor(1, 0);
    ui.splitter->setSizes({500, 200});
    languageChange();
    UiLib::showMsg(ui.infoLabel, QString(), MsgType::info);

    // Set before loadTmpData(), which is given no path of its own.
    bookPath = ui.pathEditWidget->getPath().toStdString();
    // The question waits a second, so that it does not block the constructor. With this as the
    // context the timer does nothing if the dialog is gone by then.
    if (loadTmpData()) QTimer::singleShot(1000, this, &BookComputingWidget::askResume);
}

BookComputingWidget::~BookComputingWidget()
{
    // The child widgets are still there to be read; they are deleted by the base class destructor
    // after this body.
    save();
    // Nothing of the run may reach the window once it goes.
    shutdown();
}

// Keeps one dialog at a time. The QPointer turns null when the dialog is deleted, and the next
// call then builds a new one. The parent counts only on that occasion; a call while the dialog
// exists ignores it.
BookComputingWidget* BookComputingWidget::showWindow(QWidget* parent)
{
    static QPointer<BookComputingWidget> window;
    if (!window) window = new BookComputingWidget(parent);
    window->showDialog();
    return window;
}

// Builds the widgets and layouts but leaves the translated texts to languageChange(). Values set
// here are what stays when there are no settings to read.
void BookComputingWidget::buildForm()
{
    resize(731, 531);
    auto* layout = new QVBoxLayout(this);

    ui.setupFrame = named<QFrame>(this, "setupFrame");
    auto* grid = new QGridLayout(ui.setupFrame);
    ui.label_2 = named<QLabel>(ui.setupFrame, "label_2");
    ui.groupBox = named<QGroupBox>(ui.setupFrame, "groupBox");
    auto* variants = new QHBoxLayout(ui.groupBox);
    ui.chessRadioButton = named<QRadioButton>(ui.groupBox, "chessRadioButton");
    ui.chess960RadioButton = named<QRadioButton>(ui.groupBox, "chess960RadioButton");
    variants->addWidget(ui.chessRadioButton);
    variants->addWidget(ui.chess960RadioButton);
    ui.chessRadioButton->setChecked(true);
    ui.chess960RadioButton->setEnabled(false);
    // The variant is shown but cannot be changed.
    ui.groupBox->setEnabled(false);
    grid->addWidget(ui.label_2, 0, 0);
    grid->addWidget(ui.groupBox, 0, 1, 1, 3);

    ui.label_3 = named<QLabel>(ui.setupFrame, "label_3");
    ui.pathEditWidget = named<PathEditWidget>(ui.setupFrame, "pathEditWidget");
    grid->addWidget(ui.label_3, 1, 0);
    grid->addWidget(ui.pathEditWidget, 1, 1, 1, 3);

    ui.label_9 = named<QLabel>(ui.setupFrame, "label_9");
    ui.methodComboBox = named<QComboBox>(ui.setupFrame, "methodComboBox");
    // The two items must exist before languageChange() names them by index. Their order is that of
    // the method codes: the index goes to prepareFresh() as the method, and askResume() selects
    // the item by the stored method.
    ui.methodComboBox->addItems({QString(), QString()});
    ui.methodComboBox->setMinimumContentsLength(20);
    grid->addWidget(ui.label_9, 2, 0);
    grid->addWidget(ui.methodComboBox, 2, 1, 1, 3);

    ui.label_4 = named<QLabel>(ui.setupFrame, "label_4");
    ui.engineComboBox = named<QComboBox>(ui.setupFrame, "engineComboBox");
    ui.engineComboBox->setMinimumWidth(100);
    grid->addWidget(ui.label_4, 3, 0);
    grid->addWidget(ui.engineComboBox, 3, 1);

    ui.label_6 = named<QLabel>(ui.setupFrame, "label_6");
    ui.scoreSpinBox = named<QSpinBox>(ui.setupFrame, "scoreSpinBox");
    // The range comes before the value, as a spin box starts with 0 to 99 and would clamp -1000 to
    // 0.
    ui.scoreSpinBox->setRange(-30000, 30000);
    ui.scoreSpinBox->setValue(-1000);
    grid->addWidget(ui.label_6, 4, 0);
    grid->addWidget(ui.scoreSpinBox, 4, 1);

    ui.label_7 = named<QLabel>(ui.setupFrame, "label_7");
    ui.maxPlySpinBox = named<QSpinBox>(ui.setupFrame, "maxPlySpinBox");
    // The same bounds that loadTree() demands of a stored tree, so a ply chosen here can be loaded
    // again.
    ui.maxPlySpinBox->setRange(1, computedbook::maxPlyLimit);
    grid->addWidget(ui.label_7, 5, 0);
    grid->addWidget(ui.maxPlySpinBox, 5, 1);

    ui.timeControlWidget = named<TimeControlWidget>(ui.setupFrame, "timeControlWidget");
    ui.timeControlWidget->setMinimumWidth(160);
    // Spans the three rows of engine, score and ply, to their right.
    grid->addWidget(ui.timeControlWidget, 3, 2, 3, 2);

    ui.label = named<QLabel>(ui.setupFrame, "label");
    QFont italic = ui.label->font();
    italic.setItalic(true);
    ui.label->setFont(italic);
    grid->addWidget(ui.label, 6, 0, 1, 4);
    layout->addWidget(ui.setupFrame);

    auto* buttons = new QHBoxLayout;
    ui.processingBtn = named<QPushButton>(this, "processingBtn");
    ui.processingBtn->setFixedWidth(120);
    ui.alwaysOnTopCheckBox = named<QCheckBox>(this, "alwaysOnTopCheckBox");
    // Holds bar and label together, so that updateProgress() can hide both with one call.
    ui.progressWidget = named<QWidget>(this, "progressWidget");
    ui.progressWidget->setMinimumWidth(200);
    auto* progress = new QHBoxLayout(ui.progressWidget);
    progress->setContentsMargins(0, 0, 0, 0);
    ui.progressBar = named<QProgressBar>(ui.progressWidget, "progressBar");
    ui.progressLabel = named<QLabel>(ui.progressWidget, "progressLabel");
    ui.progressLabel->setText(QStringLiteral("0/0"));
    progress->addWidget(ui.progressBar);
    progress->addWidget(ui.progressLabel);
    buttons->addWidget(ui.processingBtn);
    buttons->addWidget(ui.progressWidget, 1);
    buttons->addStretch();
    buttons->addWidget(ui.alwaysOnTopCheckBox);
    layout->addLayout(buttons);

    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setWordWrap(true);
    // A hidden widget takes no room in the layout.
    ui.infoLabel->hide();
    layout->addWidget(ui.infoLabel);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Horizontal);
    ui.evalTableWidget = named<EvalTableWidget>(ui.splitter, "evalTableWidget", true);
    ui.boardViewWidget = named<PvBoardViewWidget>(ui.splitter, "boardViewWidget");
    ui.splitter->addWidget(ui.evalTableWidget);
    ui.splitter->addWidget(ui.boardViewWidget);
    layout->addWidget(ui.splitter, 1);
}

// Sets the fixed texts and can be called again after a change of language.
void BookComputingWidget::languageChange()
{
    setWindowTitle(tr("Build Opening Books by Computing"));
    ui.label_2->setText(tr("Variant:"));
    ui.groupBox->setToolTip(tr("Support only chess variant"));
    ui.groupBox->setTitle(QString());
    ui.chessRadioButton->setText(tr("Chess"));
    ui.chess960RadioButton->setText(tr("Chess960"));
    ui.label_3->setText(tr("Save to book:"));
    ui.label_3->setToolTip(tr("Polyglot only"));
    ui.pathEditWidget->setToolTip(tr("Polyglot only"));
    ui.pathEditWidget->caption = tr("Select Opening book to create");
    ui.label_9->setText(tr("Method:"));
    ui.methodComboBox->setItemText(0, tr("Evaluate from root, expand good nodes only"));
    ui.methodComboBox->setItemText(1, tr("Build full tree, evaluate leaves only"));
    ui.label_4->setText(tr("Engine:"));
    ui.label_6->setText(tr("Threshold score:"));
    ui.scoreSpinBox->setSuffix(tr(" cp"));
    ui.scoreSpinBox->setToolTip(tr("A node will be ignored if its score below, unit centipawn"));
    ui.label_7->setText(tr("Max ply:"));
    ui.label->setText(tr("Current limits: only chess variant, Polyglot books"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    // The button and the progress label have translated texts that depend on the state, so they
    // are renewed here as well.
    setupUI();
}

// Takes path, ply, threshold and time control from the settings; the engine is chosen in
// setupEngineComboBox(). Without settings it returns at once and leaves timeRecord as constructed.
void BookComputingWidget::read()
{
    const Settings* s = Settings::instance;
    if (!s) return;
    ui.pathEditWidget->setPath(s->computingbook_path);
    ui.maxPlySpinBox->setValue(s->computingbook_maxply);
    ui.scoreSpinBox->setValue(s->computingbook_score);
    const QString text = s->computingbook_timer.isEmpty() ? QString::fromLatin1(defaultTimer) : s->computingbook_timer;
    Json::Value json;
    // Text that is no JSON and JSON that the time controller refuses both end in the default, so a
    // damaged setting does not keep the dialog from opening.
    if (!quorvel::JsonSavable::loadFromJsonString(text.toStdString(), json, false) ||
        !timeRecord.timeController.load(json)) {
        quorvel::JsonSavable::loadFromJsonString(defaultTimer, json, false);
        timeRecord.timeController.load(json);
    }
}

// The chosen method is not among the stored values, so a new dialog starts with the first one.
// Callers that read the engine name from the settings must call this first.
void BookComputingWidget::save()
{
    Settings* s = Settings::instance;
    if (!s) return;
    s->computingbook_engine = ui.engineComboBox->currentText();
    s->computingbook_path = ui.pathEditWidget->getPath();
    s->computingbook_maxply = ui.maxPlySpinBox->value();
    s->computingbook_score = ui.scoreSpinBox->value();
    s->computingbook_timer =
        QString::fromStdString(quorvel::Jsonable::json2String(timeRecord.timeController.saveToJson(), false));
    s->save();
}

void BookComputingWidget::setupEngineComboBox()
{
    // Clearing and filling the box changes its current index, which would otherwise send signals.
    const QSignalBlocker blocker(ui.engineComboBox);
    ui.engineComboBox->clear();
    const QString saved = Settings::instance ? Settings::instance->computingbook_engine : QString();
    for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::unknown)) {
        const QString name = QString::fromStdString(config->name);
        ui.engineComboBox->addItem(name);
        // If no name matches, the box stays on its first entry, which Qt selects when an empty box
        // gets an item. If several match, the last one wins.
        if (name == saved) ui.engineComboBox->setCurrentIndex(ui.engineComboBox->count() - 1);
    }
}

void BookComputingWidget::processingBtnClicked()
{
    // Relies on idle, running and done being consecutive, in this order: a click moves one state
    // on, and from done back to idle.
    const int next = getState() == done ? idle : getState() + 1;
    if (next == running) {
        // Must come before the engine name is read below, since that name is taken from the
        // settings and not from the box.
        save();
        bookPath = ui.pathEditWidget->getPath().toStdString();
        engineName = Settings::instance ? Settings::instance->computingbook_engine.toStdString()
                                        : ui.engineComboBox->currentText().toStdString();
        timeControl = timeRecord.timeController;
        prepareFresh(ui.methodComboBox->currentIndex(), ui.maxPlySpinBox->value(), ui.scoreSpinBox->value());
        // The engines of a tool are ticked by the game manager's timer.
        gameMng.startTicking();
        // The state tells whether the start succeeded; only then is the table bound to an engine.
        if (processing()) bindEvalTable();
    } else if (next == done) {
        stopRun();
    } else {
        acknowledgeDone();
    }
    // Runs after all three branches, as each may have changed the state.
    setupUI();
}

void BookComputingWidget::askResume()
{
    // The user may have pressed Start in the second before this question, and a run in progress
    // must not be replaced. With no nodes there is nothing to resume.
    if (getState() != idle || nodeCount() == 0) return;
    if (!prompts::question(this, tr("Resume"), tr("Do you want to resume last building?"))) return;
    // The run goes on with what the file holds; the form shows it.
    const computedbook::RunHeader& h = getHeader();
    ui.methodComboBox->setCurrentIndex(h.method);
    ui.maxPlySpinBox->setValue(h.maxPly);
    ui.scoreSpinBox->setValue(h.threshold);
    // Saved after the form took over the stored values, so the settings agree with the run. Engine
    // and time control are not part of the stored header and come from the present form, so a run
    // can go on with another engine.
    save();
    engineName = Settings::instance ? Settings::instance->computingbook_engine.toStdString()
                                    : ui.engineComboBox->currentText().toStdString();
    timeControl = timeRecord.timeController;
    prepareResume();
    gameMng.startTicking();
    if (processing()) bindEvalTable();
    setupUI();
}

// tableBound is set inside the callback and so becomes true only if that was run with an engine.
// setupUI() reads it to know that there is a binding to undo.
void BookComputingWidget::bindEvalTable()
{
    withEngine([this](quorvel::Engine* engine) {
        ui.evalTableWidget->setPlayer(nullptr, engine, quorvel::Side::none, false);
        tableBound = true;
    });
}

void BookComputingWidget::goReceived()
{
    assertGuiThread("BookComputingWidget::goReceived");
    // The board copy belongs to this function and is freed at its end. When there is none, only
    // the display is skipped and the engine is still sent on.
    std::unique_ptr<quorvel::BoardCore> line(copyLineBoard());
    if (line && ui.boardViewWidget->isAutoDisplayPv()) ui.boardViewWidget->showBoard(line.get(), -1);
    goEngine();
}

// Touches no widget, so it can be called from another thread; the slot connected in the
// constructor shows the text. The type travels as an int, which a queued connection can carry
// without registration.
void BookComputingWidget::onMessage(const std::string& text, MsgType type)
{
    emit signalMessage(QString::fromStdString(text), static_cast<int>(type));
}

void BookComputingWidget::setupUI()
{
    assertGuiThread("BookComputingWidget::setupUI");
    const int s = getState();
    const QStringList texts = {tr("Start"), tr("Stop"), tr("Done")};
    // The state serves as the index into the texts, so their order must follow that of the states.
    ui.processingBtn->setText(texts.value(s));
    UiLib::setButtonStyle(ui.processingBtn, s == running ? UiLib::btnStyleRed : UiLib::btnStyleNone);
    // Stop and Done are always possible, but Start needs a book path.
    ui.processingBtn->setEnabled(s == running || s == done || !ui.pathEditWidget->getPath().isEmpty());
    // Locked in the done state too, so the form goes on showing what the run was made with until
    // the user confirms.
    ui.setupFrame->setEnabled(s == idle);
    // Once the engine is gone the table must let go of it. The flag keeps this from being repeated
    // at each refresh.
    if (tableBound && !hasEngine()) {
        ui.evalTableWidget->removePlayer();
        tableBound = false;
    }
    updateProgress();
}

// Called on its own for progress and at the end of setupUI(). While idle it hides the whole
// progress area and leaves the old numbers in it.
void BookComputingWidget::updateProgress()
{
    assertGuiThread("BookComputingWidget::updateProgress");
    const int s = getState();
    ui.progressWidget->setVisible(s != idle);
    if (s == idle) return;
    const QString bookNodes = bookEntries() ? tr(", #book nodes: %1").arg(bookEntries()) : QString();
    // The method comes from the header of the run, not from the combo box.
    if (getHeader().method == computedbook::methodFullTree) {
        ui.progressBar->setVisible(true);
        if (leaves()) {
            ui.progressLabel->setText(tr("%1 / %2").arg(evaluated()).arg(leaves()) + bookNodes);
            // The bar takes only int values, so both numbers are capped; the label shows them in
            // full.
            ui.progressBar->setRange(0, static_cast<int>(std::min<int64_t>(leaves(), INT32_MAX)));
            ui.progressBar->setValue(static_cast<int>(std::min<int64_t>(evaluated(), INT32_MAX)));
        } else {
            ui.progressLabel->setText(QStringLiteral("0/0"));
            // An empty range makes Qt draw a busy indicator, which fits as long as the number of
            // leaves is not known.
            ui.progressBar->setRange(0, 0);
            ui.progressBar->setValue(0);
        }
    } else {
        // This method expands the tree as scores come in, so there is no total to measure against
        // and only counts are shown.
        ui.progressBar->setVisible(false);
        // depth() is qualified because QWidget inherits a function of that name from QPaintDevice,
        // which tells the colour depth.
        ui.progressLabel->setText(tr("#nodes: %1, depth: %2, #evaluated: %3, #ignored: %4")
                                      .arg(nodeCount())
                                      .arg(BookComputer::depth())
                                      .arg(evaluated())
                                      .arg(ignored()) +
                                  bookNodes);
    }
}
