/*
 * A single button drives a cycle of ready, processing and finished, and setupUI redraws the form
 * from that state and the controls. Starting a run copies the controls into an Order on the GUI
 * thread; a worker then waits for runMutex, loads the Order into the maker's inherited fields and
 * calls createBook. Reports come back from the worker through queued signals or posted calls,
 * because widgets may be touched only on the GUI thread. Runs are numbered, and comparing a run's
 * number with activeGeneration and generation tells whether it may start and whether its end still
 * matters.
 */
#include "booktools/builder/bookbuilderwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "app/dialogs/thewidgetdialog.h"
#include "book/base/booktypes.h"
#include "dbui/keys/encryptkeywidget.h"
#include "panels/tableview/infobar.h"
#include "prefs/books/bookinstaller.h"
#include "uikit/jobs/guithread.h"
#include "uikit/jobs/jobthread.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

// Holds plain pointers that own nothing: the widgets belong to their Qt parents and go with them.
// The pointers are null until buildForm has run, so no method that reads ui may be called before
// it.
struct BookBuilderWidget::Form {
    QWidget* mainWidget = nullptr;
    QLabel* inputTitle = nullptr;
    QLabel* outputTitle = nullptr;
    QLabel* taskLabel = nullptr;
    QComboBox* taskComboBox = nullptr;
    QLabel* inputLabel = nullptr;
    PathEditWidget* inputPathEditWidget = nullptr;
    QLabel* conditionLabel = nullptr;
    QWidget* conditionWidget = nullptr;
    QLabel* playerScoreLabel = nullptr;
    QSpinBox* playerScoreSpinBox = nullptr;
    QLabel* gameLenLabel = nullptr;
    QSpinBox* gameLenSpinBox = nullptr;
    QLabel* gameRepeatLabel = nullptr;
    QSpinBox* gameRepeatSpinBox = nullptr;
    QLabel* noresultLabel = nullptr;
    // The index is what counts, not the text: 0 ignore, 1 win, 2 draw, 3 loss. It goes into the
    // settings as it is and picks the option bit in setupParams.
    QComboBox* noresultComboBox = nullptr;
    QLabel* cpuLabel = nullptr;
    QSpinBox* cpuSpinBox = nullptr;
    QLabel* formatLabel = nullptr;
    QWidget* formatWidget = nullptr;
    QRadioButton* zlvFormatRB = nullptr;
    QRadioButton* polyglotFormatRadioButton = nullptr;
    QRadioButton* pgnFormatRadioButton = nullptr;
    QRadioButton* epdFormatRadioButton = nullptr;
    QLabel* outputLabel = nullptr;
    PathEditWidget* outputPathEditWidget = nullptr;
    QLabel* extractLenLabel = nullptr;
    QWidget* extractWidget = nullptr;
    QSpinBox* extractLenSpinBox = nullptr;
    QLabel* randomDeltaLenLabel = nullptr;
    QSpinBox* randomDeltaLenSpinBox = nullptr;
    QCheckBox* noDuplicationCheckBox = nullptr;
    QLabel* factorLabel = nullptr;
    QWidget* factorWidget = nullptr;
    QLabel* winFactorLabel = nullptr;
    QSpinBox* winFactorSpinBox = nullptr;
    QLabel* drawFactorLabel = nullptr;
    QSpinBox* drawFactorSpinBox = nullptr;
    QLabel* lossFactorLabel = nullptr;
    QSpinBox* lossFactorSpinBox = nullptr;
    QLabel* encryptLabel = nullptr;
    EncryptKeyWidget* encryptKeyWidget = nullptr;
    QLabel* createIndexLabel = nullptr;
    QCheckBox* createIndexCheckBox = nullptr;
    InfoBar* infoBarWidget = nullptr;
    QPushButton* processingBtn = nullptr;
};

// The order of the steps matters: buildForm creates the controls, languageChange fills in texts
// for items that must already exist, and read loads the stored values before the connections are
// made, so that loading does not count as editing by the user.
BookBuilderWidget::BookBuilderWidget(QWidget* parent) : QWidget(parent), ui(new Form)
{
    // A queued signal stores copies of its arguments, and Qt must know the type by name to do that
    // for signalMessage.
    qRegisterMetaType<MsgType>("MsgType");
    buildForm();
    languageChange();
    read();
    ui->randomDeltaLenLabel->setToolTip(ui->randomDeltaLenSpinBox->toolTip());

    for (PathEditWidget* box : {ui->inputPathEditWidget, ui->outputPathEditWidget}) {
        // The first finished edit of either path box turns on the red marking of empty paths for
        // the rest of the widget's life.
        connect(box, &PathEditWidget::signalEditingFinished, this, [this] {
            pathsUsed = true;
            setupUI();
        });
    }
    connect(ui->taskComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BookBuilderWidget::setupUI);
    for (QSpinBox* box : {ui->winFactorSpinBox, ui->drawFactorSpinBox, ui->lossFactorSpinBox, ui->gameLenSpinBox,
                          ui->extractLenSpinBox}) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &BookBuilderWidget::setupUI);
    }
    for (QRadioButton* button : {ui->zlvFormatRB, ui->polyglotFormatRadioButton, ui->pgnFormatRadioButton,
                                 ui->epdFormatRadioButton}) {
        // The clicked signal comes from user action and not from setChecked, so a format set by
        // code does not rewrite the output path.
        connect(button, &QRadioButton::clicked, this, [this](bool checked) {
            changeFileExtension();
            if (checked) setupUI();
        });
    }
    // These three signals can be emitted on a worker thread. The queued connection delivers them
    // in the GUI thread's event loop, where the receivers may touch widgets.
    connect(this, &BookBuilderWidget::signalMessage, ui->infoBarWidget, &InfoBar::showMsg, Qt::QueuedConnection);
    connect(this, &BookBuilderWidget::signalProgress, this, &BookBuilderWidget::onProgress, Qt::QueuedConnection);
    connect(this, &BookBuilderWidget::signalSetupUI, this, &BookBuilderWidget::setupUI, Qt::QueuedConnection);

    // The chosen format is not among the stored settings and the form starts with ZLV, so a path
    // stored from a run in another format is fitted to ZLV here.
    changeFileExtension();
    ui->infoBarWidget->showStopBtn(false);
    ui->infoBarWidget->showProgress(false, 0);
    ui->infoBarWidget->hide();
    setupUI();
}

// Form is only declared in the header, so the destructor has to be defined here, where the type is
// complete and unique_ptr can delete it.
BookBuilderWidget::~BookBuilderWidget()
{
    // Reads the controls, so it has to run while ui and the child widgets still exist.
    save();
    // The jobs call back into this object: they end before anything goes.
    stopLoadingFuture();
}

// Creates the widgets and layouts without visible texts; languageChange supplies those. The combo
// boxes get empty items here as places for the texts to go.
void BookBuilderWidget::buildForm()
{
    auto spin = [](QWidget* parent, const char* name, int lo, int hi) {
        QSpinBox* box = named<QSpinBox>(parent, name);
        box->setRange(lo, hi);
        return box;
    };
    // The holder already sits in a form row that has its own spacing, so the inner margins are set
    // to zero to keep its controls in line with the other rows.
    auto row = [](QWidget* holder) {
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    };
    // A label and a spin box from 0 to hi, side by side in a row.
    auto labelledSpin = [&spin](QHBoxLayout* line, QLabel*& label, const char* labelName, QSpinBox*& box,
                                const char* boxName, int hi) {
        // Finds the holder through the layout, which works because row installs the layout on the
        // widget it is given. A nested layout not yet attached to a widget would give null here.
        QWidget* holder = line->parentWidget();
        label = named<QLabel>(holder, labelName);
        box = spin(holder, boxName, 0, hi);
        line->addWidget(label);
        line->addWidget(box);
    };
    Form& f = *ui;
    auto* layout = new QVBoxLayout(this);
    f.mainWidget = named<QWidget>(this, "mainWidget");
    auto* form = new QFormLayout(f.mainWidget);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    QFont titleFont = font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);

    f.inputTitle = named<QLabel>(f.mainWidget, "inputTitle");
    f.inputTitle->setFont(titleFont);
    form->addRow(f.inputTitle);
    f.taskLabel = named<QLabel>(f.mainWidget, "taskLabel");
    f.taskComboBox = named<QComboBox>(f.mainWidget, "taskComboBox");
    f.taskComboBox->addItem(QString());
    form->addRow(f.taskLabel, f.taskComboBox);
    f.inputLabel = named<QLabel>(f.mainWidget, "inputLabel");
    f.inputPathEditWidget = named<PathEditWidget>(f.mainWidget, "inputPathEditWidget");
    form->addRow(f.inputLabel, f.inputPathEditWidget);

    f.conditionLabel = named<QLabel>(f.mainWidget, "conditionLabel");
    f.conditionWidget = named<QWidget>(f.mainWidget, "conditionWidget");
    QHBoxLayout* conditions = row(f.conditionWidget);
    labelledSpin(conditions, f.playerScoreLabel, "playerScoreLabel", f.playerScoreSpinBox, "playerScoreSpinBox", 10000);
    labelledSpin(conditions, f.gameLenLabel, "gameLenLabel", f.gameLenSpinBox, "gameLenSpinBox", 99);
    labelledSpin(conditions, f.gameRepeatLabel, "gameRepeatLabel", f.gameRepeatSpinBox, "gameRepeatSpinBox", 99);
    f.noresultLabel = named<QLabel>(f.conditionWidget, "noresultLabel");
    f.noresultComboBox = named<QComboBox>(f.conditionWidget, "noresultComboBox");
    // Four empty places, one for each entry of the list in languageChange and of the bit table in
    // setupParams; the three must keep the same length and order.
    f.noresultComboBox->addItems({QString(), QString(), QString(), QString()});
    conditions->addWidget(f.noresultLabel);
    conditions->addWidget(f.noresultComboBox);
    conditions->addStretch();
    form->addRow(f.conditionLabel, f.conditionWidget);

    f.cpuLabel = named<QLabel>(f.mainWidget, "cpuLabel");
    f.cpuSpinBox = spin(f.mainWidget, "cpuSpinBox", 0, 1000);
    form->addRow(f.cpuLabel, f.cpuSpinBox);

    f.outputTitle = named<QLabel>(f.mainWidget, "outputTitle");
    f.outputTitle->setFont(titleFont);
    form->addRow(f.outputTitle);
    f.formatLabel = named<QLabel>(f.mainWidget, "formatLabel");
    f.formatWidget = named<QWidget>(f.mainWidget, "formatWidget");
    QHBoxLayout* formats = row(f.formatWidget);
    f.zlvFormatRB = named<QRadioButton>(f.formatWidget, "zlvFormatRB");
    f.polyglotFormatRadioButton = named<QRadioButton>(f.formatWidget, "polyglotFormatRadioButton");
    f.pgnFormatRadioButton = named<QRadioButton>(f.formatWidget, "pgnFormatRadioButton");
    f.epdFormatRadioButton = named<QRadioButton>(f.formatWidget, "epdFormatRadioButton");
    for (QRadioButton* b : {f.zlvFormatRB, f.polyglotFormatRadioButton, f.pgnFormatRadioButton,
                            f.epdFormatRadioButton})
        formats->addWidget(b);
    formats->addStretch();
    // One format has to be ticked from the start, since the radio buttons exclude each other and
    // the output path and the visible rows both follow the choice.
    f.zlvFormatRB->setChecked(true);
    form->addRow(f.formatLabel, f.formatWidget);

    f.outputLabel = named<QLabel>(f.mainWidget, "outputLabel");
    f.outputPathEditWidget = named<PathEditWidget>(f.mainWidget, "outputPathEditWidget");
    form->addRow(f.outputLabel, f.outputPathEditWidget);

    f.extractLenLabel = named<QLabel>(f.mainWidget, "extractLenLabel");
    f.extractWidget = named<QWidget>(f.mainWidget, "extractWidget");
    QHBoxLayout* extract = row(f.extractWidget);
    f.extractLenSpinBox = spin(f.extractWidget, "extractLenSpinBox", 0, 500);
    f.randomDeltaLenLabel = named<QLabel>(f.extractWidget, "randomDeltaLenLabel");
    f.randomDeltaLenSpinBox = spin(f.extractWidget, "randomDeltaLenSpinBox", 0, 50);
    f.noDuplicationCheckBox = named<QCheckBox>(f.extractWidget, "noDuplicationCheckBox");
    extract->addWidget(f.extractLenSpinBox);
    extract->addWidget(f.randomDeltaLenLabel);
    extract->addWidget(f.randomDeltaLenSpinBox);
    extract->addWidget(f.noDuplicationCheckBox);
    extract->addStretch();
    form->addRow(f.extractLenLabel, f.extractWidget);

    f.factorLabel = named<QLabel>(f.mainWidget, "factorLabel");
    f.factorWidget = named<QWidget>(f.mainWidget, "factorWidget");
    QHBoxLayout* factors = row(f.factorWidget);
    labelledSpin(factors, f.winFactorLabel, "winFactorLabel", f.winFactorSpinBox, "winFactorSpinBox", 99);
    labelledSpin(factors, f.drawFactorLabel, "drawFactorLabel", f.drawFactorSpinBox, "drawFactorSpinBox", 99);
    labelledSpin(factors, f.lossFactorLabel, "lossFactorLabel", f.lossFactorSpinBox, "lossFactorSpinBox", 99);
    factors->addStretch();
    form->addRow(f.factorLabel, f.factorWidget);

    f.encryptLabel = named<QLabel>(f.mainWidget, "encryptLabel");
    f.encryptKeyWidget = named<EncryptKeyWidget>(f.mainWidget, "encryptKeyWidget");
    form->addRow(f.encryptLabel, f.encryptKeyWidget);
    f.createIndexLabel = named<QLabel>(f.mainWidget, "createIndexLabel");
    f.createIndexCheckBox = named<QCheckBox>(f.mainWidget, "createIndexCheckBox");
    form->addRow(f.createIndexLabel, f.createIndexCheckBox);
    layout->addWidget(f.mainWidget);

    // The info bar and the button are children of the page and not of mainWidget, so they stay
    // usable when setupUI disables mainWidget during a run.
    f.infoBarWidget = named<InfoBar>(this, "infoBarWidget");
    layout->addWidget(f.infoBarWidget);
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    f.processingBtn = named<QPushButton>(this, "processingBtn");
    f.processingBtn->setMinimumWidth(100);
    f.processingBtn->setDefault(true);
    bottom->addWidget(f.processingBtn);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(f.processingBtn, &QPushButton::clicked, this, &BookBuilderWidget::on_processingBtn_clicked);

    f.inputPathEditWidget->showCheckBox(false);
    f.inputPathEditWidget->browseMode = 1;
    f.inputPathEditWidget->filter = TheWidgetDialog::getDbFilterString();
    // No filter is set for the output box here because it depends on the chosen format; setupUI
    // sets it on each pass.
    f.outputPathEditWidget->showCheckBox(false);
    f.outputPathEditWidget->browseMode = 0;
}

// Sets texts only and leaves values and selections alone, so it can be called again after a change
// of language. It needs the items made in buildForm, since setItemText does not add any.
void BookBuilderWidget::languageChange()
{
    Form& f = *ui;
    setWindowTitle(tr("Opening Book Builder"));
    f.inputTitle->setText(tr("Input"));
    f.outputTitle->setText(tr("Output"));
    f.taskLabel->setText(tr("Task:"));
    f.taskComboBox->setItemText(0, tr("Create New Opening Book"));
    f.inputLabel->setText(tr("Database/PGN:"));
    f.inputPathEditWidget->setPlaceholderText(tr("Input file, KELBO (.kelbo.db3) or PGN (.pgn), drag-drop able"));
    f.inputPathEditWidget->caption = tr("Database file");
    f.conditionLabel->setText(tr("Game conditions:"));
    f.playerScoreLabel->setText(tr("min Elo:"));
    f.gameLenLabel->setText(tr("min game length:"));
    f.gameRepeatLabel->setText(tr("min repeat:"));
    f.noresultLabel->setText(tr("no result:"));
    const QStringList noResult{tr("ignore"), tr("win"), tr("draw"), tr("loss")};
    for (int i = 0; i < noResult.size(); ++i) f.noresultComboBox->setItemText(i, noResult[i]);
    f.noresultComboBox->setToolTip(tr("How to treat games without results"));
    f.cpuLabel->setText(tr("CPU:"));
    f.cpuSpinBox->setToolTip(tr("The number of physic cores; set 0 to use all"));
    f.formatLabel->setText(tr("Book format:"));
    f.zlvFormatRB->setText(tr("ZLV"));
    f.zlvFormatRB->setToolTip(tr("Zolv Opening Book Standard (.zlv.db3)"));
    f.polyglotFormatRadioButton->setText(tr("Polyglot"));
    f.polyglotFormatRadioButton->setToolTip(tr("Polyglot book (.bin)"));
    f.pgnFormatRadioButton->setText(tr("PGN"));
    f.pgnFormatRadioButton->setToolTip(tr("PGN book (.pgn)"));
    f.epdFormatRadioButton->setText(tr("EPD"));
    f.epdFormatRadioButton->setToolTip(tr("EPD (Extended Position Description, .epd)"));
    f.outputLabel->setText(tr("Book file:"));
    f.outputPathEditWidget->setPlaceholderText(tr("Output Book file, drag-drop able"));
    f.outputPathEditWidget->caption = tr("Book file");
    f.extractLenLabel->setText(tr("Add to:"));
    f.extractLenSpinBox->setSuffix(tr(" plies"));
    f.randomDeltaLenLabel->setText(tr("Random +/-:"));
    f.randomDeltaLenSpinBox->setToolTip(tr("Game lengths may differ some plies to the limit"));
    f.randomDeltaLenLabel->setToolTip(f.randomDeltaLenSpinBox->toolTip());
    f.noDuplicationCheckBox->setText(tr("No duplication"));
    f.noDuplicationCheckBox->setToolTip(tr("Not accept duplication for last positions"));
    f.factorLabel->setText(tr("Score factors:"));
    f.winFactorLabel->setText(tr("win:"));
    f.drawFactorLabel->setText(tr("draw:"));
    f.lossFactorLabel->setText(tr("loss:"));
    f.encryptLabel->setText(tr("Encryption:"));
    f.createIndexLabel->setText(tr("Create index:"));
    f.createIndexCheckBox->setToolTip(
        tr("Create index for the field EPD, searching will be much faster but it takes more space"));
}

int BookBuilderWidget::defaultCpuCount(unsigned hardwareThreads)
{
    // The division rounds down, so 1 thread gives 0 and is raised to 1, as is the 0 that
    // hardware_concurrency returns when it cannot tell; 16 threads give 8.
    return std::max(1, static_cast<int>(hardwareThreads / 2));
}

void BookBuilderWidget::read()
{
    Form& f = *ui;
    // Set ahead of the settings check so that the box has a useful value without settings too.
    // save does not store the CPU count, so each new form starts from this default.
    f.cpuSpinBox->setValue(defaultCpuCount(std::thread::hardware_concurrency()));
    Settings* s = Settings::instance;
    if (!s) return;
    f.outputPathEditWidget->setPath(s->createopening_outputpath);
    f.inputPathEditWidget->setPath(s->createopening_inputpath);
    f.gameLenSpinBox->setValue(s->createopening_gamelength);
    f.extractLenSpinBox->setValue(s->createopening_extractlength);
    f.randomDeltaLenSpinBox->setValue(s->createopening_randomlength);
    f.gameRepeatSpinBox->setValue(s->createopening_gamecount);
    f.winFactorSpinBox->setValue(s->createopening_winfactor);
    f.drawFactorSpinBox->setValue(s->createopening_drawfactor);
    f.lossFactorSpinBox->setValue(s->createopening_lossfactor);
    // A stored number outside 0 to 3 is pulled to the nearest entry, so that the box always has a
    // selection.
    f.noresultComboBox->setCurrentIndex(std::clamp(s->createopening_noresultfactor, 0, 3));
    f.playerScoreSpinBox->setValue(s->createopening_playerscore);
    f.noDuplicationCheckBox->setChecked(s->createopening_nodup);
    f.createIndexCheckBox->setChecked(s->createopening_createIdx);
    // The key is restored but the flag is passed as false: whether to encrypt is not remembered
    // from one form to the next.
    f.encryptKeyWidget->setData(false, s->db_builder_encryptPass_zlv);
}

// Mirrors read field by field, so a new setting has to be added to both. It runs at the start of
// each run and again in the destructor.
void BookBuilderWidget::save()
{
    Settings* s = Settings::instance;
    if (!s) return;
    Form& f = *ui;
    s->createopening_outputpath = f.outputPathEditWidget->getPath();
    s->createopening_inputpath = f.inputPathEditWidget->getPath();
    s->createopening_gamelength = f.gameLenSpinBox->value();
    s->createopening_extractlength = f.extractLenSpinBox->value();
    s->createopening_randomlength = f.randomDeltaLenSpinBox->value();
    s->createopening_gamecount = f.gameRepeatSpinBox->value();
    s->createopening_winfactor = f.winFactorSpinBox->value();
    s->createopening_drawfactor = f.drawFactorSpinBox->value();
    s->createopening_lossfactor = f.lossFactorSpinBox->value();
    s->createopening_noresultfactor = f.noresultComboBox->currentIndex();
    s->createopening_playerscore = f.playerScoreSpinBox->value();
    s->createopening_nodup = f.noDuplicationCheckBox->isChecked();
    s->createopening_createIdx = f.createIndexCheckBox->isChecked();
    bool encrypt = false;
    // getData fills both arguments: the key goes straight into the settings, while the flag is
    // needed only for the call and then dropped.
    f.encryptKeyWidget->getData(encrypt, s->db_builder_encryptPass_zlv);
    s->save();
}

// The result is also used as an index into the filter list in setupUI and the extension list in
// fitExtension, so the format numbers must stay 0 to 3 in the order of those lists. ZLV is the
// answer when none of the other three is ticked.
int BookBuilderWidget::checkedFormat() const
{
    if (ui->polyglotFormatRadioButton->isChecked()) return polyglotOutput;
    if (ui->pgnFormatRadioButton->isChecked()) return pgnOutput;
    if (ui->epdFormatRadioButton->isChecked()) return epdOutput;
    return zlvOutput;
}

// Enabling follows the run state and not the visible argument, so a row that is shown again during
// a run stays disabled until the run ends.
void BookBuilderWidget::setVisibleItems(bool visible, const QList<QWidget*>& widgets)
{
    for (QWidget* w : widgets) {
        w->setVisible(visible);
        w->setEnabled(runState != 1);
    }
}

// Works out everything afresh from runState and the controls, so it can be called at any time and
// as often as needed. It does not change runState, so callers set that first.
void BookBuilderWidget::setupUI()
{
    assertGuiThread("BookBuilderWidget::setupUI");
    Form& f = *ui;
    const int state = runState;
    f.mainWidget->setEnabled(state != 1);
    const int format = checkedFormat();
    // Ordered by format number: 0 ZLV, 1 Polyglot, 2 PGN, 3 EPD.
    static const char* const filters[] = {
        "Zolv Opening Book Standard (*.zlv.db3);;SQLite (*.db3);;All files (*.*)",
        "Polyglot Files (*.bin);;All files (*.*)", "PGN Files (*.pgn);;All files (*.*)",
        "EPD Files (*.epd);;All files (*.*)"};
    f.outputPathEditWidget->filter = tr(filters[format]);

    const bool creating = f.taskComboBox->currentIndex() == 0;
    setVisibleItems(creating, {f.taskLabel, f.taskComboBox, f.inputLabel, f.inputPathEditWidget, f.conditionLabel,
                               f.conditionWidget, f.cpuLabel, f.cpuSpinBox, f.formatLabel, f.formatWidget,
                               f.outputLabel, f.outputPathEditWidget, f.extractLenLabel, f.extractWidget});
    setVisibleItems(creating && format == zlvOutput,
                    {f.encryptLabel, f.encryptKeyWidget, f.createIndexLabel, f.createIndexCheckBox});
    setVisibleItems(creating && format == polyglotOutput, {f.factorLabel, f.factorWidget});
    // These two sit inside extractWidget, which was shown or hidden above; here they are hidden
    // one by one while the length box beside them stays for all formats.
    setVisibleItems(creating && (format == pgnOutput || format == epdOutput),
                    {f.randomDeltaLenLabel, f.randomDeltaLenSpinBox});
    setVisibleItems(creating && format == pgnOutput, {f.noDuplicationCheckBox});

    QString errors;
    int pathsOnly = 0;
    // During a run nothing is checked: the text stays empty and the marks stay as they were, since
    // the run works on its own copy of the values.
    if (state != 1) {
        // Clears the marks of the last pass first, so that a corrected field loses its red. The
        // list names its element type because the pointers differ in type and none could be
        // deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{f.inputPathEditWidget, f.outputPathEditWidget,
                                                          f.gameLenSpinBox, f.extractLenSpinBox, f.factorWidget})
            w->setStyleSheet(QString());
        // An empty path is only a guide until the user has used a path box:
        // nothing is red before they did anything.
        const QString pathStyle = pathsUsed ? errorStyleSheetString : QString();
        if (f.outputPathEditWidget->getPath().isEmpty()) {
            errors += tr("Missing opening book file; ");
            f.outputPathEditWidget->setStyleSheet(pathStyle);
        }
        if (f.inputPathEditWidget->getPath().isEmpty()) {
            errors += tr("Missing PGN/database file; ");
            f.inputPathEditWidget->setStyleSheet(pathStyle);
        }
        // Remembers how long the text is after the path checks; if it has not grown by the end,
        // paths are the only thing missing. With both paths empty the English text has 54
        // characters, and a game length of 0 adds 18 more, so 72 differs from 54 and the message
        // is shown as an error.
        pathsOnly = errors.size();
        if (f.gameLenSpinBox->value() < 1) {
            errors += tr("Game-length >= 1; ");
            f.gameLenSpinBox->setStyleSheet(errorStyleSheetString);
        }
        if (f.extractLenSpinBox->value() < 1) {
            errors += tr("Add-to-length >= 1; ");
            f.extractLenSpinBox->setStyleSheet(errorStyleSheetString);
        }
        // The index of the no-result box counts as a factor too: with all three factors at 0, the
        // choice "win" adds 1 and the check passes.
        if (f.winFactorSpinBox->value() + f.drawFactorSpinBox->value() + f.lossFactorSpinBox->value() +
                f.noresultComboBox->currentIndex() ==
            0) {
            errors += tr("At least one factor > 0; ");
            // The selector limits the style to the container, which would otherwise hand it down
            // to the labels and spin boxes inside. The name has to match the one given in
            // buildForm.
            f.factorWidget->setStyleSheet("#factorWidget{" + errorStyleSheetString + "}");
        }
    }
    static const char* const buttonTexts[] = {"Process", "Cancel", "Done"};
    f.processingBtn->setText(tr(buttonTexts[std::clamp(state, 0, 2)]));
    // While a run is going the button means Cancel and must stay clickable; in the other states it
    // waits until the form has no errors.
    f.processingBtn->setEnabled(state == 1 || errors.isEmpty());
    const bool onlyUnusedPaths = !pathsUsed && !errors.isEmpty() && errors.size() == pathsOnly;
    if (state == 0) f.infoBarWidget->showMsg(errors, onlyUnusedPaths ? MsgType::info : MsgType::error);
    // Inside the Book tools tabs the tab widget sizes the page: a page that
    // resized itself would leave its lower rows, the button among them,
    // drawn where they no longer react.
    if (isWindow()) adjustSize();
}

// Finds out which book type the path has now and swaps the extension only if that type differs
// from format. "Open.ZOLV.DB3" with format 1 becomes "Open.bin", and with format 0 it stays as it
// is.
QString BookBuilderWidget::fitExtension(const QString& path, int format)
{
    if (path.isEmpty()) return path;
    const QString lower = path.toLower();
    QString current;
    int currentType = -1;
    // This spelling is tested ahead of the table and counts as ZLV, although the extension written
    // for ZLV is ".zlv.db3".
    if (lower.contains(".zolv.db3")) {
        current = ".zolv.db3";
        currentType = zlvOutput;
    } else {
        // Translates the first four BookType values into format numbers, which run in a different
        // order. Changing either enumeration means changing this list.
        static const int typeOfBookType[] = {epdOutput, pgnOutput, polyglotOutput, zlvOutput};
        for (int t = 0; t <= static_cast<int>(quorvel::BookType::egtb); ++t) {
            const QString ext = QString::fromStdString(quorvel::bookTypeExtensionNames[static_cast<size_t>(t)]);
            if (lower.contains(ext)) {
                current = ext;
                // Types from 4 on have no output format here; -1 never equals a format, so their
                // extension is replaced whichever format is chosen.
                currentType = t < 4 ? typeOfBookType[t] : -1;
                break;
            }
        }
    }
    if (current.isEmpty() || currentType == format) return path;
    static const char* const wanted[] = {".zlv.db3", ".bin", ".pgn", ".epd"};
    QString out = path;
    // The extension was found in a lower-case copy, so the replacement in the original path has to
    // ignore case as well.
    out.replace(current, QString::fromLatin1(wanted[format]), Qt::CaseInsensitive);
    return out;
}

void BookBuilderWidget::changeFileExtension()
{
    PathEditWidget* box = ui->outputPathEditWidget;
    const QString path = box->getPath();
    const QString fitted = fitExtension(path, checkedFormat());
    if (fitted == path) return;
    // With its signals blocked the box cannot report this change as an edit, which would set
    // pathsUsed and mark empty paths red before the user has touched a path box.
    const QSignalBlocker blocker(box);
    box->setPath(fitted);
}

// Takes a full copy of the controls so that the worker need not read a widget. It must therefore
// be called on the GUI thread.
BookBuilderWidget::Order BookBuilderWidget::setupParams()
{
    Form& f = *ui;
    Order order;
    kelbo::ParaRecord& p = order.para;
    p.inputPaths = QStringList{f.inputPathEditWidget->getPath()};
    p.outputPaths = QStringList{f.outputPathEditWidget->getPath()};
    p.optionFlag = kelbo::opt_moves2;
    if (f.noDuplicationCheckBox->isChecked()) p.optionFlag |= kelbo::opt_bookNoDuplication;
    // Indexed by the no-result box and seen from White's side: index 0 adds no bit, 1 counts an
    // unfinished game as a win for White, 2 as a draw and 3 as a win for Black.
    static const int32_t noResultBits[] = {0, kelbo::opt_emptyResultWhiteWins, kelbo::opt_emptyResultDraw,
                                           kelbo::opt_emptyResultBlackWins};
    p.optionFlag |= noResultBits[std::clamp(f.noresultComboBox->currentIndex(), 0, 3)];
    p.minGameLength = f.gameLenSpinBox->value();
    p.minElo = f.playerScoreSpinBox->value();
    p.bookMaxPly = f.extractLenSpinBox->value();
    p.bookRandomPly = f.randomDeltaLenSpinBox->value();
    p.bookMinRepeat = f.gameRepeatSpinBox->value();
    bool encrypt = false;
    QString key;
    f.encryptKeyWidget->getData(encrypt, key);
    // The widget may still hold a key while encryption is off; the run then gets an empty one.
    p.encryptKey = encrypt ? key : QString();
    p.bookCreateIndex = f.createIndexCheckBox->isChecked();
    p.cpu = f.cpuSpinBox->value();
    p.winScore = f.winFactorSpinBox->value();
    p.drawScore = f.drawFactorSpinBox->value();
    p.lossScore = f.lossFactorSpinBox->value();
    order.outputType = checkedFormat();
    return order;
}

// Each click moves the state one step: 0 starts a run, 1 cancels it, 2 returns to ready. Cancel
// does not wait for the worker, so the user can reach ready and start the next run while the old
// one is still exporting.
void BookBuilderWidget::on_processingBtn_clicked(bool)
{
    assertGuiThread("BookBuilderWidget::on_processingBtn_clicked");
    const int was = runState;
    runState = was == 0 ? 1 : was == 1 ? 2 : 0;
    if (was == 1) {
        // Cancel: the run exports what it has and ends on its own.
        activeGeneration = 0;
        isRunning = false;
    }
    setupUI();
    if (was == 2) {
        emit ui->infoBarWidget->signalHideAll();
        return;
    }
    if (was != 0) return;

    emit signalMessage(QString(), MsgType::info);
    save();
    Order order = setupParams();
    // The key of an encrypted input is asked for here, on the GUI thread.
    for (const QString& path : order.para.inputPaths) {
        InputKey k;
        // A path gets an entry only when the call returns true. The entries travel with the order
        // and become the maker's inputKeys in runJob.
        if (BookInstaller::getPathEncryptKey(path, k.key, k.store)) order.keys.insert(path, k);
    }
    // Counting up before use makes the first run number 1, which leaves 0 free to mean that no run
    // may go.
    order.generation = ++generation;
    activeGeneration = order.generation;
    // Removes only threads that have finished. One still exporting after Cancel stays in the list
    // so that stopLoadingFuture can wait for it.
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](const std::unique_ptr<JobThread>& w) { return !w->isRunning(); }),
                  workers.end());
    workers.emplace_back(new JobThread);
    // The order is captured by value because the local one ends with this method, while the worker
    // may first have to wait for an earlier run.
    workers.back()->start([this, order] { runJob(order); });
    setupUI();
}

// Blocks the caller until every worker has ended, including those of cancelled runs, so it can
// take as long as their remaining export.
void BookBuilderWidget::stopLoadingFuture()
{
    // A run still waiting for its turn does not start either.
    activeGeneration = 0;
    const bool was = isRunning;
    isRunning = false;
    for (auto& worker : workers) worker->wait();
    isRunning = was;
}

// Runs on the worker thread. The inherited maker fields exist once for all runs, so they are set
// and used only while runMutex is held.
void BookBuilderWidget::runJob(const Order& order)
{
    {
        // Waits here, off the GUI thread, for an earlier run still exporting.
        std::lock_guard<std::mutex> lock(runMutex);
        // Has to be tested after the lock is taken, as the wait may be long. If run 2 waits for
        // run 1 and is cancelled meanwhile, activeGeneration is 0 and run 2 skips the work.
        if (activeGeneration == order.generation) {
            paraRecord = order.para;
            outputType = order.outputType;
            inputKeys = order.keys;
            // Without this reset a second run would stay silent until it passed the first one's
            // count: after a run that ended at block 10, the next report would come only at 45056
            // games.
            statsBlock = 0;
            isRunning = true;
            createBook();
            isRunning = false;
        }
    }
    // Posted for a skipped run as well, after the lock is released. The number is copied because
    // order may be gone when the call runs on the GUI thread.
    postToGui(this, [this, gen = order.generation] { jobEnded(gen); });
    emit signalSetupUI();
}

// Only a state of 1 moves on to 2. After Cancel the state is already 2, or 0 if the user clicked
// again, and a late end must not undo that.
void BookBuilderWidget::jobEnded(int ended)
{
    // A run that ended late changes nothing of a newer one.
    if (ended == generation && runState == 1) runState = 2;
    if (ended == generation) activeGeneration = 0;
    setupUI();
}

void BookBuilderWidget::printStats(bool done)
{
    const int64_t games = processedGameCnt;
    if (!done) {
        // The readers report in blocks: any multiple of 4096 passed counts.
        const int64_t block = games / 4096;
        int64_t seen = statsBlock;
        // When several threads arrive with a new block, the exchange succeeds for one of them and
        // the others return, so a block is not reported twice.
        if (block <= seen || !statsBlock.compare_exchange_strong(seen, block)) return;
    }
    // Dividing by a million turns the clock difference into milliseconds, and the 1 added avoids a
    // division by zero at the very start. 50000 games in 2000 ms give 50000000 / 2001, which is
    // 24987 games per second.
    const int64_t speed = games * 1000 / ((getNow() - startTime) / 1000000 + 1);
    // The two arg calls fill the lowest places, %1 and %2, and leave %3 open for the item or tree
    // count that is put in below.
    const QString counts = tr(" #games: %1, speed: %2 games/s, %3").arg(games).arg(speed);
    if (done) {
        emit signalMessage(tr("Completed.") + counts.arg(tr("#items: %1").arg(storedItems.load())),
                           MsgType::success);
    } else {
        emit signalMessage(tr("Creating tree...") + counts.arg(tr("#tree size: %1").arg(treeNodeCount.load())),
                           MsgType::info);
    }
}

// May be called from the worker: it only emits, and the queued connection brings the text to the
// info bar on the GUI thread.
void BookBuilderWidget::showMessage(const QString& text, MsgType type)
{
    emit signalMessage(text, type);
}

void BookBuilderWidget::showProgress(long long done, long long total, bool finished)
{
    emit signalProgress(done, total, finished);
}

void BookBuilderWidget::onProgress(long long done, long long total, bool finished)
{
    assertGuiThread("BookBuilderWidget::onProgress");
    ui->infoBarWidget->showJobProgress(done, total, finished);
}

// Wraps the inherited export with messages before and after it, and does not return until the
// export has ended.
void BookBuilderWidget::toBook()
{
    emit signalMessage(tr("Exporting to book..."), MsgType::info);
    BookMaker::toBook();
    // runJob clears isRunning only after createBook has returned, so finding it false at this
    // point means the run was cancelled or the widget is stopping its jobs.
    if (!isRunning) emit signalMessage(tr("Canceled!"), MsgType::error);
}

void BookBuilderWidget::storeInputKey(const QString& path, const QString& key)
{
    // The settings are used on the GUI thread elsewhere in this class, so the key is handed over
    // there. Path and key are captured as copies because the call may run after this method has
    // returned, and the settings are tested at that later time.
    postToGui(this, [path, key] {
        if (Settings::instance) Settings::instance->storeEncryptKey(path, key);
    });
}
