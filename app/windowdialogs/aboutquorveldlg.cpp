/*
 * Builds the about box in code and fills it from three sources: the stored settings, the addresses
 * that ProductLinks returns and a credits page in the resources. The constructor makes the widgets
 * first, then puts in the data that does not depend on the language, and lets languageChange()
 * write the captions last. A later call of languageChange() can therefore switch the language
 * without touching links, sponsors or credits. The destructor reads the check box back and saves
 * the settings if the user changed it.
 */
#include "app/windowdialogs/aboutquorveldlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/windowdialogs/productlinks.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

// This build's number; a published build above it is newer.
static constexpr int thisBuildNumber = 58;

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initAboutResources()
{
    // Registers the resource set named windowdialogs. Resources linked in from a static library
    // are not found under ":/" until this has run.
    Q_INIT_RESOURCE(windowdialogs);
}

AboutQuorvelDlg::AboutQuorvelDlg(QWidget* parent)
    : MyDialog(parent)
{
    // Comes before the first ":/" path is opened, which is the pixmap in buildForm(); the credits
    // page follows further down.
    initAboutResources();
    buildForm();

    // The table copies the label pointers, so buildForm() must have run: until then they are null.
    const struct {
        ClickableLabel* label;
        const char* key;
    } links[] = {{ui.homeLabel, "home"},         {ui.forumLabel, "forum"},      {ui.emailLabel, "email"},
                 {ui.channelLabel, "channel"}, {ui.ggGroupLabel, "download"}, {ui.quorvelGithubLabel, "source"}};
    for (const auto& link : links) {
        const QString address = ProductLinks::link(link.key);
        link.label->setText(address);
        // A key without an address leaves an empty label that does not act as a link.
        if (!address.isEmpty()) link.label->setAsUrlLink(true);
    }

    // setupApplicationNames() sets the version to "0.58 beta\n(rc1)", so the label reads "ver 0.58
    // beta" with "(rc1)" on a second line.
    ui.versionLabel->setText(QString("ver %1").arg(QCoreApplication::applicationVersion()));
    const Settings* s = Settings::instance;
    ui.autoCheckVersionCheckBox->setChecked(s->check_version_mode);
    // An equal number does not count as newer: a stored 58 leaves latestVersion empty, while a
    // stored 59 takes over the stored version string for languageChange() to show.
    if (s->check_version_number > thisBuildNumber) latestVersion = s->check_version_string;
    ui.sponsorPlainTextEdit->appendHtml(s->check_version_sponsor_text);

    // If the page cannot be opened, the credits pane stays empty and the box still appears.
    QFile credits(":/credit.html");
    if (credits.open(QIODevice::ReadOnly)) {
        ui.creditPlainTextEdit->appendHtml(QString::fromUtf8(credits.readAll()));
    }
    // Must follow the choice of latestVersion, because the text of latestVersionLabel is made from
    // it.
    languageChange();
}

AboutQuorvelDlg::~AboutQuorvelDlg()
{
    // The check box still exists here: QWidget deletes its children in its own destructor, which
    // runs after this body. Without a Settings object the choice is dropped, and an unchanged box
    // causes no save.
    Settings* s = Settings::instance;
    if (s && ui.autoCheckVersionCheckBox->isChecked() != s->check_version_mode) {
        s->check_version_mode = ui.autoCheckVersionCheckBox->isChecked();
        s->save();
    }
}

void AboutQuorvelDlg::buildForm()
{
    // The dialog is the parent of the widgets and frees them. The inner layouts start without a
    // parent and get one when addLayout() puts them into an outer layout.
    setObjectName("AboutQuorvelDlg");
    resize(799, 691);
    setMinimumSize(500, 300);
    auto top = new QHBoxLayout(this);
    top->setObjectName("horizontalLayout");

    auto left = new QVBoxLayout();
    left->setObjectName("verticalLayout_4");
    ui.iconLabel = new QLabel(this);
    ui.iconLabel->setObjectName("iconLabel");
    // The picture is fitted inside 80 by 80 pixels; one that is not square comes out smaller on
    // one side.
    ui.iconLabel->setPixmap(QPixmap(":/iconquorvel/qv256@2x.png").scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui.versionLabel = new QLabel(this);
    ui.versionLabel->setObjectName("versionLabel");
    ui.versionLabel->setAlignment(Qt::AlignCenter);
    ui.latestVersionLabel = new QLabel(this);
    ui.latestVersionLabel->setObjectName("latestVersionLabel");
    ui.latestVersionLabel->setAlignment(Qt::AlignCenter);
    left->addWidget(ui.iconLabel);
    left->addWidget(ui.versionLabel);
    // The stretch takes the spare height, which keeps icon and version at the top and the newest
    // version at the bottom.
    left->addStretch();
    left->addWidget(ui.latestVersionLabel);
    top->addLayout(left);

    auto right = new QVBoxLayout();
    right->setObjectName("verticalLayout_3");
    auto upper = new QVBoxLayout();
    upper->setObjectName("verticalLayout_2");
    auto about = new QVBoxLayout();
    about->setObjectName("verticalLayout");

    // A pointSize of 0 keeps the label's own size, since QFont accepts only sizes above zero:
    // label_2 gets 18 points, the section headings just turn bold. The font is copied, changed and
    // set again because font() gives read-only access.
    auto bold = [](QLabel* l, int pointSize) {
        QFont font = l->font();
        font.setBold(true);
        if (pointSize > 0) font.setPointSize(pointSize);
        l->setFont(font);
    };
    auto nameRow = new QHBoxLayout();
    nameRow->setObjectName("horizontalLayout_2");
    ui.label_2 = new QLabel(this);
    ui.label_2->setObjectName("label_2");
    bold(ui.label_2, 18);
    nameRow->addWidget(ui.label_2);
    nameRow->addStretch();
    about->addLayout(nameRow);
    ui.label_3 = new QLabel(this);
    ui.label_3->setObjectName("label_3");
    about->addWidget(ui.label_3);
    auto checkRow = new QHBoxLayout();
    checkRow->setObjectName("horizontalLayout_6");
    ui.autoCheckVersionCheckBox = new QCheckBox(this);
    ui.autoCheckVersionCheckBox->setObjectName("autoCheckVersionCheckBox");
    checkRow->addWidget(ui.autoCheckVersionCheckBox);
    about->addLayout(checkRow);
    ui.label_10 = new QLabel(this);
    ui.label_10->setObjectName("label_10");
    bold(ui.label_10, 0);
    about->addWidget(ui.label_10);
    ui.sponsorPlainTextEdit = new QPlainTextEdit(this);
    ui.sponsorPlainTextEdit->setObjectName("sponsorPlainTextEdit");
    ui.sponsorPlainTextEdit->setReadOnly(true);
    about->addWidget(ui.sponsorPlainTextEdit);
    ui.label_6 = new QLabel(this);
    ui.label_6->setObjectName("label_6");
    bold(ui.label_6, 0);
    about->addWidget(ui.label_6);

    auto form = new QFormLayout();
    form->setObjectName("formLayout");
    // Both pointers are taken by reference, so one call creates caption and link and stores them
    // in ui. The caption stays blank until languageChange() fills it.
    auto linkRow = [this, form](QLabel*& caption, ClickableLabel*& link, const char* name) {
        caption = new QLabel(this);
        link = new ClickableLabel(this);
        link->setObjectName(name);
        form->addRow(caption, link);
    };
    linkRow(ui.homeCaption, ui.homeLabel, "homeLabel");
    linkRow(ui.forumCaption, ui.forumLabel, "forumLabel");
    linkRow(ui.emailCaption, ui.emailLabel, "emailLabel");
    linkRow(ui.channelCaption, ui.channelLabel, "channelLabel");
    linkRow(ui.donateCaption, ui.ggGroupLabel, "ggGroupLabel");
    about->addLayout(form);
    upper->addLayout(about);

    auto source = new QVBoxLayout();
    source->setObjectName("verticalLayout_6");
    ui.label_4 = new QLabel(this);
    ui.label_4->setObjectName("label_4");
    ui.quorvelGithubLabel = new ClickableLabel(this);
    ui.quorvelGithubLabel->setObjectName("quorvelGithubLabel");
    source->addWidget(ui.label_4);
    source->addWidget(ui.quorvelGithubLabel);
    upper->addLayout(source);
    right->addLayout(upper);

    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    bold(ui.label, 0);
    right->addWidget(ui.label);
    ui.creditPlainTextEdit = new QPlainTextEdit(this);
    ui.creditPlainTextEdit->setObjectName("creditPlainTextEdit");
    ui.creditPlainTextEdit->setReadOnly(true);
    ui.creditPlainTextEdit->setFrameShape(QFrame::StyledPanel);
    ui.creditPlainTextEdit->setAcceptDrops(false);
    // The cap keeps long credits from crowding the sponsors pane, which has no such limit; text
    // beyond 200 pixels scrolls.
    ui.creditPlainTextEdit->setMaximumHeight(200);
    right->addWidget(ui.creditPlainTextEdit);
    top->addLayout(right);
}

void AboutQuorvelDlg::languageChange()
{
    setWindowTitle(tr("About"));
    ui.label_2->setText("Quorvel GUI");
    ui.label_3->setText(tr("A chess program for playing, analysing and engine tournaments"));
    ui.autoCheckVersionCheckBox->setText(tr("Auto check for newer versions"));
    ui.label_10->setText(tr("Sponsors (thank all):"));
    ui.label_6->setText(tr("Support:"));
    ui.homeCaption->setText(tr("Home:"));
    ui.forumCaption->setText(tr("Forums:"));
    ui.emailCaption->setText(tr("Email:"));
    ui.channelCaption->setText(tr("Channel:"));
    ui.donateCaption->setText(tr("Donate:"));
    ui.label_4->setText(tr("It is a freeware, based on our open source:"));
    ui.label->setText(tr("Credits:"));
    // An empty latestVersion clears the label, so the box says nothing about versions when this
    // build is not older than the stored one.
    ui.latestVersionLabel->setText(latestVersion.isEmpty() ? QString() : tr("The latest:\n%1").arg(latestVersion));
}
