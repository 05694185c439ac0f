#include "app/windowdialogs/crashdlg.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"

CrashDlg::CrashDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("CrashDlg");
    buildForm();
    languageChange();

    connect(ui.visitCfgFolderBtn, &QPushButton::clicked, this, &CrashDlg::on_visitCfgFolderBtn_clicked);
    connect(ui.restartBtn, &QPushButton::clicked, this, &CrashDlg::on_restartBtn_clicked);
    connect(ui.closeBtn, &QPushButton::clicked, this, &CrashDlg::on_closeBtn_clicked);
}

CrashDlg::~CrashDlg() = default;

void CrashDlg::buildForm()
{
    resize(368, 429);
    auto layout = new QVBoxLayout(this);
    auto label = [this](const char* name, Qt::Alignment align, bool italic) {
        auto l = named<QLabel>(this, name);
        l->setAlignment(align);
        if (italic) {
            QFont font = l->font();
            font.setItalic(true);
            l->setFont(font);
        }
        return l;
    };

    ui.label = label("label", Qt::AlignCenter, false);
    ui.label_2 = label("label_2", Qt::AlignCenter, false);
    QFont bold = ui.label_2->font();
    bold.setWeight(75);
    ui.label_2->setFont(bold);
    layout->addWidget(ui.label);
    layout->addWidget(ui.label_2);

    auto visit = new QVBoxLayout();
    visit->setSpacing(0);
    ui.visitCfgFolderBtn = named<QPushButton>(this, "visitCfgFolderBtn");
    ui.label_4 = label("label_4", Qt::AlignCenter, false);
    ui.helpLabel = label("helpLabel", Qt::AlignLeft | Qt::AlignVCenter, true);
    visit->addWidget(ui.visitCfgFolderBtn);
    visit->addWidget(ui.label_4);
    visit->addWidget(ui.helpLabel);
    layout->addLayout(visit);
    layout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto ways = new QVBoxLayout();
    ways->setSpacing(0);
    ui.restartBtn = named<QPushButton>(this, "restartBtn");
    ui.label_3 = label("label_3", Qt::AlignCenter, true);
    ways->addWidget(ui.restartBtn);
    ways->addWidget(ui.label_3);
    ways->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.closeBtn = named<QPushButton>(this, "closeBtn");
    ui.label_5 = label("label_5", Qt::AlignCenter, true);
    ways->addWidget(ui.closeBtn);
    ways->addWidget(ui.label_5);
    layout->addLayout(ways);
}

void CrashDlg::languageChange()
{
    setWindowTitle(tr("Crash detected"));
    ui.label->setText(tr("Third-times-crash has been detected!\nSome configuration/data were not loaded"));
    ui.label_2->setText(tr("What would you like to do?"));
    ui.visitCfgFolderBtn->setText(tr("Visit Quorvel configuration folder"));
    ui.label_4->setText(tr("You may need to check, edit or remove some files:"));
    ui.helpLabel->setText(tr("- QuorvelGUI.ini: general setup info\n- quorvelmain.json: general setup info\n"
                             "- quorveltour.json: tournament setup info\n"
                             "- quorvelplaying.json: current tournament records\n"));
    ui.restartBtn->setText(tr("Close the app (to restart)"));
    ui.label_3->setText(tr("The app won't touch/save over any file/data"));
    ui.closeBtn->setText(tr("Close this box"));
    ui.label_5->setText(tr("Continue as usual (some data were not loaded).\nWhen close the app, current setups of \n"
                           "windows, panels will be saved instead of old one."));
}

void CrashDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

void CrashDlg::on_visitCfgFolderBtn_clicked(bool)
{
    const QString folder = getConfigFilePath(ConfigFolder);
    if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CrashDlg::on_restartBtn_clicked(bool)
{
    // The window quits on this event; the box stays until then.
    CustomEventMng::doEmitCustomEvent(CustomEventType::quitApplication, 0);
}

void CrashDlg::on_closeBtn_clicked(bool)
{
    accept();
}
