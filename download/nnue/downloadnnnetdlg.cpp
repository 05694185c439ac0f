/*
 * Lets the user pick or download a network file for an engine and writes its path into the
 * engine's option. The typed name and the chosen folder form one candidate path, the table of
 * files found in that folder offers others, and a selected row wins over the typed name. Changes
 * of name, folder or selection run setupUI, which refreshes messages and enabled states; a new
 * selection also runs updateConfig, which stores the path. A finished download normally rescans
 * the folder and then takes the same way into the option.
 */
#include "download/nnue/downloadnnnetdlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <json/value.h>

#include "download/core/downloaditem.h"
#include "download/views/downloadtablemodel.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

// config and option are kept as plain pointers and used without a null check, so both must be
// valid and outlive the dialog. The start values come from them and from the settings.
DownloadNNNetDlg::DownloadNNNetDlg(quorvel::Config* config_, quorvel::Option* option_, bool autoClose_,
                                   QWidget* parent)
    : MyDialog(parent, QString()), config(config_), option(option_), autoClose(autoClose_)
{
    buildForm();
    languageChange();
    model = new DownloadNNUETableModel(this);
    model->defaultNet = QString::fromStdString(option->defaultString);
    model->currentNet = QString::fromStdString(option->valueString);
    // Must come before the selection handler is connected below: setModel gives the view a new
    // selection model, and setupUI needs one too.
    ui.tableView->setModel(model);
    engineFolder = QFileInfo(QString::fromStdString(config->command)).absolutePath();
    ui.lineEdit->setText(model->defaultNet);
    // Without a Settings instance the engine's own folder is the default.
    const bool mainFolder = !Settings::instance || Settings::instance->sfnnue_mainfolder;
    ui.sfFolderRB->setChecked(mainFolder);
    ui.specificFolderRB->setChecked(!mainFolder);
    // An engine may lack this option; the box then starts unchecked.
    const quorvel::Option* useNnue = config->getOption("use nnue");
    ui.useNNUECheckBox->setChecked(useNnue && useNnue->checkValue);
    if (Settings::instance) ui.pathEditWidget->setPath(Settings::instance->sfnnue_folder);

    // The connections follow the filling of the widgets, so the start values are not written back
    // to the settings or the option.
    connect(ui.lineEdit, &QLineEdit::textChanged, this, &DownloadNNNetDlg::setupUI);
    // clicked reports user actions, not the setChecked calls above. The other folder holds other
    // files, so the table is read again.
    for (QRadioButton* button : {ui.sfFolderRB, ui.specificFolderRB})
        connect(button, &QRadioButton::clicked, this, [this]() {
            if (Settings::instance) {
                Settings::instance->sfnnue_mainfolder = ui.sfFolderRB->isChecked();
                Settings::instance->save();
            }
            setupUI();
            updateNNUEFiles(true);
        });
    connect(ui.useNNUECheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (quorvel::Option* use = config->getOption("use nnue")) use->setDefaultValue(on);
    });
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, [this]() {
        if (Settings::instance) {
            Settings::instance->sfnnue_folder = ui.pathEditWidget->getPath();
            Settings::instance->save();
        }
        setupUI();
    });
    connect(this, &DownloadNNNetDlg::signalShowMsg, this, [this](const QString& text, bool error) {
        UiLib::showMsg(ui.infoLabel, text, error ? MsgType::error : MsgType::success);
    });
    // Also fires when updateNNUEFiles selects a row from code, so that call can change the stored
    // option.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        setupUI();
        updateConfig();
    });
    connect(ui.dlBtn, &QPushButton::clicked, this, &DownloadNNNetDlg::on_dlBtn_clicked);
    setupUI();
    // Selects the row of the default network if the folder holds it, which already runs the
    // selection handler.
    updateNNUEFiles(true);
}

DownloadNNNetDlg::~DownloadNNNetDlg()
{
    // A transfer still running is ended together with the dialog that shows its progress.
    if (download) download->doStopDownloading();
}

// Creates the widgets without texts; languageChange fills these in, and the constructor sets the
// values.
void DownloadNNNetDlg::buildForm()
{
    resize(612, 328);
    setMinimumWidth(400);
    auto* form = new QFormLayout(this);
    form->setVerticalSpacing(4);
    ui.useNNUECheckBox = new QCheckBox(this);
    ui.useNNUECheckBox->setObjectName("useNNUECheckBox");
    form->addRow(ui.useNNUECheckBox);
    ui.hintLabel = new QLabel(this);
    QFont italic = ui.hintLabel->font();
    italic.setItalic(true);
    ui.hintLabel->setFont(italic);
    form->addRow(ui.hintLabel);
    ui.nameLabel = new QLabel(this);
    auto* nameRow = new QHBoxLayout;
    ui.lineEdit = new QLineEdit(this);
    ui.lineEdit->setObjectName("lineEdit");
    ui.lineEdit->setMinimumWidth(200);
    ui.lineEdit->setClearButtonEnabled(true);
    ui.dlBtn = new QPushButton(this);
    ui.dlBtn->setObjectName("dlBtn");
    nameRow->addWidget(ui.lineEdit, 1);
    nameRow->addWidget(ui.dlBtn);
    form->addRow(ui.nameLabel, nameRow);
    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName("infoLabel");
    ui.infoLabel->setMinimumWidth(100);
    form->addRow(QString(), ui.infoLabel);
    ui.folderLabel = new QLabel(this);
    auto* folderRow = new QHBoxLayout;
    ui.sfFolderRB = new QRadioButton(this);
    ui.sfFolderRB->setObjectName("sfFolderRB");
    ui.specificFolderRB = new QRadioButton(this);
    ui.specificFolderRB->setObjectName("specificFolderRB");
    folderRow->addWidget(ui.sfFolderRB);
    folderRow->addWidget(ui.specificFolderRB);
    folderRow->addStretch(1);
    form->addRow(ui.folderLabel, folderRow);
    ui.spLabel = new QLabel(this);
    ui.spLabel->setObjectName("spLabel");
    ui.pathEditWidget = new PathEditWidget(this);
    ui.pathEditWidget->setObjectName("pathEditWidget");
    ui.pathEditWidget->setMinimumWidth(100);
    ui.pathEditWidget->showDeleteBtn(false);
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->browseMode = 2;
    form->addRow(ui.spLabel, ui.pathEditWidget);
    ui.tableLabel = new QLabel(this);
    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    // One whole row at a time: setupUI and updateConfig look at the first selected row and rely on
    // there being no other.
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    form->addRow(ui.tableLabel, ui.tableView);
    ui.infoLabel2 = new QLabel(this);
    ui.infoLabel2->setObjectName("infoLabel2");
    form->addRow(QString(), ui.infoLabel2);
}

void DownloadNNNetDlg::languageChange()
{
    setWindowTitle(tr("Download NNUE networks"));
    ui.useNNUECheckBox->setText(tr("Use NNUE (for setting option Use NNUE)"));
    ui.hintLabel->setText(tr("To use NNUE, you need a network (a file with extension .nnue), click download\n"
                             "button to download the default net or select one from the table"));
    ui.nameLabel->setText(tr("Network name:"));
    ui.lineEdit->setPlaceholderText(tr("network name, e.g., nn-82215d0fd0df.nnue"));
    ui.dlBtn->setText(tr("Download"));
    ui.folderLabel->setText(tr("Network folder:"));
    ui.sfFolderRB->setText(tr("Engine's folder"));
    ui.specificFolderRB->setText(tr("Another folder"));
    ui.spLabel->setText(tr("Folder:"));
    ui.pathEditWidget->caption = tr("Select a folder");
    ui.tableLabel->setText(tr("Existent networks:"));
}

// The name becomes part of both the download address and a local path, so it is tested before
// either use. nn-82215d0fd0df.nnue passes; sub/a.nnue fails on the slash, and .a.nnue because the
// first character must be a letter or digit.
bool DownloadNNNetDlg::isNetworkFileName(const QString& name)
{
    // Only a file name: no folder, no way out of the network folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*\\.nnue$"));
    // The pattern alone would accept a..b.nnue, so double dots are refused separately.
    return plain.match(name).hasMatch() && !name.contains("..");
}

// Can be empty when another folder is chosen but no path entered; callers have to check for that.
QString DownloadNNNetDlg::networkFolder() const
{
    return ui.sfFolderRB->isChecked() ? engineFolder : ui.pathEditWidget->getPath();
}

// Joins without checking: the name may be empty or invalid and the file need not exist.
QString DownloadNNNetDlg::fullPath() const
{
    return QString("%1/%2").arg(networkFolder(), ui.lineEdit->text());
}

bool DownloadNNNetDlg::filePresent() const
{
    return QFileInfo(fullPath()).isFile();
}

// Recomputes the first message from the typed name and folder, and the second one from the
// selected row if there is one. Needs the model in place, as it asks the view for its selection.
void DownloadNNNetDlg::setupUI()
{
    QString name = ui.lineEdit->text();
    const bool folderOk = ui.sfFolderRB->isChecked() || !ui.pathEditWidget->getPath().isEmpty();
    const bool nameOk = isNetworkFileName(name);
    ui.dlBtn->setEnabled(!name.isEmpty() && folderOk && nameOk);
    bool present = false;
    // The cases go from a bad name through a usable pair to a missing name or folder. The disk is
    // looked at only for a valid name with a folder.
    if (!name.isEmpty() && folderOk && !nameOk) {
        emit signalShowMsg(tr("%1 is not a network file name (name.nnue)").arg(name), true);
    } else if (!name.isEmpty() && folderOk) {
        present = filePresent();
        emit signalShowMsg(present ? tr("%1 exists").arg(name) : tr("%1 not found").arg(name), !present);
    } else {
        emit signalShowMsg(name.isEmpty() ? tr("Network name must not be empty") : tr("The folder must not be empty"),
                           true);
    }
    ui.spLabel->setEnabled(ui.specificFolderRB->isChecked());
    ui.pathEditWidget->setEnabled(ui.specificFolderRB->isChecked());
    const QModelIndexList selected = ui.tableView->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        // A selected row replaces the typed name in the second message. It counts as present
        // because the table lists files found by the last scan.
        name = model->data(selected.first(), Qt::DisplayRole).toString();
        present = true;
    }
    UiLib::showMsg(ui.infoLabel2, tr("Selected netword: %1 %2").arg(name, present ? QString() : tr("(missing)")),
                   present ? MsgType::success : MsgType::error);
}

// Reads the folder again and replaces the table's content. With selectCurrent it then selects the
// row whose file name equals the typed name; without a match nothing gets selected here.
void DownloadNNNetDlg::updateNNUEFiles(bool selectCurrent)
{
    const QString folder = networkFolder();
    // Keyed by full path and so sorted by it. The position in the map is the row number, which the
    // loop below and updateConfig both count on: with a.nnue and b.nnue in the folder, b.nnue is
    // row 1.
    QMap<QString, QString> files;
    if (!folder.isEmpty()) {
        for (const QString& name : QDir(folder).entryList({"*.nnue"}, QDir::Files, QDir::NoSort)) {
            const QString path = QString("%1/%2").arg(folder, name);
            if (QFileInfo(path).isFile()) files.insert(path, name);
        }
    }
    // The map is swapped between the two reset calls, so the view does not work with row numbers
    // of the old content.
    model->doBeginResetModel();
    model->netFiles = files;
    model->doEndResetModel();
    if (!selectCurrent || folder.isEmpty()) return;
    int row = 0;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it, ++row)
        if (it.value() == ui.lineEdit->text()) {
            ui.tableView->selectRow(row);
            break;
        }
}

// Writes the chosen path into the option: the selected row's file, or else the path made from the
// typed name, whether or not that file exists.
void DownloadNNNetDlg::updateConfig()
{
    const QModelIndexList selected = ui.tableView->selectionModel()->selectedRows();
    // The row serves as an offset into the sorted map, so netFiles has to be the very map the
    // table shows.
    const QString chosen =
        selected.isEmpty() ? fullPath() : (model->netFiles.constBegin() + selected.first().row()).key();
    option->setValue(chosen.toStdString());
    // The registered configuration of that name can be another object than the one the dialog got,
    // so its option is set as well. If none is registered, nothing is saved.
    quorvel::Config* registered = quorvel::configMng.get(config->name);
    if (!registered) return;
    for (quorvel::Option& o : registered->optionList)
        if (o.name == option->name) {
            o.setValue(chosen.toStdString());
            break;
        }
    quorvel::configMng.save();
}

void DownloadNNNetDlg::on_dlBtn_clicked(bool)
{
    const QString name = ui.lineEdit->text();
    // The slot is public and can be called while the button is disabled, so the name is tested
    // here again.
    if (!isNetworkFileName(name)) return;
    QString site = Settings::instance ? Settings::instance->sfnnue_site : QString();
    // Exactly one slash is added if needed: host/nets and a.nnue give host/nets/a.nnue.
    if (!site.endsWith('/')) site += '/';
    Json::Value json(Json::objectValue);
    json["name"] = name.toStdString();
    json["url"] = (site + name).toStdString();
    json["file"] = name.toStdString();
    json["out"] = networkFolder().toStdString();
    // Typing during a transfer lets setupUI enable the button again, so an earlier download may
    // still run; it is stopped before its object is replaced.
    if (download) download->doStopDownloading();
    download = std::make_unique<DownloadItem>(DownloadPurpose::nnue, json);
    connect(download.get(), &DownloadItem::signalPercent, this,
            [this](int percent) { emit signalShowMsg(tr("Downloading %1").arg(percent), false); });
    connect(download.get(), &DownloadItem::signalDownloadCompleted, this, &DownloadNNNetDlg::downloadCompleted);
    ui.dlBtn->setEnabled(false);
    download->doDownload();
}

void DownloadNNNetDlg::downloadCompleted(bool ok)
{
    emit signalShowMsg(ok ? tr("Downloaded") : tr("Download failed"), !ok);
    ui.dlBtn->setEnabled(false);
    if (!ok) return;
    // The engine's default network in the engine's own folder is a case apart: neither the option
    // nor the table is touched for it.
    const bool defaultInEngineFolder =
        ui.sfFolderRB->isChecked() && ui.lineEdit->text() == QString::fromStdString(option->defaultString);
    if (!defaultInEngineFolder) {
        // The new file must be in the table before its row can be selected. updateConfig follows
        // explicitly, since the selection handler runs only if the selection changes.
        updateNNUEFiles(true);
        updateConfig();
    }
    // Leaves 1.5 seconds to read the message. With the dialog as context, the call is dropped if
    // the dialog is gone by then.
    if (autoClose) QTimer::singleShot(1500, this, &QDialog::accept);
}
