/*
 * Collects the engine data in a form, hands the probe to jsonMaker and reports how it went. The
 * constructor fills the form from a copied or blank configuration, and accept() starts a
 * one-engine or a folder run. The detector's callbacks don't touch the widgets; they emit signals
 * whose slots update the form on the GUI thread. The detecting flag ties the parts together:
 * updateUI() locks fields by it, and accept(), showStage() and timerEvent() test it. A successful
 * run ends in detectionCompleted(), which closes the dialog.
 */
#include "app/dialogs/addenginedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/base/enums.h"
#include "engine/configs/configmng.h"
#include "uikit/country/countrymng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

bool AddEngineDialog::preferOneEngine = false;

namespace {

const char* const engineFolderKey = "engineFolderLineEdit";
const char* const enginePathKey = "path/engine";

QSettings* settingsStore()
{
    return Settings::instance ? Settings::instance->settings : nullptr;
}

QLabel* caption(const char* name, QWidget* parent)
{
    auto label = named<QLabel>(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Adding the widgets to the layout makes holder their parent, so hiding the row hides its
// contents. With stretch the spare width goes to the right end instead of the widgets.
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets, bool stretch)
{
    auto holder = new QWidget(parent);
    auto layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) layout->addWidget(w);
    if (stretch) layout->addStretch(1);
    return holder;
}

PathEditWidget* pathBox(QWidget* parent, const char* name, int browseMode)
{
    auto box = named<PathEditWidget>(parent, name);
    box->showCheckBox(false);
    box->browseMode = browseMode;
    return box;
}

}  // namespace

// Compares the paths found with the configured commands as exact strings. With 5 executables in
// the folder, 2 of them already configured, the result is 3. An empty folder name gives 0 without
// a scan.
int countNewEngines(const QString& folder)
{
    if (folder.isEmpty()) return 0;
    std::set<std::string> known;
    for (const quorvel::Config* c : quorvel::configMng.configList(
             quorvel::ChessVariant::unknown,
             {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::wb, quorvel::ConfigSelection::mix})) {
        if (!c->command.empty()) known.insert(c->command);
    }
    int count = 0;
    for (const std::string& path : quorvel::JsonMaker::listExcecutablePaths(folder.toStdString())) {
        if (!known.count(path)) ++count;
    }
    return count;
}

// A null or invalid config_ means adding an engine. Otherwise the form edits a copy and
// modifiedConfig keeps pointing to the caller's entry, which must outlive the dialog because later
// steps read its name. The callbacks and connections are in place before the delayed accept() can
// start a run.
AddEngineDialog::AddEngineDialog(QWidget* parent, quorvel::Config* config_, QString path,
                                 quorvel::Protocol protocol, int elo)
    : MyDialog(parent, QString()), initialPath(path)
{
    buildForm();

    if (countryMng.countryNames.isEmpty()) countryMng.init();
    ui.countryComboBox->addItem(QString());
    ui.countryComboBox->addItems(countryMng.countryNames);

    if (QSettings* store = settingsStore()) {
        ui.engineFolderPathEditWidget->setPath(store->value(engineFolderKey).toString());
    }

    // Row 0 is the automatic choice. It must stay first: languageChange() writes its text and
    // acceptForOne() tests for index 0.
    ui.protocolComboBox->addItem(QString());
    for (const std::string& name : quorvel::protocolList()) {
        ui.protocolComboBox->addItem(QString::fromStdString(name));
    }
    if (protocol == quorvel::Protocol::uci || protocol == quorvel::Protocol::wb) {
        ui.protocolComboBox->setCurrentText(QString::fromStdString(quorvel::nameFromProtocol(protocol)));
    }

    if (config_ && config_->isValid()) {
        modifiedConfig = config_;
        // The form edits a copy: the list's own entry changes only when
        // the probe answers.
        config = new quorvel::Config(*config_);
        ui.protocolComboBox->setCurrentText(QString::fromStdString(quorvel::nameFromProtocol(config->protocol)));
        ui.nameLineEdit->setText(QString::fromStdString(config->name));
        ui.enginePathEditWidget->setPath(QString::fromStdString(config->command));
        ui.workingFolderPathEditWidget->setPath(QString::fromStdString(config->workingFolder));
        ui.logoPathEditWidget->setPath(QString::fromStdString(config->logo));
        ui.countryComboBox->setCurrentText(countryMng.getCountryName(QString::fromStdString(config->countryCode)));
        QStringList lines;
        for (const std::string& line : config->initStrings) lines << QString::fromStdString(line);
        ui.initStringTextEdit->setPlainText(lines.join("\n"));
        preferOneEngine = true;
    } else {
        ui.enginePathEditWidget->setSavingKey(enginePathKey);
        config = new quorvel::Config();
    }

    // Comes after the stored folder was loaded, so a folder passed by the caller replaces it.
    if (!path.isEmpty() && QFileInfo(path).isDir()) ui.engineFolderPathEditWidget->setPath(path);
    // buildForm() left "All" checked; this moves the choice to "One" unless path is a folder and
    // preferOneEngine is false. The toggled handlers are connected only afterwards, so the opening
    // choice doesn't overwrite preferOneEngine.
    if (path.isEmpty() || !QFileInfo(path).isDir() || preferOneEngine) ui.oneRadioButton->setChecked(true);

    connect(ui.oneRadioButton, &QRadioButton::toggled, this, [this](bool) {
        preferOneEngine = true;
        updateUI();
    });
    connect(ui.allRadioButton, &QRadioButton::toggled, this, [this](bool) {
        preferOneEngine = false;
        updateUI();
    });
    ui.progressBar->setRange(0, 0);

    // The caller's elo only fills a gap: with 2500 passed in, a configuration at 0 becomes 2500
    // and one at 2700 stays as it is. Values of 100 or less are ignored.
    if (config->elo == 0 && elo > 100) config->elo = elo;
    showColor();

    // The request signals can be emitted on the detector's thread. Qt's automatic connection then
    // queues the calls, so the slots run on the GUI thread.
    connect(this, &AddEngineDialog::requestClose, this, &AddEngineDialog::doClose);
    connect(this, &AddEngineDialog::requestUpdateUI, this, &AddEngineDialog::updateUI);
    connect(ui.nameLineEdit, &QLineEdit::textChanged, this, &AddEngineDialog::updateUI);
    connect(this, &AddEngineDialog::signalShowErrorMsg, this, &AddEngineDialog::showErrorMsg);
    connect(this, &AddEngineDialog::requestUpdateProgress, this, &AddEngineDialog::updateProgress);
    connect(this, &AddEngineDialog::requestShowStage, this, &AddEngineDialog::showStage);
    connect(ui.enginePathEditWidget, &PathEditWidget::signalEditingFinished, this, [this] {
        detectWorkingFolder();
        detectLogo();
        updateUI();
    });
    for (PathEditWidget* box : {ui.engineFolderPathEditWidget, ui.workingFolderPathEditWidget, ui.logoPathEditWidget}) {
        connect(box, &PathEditWidget::signalEditingFinished, this, &AddEngineDialog::updateUI);
    }
    connect(ui.colorLabel, &ClickableLabel::clicked, this, &AddEngineDialog::colorPickup);
    if (modifiedConfig) ui.choiceRow->hide();

    jsonMaker.completionFunc = [this](const std::vector<quorvel::Config>& results) { detectionCompleted(results); };
    languageChange();
    updateUI();
    // Runs for the dialog's whole life; timerEvent() ignores the ticks outside a one-engine run.
    secondTimerId = startTimer(1000, Qt::CoarseTimer);

    // A given path starts the run by itself. The delay lets the constructor return first, and with
    // this as the context object the call is dropped if the dialog is destroyed earlier.
    if (!path.isEmpty()) {
        setExecutable(path);
        QTimer::singleShot(50, this, [this] { accept(); });
    }
}

AddEngineDialog::~AddEngineDialog()
{
    // Waits for a tick in progress: no callback reaches the dialog after this.
    jsonMaker.shutdown();
    if (secondTimerId >= 0) {
        killTimer(secondTimerId);
        secondTimerId = -1;
    }
    // Freed only after the shutdown, because build() was handed this pointer for a one-engine run.
    delete config;
}

void AddEngineDialog::buildForm()
{
    setAcceptDrops(true);
    auto main = new QVBoxLayout(this);

    ui.detectLabel = caption("detectLabel", this);
    ui.oneRadioButton = named<QRadioButton>(this, "oneRadioButton");
    ui.allRadioButton = named<QRadioButton>(this, "allRadioButton");
    ui.allRadioButton->setChecked(true);
    // Both radio buttons end up under the same parent, which makes them exclusive: checking one
    // unchecks the other.
    ui.choiceRow = row(this, {ui.detectLabel, ui.oneRadioButton, ui.allRadioButton}, true);
    ui.choiceRow->setObjectName("choiceRow");
    main->addWidget(ui.choiceRow);

    ui.folderGroup = named<QWidget>(this, "folderGroup");
    auto folderLayout = new QVBoxLayout(ui.folderGroup);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    ui.engineFolderLabel = caption("engineFolderLabel", ui.folderGroup);
    ui.engineFolderPathEditWidget = pathBox(ui.folderGroup, "engineFolderPathEditWidget", 2);
    folderLayout->addWidget(row(ui.folderGroup, {ui.engineFolderLabel, ui.engineFolderPathEditWidget}, false));
    ui.concurrencyLabel = caption("concurrencyLabel", ui.folderGroup);
    ui.concurrencySpinBox = named<QSpinBox>(ui.folderGroup, "concurrencySpinBox");
    ui.concurrencySpinBox->setRange(1, 1000);
    ui.concurrencySpinBox->setValue(4);
    ui.concurrencySpinBox->setMinimumWidth(60);
    ui.concurrencyHelpLabel = named<QLabel>(ui.folderGroup, "concurrencyHelpLabel");
    ui.concurrencyHelpLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderLayout->addWidget(
        row(ui.folderGroup, {ui.concurrencyLabel, ui.concurrencySpinBox, ui.concurrencyHelpLabel}, true));
    main->addWidget(ui.folderGroup);

    ui.oneGroup = named<QWidget>(this, "oneGroup");
    auto oneLayout = new QVBoxLayout(ui.oneGroup);
    oneLayout->setContentsMargins(0, 0, 0, 0);
    ui.protocolLabel = caption("protocolLabel", ui.oneGroup);
    ui.protocolComboBox = named<QComboBox>(ui.oneGroup, "protocolComboBox");
    ui.protocolComboBox->setMinimumWidth(100);
    oneLayout->addWidget(row(ui.oneGroup, {ui.protocolLabel, ui.protocolComboBox}, true));
    ui.pathLabel = caption("pathLabel", ui.oneGroup);
    ui.enginePathEditWidget = pathBox(ui.oneGroup, "enginePathEditWidget", 1);
    oneLayout->addWidget(row(ui.oneGroup, {ui.pathLabel, ui.enginePathEditWidget}, false));
    ui.nameLabel = caption("nameLabel", ui.oneGroup);
    ui.nameLineEdit = named<QLineEdit>(ui.oneGroup, "nameLineEdit");
    oneLayout->addWidget(row(ui.oneGroup, {ui.nameLabel, ui.nameLineEdit}, false));
    ui.folderLabel = caption("folderLabel", ui.oneGroup);
    ui.workingFolderPathEditWidget = pathBox(ui.oneGroup, "workingFolderPathEditWidget", 2);
    oneLayout->addWidget(row(ui.oneGroup, {ui.folderLabel, ui.workingFolderPathEditWidget}, false));
    ui.logoLabel = caption("logoLabel", ui.oneGroup);
    ui.logoPathEditWidget = pathBox(ui.oneGroup, "logoPathEditWidget", 1);
    ui.logoPathEditWidget->setImageFilter();
    oneLayout->addWidget(row(ui.oneGroup, {ui.logoLabel, ui.logoPathEditWidget}, false));
    ui.colorLbl = caption("colorLbl", ui.oneGroup);
    ui.colorLabel = named<ClickableLabel>(ui.oneGroup, "colorLabel");
    ui.colorLabel->setMinimumWidth(30);
    ui.colorLabel->setMaximumWidth(50);
    ui.countryLabel = named<QLabel>(ui.oneGroup, "countryLabel");
    ui.countryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.countryComboBox = named<QComboBox>(ui.oneGroup, "countryComboBox");
    ui.countryComboBox->setMinimumWidth(80);
    ui.countryComboBox->setMaximumWidth(180);
    oneLayout->addWidget(row(ui.oneGroup, {ui.colorLbl, ui.colorLabel, ui.countryLabel, ui.countryComboBox}, true));
    ui.initLabel = caption("initLabel", ui.oneGroup);
    ui.initLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ui.initStringTextEdit = named<QPlainTextEdit>(ui.oneGroup, "initStringTextEdit");
    ui.initStringTextEdit->setMaximumHeight(120);
    oneLayout->addWidget(row(ui.oneGroup, {ui.initLabel, ui.initStringTextEdit}, false));
    main->addWidget(ui.oneGroup);

    ui.workingLabel = named<QLabel>(this, "workingLabel");
    ui.progressBar = named<QProgressBar>(this, "progressBar");
    main->addWidget(row(this, {ui.workingLabel, ui.progressBar}, false));
    ui.errorLabel = named<QLabel>(this, "errorLabel");
    ui.errorLabel->setAlignment(Qt::AlignCenter);
    ui.errorLabel->setStyleSheet("color: red");
    ui.errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(ui.errorLabel);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    main->addWidget(ui.buttonBox);
}

void AddEngineDialog::languageChange()
{
    setWindowTitle(modifiedConfig ? tr("Modify Engine") : tr("Add Engine"));
    setToolTip(tr("Drag and drop file, folder here"));
    ui.detectLabel->setText(tr("Detect:"));
    ui.oneRadioButton->setText(tr("One"));
    ui.allRadioButton->setText(tr("All engines in a main folder"));
    ui.allRadioButton->setToolTip(tr("Engines can be in their own sub folders"));
    ui.engineFolderLabel->setText(tr("Main folder:"));
    ui.engineFolderPathEditWidget->setPlaceholderText(tr("Includes subfolders"));
    ui.concurrencyLabel->setText(tr("Concurrency:"));
    ui.concurrencySpinBox->setToolTip(tr("Could be more than total of cores"));
    ui.concurrencyHelpLabel->setText(tr("(detect multi engines at once)"));
    ui.protocolLabel->setText(tr("Protocol:"));
    ui.protocolComboBox->setItemText(0, tr("Auto detect"));
    ui.pathLabel->setText(tr("Engine file:"));
    ui.enginePathEditWidget->setPlaceholderText(tr("Must fill"));
    ui.nameLabel->setText(tr("Name:"));
    ui.nameLineEdit->setToolTip(tr("Name of the engine, let empty for auto detecting"));
    ui.nameLineEdit->setPlaceholderText(tr("Let empty for auto detecting"));
    ui.folderLabel->setText(tr("Working folder:"));
    ui.workingFolderPathEditWidget->setPlaceholderText(tr("Let empty for auto filling"));
    ui.logoLabel->setText(tr("Logo:"));
    ui.logoPathEditWidget->setPlaceholderText(tr("Let empty for auto detecting"));
    ui.colorLbl->setText(tr("Color:"));
    ui.countryLabel->setText(tr("Country:"));
    ui.initLabel->setText(tr("Init strings:"));
    // During a run this label shows the protocol and the seconds, which a language change would
    // otherwise overwrite.
    if (!detecting) ui.workingLabel->setText(tr("Detecting..."));
}

void AddEngineDialog::setExecutable(QString path)
{
    ui.enginePathEditWidget->setPath(QDir::toNativeSeparators(path));
    detectWorkingFolder();
    detectLogo();
}

// Brings the form in line with the chosen mode and the detecting flag. It also clears the error
// line, so a message must be shown after this call, not before. OK needs an idle dialog and a path
// in the field of the current mode.
void AddEngineDialog::updateUI()
{
    const bool one = ui.oneRadioButton->isChecked();
    ui.oneGroup->setVisible(one);
    ui.folderGroup->setVisible(!one);
    const QString path = one ? ui.enginePathEditWidget->getPath() : ui.engineFolderPathEditWidget->getPath();
    const bool idle = !detecting;
    UiLib::setEnabledItems(idle, {ui.detectLabel, ui.oneRadioButton, ui.allRadioButton, ui.nameLineEdit,
                                  ui.enginePathEditWidget, ui.workingFolderPathEditWidget, ui.logoPathEditWidget,
                                  ui.colorLbl, ui.colorLabel, ui.countryLabel, ui.countryComboBox,
                                  ui.protocolComboBox, ui.engineFolderLabel, ui.engineFolderPathEditWidget,
                                  ui.concurrencyLabel, ui.concurrencySpinBox, ui.concurrencyHelpLabel});
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!path.isEmpty() && idle);
    ui.progressBar->setVisible(!idle);
    ui.workingLabel->setVisible(!idle);
    ui.errorLabel->clear();
    ui.errorLabel->hide();
    adjustSize();
}

// Calls the base version, because the overridden accept() would start another run instead of
// closing.
void AddEngineDialog::doClose()
{
    QDialog::accept();
}

// Starts a run instead of closing; doClose() closes the dialog after a successful one. The
// detecting test keeps a second OK, or the constructor's delayed call, from starting a run on top
// of another.
void AddEngineDialog::accept()
{
    if (detecting) return;
    if (ui.oneRadioButton->isChecked()) {
        acceptForOne();
    } else {
        acceptForAll();
    }
}

void AddEngineDialog::showErrorMsg(QString msg)
{
    UiLib::showMsg(ui.errorLabel, msg, MsgType::error);
}

void AddEngineDialog::showColor()
{
    ui.colorLabel->setColor(config->color, false);
}

// Writes to config at once, since createEngineConfiguration() doesn't handle the colour. A
// cancelled picker returns an invalid colour and changes nothing.
void AddEngineDialog::colorPickup()
{
    const QColor picked = prompts::colour(this, QColor::fromRgba(config->color));
    if (!picked.isValid()) return;
    // Keeps the lower 24 bits and makes the alpha byte opaque: a picked 0x123456 is stored as
    // 0xff123456.
    config->color = 0xff000000u | (picked.rgb() & 0x00ffffffu);
    showColor();
}

void AddEngineDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Uses the first dropped item with a local path and ignores the rest; remote items give an empty
// path and are skipped. A file switches to "One", anything else is taken as a folder and switches
// to "All".
void AddEngineDialog::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        if (QFileInfo(path).isFile()) {
            ui.oneRadioButton->setChecked(true);
            ui.enginePathEditWidget->setPath(path);
            setExecutable(path);
        } else {
            ui.allRadioButton->setChecked(true);
            ui.engineFolderPathEditWidget->setPath(path);
        }
        updateUI();
        return;
    }
}

// Keeps a folder that is already filled in. Otherwise /games/fox/fox.exe gives /games/fox.
void AddEngineDialog::detectWorkingFolder()
{
    const QString engine = ui.enginePathEditWidget->getPath();
    if (!ui.workingFolderPathEditWidget->getPath().isEmpty() || engine.isEmpty()) return;
    ui.workingFolderPathEditWidget->setPath(QDir::toNativeSeparators(QFileInfo(engine).absolutePath()));
}

// Searches the engine's own folder and keeps a logo that is already filled in. A single image is
// taken whatever its name. Among several, the first one in name order that starts with the
// engine's base name wins, and without such a match the first image is used.
void AddEngineDialog::detectLogo()
{
    const QString engine = ui.enginePathEditWidget->getPath();
    if (!ui.logoPathEditWidget->getPath().isEmpty() || engine.isEmpty()) return;
    const QFileInfo info(engine);
    const QString folder = info.absolutePath();
    QDir dir(folder);
    dir.setNameFilters({"*.png", "*.gif", "*.tiff", "*.svg", "*.bm", "*.bmp", "*.jpg", "*.jpeg"});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList names = dir.entryList();
    if (names.isEmpty()) return;
    QString chosen = names.first();
    if (names.size() > 1) {
        // The base name ends at the first dot: fox.v2.exe gives fox, so fox_logo.png is preferred
        // to banner.png. The prefix test is case-sensitive, so Fox_logo.png would not match.
        const QString base = info.fileName().section('.', 0, 0);
        for (const QString& name : names) {
            if (name.startsWith(base, Qt::CaseSensitive)) {
                chosen = name;
                break;
            }
        }
    }
    ui.logoPathEditWidget->setPath(QDir::toNativeSeparators(folder + "/" + chosen));
}

// Overwrites only the fields set here; others, such as elo and color, keep what the constructor or
// colorPickup() gave them. The name is not checked here, acceptForOne() does that first.
void AddEngineDialog::createEngineConfiguration(const QString& protocolText)
{
    config->name = ui.nameLineEdit->text().toStdString();
    config->command = ui.enginePathEditWidget->getPath().toStdString();
    config->workingFolder = ui.workingFolderPathEditWidget->getPath().toStdString();
    config->logo = ui.logoPathEditWidget->getPath().toStdString();
    config->protocol = quorvel::protocolFromString(protocolText.toStdString());
    config->countryCode = countryMng.getCode(ui.countryComboBox->currentText()).toStdString();
    config->detailsPending = false;
    config->initStrings.clear();
    const QString text = ui.initStringTextEdit->toPlainText();
    // Splitting an empty text would still give one empty string, hence the test. Blank lines
    // within the text are kept: three lines with a blank one in the middle give three init
    // strings.
    if (!text.isEmpty()) {
        for (const QString& line : text.split('\n', Qt::KeepEmptyParts)) {
            config->initStrings.push_back(line.toStdString());
        }
    }
}

void AddEngineDialog::acceptForOne()
{
    const QString name = ui.nameLineEdit->text();
    // A modified engine may keep its own name. Without this test it would be refused as a
    // duplicate of its own entry in the list.
    const bool keepsName = modifiedConfig && name.toStdString() == modifiedConfig->name;
    if (!keepsName && quorvel::configMng.isNameExistent(name.toStdString())) {
        prompts::warning(this, tr("Error: Duplicated name"), tr("This name is already existent"));
        return;
    }

    detectLogo();
    // How long a probe takes depends on the engine: the bar only says it is
    // busy, the label which protocol is tried and for how long.
    ui.progressBar->setRange(0, 0);
    probeSeconds = 0;
    stageName.clear();
    showProbeTime();
    // Decides only which error text detectionCompleted() shows when nothing answered.
    protocolSelected = ui.protocolComboBox->currentIndex() != 0;
    detecting = true;
    updateUI();

    createEngineConfiguration(ui.protocolComboBox->currentText());
    // Set even when the name is unchanged; detectionCompleted() compares it with the results to
    // decide whether the old entry goes.
    renamedFrom = modifiedConfig ? modifiedConfig->name : std::string();
    jsonMaker.progressFunc = nullptr;
    jsonMaker.stageFunc = [this](quorvel::Protocol trying) { emit requestShowStage(static_cast<int>(trying)); };
    oneEngineProgress = true;
    jsonMaker.build(config);
}

// Probes the new executables of a folder. An empty path, or a folder with nothing new, ends with a
// message before detecting is set, so the form stays usable.
void AddEngineDialog::acceptForAll()
{
    oneEngineProgress = false;
    const QString folder = ui.engineFolderPathEditWidget->getPath();
    if (folder.isEmpty()) {
        showErrorMsg(tr("Error: The folder is empty!"));
        return;
    }
    if (QSettings* store = settingsStore()) store->setValue(engineFolderKey, folder);
    showErrorMsg(QString());

    // The detector starts nothing (and never calls back) for a folder with
    // nothing new in it: say so at once instead of waiting for ever.
    if (countNewEngines(folder) == 0) {
        showErrorMsg(tr("No new engine found in the folder %1.").arg(folder));
        return;
    }

    // jsonMaker is reused between runs, so the stage callback of an earlier one-engine run is
    // removed here.
    jsonMaker.stageFunc = nullptr;
    ui.workingLabel->setText(tr("Detecting..."));
    // Both counts are stored before the signal goes out. The slot reads the newest values, so
    // several queued signals just repaint the latest state.
    jsonMaker.progressFunc = [this](int done, int total) {
        progressDone = done;
        progressTotal = total;
        emit requestUpdateProgress();
    };
    protocolSelected = false;
    renamedFrom.clear();
    detecting = true;
    updateUI();
    // Shows an empty bar until the first progress call, when updateProgress() replaces the 100
    // with the reported total.
    ui.progressBar->setRange(0, 100);
    ui.progressBar->setValue(0);
    jsonMaker.build(folder.toStdString(), ui.concurrencySpinBox->value());
}

void AddEngineDialog::updateProgress()
{
    ui.progressBar->setRange(0, progressTotal);
    ui.progressBar->setValue(progressDone);
}

// A queued stage can arrive after its run has ended and is then dropped. Any protocol other than
// wb is shown as UCI. The seconds are not reset here, so they count the whole run and not the
// current protocol.
void AddEngineDialog::showStage(int protocol)
{
    if (!detecting || !oneEngineProgress) return;
    stageName = static_cast<quorvel::Protocol>(protocol) == quorvel::Protocol::wb ? tr("WinBoard") : tr("UCI");
    showProbeTime();
}

void AddEngineDialog::showProbeTime()
{
    ui.workingLabel->setText(stageName.isEmpty() ? tr("Starting the engine... %1 s").arg(probeSeconds)
                                                 : tr("Trying %1... %2 s").arg(stageName).arg(probeSeconds));
}

// The timer is not restarted for a run, so the first tick can come less than a second after the
// start. The count shown is approximate.
void AddEngineDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != secondTimerId || !oneEngineProgress || !detecting) return;
    probeSeconds++;
    showProbeTime();
}

// An empty result keeps the dialog open with an error and leaves the list alone. Otherwise the old
// entry of a renamed engine is removed, listeners are told of the change and the dialog closes.
void AddEngineDialog::detectionCompleted(const std::vector<quorvel::Config>& results)
{
    // Cleared before requestUpdateUI goes out, or updateUI() would keep the form locked. The error
    // signal has to follow that request, because queued slots run in order and updateUI() clears
    // the error line.
    detecting = false;
    jsonMaker.shutdown();
    emit requestUpdateUI();

    if (results.empty()) {
        emit signalShowErrorMsg(protocolSelected ? tr("Error: This engine doesn't support the selected protocol!")
                                                 : tr("Error: This engine doesn't support any protocol!"));
        return;
    }

    // A renamed engine was answered under its new name; the entry under the
    // old one goes, so the list holds it once.
    if (!renamedFrom.empty()) {
        const std::string oldKey = quorvel::ConfigMng::toKey(renamedFrom);
        // Names are compared by key. If Alpha was modified and the results hold only Beta, Alpha
        // is removed and the list saved; if they still hold Alpha, nothing is removed.
        const bool kept = std::any_of(results.begin(), results.end(), [&oldKey](const quorvel::Config& c) {
            return quorvel::ConfigMng::toKey(c.name) == oldKey;
        });
        if (!kept && quorvel::configMng.remove(renamedFrom)) quorvel::configMng.save();
    }

    emit signalEngineAdded();
    emit requestClose();
    CustomEventMng::doEmitCustomEvent(CustomEventType::engineListChanged, 0);
}
