#include "tourui/dialogs/tourlogdlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "game/tourmng/tourmng.h"
#include "prefs/database/dboptionwidget.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

std::function<void(const QString&)> TourLogDlg::showDatabase;

TourLogDlg::TourLogDlg(QWidget* parent) : MyDialog(parent, QString())
{
    auto layout = new QVBoxLayout(this);
    auto topRow = new QHBoxLayout;
    topRow->addStretch();
    deleteAllBtn = new QPushButton(this);
    deleteAllBtn->setObjectName("deleteAllBtn");
    topRow->addWidget(deleteAllBtn);
    topRow->addStretch();
    layout->addLayout(topRow);

    auto form = new QFormLayout;
    engineLabel = new QLabel(this);
    engineLogPathEditWidget = new PathEditWidget(this);
    engineLogPathEditWidget->setObjectName("engineLogPathEditWidget");
    gameLabel = new QLabel(this);
    gameLogPathEditWidget = new PathEditWidget(this);
    gameLogPathEditWidget->setObjectName("gameLogPathEditWidget");
    dbLabel = new QLabel(this);
    gameDbPathEditWidget = new PathEditWidget(this);
    gameDbPathEditWidget->setObjectName("gameDbPathEditWidget");
    form->addRow(engineLabel, engineLogPathEditWidget);
    form->addRow(gameLabel, gameLogPathEditWidget);
    form->addRow(dbLabel, gameDbPathEditWidget);
    layout->addLayout(form);

    auto okRow = new QHBoxLayout;
    okRow->addStretch();
    okBtn = new QPushButton(this);
    okBtn->setObjectName("okBtn");
    okBtn->setDefault(true);
    okRow->addWidget(okBtn);
    okRow->addStretch();
    layout->addLayout(okRow);

    for (PathEditWidget* box : {engineLogPathEditWidget, gameLogPathEditWidget, gameDbPathEditWidget}) {
        box->showDeleteBtn(true);
    }
    engineLogPathEditWidget->showViewBtn(true);
    gameLogPathEditWidget->showViewBtn(true);

    const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    engineLogPathEditWidget->setPath(QString::fromStdString(logs.enginePath));
    engineLogPathEditWidget->setCheckBox(logs.engineMode);
    gameLogPathEditWidget->setPath(QString::fromStdString(logs.pgnPath));
    gameLogPathEditWidget->setCheckBox(logs.pgnMode);

    gameDbPathEditWidget->setPlaceholderText(tr("KELBO file with extension .kelbo.db3"));
    gameDbPathEditWidget->filter = tr("All Known Files (*db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*))");
    gameDbPathEditWidget->setPath(QString::fromStdString(logs.dbPath));
    gameDbPathEditWidget->setCheckBox(logs.dbMode);
    gameDbPathEditWidget->showViewBtn(true, [this] {
        const QString path = gameDbPathEditWidget->getPath();
        if (path.isEmpty() || !QFileInfo::exists(path)) return;
        reject();
        if (showDatabase) showDatabase(path);
    });

    connect(okBtn, &QPushButton::clicked, this, &TourLogDlg::accept);
    QMetaObject::connectSlotsByName(this);
    languageChange();
}

void TourLogDlg::languageChange()
{
    setWindowTitle(tr("Tournament Logs"));
    deleteAllBtn->setText(tr("Delete all but game database"));
    engineLabel->setText(tr("Engines:"));
    gameLabel->setText(tr("Games:"));
    dbLabel->setText(tr("Game to database:"));
    dbLabel->setToolTip(tr("Suggested"));
    okBtn->setText(tr("OK"));
    adjustSize();
}

void TourLogDlg::accept()
{
    quorvel::TourMng::LogSettings logs;
    logs.enginePath = engineLogPathEditWidget->getPath().toStdString();
    logs.engineMode = engineLogPathEditWidget->isCheckedCheckBox();
    logs.pgnPath = gameLogPathEditWidget->getPath().toStdString();
    logs.pgnMode = gameLogPathEditWidget->isCheckedCheckBox();
    logs.dbPath = gameDbPathEditWidget->getPath().toStdString();
    logs.dbMode = gameDbPathEditWidget->isCheckedCheckBox();
    tourMng.setLogSettings(logs);
    tourMng.save();
    QDialog::accept();
}

void TourLogDlg::on_deleteAllBtn_clicked(bool)
{
    deleteAllLog(this);
}

void TourLogDlg::deleteAllLog(QWidget* parent)
{
    const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    QStringList existing;
    for (const std::string& path : {logs.enginePath, logs.pgnPath}) {
        const QFileInfo info(QString::fromStdString(path));
        if (!path.empty() && info.exists() && info.isFile()) existing.append(info.filePath());
    }
    if (existing.isEmpty()) {
        QMessageBox::information(parent, tr("No Existent"), tr("All log files are not existent"));
        return;
    }
    // The question names the files: a path typed in the wrong field must
    // not take a file nobody meant to lose.
    const QString text = tr("%1 log files will be deleted!").arg(existing.size()) + "\n" + existing.join("\n") + "\n" +
                         tr("Are you sure?");
    if (QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    for (const QString& path : existing) QFile::remove(path);
}

SetDbPathDlg::SetDbPathDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setWindowTitle(tr("Setup Tournament database path"));
    auto layout = new QVBoxLayout(this);
    auto pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("Database path:"), this));
    dbPathEditWidget = new PathEditWidget(this);
    dbPathEditWidget->setObjectName("dbPathEditWidget");
    pathRow->addWidget(dbPathEditWidget, 1);
    auto buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    pathRow->addWidget(buttonBox);
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(tr("Database structure:"), this));
    dbOptionWidget = new DbOptionWidget(this, DbOptionMode::creating);
    dbOptionWidget->setObjectName("dbOptionWidget");
    layout->addWidget(dbOptionWidget, 1);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    dbPathEditWidget->setPlaceholderText(tr("KELBO file with extension .kelbo.db3"));
    dbPathEditWidget->showDeleteBtn(true);
    dbPathEditWidget->filter = tr("All Known Files (*.db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*)");
    dbPathEditWidget->showViewBtn(true, [this] {
        if (TourLogDlg::showDatabase) TourLogDlg::showDatabase(dbPathEditWidget->getPath());
    });
    const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    dbPathEditWidget->setPath(QString::fromStdString(logs.dbPath));
    // Closing stores the box: it starts from the stored switch, so opening
    // and closing the dialog never turns the database off.
    dbPathEditWidget->setCheckBox(logs.dbMode);

    if (Settings::instance) dbOptionWidget->setDbOptionFromStringPtr(&Settings::instance->db_optionPgn);
    dbOptionWidget->showCreatingOptions(false);
}

SetDbPathDlg::~SetDbPathDlg()
{
    quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    logs.dbPath = dbPathEditWidget->getPath().toStdString();
    logs.dbMode = dbPathEditWidget->isCheckedCheckBox();
    tourMng.setLogSettings(logs);
    tourMng.save();
}
