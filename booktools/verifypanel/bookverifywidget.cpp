/*
 * Builds the page that runs a book verification and keeps its controls in step with one state
 * value, runState. A click on the button moves that state on; going to processing copies the form
 * into a BookVerifyParam and starts the worker, which calls the verifier. What the verifier tells
 * arrives in messageFunc and is turned into signals that reach the widgets through the event loop.
 * Both threads use runState, so it is atomic, and setupUI redraws the button and the locks from
 * it.
 */
#include "booktools/verifypanel/bookverifywidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>
#include <vector>

#include "booktools/verify/bookverifier.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "panels/tableview/infobar.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

const char* const concurrencyKey = "booktools/concurrency";
const char* const engineNameKey = "booktools/engineName";
const char* const pathKey = "path/bookverify-input";

QSettings* store()
{
    return Settings::instance ? Settings::instance->settings : nullptr;
}

}  // namespace

// Plain pointers: destroying the Form deletes no widget. buildForm fills them and the other
// methods use them unchecked, so it has to run first.
struct BookVerifyWidget::Form {
    QLabel* label = nullptr;
    PathEditWidget* inputPathEditWidget = nullptr;
    QLabel* label_2 = nullptr;
    QCheckBox* checkBox = nullptr;
    QLabel* label_3 = nullptr;
    QSpinBox* checkDepthSpinBox = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* engineComboBox = nullptr;
    QLabel* label_5 = nullptr;
    QSpinBox* concurrencySpinBox = nullptr;
    TimeControlWidget* timeControlWidget = nullptr;
    QLabel* reportLabel = nullptr;
    QToolButton* copyBtn = nullptr;
    QTextEdit* reportTextEdit = nullptr;
    QSpacerItem* reportSpacer = nullptr;
    InfoBar* infoBarWidget = nullptr;
    QPushButton* processingBtn = nullptr;
};

// The order matters: buildForm creates the widgets that languageChange writes to, and
// languageChange fills stateTexts, from which the closing setupUI takes the button text. The
// stored concurrency is set before valueChanged is connected, so loading it does not call the
// verifier.
BookVerifyWidget::BookVerifyWidget(QWidget* parent)
    : QWidget(parent), bookVerifier(std::make_unique<BookVerifier>()), form(std::make_unique<Form>())
{
    // A queued connection stores copies of its arguments, so Qt has to know MsgType before
    // signalMessage can carry one.
    qRegisterMetaType<MsgType>("MsgType");
    timeControl.multimode = quorvel::MultiType::single;
    timeControl.timeController.mode = quorvel::TimeControlMode::depth;
    timeControl.timeController.depth = 10;

    buildForm();
    languageChange();
    form->timeControlWidget->setupTimeController(TimeControlWidget::purposeTool, &timeControl);
    form->concurrencySpinBox->setValue(store() ? store()->value(concurrencyKey, 4).toInt() : 4);
    form->inputPathEditWidget->setSavingKey(pathKey);
    setupEngineList();

    connect(this, &BookVerifyWidget::signalMessage, form->infoBarWidget, &InfoBar::showMsg, Qt::QueuedConnection);
    // With this panel as the context object, Qt runs the lambda on the panel's thread and drops it
    // once the panel is destroyed, so no late report reaches a deleted text box.
    connect(this, &BookVerifyWidget::signalReport, this, [this](const QString& text) {
        assertGuiThread("BookVerifyWidget::signalReport");
        std::lock_guard<std::mutex> guard(reportMutex);
        form->reportTextEdit->setPlainText(text);
    }, Qt::QueuedConnection);
    connect(this, &BookVerifyWidget::signalProgress, this, &BookVerifyWidget::onProgress, Qt::QueuedConnection);
    connect(this, &BookVerifyWidget::signalSetupUI, this, &BookVerifyWidget::setupUI, Qt::QueuedConnection);
    connect(form->concurrencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int count) { bookVerifier->setConcurrency(count); });
    connect(form->inputPathEditWidget, &PathEditWidget::signalEditingFinished, this, &BookVerifyWidget::setupUI);
    connect(form->processingBtn, &QPushButton::clicked, this, &BookVerifyWidget::on_processingBtn_clicked);
    connect(form->copyBtn, &QToolButton::clicked, this, &BookVerifyWidget::on_copyBtn_clicked);

    // Runs on whatever thread the verifier reports from.
    bookVerifier->messageFunc = [this](const QString& progress, const QString& report) {
        // The type is chosen by the untranslated prefix: "Error: no engine" shows as an error, "12
        // of 300" as information. A translated prefix would not be recognised.
        emit signalMessage(progress, progress.startsWith(QStringLiteral("Error:")) ? MsgType::error : MsgType::info);
        emit signalReport(report);
    };

    form->infoBarWidget->showStopBtn(false);
    form->infoBarWidget->showProgress(false, 0);
    form->infoBarWidget->hide();
    setupUI();
}

// Members are destroyed in reverse order of declaration, so bookVerifier would go before worker;
// the wait therefore has to happen here, while both still exist.
BookVerifyWidget::~BookVerifyWidget()
{
    // The worker uses the verifier and this panel's signals.
    stopLoadingFuture();
}

void BookVerifyWidget::buildForm()
{
    Form& f = *form;
    auto layout = new QVBoxLayout(this);
    auto grid = new QGridLayout;
    f.label = named<QLabel>(this, "label");
    f.inputPathEditWidget = named<PathEditWidget>(this, "inputPathEditWidget");
    f.inputPathEditWidget->showCheckBox(false);
    f.inputPathEditWidget->browseMode = 1;
    grid->addWidget(f.label, 0, 0);
    grid->addWidget(f.inputPathEditWidget, 0, 1, 1, 3);

    f.label_2 = named<QLabel>(this, "label_2");
    f.checkBox = named<QCheckBox>(this, "checkBox");
    f.label_3 = named<QLabel>(this, "label_3");
    f.checkDepthSpinBox = named<QSpinBox>(this, "checkDepthSpinBox");
    f.checkDepthSpinBox->setRange(0, 200);
    f.checkDepthSpinBox->setValue(0);
    grid->addWidget(f.label_2, 1, 0);
    grid->addWidget(f.checkBox, 1, 1);
    grid->addWidget(f.label_3, 1, 2);
    grid->addWidget(f.checkDepthSpinBox, 1, 3);

    f.label_4 = named<QLabel>(this, "label_4");
    f.engineComboBox = named<QComboBox>(this, "engineComboBox");
    f.label_5 = named<QLabel>(this, "label_5");
    f.concurrencySpinBox = named<QSpinBox>(this, "concurrencySpinBox");
    f.concurrencySpinBox->setRange(0, 99);
    grid->addWidget(f.label_4, 2, 0);
    grid->addWidget(f.engineComboBox, 2, 1);
    grid->addWidget(f.label_5, 2, 2);
    grid->addWidget(f.concurrencySpinBox, 2, 3);

    f.timeControlWidget = named<TimeControlWidget>(this, "timeControlWidget");
    f.timeControlWidget->setMinimumSize(150, 100);
    grid->addWidget(f.timeControlWidget, 3, 1, 1, 3);
    layout->addLayout(grid);

    auto reportRow = new QHBoxLayout;
    f.reportLabel = named<QLabel>(this, "reportLabel");
    f.copyBtn = named<QToolButton>(this, "copyBtn");
    f.copyBtn->setIcon(IconLookup::icon(":/copy@2x.png"));
    reportRow->addWidget(f.reportLabel);
    reportRow->addStretch();
    reportRow->addWidget(f.copyBtn);
    layout->addLayout(reportRow);
    f.reportTextEdit = named<QTextEdit>(this, "reportTextEdit");
    QFont courier(QStringLiteral("Courier New"));
    f.reportTextEdit->setFont(courier);
    layout->addWidget(f.reportTextEdit, 1);
    f.reportSpacer = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addItem(f.reportSpacer);

    f.infoBarWidget = named<InfoBar>(this, "infoBarWidget");
    layout->addWidget(f.infoBarWidget);
    auto bottom = new QHBoxLayout;
    bottom->addStretch();
    f.processingBtn = named<QPushButton>(this, "processingBtn");
    f.processingBtn->setMinimumWidth(100);
    bottom->addWidget(f.processingBtn);
    bottom->addStretch();
    layout->addLayout(bottom);
}

// Can run again after a language switch. Follow it with setupUI, as the constructor does, since
// the button gets its text there.
void BookVerifyWidget::languageChange()
{
    Form& f = *form;
    setWindowTitle(QString());
    f.label->setText(tr("Book path:"));
    f.inputPathEditWidget->setPlaceholderText(
        tr("Path with extension .bin (Polyglot), .pgn, .edp (text) or .zlv.db3, .epd.db3 (SQLite)"));
    f.inputPathEditWidget->setToolTip(tr("Opening book file"));
    f.inputPathEditWidget->filter =
        tr("All Known Files (*.zlv.db3 *.epd.db3 *.bin *.pgn *.epd);;ZLV (*.zlv.db3);;KELBO-EPD (*.epd.db3);;"
           "SQLite (*.db3);;Polyglot Files (*.bin);;PGN Files (*.pgn);;EPD Files (*.epd);;All files (*.*)");
    f.label_2->setText(tr("Evaluate:"));
    f.checkBox->setText(tr("Mode"));
    f.label_3->setText(tr("Check depth:"));
    f.checkDepthSpinBox->setToolTip(tr("Evaluate at depth. Zero to check all nodes"));
    f.label_4->setText(tr("Engine:"));
    f.label_5->setText(tr("Concurrency:"));
    f.reportLabel->setText(tr("Report:"));
    // Indexed by State, so the order has to match the enum: 0 Start, 1 Stop processing, 2 Aborted,
    // 3 Done.
    stateTexts = QStringList{tr("Start"), tr("Stop processing..."), tr("Aborted!"), tr("Done")};
}

// Refills the list for the variant current at the call. An entry shows the full name and carries
// the configuration's name as its data; verifyBook stores that name, and here it is looked up
// again. When no entry matches, the first one stays selected.
void BookVerifyWidget::setupEngineList()
{
    Form& f = *form;
    const QSignalBlocker engines(f.engineComboBox);
    const QSignalBlocker concurrency(f.concurrencySpinBox);
    f.engineComboBox->clear();
    const QString saved = store() ? store()->value(engineNameKey).toString() : QString();
    const std::set<quorvel::ConfigSelection> kinds{quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine};
    QString current;
    for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::chessVariant, kinds)) {
        const QString name = QString::fromStdString(config->name);
        f.engineComboBox->addItem(QString::fromStdString(config->fullName), name);
        if (name == saved) current = QString::fromStdString(config->fullName);
    }
    if (!current.isEmpty()) f.engineComboBox->setCurrentText(current);
}

// Judges the path first, then applies the state. Whether the button is enabled depends on the path
// alone, also while it serves as the stop button; the path field is locked during processing, so
// the user cannot edit the path into one that would disable it.
void BookVerifyWidget::setupUI()
{
    Form& f = *form;
    // Lower case is for the extension test alone: "Book.PGN" passes as "book.pgn", while
    // verifyBook reads the path again in its own case, which matters on case-sensitive file
    // systems.
    const QString path = f.inputPathEditWidget->getPath().trimmed().toLower();
    if (path.isEmpty()) {
        f.processingBtn->setEnabled(false);
        emit signalMessage(QString(), MsgType::error);
    } else {
        bool accepted = false;
        for (const char* ext : {".pgn", ".epd", ".bin", ".vntr", ".zlv.db3", ".epd.db3"})
            accepted = accepted || path.endsWith(QLatin1String(ext));
        f.processingBtn->setEnabled(accepted);
        emit signalMessage(accepted ? QString()
                                    : tr("Error: input path must have extension .bin (Polyglot), .pgn, .epd (text) or "
                                         ".zlv.db3, .epd.db3 (SQLite)"),
                           MsgType::error);
    }
    // Read once, because the worker may set done at any moment; the text and the locks below then
    // agree. value() gives an empty text for an index outside the list.
    const int s = runState;
    f.processingBtn->setText(stateTexts.value(s));
    f.inputPathEditWidget->setEnabled(s != processing);
    f.engineComboBox->setEnabled(s != processing);
    UiLib::showHorizontalSpacerItem(f.reportSpacer, s != processing);
    f.reportSpacer->invalidate();
}

void BookVerifyWidget::on_processingBtn_clicked(bool)
{
    const int old = runState;
    // Ready 0 becomes processing 1, and a click during a run makes that aborted 2. From aborted or
    // done a click goes back to ready 0, so a new run takes two clicks.
    const int next = old == aborted || old == done ? ready : old + 1;
    // Set before verifyBook is called: the worker starts nothing unless it finds processing here.
    runState = next;
    if (next == processing) {
        verifyBook();
    } else if (next == aborted) {
        emit signalMessage(tr("Aborted"), MsgType::error);
        bookVerifier->stopWorking();
    } else {
        emit signalMessage(QString(), MsgType::success);
    }
    setupUI();
}

// Reads the widgets into a copy that the worker's lambda holds, so later edits to the form do not
// change it. runState has to be processing already, or the worker skips the verification and
// merely asks for a refresh.
void BookVerifyWidget::verifyBook()
{
    Form& f = *form;
    BookVerifyParam param;
    param.variant = quorvel::chessVariant;
    param.bookPath = f.inputPathEditWidget->getPath().trimmed();
    // The configuration's name, not the full name shown.
    param.engineName = f.engineComboBox->currentData().toString();
    param.concurrency = f.concurrencySpinBox->value();
    param.checkDepth = f.checkDepthSpinBox->value();
    param.timeControl = timeControl;

    f.inputPathEditWidget->save();
    if (QSettings* s = store()) {
        s->setValue(concurrencyKey, param.concurrency);
        s->setValue(engineNameKey, param.engineName);
    }
    emit signalMessage(QString(), MsgType::info);

    if (worker.isRunning()) {
        bookVerifier->stopWorking();
        worker.wait();
    }
    worker.start([this, param]() {
        if (runState == processing) {
            bookVerifier->verifyBook(param);
            // A stopped run stays "Aborted!".
            int expected = processing;
            // Test and write are one atomic step, so an abort arriving in between is not
            // overwritten with done.
            runState.compare_exchange_strong(expected, done);
        }
        emit signalSetupUI();
    });
    setupUI();
}

// Blocks the caller. The stop request goes first, or the wait would last until the whole book is
// verified. Signals the worker emits meanwhile are queued and do not wait for this thread.
void BookVerifyWidget::stopLoadingFuture()
{
    if (!worker.isRunning()) return;
    bookVerifier->stopWorking();
    worker.wait();
}

void BookVerifyWidget::on_copyBtn_clicked(bool)
{
    form->reportTextEdit->selectAll();
    const QString text = form->reportTextEdit->toPlainText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void BookVerifyWidget::showMessage(const QString& text, MsgType type)
{
    emit signalMessage(text, type);
}

// Just emits, so it may be called from another thread; onProgress then does the widget work on the
// interface thread.
void BookVerifyWidget::showProgress(long long done_, long long total, bool finished)
{
    emit signalProgress(done_, total, finished);
}

void BookVerifyWidget::onProgress(long long done_, long long total, bool finished)
{
    assertGuiThread("BookVerifyWidget::onProgress");
    form->infoBarWidget->showJobProgress(done_, total, finished);
}
