#include "dbui/main/dbbuilderdlg.h"
#include "gamedb/buildleftovers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/dialogs/windowservices.h"
#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "dbui/keys/encryptkeywidget.h"
#include "panels/tableview/infobar.h"
#include "prefs/database/dboptionwidget.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

QPointer<DbBuilderDlg> theBuilder;

}  // namespace

DbBuilderDlg::DbBuilderDlg(QWidget* parent) : TheWidgetDialog(true, parent, QString())
{
    setObjectName("DbBuilderDlg");
    qRegisterMetaType<MsgType>("MsgType");
    buildForm();
    loadSettings();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "dbbuilder/aot");

    connect(ui.folderCheckBox, &QCheckBox::toggled, this, &DbBuilderDlg::setupUI);
    connect(ui.inputPathEditWdget, &PathEditWidget::signalEditingFinished, this, &DbBuilderDlg::setupUI);
    auto outputChanged = [this] {
        enforceOutputPathExtension();
        setupUI();
    };
    connect(ui.outputPathEditWdget, &PathEditWidget::signalEditingFinished, this, outputChanged);
    connect(ui.taskComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, outputChanged);
    connect(ui.processBtn, &QPushButton::clicked, this, &DbBuilderDlg::on_processBtn_clicked);
    connect(this, &DbBuilderDlg::signalMessage, ui.infoBarWidget, &InfoBar::showMsg, Qt::QueuedConnection);
    connect(this, &DbBuilderDlg::signalProgress, this, &DbBuilderDlg::onProgress, Qt::QueuedConnection);

    languageChange();
}

DbBuilderDlg::~DbBuilderDlg()
{
    // The job calls back into this object: it ends before anything goes.
    isRunning = false;
    job.wait();
}

DbBuilderDlg* DbBuilderDlg::showBuilder(QWidget* parent)
{
    if (!theBuilder) theBuilder = new DbBuilderDlg(parent);
    theBuilder->showDialog();
    return theBuilder;
}

void DbBuilderDlg::buildForm()
{
    auto label = [this](const char* name) {
        QLabel* l = named<QLabel>(this, name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    resize(767, 666);
    auto* layout = new QVBoxLayout(this);
    ui.formWidget = named<QWidget>(this, "formWidget");
    auto* form = new QFormLayout(ui.formWidget);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    ui.label = label("label");
    ui.taskComboBox = named<QComboBox>(ui.formWidget, "taskComboBox");
    ui.taskComboBox->addItems({QString(), QString()});
    form->addRow(ui.label, ui.taskComboBox);

    ui.variantLabel = label("variantLabel");
    auto* variants = new QWidget(ui.formWidget);
    auto* variantRow = new QHBoxLayout(variants);
    variantRow->setContentsMargins(0, 0, 0, 0);
    ui.buttonGroup = new QButtonGroup(this);
    ui.buttonGroup->setObjectName("buttonGroup");
    for (auto [button, name] : {std::pair{&ui.chessRB, "chessRB"}, std::pair{&ui.chess960RB, "chess960RB"},
                                std::pair{&ui.xqRB, "xqRB"}, std::pair{&ui.jeiqiRB, "jeiqiRB"}}) {
        *button = named<QRadioButton>(variants, name);
        ui.buttonGroup->addButton(*button);
        variantRow->addWidget(*button);
    }
    variantRow->addStretch();
    ui.xqRB->hide();
    ui.jeiqiRB->hide();
    ui.chessRB->setChecked(quorvel::chessVariant == quorvel::ChessVariant::standard);
    ui.chess960RB->setChecked(quorvel::chessVariant == quorvel::ChessVariant::chess960);
    form->addRow(ui.variantLabel, variants);

    ui.folderCheckBox = named<QCheckBox>(ui.formWidget, "folderCheckBox");
    form->addRow(QString(), ui.folderCheckBox);

    ui.inputLabel = label("inputLabel");
    ui.inputPathEditWdget = named<PathEditWidget>(ui.formWidget, "inputPathEditWdget");
    ui.inputPathEditWdget->showCheckBox(false);
    form->addRow(ui.inputLabel, ui.inputPathEditWdget);

    ui.outputLabel = label("outputLabel");
    ui.outputPathEditWdget = named<PathEditWidget>(ui.formWidget, "outputPathEditWdget");
    ui.outputPathEditWdget->setMinimumHeight(26);
    ui.outputPathEditWdget->showCheckBox(false);
    ui.outputPathEditWdget->browseMode = 0;
    ui.outputPathEditWdget->showDeleteBtn(true);
    ui.outputPathEditWdget->showViewBtn(true, [this] {
        const QString path = ui.outputPathEditWdget->getPath();
        if (!path.isEmpty() && QFileInfo::exists(path) && WindowServices::instance) {
            WindowServices::instance->openDatabase(path);
        }
    });
    form->addRow(ui.outputLabel, ui.outputPathEditWdget);

    ui.descLabel = label("descLabel");
    ui.descTextEdit = named<QPlainTextEdit>(ui.formWidget, "descTextEdit");
    ui.descTextEdit->setFixedHeight(80);
    form->addRow(ui.descLabel, ui.descTextEdit);

    ui.label_2 = label("label_2");
    ui.encryptKeyWidget = named<EncryptKeyWidget>(ui.formWidget, "encryptKeyWidget");
    ui.encryptKeyWidget->setMinimumSize(100, 40);
    form->addRow(ui.label_2, ui.encryptKeyWidget);

    ui.kelboOptionLabel = label("kelboOptionLabel");
    auto* options = new QWidget(ui.formWidget);
    auto* optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    ui.dbOptionWidget = new DbOptionWidget(options, DbOptionMode::creating);
    ui.dbOptionWidget->setObjectName("dbOptionWidget");
    ui.dbOptionWidget->setMinimumHeight(200);
    optionColumn->addWidget(ui.dbOptionWidget);
    ui.epdOptionWidget = named<QWidget>(options, "epdOptionWidget");
    auto* epdRow = new QHBoxLayout(ui.epdOptionWidget);
    epdRow->setContentsMargins(0, 0, 0, 0);
    ui.noDupCheckBox = named<QCheckBox>(ui.epdOptionWidget, "noDupCheckBox");
    epdRow->addWidget(ui.noDupCheckBox);
    epdRow->addStretch();
    optionColumn->addWidget(ui.epdOptionWidget);
    form->addRow(ui.kelboOptionLabel, options);
    layout->addWidget(ui.formWidget);

    ui.infoBarWidget = named<InfoBar>(this, "infoBarWidget");
    ui.infoBarWidget->showStopBtn(false);
    ui.infoBarWidget->showProgress(false, 0);
    layout->addWidget(ui.infoBarWidget);
    layout->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    ui.processBtn = named<QPushButton>(this, "processBtn");
    ui.processBtn->setMinimumWidth(100);
    ui.processBtn->setDefault(true);
    bottom->addWidget(ui.processBtn);
    bottom->addStretch();
    ui.alwaysOnTopCheckBox = named<QCheckBox>(this, "alwaysOnTopCheckBox");
    bottom->addWidget(ui.alwaysOnTopCheckBox);
    layout->addLayout(bottom);
}

void DbBuilderDlg::loadSettings()
{
    Settings* s = Settings::instance;
    if (!s) return;
    ui.dbOptionWidget->setDbOptionFromStringPtr(&s->db_builder_option);
    ui.inputPathEditWdget->setPath(s->db_builder_input);
    ui.outputPathEditWdget->setPath(s->db_builder_output);
    ui.descTextEdit->setPlainText(s->db_builder_desc);
    ui.encryptKeyWidget->setData(false, s->db_builder_encryptPass);
    ui.folderCheckBox->setChecked(s->db_builder_isfolder);
    ui.noDupCheckBox->setChecked(s->db_builder_nodup);
}

void DbBuilderDlg::saveSettings()
{
    Settings* s = Settings::instance;
    if (!s) return;
    bool encrypt = false;
    ui.encryptKeyWidget->getData(encrypt, s->db_builder_encryptPass);
    s->db_builder_input = ui.inputPathEditWdget->getPath();
    s->db_builder_output = ui.outputPathEditWdget->getPath();
    s->db_builder_desc = ui.descTextEdit->toPlainText();
    s->db_builder_isfolder = ui.folderCheckBox->isChecked();
    s->db_builder_nodup = ui.noDupCheckBox->isChecked();
    s->save();
}

void DbBuilderDlg::languageChange()
{
    setWindowTitle(tr("Database Builder"));
    ui.label->setText(tr("Task:"));
    ui.taskComboBox->setItemText(0, tr("Create New KELBO database from PGN files"));
    ui.taskComboBox->setItemText(1, tr("Create New EPD database from EPD/PGN files"));
    ui.variantLabel->setText(tr("Chess variant:"));
    ui.chessRB->setText(tr("Chess"));
    ui.chess960RB->setText(tr("Chess960"));
    ui.xqRB->setText(tr("Xiangqi"));
    ui.jeiqiRB->setText(tr("Jeiqi"));
    ui.folderCheckBox->setText(tr("Folder (multi PGN/EPD files)"));
    ui.inputLabel->setText(tr("Input:"));
    ui.outputLabel->setText(tr("Output:"));
    ui.descLabel->setText(tr("Description:"));
    ui.descTextEdit->setToolTip(tr("The description will be added into table Info"));
    ui.label_2->setText(tr("Encryption:"));
    ui.kelboOptionLabel->setText(tr("Options:"));
    ui.dbOptionWidget->setToolTip(tr("Options for creating KELBO"));
    ui.noDupCheckBox->setText(tr("No duplicated positions"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    setupUI();
}

void DbBuilderDlg::setupUI()
{
    ui.formWidget->setEnabled(runState != 1);
    const int task = ui.taskComboBox->currentIndex();
    ui.dbOptionWidget->setVisible(task == 0);
    ui.epdOptionWidget->setVisible(task == 1);

    const bool folder = ui.folderCheckBox->isChecked();
    PathEditWidget* input = ui.inputPathEditWdget;
    PathEditWidget* output = ui.outputPathEditWdget;
    input->browseMode = folder ? 2 : 1;
    if (task == 1) {
        input->setPlaceholderText(folder ? tr("A folder of EPD/PGN files") : tr("An EPD/PGN file path"));
        input->filter = folder ? QString()
                               : tr("All known files (*.epd *.pgn);;Extended Position Description (*.epd);;"
                                    "Portable Game Notation (*.pgn);;All Files (*.*)");
        output->setPlaceholderText(tr("A SQLite database path with extension .epd.db3"));
        output->filter = tr("Kelbo Game Database EPD (*.epd.db3);;SQLite database (*.db3);;All Files (*.*)");
    } else {
        input->setPlaceholderText(folder ? tr("A folder of PGN files") : tr("A PGN file path"));
        input->filter = folder ? QString() : tr("Portable Game Notation (*.pgn);;All Files (*.*)");
        output->setPlaceholderText(tr("A SQLite database path with extension .kelbo.db3"));
        output->filter = tr("Kelbo Game Database (*.kelbo.db3);;SQLite database (*.db3);;All Files (*.*)");
    }

    static const char* const buttonTexts[] = {"Process", "Stop", "Done"};
    ui.processBtn->setText(QString::fromLatin1(buttonTexts[std::clamp(runState, 0, 2)]));
    if (runState == 0) {
        ui.infoBarWidget->showMsg(QString());
        ui.infoBarWidget->showProgress(false, 0);
        ui.processBtn->setEnabled(!input->getPath().isEmpty() && !output->getPath().isEmpty());
    } else {
        ui.processBtn->setEnabled(true);
    }
}

void DbBuilderDlg::enforceOutputPathExtension()
{
    QString path = ui.outputPathEditWdget->getPath();
    if (path.isEmpty()) return;
    const kelbo::DbType kind = ui.taskComboBox->currentIndex() == 1 ? kelbo::DbType::epdDb : kelbo::DbType::kelbo;
    if (kelbo::Core::enforceFileExtension(path, kind)) ui.outputPathEditWdget->setPath(path);
}

void DbBuilderDlg::toIdle()
{
    isRunning = false;
    runState = 0;
    setupUI();
}

void DbBuilderDlg::on_processBtn_clicked(bool)
{
    if (runState == 1) stopRequested = true;
    runState = (runState + 1) % 3;
    isRunning = runState == 1;
    setupUI();
    if (!isRunning) return;

    stopRequested = false;
    saveSettings();
    Order order;
    order.task = ui.taskComboBox->currentIndex();
    order.folder = ui.folderCheckBox->isChecked();
    order.input = ui.inputPathEditWdget->getPath();
    order.target = ui.outputPathEditWdget->getPath();
    if (order.input.isEmpty() || order.target.isEmpty()) {
        toIdle();
        return;
    }
    order.targetExisted = QFileInfo::exists(order.target);
    if (order.targetExisted &&
        !prompts::warningQuestion(this, tr("Replace database"),
                                  tr("%1 exists already. Replace it with the new database?\n"
                                     "It is replaced only when the new database has been built.")
                                      .arg(order.target))) {
        toIdle();
        return;
    }

    if (job.isRunning()) {
        isRunning = false;
        job.wait();
        isRunning = true;
    }
    // The job is not running: its record is this thread's to fill.
    if (order.task == 1) {
        paraRecord.optionFlag = ui.noDupCheckBox->isChecked() ? kelbo::opt_remove : 0;
    } else {
        paraRecord = ui.dbOptionWidget->getDbOption();
    }
    paraRecord.desc = ui.descTextEdit->toPlainText();
    paraRecord.chessVariant = quorvel::chessVariant;
    if (ui.chessRB->isChecked()) {
        paraRecord.chessVariant = quorvel::ChessVariant::standard;
    } else if (ui.chess960RB->isChecked()) {
        paraRecord.chessVariant = quorvel::ChessVariant::chess960;
    }
    bool encrypt = false;
    QString key;
    ui.encryptKeyWidget->getData(encrypt, key);
    paraRecord.encryptKey = encrypt ? key : QString();
    paraRecord.task = kelbo::Task::create;
    paraRecord.inputPaths.clear();
    paraRecord.outputPaths.clear();
    buildTask = order.task;
    errorReported = false;
    {
        std::lock_guard<std::mutex> lock(messageMutex);
        lastError.clear();
    }
    order.generation = ++generation;
    job.start([this, order] { runBuild(order); });
    setupUI();
}

void DbBuilderDlg::runBuild(const Order& order)
{
    QStringList inputs;
    if (order.folder) {
        QStringList patterns{"*.pgn", "*.PGN"};
        if (order.task == 1) patterns << "*.epd" << "*.EPD";
        QDirIterator walk(order.input, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) inputs << walk.next();
        if (inputs.isEmpty()) {
            isRunning = false;
            postToGui(this, [this, gen = order.generation] { noInputFile(gen); });
            return;
        }
    } else {
        inputs << order.input;
    }
    const bool perFile = !order.folder && order.task == 0;

    bool failed = false;
    for (const QString& path : inputs) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            showMessage(tr("Error: Cannot read the input file %1").arg(path), MsgType::error);
            failed = true;
        }
    }
    // Built beside the target, so the finished file moves in with one rename.
    const QFileInfo targetInfo(order.target);
    kelbo::removeBuildLeftovers(order.target);
    QTemporaryFile temp(targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".XXXXXX.building");
    temp.setAutoRemove(false);
    QString buildPath;
    if (!failed) {
        if (temp.open()) {
            buildPath = temp.fileName();
            temp.close();
        } else {
            showMessage(tr("Error: Cannot write beside %1").arg(order.target), MsgType::error);
            failed = true;
        }
    }

    if (!failed && isRunning) {
        paraRecord.inputPaths = inputs;
        paraRecord.outputPaths = QStringList{buildPath};
        if (perFile) emit signalProgress(0, fileSize, false);
        if (order.task == 1) {
            createDb_EPD();
        } else {
            createDb_KELBO();
        }
        if (perFile) emit signalProgress(isRunning ? fileSize : 0, fileSize, false);
    }

    const bool stopped = stopRequested || !isRunning;
    const bool built = !failed && !errorReported && !buildPath.isEmpty() && QFileInfo(buildPath).size() > 0;
    if (built && (!stopped || !order.targetExisted)) {
        if (!quorvel::replaceFileDurably(QFile::encodeName(buildPath).toStdString(),
                                         QFile::encodeName(order.target).toStdString())) {
            QFile::remove(buildPath);
            showMessage(tr("Error: Cannot replace %1").arg(order.target), MsgType::error);
        }
    } else {
        if (!buildPath.isEmpty()) QFile::remove(buildPath);
        // The reason stays the last line, with what became of the old file.
        const QString kept = order.targetExisted ? tr(" %1 was left as it was.").arg(order.target) : QString();
        if (built) {
            emit signalMessage(tr("Aborted.") + kept, MsgType::error);
        } else {
            std::lock_guard<std::mutex> lock(messageMutex);
            emit signalMessage((lastError.isEmpty() ? tr("Aborted.") : lastError) + kept, MsgType::error);
        }
    }
    isRunning = false;
    postToGui(this, [this, gen = order.generation] { buildEnded(gen); });
}

void DbBuilderDlg::buildEnded(int ended)
{
    if (ended != generation) return;
    runState = 2;
    setupUI();
    emit signalBuildEnded();
}

void DbBuilderDlg::noInputFile(int ended)
{
    if (ended != generation) return;
    QWidget* parent = WindowServices::parentWidget();
    prompts::warning(parent ? parent : this, tr("No input file"),
                     tr("Error: There is not any input file in the folder"));
    toIdle();
    emit signalBuildEnded();
}

int64_t DbBuilderDlg::gamesAdded()
{
    if (buildTask == 1) {
        std::lock_guard<std::mutex> lock(epdRecordMutex);
        return gameCnt;
    }
    std::lock_guard<std::mutex> lock(gameIdMutex);
    return gameCnt;
}

void DbBuilderDlg::printStats(bool done)
{
    const int64_t elapsed = (getNow() - startTime) / 1000000 + 1;
    const QString elapsedText =
        QString::fromStdString(quorvel::secondToClockString(static_cast<int>(elapsed / 1000), ":"));
    const bool stopped = stopRequested;
    const QString head = stopped ? tr("Aborted.") : done ? tr("Completed.") : tr("Creating...");
    const QString speed = UiLib::numberToStringWithKM(gamesAdded() * 1000 / elapsed);
    const int inputCount = paraRecord.inputPaths.size();
    const QString filePart = inputCount > 1 ? tr("File: %1 of %2. ").arg(fileCnt).arg(inputCount) : QString();
    QString text = head + tr(" %1#games: %2, elapsed: %3, speed: %4 games/s")
                              .arg(filePart, QLocale().toString(static_cast<qlonglong>(processedGameCnt.load())),
                                   elapsedText, speed);
    // The games themselves are in the error list.
    const QString errors = done ? errorSummary() : QString();
    if (!errors.isEmpty()) text += ", " + errors;
    const QString unkept = done ? unkeptSummary() : QString();
    if (!unkept.isEmpty()) text += ", " + unkept;
    emit signalMessage(text, stopped ? MsgType::error : done ? MsgType::success : MsgType::info);
}

void DbBuilderDlg::showMessage(const QString& text, MsgType type)
{
    if (type == MsgType::error) {
        std::lock_guard<std::mutex> lock(messageMutex);
        lastError = text;
        errorReported = true;
    }
    emit signalMessage(text, type);
}

void DbBuilderDlg::showProgress(long long done, long long total, bool finished)
{
    emit signalProgress(done, total, finished);
}

void DbBuilderDlg::onProgress(long long done, long long total, bool finished)
{
    assertGuiThread("DbBuilderDlg::onProgress");
    ui.infoBarWidget->showProgress(total > 0, static_cast<int>(done * 100 / std::max(total, 1LL)));
    if (finished) {
        QTimer::singleShot(2000, this, [this] { ui.infoBarWidget->showProgress(false, 100); });
    }
}

void DbBuilderDlg::closeEvent(QCloseEvent* event)
{
    saveSettings();
    isRunning = false;
    job.wait();
    TheWidgetDialog::closeEvent(event);
}
