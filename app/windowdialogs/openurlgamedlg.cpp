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
    setupAlwaysOnTop(alwaysOnTopCheckBox, "openUrl/aot");
    model = new OpenUrlTableModel(mng, this);
    tableView->setModel(model);

    comboBox->addItem(QString());
    int shown = 0;
    for (const QString& url : Settings::instance->gameUrlList) {
        if (!isURL(url)) continue;
        if (shown++ == 10) break;
        comboBox->addItem(url);
    }
    if (comboBox->count() == 1) comboBox->clear();

    connect(comboBox, &QComboBox::currentTextChanged, this, &OpenUrlGameDlg::updateUI);
    connect(mng, &LiveGameMng::signalListChanged, this, &OpenUrlGameDlg::sortAndResizeTable);

    updateUI();
    restoreWinGeo();
    QTimer::singleShot(100, this, &OpenUrlGameDlg::sortAndResizeTable);
}

OpenUrlGameDlg::~OpenUrlGameDlg()
{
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
    label = new QLabel(frame);
    label->setObjectName("label");
    comboBox = new QComboBox(frame);
    comboBox->setObjectName("comboBox");
    comboBox->setEditable(true);
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    openBtn = new QPushButton(frame);
    openBtn->setObjectName("openBtn");
    cleanBtn = new QToolButton(frame);
    cleanBtn->setObjectName("cleanBtn");
    cleanBtn->setIcon(IconLookup::icon(":/bin@2x.png"));
    addressRow->addWidget(label);
    addressRow->addWidget(comboBox);
    addressRow->addWidget(openBtn);
    addressRow->addWidget(cleanBtn);
    rows->addLayout(addressRow);

    auto liveRow = new QHBoxLayout();
    liveCheckBox = new QCheckBox(frame);
    liveCheckBox->setObjectName("liveCheckBox");
    intervalSpinBox = new QSpinBox(frame);
    intervalSpinBox->setObjectName("intervalSpinBox");
    intervalSpinBox->setRange(1, 999);
    intervalSpinBox->setValue(60);
    intervalSpinBox->setMinimumWidth(80);
    alwaysOnTopCheckBox = new QCheckBox(frame);
    alwaysOnTopCheckBox->setObjectName("alwaysOnTopCheckBox");
    liveRow->addWidget(liveCheckBox);
    liveRow->addWidget(intervalSpinBox);
    liveRow->addStretch();
    liveRow->addWidget(alwaysOnTopCheckBox);
    rows->addLayout(liveRow);

    infoLabel = new QLabel(frame);
    infoLabel->setObjectName("infoLabel");
    infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(infoLabel);
    top->addWidget(frame);

    tableView = new QTableView(this);
    tableView->setObjectName("tableView");
    tableView->horizontalHeader()->hide();
    tableView->verticalHeader()->hide();
    tableView->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(tableView);

    connect(openBtn, &QPushButton::clicked, this, &OpenUrlGameDlg::on_openBtn_clicked);
    connect(cleanBtn, &QToolButton::clicked, this, &OpenUrlGameDlg::on_cleanBtn_clicked);
}

void OpenUrlGameDlg::retranslate()
{
    setWindowTitle(tr("Open PGN games from URLs"));
    label->setText(tr("URL:"));
    openBtn->setText(tr("Open"));
    openBtn->setToolTip(tr("start downloading"));
    cleanBtn->setToolTip(tr("clear the list"));
    liveCheckBox->setText(tr("live PGN, auto update period:"));
    intervalSpinBox->setSuffix(tr(" s"));
    alwaysOnTopCheckBox->setText(tr("Always on top"));
}

void OpenUrlGameDlg::languageChange()
{
    retranslate();
    updateUI();
}

bool OpenUrlGameDlg::isURL(const QString& text)
{
    return text.length() >= 8 && text.contains('.') &&
           (text.startsWith("http://") || text.startsWith("https://"));
}

void OpenUrlGameDlg::showMessage(const QString& text, MsgType type)
{
    UiLib::showMsg(infoLabel, text, type);
}

void OpenUrlGameDlg::updateUI()
{
    const QString text = comboBox->currentText();
    const bool error = !text.isEmpty() && !isURL(text);
    if (error) {
        UiLib::showMsg(infoLabel, tr("Error: string is not an URL"), MsgType::error);
    } else {
        infoLabel->hide();
    }
    openBtn->setEnabled(!text.isEmpty() && !error);
}

void OpenUrlGameDlg::sortAndResizeTable()
{
    model->resetAll();
    mng->createRowWidgets(tableView);
}

void OpenUrlGameDlg::on_openBtn_clicked(bool)
{
    const QString text = comboBox->currentText();
    if (text.isEmpty()) return;

    Settings* s = Settings::instance;
    const bool isNew = !s->gameUrlList.contains(text);
    if (isNew) {
        s->gameUrlList.append(text);
        s->save();
    }

    if (!mng->add(text, liveCheckBox->isChecked(), intervalSpinBox->value())) {
        UiLib::showMsg(infoLabel, tr("Error: this url is opening"), MsgType::error);
        return;
    }
    {
        const QSignalBlocker blocker(comboBox);
        if (comboBox->findText(text) < 0) comboBox->addItem(text);
        comboBox->setCurrentIndex(-1);
        comboBox->setEditText(QString());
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
        const QSignalBlocker blocker(comboBox);
        comboBox->clear();
        comboBox->setEditText(QString());
    }
    Settings::instance->gameUrlList.clear();
    Settings::instance->save();
}
