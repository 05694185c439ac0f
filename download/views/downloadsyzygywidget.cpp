/*
 * Keeps the user's choice of Syzygy tables as flag bits on the entries of Tablebase::syzygyAllVec,
 * guarded by the registry mutex, and hands the form's options to the download manager. User
 * actions and manager signals change flags, filters or state; their handlers then call reset() for
 * the rows, updateUI() for the button or updateInfo() for the summary, as needed. The static
 * select methods change flags only, so their caller must do that refresh. loadJson() restores the
 * choice in the constructor, and saveJson() stores it on each click of the start button and in the
 * destructor.
 */
#include "download/views/downloadsyzygywidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <json/value.h>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "core/base/jsonsavable.h"
#include "download/syzygy/downloadsyzygymng.h"
#include "download/views/downloadsyzygytablemodel.h"
#include "game/mng/analysisgamemng.h"
#include "uikit/config/configpath.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// A table is complete only with both bits set, so tests must compare (flags & syzygyComplete) with
// the whole mask. A plain non-zero test would also accept a table with just one of its two files.
constexpr int syzygyComplete = Tablebase::SyzygyWdlPresent | Tablebase::SyzygyDtzPresent;
constexpr int syzygyActive = Tablebase::SyzygyWdlDownloading | Tablebase::SyzygyDtzDownloading;

// A name holds one letter per piece plus the separator "v": "KQvK" has 4 characters and gives 3
// men. An empty name gives -1, which matches no group.
int syzygyMen(const std::string& name)
{
    return int(name.size()) - 1;
}

// The position in this list is the index that selectionChosen() decodes, so reordering or
// inserting an entry means changing the ranges there and the loops that count to 14. The texts are
// only marked here; languageChange() translates them.
const char* const syzygySelectTexts[14] = {
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "none"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "all"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "all 3 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "all 4 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "all 5 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "all 6 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "all 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "top 1 of 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "top 3 of 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "top 10 of 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "top 100 of 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "top 200 of 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "top 300 of 7 men"),
    QT_TRANSLATE_NOOP("DownloadSyzygyWidget", "deselect all"),
};

// Gives both the host shown in the source box and the base URL handed to the downloader, so the
// two agree. The built-in address serves only when there is no settings object.
QString mirrorUrl()
{
    return Settings::instance ? Settings::instance->dl_syzygyMirror : QStringLiteral("ftp://ftp.chessdb.cn/pub/syzygy");
}

}  // namespace

// The order matters: the widgets must exist before loadJson() ticks the kind boxes, and the model
// must exist before languageChange() so that its refresh branch runs.
DownloadSyzygyWidget::DownloadSyzygyWidget(QWidget* parent) : BasicWidget(parent, 0, QColor(Qt::white))
{
    buildForm();
    for (int i = 0; i < 5; i++) ui.checkBox[i]->setChecked(showEgtb[i]);
    ui.showDowloadedCheckBox->setChecked(showDownloadedEgtbs);
    loadJson();
    model = new DownloadSyzygyTableModel(this);
    ui.tableView->setModel(model);
    languageChange();

    // The rows are not reloaded here; only what is derived from the flags, the counts and the
    // button, is worked out again.
    connect(model, &DownloadSyzygyTableModel::signalChangedChecBox, this, [this]() {
        updateInfo();
        updateUI();
    });
    // clicked fires for user clicks but not for setChecked(), so the initial ticks set above never
    // write back to showEgtb. The index is captured by value because the loop variable is gone
    // when the handler runs.
    for (int i = 0; i < 5; i++)
        connect(ui.checkBox[i], &QCheckBox::clicked, this, [this, i](bool on) {
            showEgtb[i] = on;
            reset();
            updateUI();
        });
    connect(ui.rtbwCheckBox, &QCheckBox::clicked, this, &DownloadSyzygyWidget::updateUI);
    connect(ui.rtbzCheckBox, &QCheckBox::clicked, this, &DownloadSyzygyWidget::updateUI);
    connect(ui.selectComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DownloadSyzygyWidget::selectionChosen);
    connect(ui.showDowloadedCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        showDownloadedEgtbs = on;
        reset();
        updateInfo();
    });
    connect(ui.startBtn, &QPushButton::clicked, this, &DownloadSyzygyWidget::on_startBtn_clicked);
    connect(ui.egtbPathEditWidget, &PathEditWidget::signalEditingFinished, this, [this]() {
        quorvel::GameMng::setSyzygyPath(ui.egtbPathEditWidget->getPath().toStdString());
        gameMng.save();
    });
    // The start and the end of a file both reload the rows and the counts. The button is left to
    // the state signal below.
    connect(&downloadSyzygyMng, &DownloadSyzygyMng::signalDownloadFileStart, this, [this]() {
        reset();
        updateInfo();
    });
    connect(&downloadSyzygyMng, &DownloadSyzygyMng::signalDownloadFileEnd, this, [this]() {
        reset();
        updateInfo();
    });
    connect(&downloadSyzygyMng, &DownloadSyzygyMng::signalStateChanged, this, [this]() {
        updateUI();
        updateInfo();
    });
    connect(&downloadSyzygyMng, &DownloadSyzygyMng::signalMessage, this, [this](const QString& text, bool error) {
        UiLib::showMsg(ui.messageLabel, text, error ? MsgType::error : MsgType::success);
    });
    // Widths can be set only for columns that exist, so this has to come after setModel().
    ui.tableView->setColumnWidth(0, 100);
    ui.tableView->setColumnWidth(1, 40);
    ui.tableView->setColumnWidth(2, 50);
    updateUI();
    updateInfo();
}

DownloadSyzygyWidget::~DownloadSyzygyWidget()
{
    // The child widgets are destroyed later, by the QWidget base destructor, so the boxes can
    // still be read here.
    saveJson();
}

// Each widget gets this form as its parent and is owned by it. Most texts stay empty until
// languageChange() fills them, so a new label needs a line there too.
void DownloadSyzygyWidget::buildForm()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* sourceRow = new QHBoxLayout;
    ui.sourceLabel = new QLabel(this);
    ui.comboBox = new QComboBox(this);
    ui.comboBox->setObjectName("comboBox");
    ui.comboBox->setMinimumWidth(200);
    ui.concurrencyLabel = new QLabel(this);
    ui.spinBox = new QSpinBox(this);
    ui.spinBox->setObjectName("spinBox");
    ui.spinBox->setRange(1, 1000);
    // The concurrency is not part of the saved JSON, so each new form starts at 2 again.
    ui.spinBox->setValue(2);
    ui.spinBox->setMinimumWidth(50);
    sourceRow->addWidget(ui.sourceLabel);
    sourceRow->addWidget(ui.comboBox);
    sourceRow->addWidget(ui.concurrencyLabel);
    sourceRow->addWidget(ui.spinBox);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);

    auto* folderRow = new QHBoxLayout;
    ui.foldersLabel = new QLabel(this);
    ui.egtbPathEditWidget = new PathEditWidget(this);
    ui.egtbPathEditWidget->setObjectName("egtbPathEditWidget");
    ui.egtbPathEditWidget->showCheckBox(false);
    ui.egtbPathEditWidget->browseMode = 2;
    ui.egtbPathEditWidget->setPath(QString::fromStdString(quorvel::GameMng::getSyzygyPathForEngines()));
    // The folder is shown but cannot be edited by the user here; the message in updateUI() sends
    // them to the tablebase settings instead.
    ui.egtbPathEditWidget->setEnabled(false);
    folderRow->addWidget(ui.foldersLabel);
    folderRow->addWidget(ui.egtbPathEditWidget, 1);
    column->addLayout(folderRow);

    auto* showRow = new QHBoxLayout;
    ui.showLabel = new QLabel(this);
    showRow->addWidget(ui.showLabel);
    // Box i stands for i + 3 men, the same offset as in showEgtb and egtbCnt: box 0 is 3 men, box
    // 4 is 7 men.
    for (int i = 0; i < 5; i++) {
        ui.checkBox[i] = new QCheckBox(QString::number(i + 3), this);
        ui.checkBox[i]->setObjectName(QString("checkBox%1").arg(i + 3));
        showRow->addWidget(ui.checkBox[i]);
    }
    ui.showDowloadedCheckBox = new QCheckBox(this);
    ui.showDowloadedCheckBox->setObjectName("showDowloadedCheckBox");
    showRow->addWidget(ui.showDowloadedCheckBox);
    showRow->addStretch(1);
    column->addLayout(showRow);

    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(ui.tableView, 1);
    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName("infoLabel");
    column->addWidget(ui.infoLabel);
    ui.messageLabel = new QLabel(this);
    ui.messageLabel->setObjectName("messageLabel");
    ui.messageLabel->setWordWrap(true);
    ui.messageLabel->hide();
    column->addWidget(ui.messageLabel);

    auto* selectRow = new QHBoxLayout;
    ui.selectLabel = new QLabel(this);
    ui.selectComboBox = new QComboBox(this);
    ui.selectComboBox->setObjectName("selectComboBox");
    // Blank items fix the indexes now, and languageChange() only replaces their texts. The first
    // one added becomes current, which agrees with shownSelection starting at 0.
    for (int i = 0; i < 14; i++) ui.selectComboBox->addItem(QString());
    ui.rtbwCheckBox = new QCheckBox("rtbw", this);
    ui.rtbwCheckBox->setObjectName("rtbwCheckBox");
    // Both kinds start ticked, and loadJson() keeps that default for a key that is missing or not
    // a boolean.
    ui.rtbwCheckBox->setChecked(true);
    ui.rtbzCheckBox = new QCheckBox("rtbz", this);
    ui.rtbzCheckBox->setObjectName("rtbzCheckBox");
    ui.rtbzCheckBox->setChecked(true);
    ui.startBtn = new QPushButton(this);
    ui.startBtn->setObjectName("startBtn");
    ui.startBtn->setMinimumWidth(100);
    selectRow->addWidget(ui.selectLabel);
    selectRow->addWidget(ui.selectComboBox);
    selectRow->addWidget(ui.rtbwCheckBox);
    selectRow->addWidget(ui.rtbzCheckBox);
    selectRow->addStretch(1);
    selectRow->addWidget(ui.startBtn);
    column->addLayout(selectRow);
}

// Can run repeatedly, since it overwrites texts instead of adding widgets or entries.
void DownloadSyzygyWidget::languageChange()
{
    ui.sourceLabel->setText(tr("Source:"));
    // Without the clear, each language change would add the host once more.
    ui.comboBox->clear();
    ui.comboBox->addItem(QUrl(mirrorUrl()).host());
    ui.concurrencyLabel->setText(tr("Concurrency:"));
    ui.foldersLabel->setText(tr("Syzygy folders:"));
    ui.egtbPathEditWidget->setToolTip(tr("Main folder to store Syzygy endgames"));
    ui.egtbPathEditWidget->caption = tr("Select Syzygy main folder");
    ui.showLabel->setText(tr("Show:"));
    for (int i = 0; i < 5; i++) ui.checkBox[i]->setToolTip(tr("%1 men").arg(i + 3));
    ui.showDowloadedCheckBox->setText(tr("Downloaded"));
    ui.showDowloadedCheckBox->setToolTip(tr("include downloaded"));
    ui.selectLabel->setText(tr("Select:"));
    // Changing an item's text keeps the current index, so selectionChosen() is not triggered by a
    // translation.
    for (int i = 0; i < 14; i++) ui.selectComboBox->setItemText(i, tr(syzygySelectTexts[i]));
    // reset() dereferences the model, so a call made before the constructor has created it must
    // stop at the texts.
    if (model) {
        reset();
        updateUI();
        updateInfo();
    }
}

void DownloadSyzygyWidget::reset()
{
    model->reload();
}

// Choices add up: picking "all 3 men" and then "all 5 men" leaves both groups selected, as only
// entry 13 clears flags. Entry 0 changes no flag but is remembered, so the previous entry can be
// picked again after it.
void DownloadSyzygyWidget::selectionChosen(int index)
{
    if (index == shownSelection) return;
    shownSelection = index;
    if (index == 1) {
        // selectEgtbs() takes the mutex itself on each pass, so it must not be held here:
        // std::shared_mutex is not recursive.
        for (int men = 3; men <= 7; men++) selectEgtbs(men);
    } else if (index >= 2 && index <= 6) {
        // Entries 2 to 6 map to 3 to 7 men; index 4 selects the 5 men tables.
        selectEgtbs(index + 1);
    } else if (index >= 7 && index <= 12) {
        static const int counts[] = {1, 3, 10, 100, 200, 300};
        // Entries 7 to 12 index the counts from 0: index 9 reads counts[2] and selects the top 10.
        selectTop7Men(counts[index - 7]);
    } else if (index == 13) {
        deselectAllEgtbs();
    }
    reset();
    updateInfo();
    updateUI();
}

// Writes flags, hence the exclusive lock. Complete tables get the bit as well, but the counts, the
// button and the saved names skip them by testing syzygyComplete.
void DownloadSyzygyWidget::selectEgtbs(int men)
{
    std::unique_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    for (Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec)
        if (syzygyMen(info.name) == men) info.flags |= Tablebase::SyzygySelected;
}

// Takes the first count names of top7MenNames, or all of them if the list is shorter. The set is
// built before locking, which keeps the exclusive lock short and makes each lookup cheap.
void DownloadSyzygyWidget::selectTop7Men(int count)
{
    QSet<QString> names;
    for (int i = 0; i < count && i < top7MenNames.size(); i++) names.insert(top7MenNames.at(i));
    std::unique_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    for (Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec)
        if (info.name.size() == 8 && names.contains(QString::fromStdString(info.name)))
            info.flags |= Tablebase::SyzygySelected;
}

void DownloadSyzygyWidget::deselectAllEgtbs()
{
    // The mask holds the selection bit alone. No lock is taken around this call, unlike in the two
    // select methods.
    Tablebase::syzygyAllVec_clearFlag(Tablebase::SyzygySelected);
}

// While a download runs the button stays enabled as Stop, whatever is selected. Otherwise Start
// needs a folder, at least one kind ticked and at least one selected table that is not complete; a
// table with only one of its files still counts.
void DownloadSyzygyWidget::updateUI()
{
    const bool running = downloadSyzygyMng.state == 1;
    bool selected = false;
    {
        // The shared lock ends with this block, before any widget is touched.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec)
            if ((info.flags & Tablebase::SyzygySelected) && (info.flags & syzygyComplete) != syzygyComplete) {
                selected = true;
                break;
            }
    }
    // Without a tablebase folder there is nowhere to put the files.
    const bool haveFolder = !DownloadSyzygyMng::destinationFolder().isEmpty();
    ui.startBtn->setEnabled(running || (haveFolder && selected &&
                                        (ui.rtbwCheckBox->isChecked() || ui.rtbzCheckBox->isChecked())));
    ui.startBtn->setText(running ? tr("Stop") : tr("Start"));
    UiLib::setButtonStyle(ui.startBtn, running ? UiLib::btnStyleRed : UiLib::btnStyleNone);
    if (!haveFolder)
        UiLib::showMsg(ui.messageLabel, tr("No Syzygy folder is set: set one in the endgame tablebase settings."),
                       MsgType::error);
}

// Counts under the shared lock, then builds the text from the local numbers. A complete table
// counts as downloaded even if it is also selected, so no table is in both totals.
void DownloadSyzygyWidget::updateInfo()
{
    int downloaded = 0, selected = 0, active = 0;
    int completeByMen[5] = {};
    {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec) {
            const bool complete = (info.flags & syzygyComplete) == syzygyComplete;
            const int men = syzygyMen(info.name);
            if (complete) {
                downloaded++;
                // The range check guards the array: a table outside 3 to 7 men is still counted as
                // downloaded but belongs to no group.
                if (men >= 3 && men <= 7) completeByMen[men - 3]++;
            } else if (info.flags & Tablebase::SyzygySelected) {
                selected++;
            }
            // This counts files, not tables: one with both download bits set adds 2. The cast
            // turns whatever bit is set into 1.
            active += bool(info.flags & Tablebase::SyzygyWdlDownloading);
            active += bool(info.flags & Tablebase::SyzygyDtzDownloading);
        }
    }
    QString full;
    // A group is listed only when its complete tables reach the full number in egtbCnt. With just
    // 3 and 4 men full, the text becomes ", full men: 3, 4".
    for (int i = 0; i < 5; i++)
        if (completeByMen[i] == egtbCnt[i]) full += (full.isEmpty() ? ", full men: " : ", ") + QString::number(i + 3);
    const QString downloading = active > 0 ? QString("; Downloading: %1").arg(active) : QString();
    ui.infoLabel->setText(tr("Downloaded: %1%2; Selected: %3%4").arg(downloaded).arg(full).arg(selected).arg(downloading));
}

void DownloadSyzygyWidget::on_startBtn_clicked(bool)
{
    // Saving comes before the branch, so the choice is stored on Stop as well as on Start.
    saveJson();
    if (downloadSyzygyMng.state == 1) {
        downloadSyzygyMng.stop();
        return;
    }
    UiLib::showMsg(ui.messageLabel, QString(), MsgType::success);
    downloadSyzygyMng.concurrency = std::max(1, ui.spinBox->value());
    downloadSyzygyMng.baseUrl = mirrorUrl();
    // Without a settings object the manager keeps the user name and password it already has.
    if (Settings::instance) {
        downloadSyzygyMng.userName = Settings::instance->dl_syzygyUser;
        downloadSyzygyMng.password = Settings::instance->dl_syzygyPassword;
    }
    downloadSyzygyMng.wantRtbw = ui.rtbwCheckBox->isChecked();
    downloadSyzygyMng.wantRtbz = ui.rtbzCheckBox->isChecked();
    // Must come last, after the options above have been handed over.
    downloadSyzygyMng.start();
}

// A group in which each table is selected or complete is stored as its number under "all";
// otherwise its selected, incomplete tables are stored by name. If part of the 5 men tables is
// complete and the rest selected, just 5 is written.
void DownloadSyzygyWidget::saveJson()
{
    Json::Value json(Json::objectValue);
    json["rtbw"] = ui.rtbwCheckBox->isChecked();
    json["rtbz"] = ui.rtbzCheckBox->isChecked();
    Json::Value all(Json::arrayValue), selections(Json::arrayValue);
    {
        // One lock spans both passes, so the count and the names describe the same state. It is
        // released before the file is written.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (int men = 3; men <= 7; men++) {
            int covered = 0;
            for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec)
                if (syzygyMen(info.name) == men &&
                    ((info.flags & Tablebase::SyzygySelected) || (info.flags & syzygyComplete) == syzygyComplete))
                    covered++;
            if (covered == egtbCnt[men - 3]) {
                all.append(men);
                continue;
            }
            for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec)
                if (syzygyMen(info.name) == men && (info.flags & Tablebase::SyzygySelected) &&
                    (info.flags & syzygyComplete) != syzygyComplete)
                    selections.append(info.name);
        }
    }
    // Empty lists are left out, and loadJson() treats a missing key as nothing to select.
    if (!all.empty()) json["all"] = all;
    if (!selections.empty()) json["selections"] = selections;
    quorvel::JsonSavable::saveToJsonFile(getConfigFilePath(SyzygyDownloadJson).toStdString(), std::string(), json,
                                         true);
}

// Only adds selection flags and never clears any, so loading on top of an existing choice merges
// the two. A missing or unreadable file leaves form and flags as they are.
void DownloadSyzygyWidget::loadJson()
{
    Json::Value json;
    const QString path = getConfigFilePath(SyzygyDownloadJson);
    // The object test is needed because looking up a key in another kind of JSON value, such as an
    // array, is an error in JsonCpp.
    if (!QFile::exists(path) || !quorvel::JsonSavable::loadFromJsonFile(path.toStdString(), json, true) ||
        !json.isObject())
        return;
    // Only an explicit false unticks a box.
    ui.rtbwCheckBox->setChecked(!json["rtbw"].isBool() || json["rtbw"].asBool());
    ui.rtbzCheckBox->setChecked(!json["rtbz"].isBool() || json["rtbz"].asBool());
    if (json["selections"].isArray())
        for (const Json::Value& name : json["selections"])
            if (name.isString()) Tablebase::syzygyAllVec_addFlagWithName(name.asString(), Tablebase::SyzygySelected);
    if (json["all"].isArray())
        for (const Json::Value& men : json["all"])
            if (men.isInt() && men.asInt() >= 3 && men.asInt() <= 7) selectEgtbs(men.asInt());
}
