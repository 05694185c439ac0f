/*
 * Runs the window that takes a game address, remembers it in the settings and hands it to the
 * LiveGameMng, which keeps the list of games. Edits of the address go through updateUI, which sets
 * the message label and the Open button; a click on Open stores the address, adds it to the list
 * and rebuilds the table. The table is filled in two steps: empty model rows first, then row
 * widgets made by the list. The LiveGameMng is not owned here and has to outlive the window, whose
 * destructor still calls it.
 */
#include "app/windowdialogs/openurlgamedlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/windowdialogs/livegamemng.h"
#include "app/windowdialogs/openurltablemodel.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

OpenUrlGameDlg::OpenUrlGameDlg(LiveGameMng* mng, QWidget* parent)
    : TheWidgetDialog(true, parent, "openUrl")
    , mng(mng)
{
    buildForm();
    retranslate();
    mng->removeAllItemWidgets();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "openUrl/aot");
    model = new OpenUrlTableModel(mng, this);
    ui.tableView->setModel(model);

    // The blank first entry keeps the box empty at the start; without it the first address would
    // become the current text.
    ui.comboBox->addItem(QString());
    int shown = 0;
    for (const QString& url : Settings::instance->gameUrlList) {
        if (!isURL(url)) continue;
        // Only entries that pass isURL count: shown runs from 0 to 9 for the ten that are added,
        // and the next valid one finds 10 and ends the loop.
        if (shown++ == 10) break;
        ui.comboBox->addItem(url);
    }
    if (ui.comboBox->count() == 1) ui.comboBox->clear();

    // Connected after the box is filled, so that filling it runs no checks; the direct call of
    // updateUI below sets the first state.
    connect(ui.comboBox, &QComboBox::currentTextChanged, this, &OpenUrlGameDlg::updateUI);
    connect(mng, &LiveGameMng::signalListChanged, this, &OpenUrlGameDlg::sortAndResizeTable);

    updateUI();
    restoreWinGeo();
    // With this as the context object, the delayed call is dropped if the window is destroyed
    // within the 100 ms.
    QTimer::singleShot(100, this, &OpenUrlGameDlg::sortAndResizeTable);
}

OpenUrlGameDlg::~OpenUrlGameDlg()
{
    // The table is destroyed only after this body, by the base class, so the list gives up its row
    // widgets while they still exist.
    mng->removeAllItemWidgets();
}

void OpenUrlGameDlg::buildForm()
{
    setObjectName("OpenUrlGameDlg");
    resize(700, 360);
    auto top = new QVBoxLayout(this);

    auto frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto rows = new QVBoxLayout(frame);

    auto addressRow = new QHBoxLayout();
    ui.label = new QLabel(frame);
    ui.label->setObjectName("label");
    ui.comboBox = new QComboBox(frame);
    ui.comboBox->setObjectName("comboBox");
    ui.comboBox->setEditable(true);
    ui.comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.openBtn = new QPushButton(frame);
    ui.openBtn->setObjectName("openBtn");
    ui.cleanBtn = new QToolButton(frame);
    ui.cleanBtn->setObjectName("cleanBtn");
    ui.cleanBtn->setIcon(IconLookup::icon(":/bin@2x.png"));
    addressRow->addWidget(ui.label);
    addressRow->addWidget(ui.comboBox);
    addressRow->addWidget(ui.openBtn);
    addressRow->addWidget(ui.cleanBtn);
    rows->addLayout(addressRow);

    auto liveRow = new QHBoxLayout();
    ui.liveCheckBox = new QCheckBox(frame);
    ui.liveCheckBox->setObjectName("liveCheckBox");
    ui.intervalSpinBox = new QSpinBox(frame);
    ui.intervalSpinBox->setObjectName("intervalSpinBox");
    // The spin box of a row has the same range, so a period chosen here fits there unclamped.
    ui.intervalSpinBox->setRange(1, 999);
    ui.intervalSpinBox->setValue(60);
    ui.intervalSpinBox->setMinimumWidth(80);
    ui.alwaysOnTopCheckBox = new QCheckBox(frame);
    ui.alwaysOnTopCheckBox->setObjectName("alwaysOnTopCheckBox");
    liveRow->addWidget(ui.liveCheckBox);
    liveRow->addWidget(ui.intervalSpinBox);
    liveRow->addStretch();
    liveRow->addWidget(ui.alwaysOnTopCheckBox);
    rows->addLayout(liveRow);

    ui.infoLabel = new QLabel(frame);
    ui.infoLabel->setObjectName("infoLabel");
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(ui.infoLabel);
    top->addWidget(frame);

    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->horizontalHeader()->hide();
    ui.tableView->verticalHeader()->hide();
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(ui.tableView);

    // The slot names fit the pattern of QMetaObject::connectSlotsByName, which this form does not
    // call; with both, each click would run its slot twice.
    connect(ui.openBtn, &QPushButton::clicked, this, &OpenUrlGameDlg::on_openBtn_clicked);
    connect(ui.cleanBtn, &QToolButton::clicked, this, &OpenUrlGameDlg::on_cleanBtn_clicked);
}

void OpenUrlGameDlg::retranslate()
{
    setWindowTitle(tr("Open PGN games from URLs"));
    ui.label->setText(tr("URL:"));
    ui.openBtn->setText(tr("Open"));
    ui.openBtn->setToolTip(tr("start downloading"));
    ui.cleanBtn->setToolTip(tr("clear the list"));
    ui.liveCheckBox->setText(tr("live PGN, auto update period:"));
    ui.intervalSpinBox->setSuffix(tr(" s"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
}

void OpenUrlGameDlg::languageChange()
{
    // updateUI follows because the error text is translated when it is shown, not in retranslate.
    retranslate();
    updateUI();
}

bool OpenUrlGameDlg::isURL(const QString& text)
{
    return text.length() >= 8 && text.contains('.') &&
           (text.startsWith("http://") || text.startsWith("https://"));
}

// The label is shared with updateUI, so a message lasts only until the address is edited, a game
// is added or the language changes.
void OpenUrlGameDlg::showMessage(const QString& text, MsgType type)
{
    UiLib::showMsg(ui.infoLabel, text, type);
}

void OpenUrlGameDlg::updateUI()
{
    const QString text = ui.comboBox->currentText();
    // Empty text is no error, so no message appears, but it still keeps Open disabled.
    const bool error = !text.isEmpty() && !isURL(text);
    if (error) {
        UiLib::showMsg(ui.infoLabel, tr("Error: string is not an URL"), MsgType::error);
    } else {
        ui.infoLabel->hide();
    }
    ui.openBtn->setEnabled(!text.isEmpty() && !error);
}

void OpenUrlGameDlg::sortAndResizeTable()
{
    // The model takes the new row count first, since a view drops its index widgets on a reset;
    // widgets made before it would be lost.
    model->resetAll();
    mng->createRowWidgets(ui.tableView);
}

void OpenUrlGameDlg::on_openBtn_clicked(bool)
{
    const QString text = ui.comboBox->currentText();
    if (text.isEmpty()) return;

    Settings* s = Settings::instance;
    // The address is remembered before the list is asked, so one that the list refuses still stays
    // in the settings, once.
    const bool isNew = !s->gameUrlList.contains(text);
    if (isNew) {
        s->gameUrlList.append(text);
        s->save();
    }

    if (!mng->add(text, ui.liveCheckBox->isChecked(), ui.intervalSpinBox->value())) {
        // Returning before updateUI keeps this message visible and the typed address in the box.
        UiLib::showMsg(ui.infoLabel, tr("Error: this url is opening"), MsgType::error);
        return;
    }
    {
        // Each of these changes could emit currentTextChanged; they are silenced and updateUI runs
        // once afterwards.
        const QSignalBlocker blocker(ui.comboBox);
        if (ui.comboBox->findText(text) < 0) ui.comboBox->addItem(text);
        ui.comboBox->setCurrentIndex(-1);
        ui.comboBox->setEditText(QString());
    }
    updateUI();
    sortAndResizeTable();
}

void OpenUrlGameDlg::on_cleanBtn_clicked(bool)
{
    if (!prompts::question(this, tr("Remove the URL list"), tr("Do you want to clean the dropdown list?"))) {
        return;
    }
    {
        const QSignalBlocker blocker(ui.comboBox);
        ui.comboBox->clear();
        ui.comboBox->setEditText(QString());
    }
    // Only the remembered addresses go; the games in the list and their table rows are not
    // touched.
    Settings::instance->gameUrlList.clear();
    Settings::instance->save();
}
