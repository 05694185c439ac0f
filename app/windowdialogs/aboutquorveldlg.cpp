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
    Q_INIT_RESOURCE(windowdialogs);
}

AboutQuorvelDlg::AboutQuorvelDlg(QWidget* parent)
    : MyDialog(parent)
{
    initAboutResources();
    buildForm();
    languageChange();

    const struct {
        ClickableLabel* label;
        const char* key;
    } links[] = {{homeLabel, "home"},         {forumLabel, "forum"},      {emailLabel, "email"},
                 {channelLabel, "channel"}, {ggGroupLabel, "download"}, {quorvelGithubLabel, "source"}};
    for (const auto& link : links) {
        const QString address = ProductLinks::link(link.key);
        link.label->setText(address);
        if (!address.isEmpty()) link.label->setAsUrlLink(true);
    }

    versionLabel->setText(QString("ver %1").arg(QCoreApplication::applicationVersion()));
    const Settings* s = Settings::instance;
    autoCheckVersionCheckBox->setChecked(s->check_version_mode);
    if (s->check_version_number > thisBuildNumber && !s->check_version_string.isEmpty()) {
        latestVersionLabel->setText(tr("The latest:\n%1").arg(s->check_version_string));
    }
    sponsorPlainTextEdit->appendHtml(s->check_version_sponsor_text);

    QFile credits(":/credit.html");
    if (credits.open(QIODevice::ReadOnly)) {
        creditPlainTextEdit->appendHtml(QString::fromUtf8(credits.readAll()));
    }
}

AboutQuorvelDlg::~AboutQuorvelDlg()
{
    Settings* s = Settings::instance;
    if (s && autoCheckVersionCheckBox->isChecked() != s->check_version_mode) {
        s->check_version_mode = autoCheckVersionCheckBox->isChecked();
        s->save();
    }
}

void AboutQuorvelDlg::buildForm()
{
    setObjectName("AboutQuorvelDlg");
    resize(799, 691);
    setMinimumSize(500, 300);
    auto top = new QHBoxLayout(this);
    top->setObjectName("horizontalLayout");

    auto left = new QVBoxLayout();
    left->setObjectName("verticalLayout_4");
    iconLabel = new QLabel(this);
    iconLabel->setObjectName("iconLabel");
    iconLabel->setPixmap(QPixmap(":/iconquorvel/qv256@2x.png").scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    versionLabel = new QLabel(this);
    versionLabel->setObjectName("versionLabel");
    versionLabel->setAlignment(Qt::AlignCenter);
    latestVersionLabel = new QLabel(this);
    latestVersionLabel->setObjectName("latestVersionLabel");
    latestVersionLabel->setAlignment(Qt::AlignCenter);
    left->addWidget(iconLabel);
    left->addWidget(versionLabel);
    left->addStretch();
    left->addWidget(latestVersionLabel);
    top->addLayout(left);

    auto right = new QVBoxLayout();
    right->setObjectName("verticalLayout_3");
    auto upper = new QVBoxLayout();
    upper->setObjectName("verticalLayout_2");
    auto about = new QVBoxLayout();
    about->setObjectName("verticalLayout");

    auto bold = [](QLabel* l, int pointSize) {
        QFont font = l->font();
        font.setBold(true);
        if (pointSize > 0) font.setPointSize(pointSize);
        l->setFont(font);
    };
    auto nameRow = new QHBoxLayout();
    nameRow->setObjectName("horizontalLayout_2");
    label_2 = new QLabel(this);
    label_2->setObjectName("label_2");
    bold(label_2, 18);
    nameRow->addWidget(label_2);
    nameRow->addStretch();
    about->addLayout(nameRow);
    label_3 = new QLabel(this);
    label_3->setObjectName("label_3");
    about->addWidget(label_3);
    auto checkRow = new QHBoxLayout();
    checkRow->setObjectName("horizontalLayout_6");
    autoCheckVersionCheckBox = new QCheckBox(this);
    autoCheckVersionCheckBox->setObjectName("autoCheckVersionCheckBox");
    checkRow->addWidget(autoCheckVersionCheckBox);
    about->addLayout(checkRow);
    label_10 = new QLabel(this);
    label_10->setObjectName("label_10");
    bold(label_10, 0);
    about->addWidget(label_10);
    sponsorPlainTextEdit = new QPlainTextEdit(this);
    sponsorPlainTextEdit->setObjectName("sponsorPlainTextEdit");
    sponsorPlainTextEdit->setReadOnly(true);
    about->addWidget(sponsorPlainTextEdit);
    label_6 = new QLabel(this);
    label_6->setObjectName("label_6");
    bold(label_6, 0);
    about->addWidget(label_6);

    auto form = new QFormLayout();
    form->setObjectName("formLayout");
    auto linkRow = [this, form](QLabel*& caption, ClickableLabel*& link, const char* name) {
        caption = new QLabel(this);
        link = new ClickableLabel(this);
        link->setObjectName(name);
        form->addRow(caption, link);
    };
    linkRow(homeCaption, homeLabel, "homeLabel");
    linkRow(forumCaption, forumLabel, "forumLabel");
    linkRow(emailCaption, emailLabel, "emailLabel");
    linkRow(channelCaption, channelLabel, "channelLabel");
    linkRow(donateCaption, ggGroupLabel, "ggGroupLabel");
    about->addLayout(form);
    upper->addLayout(about);

    auto source = new QVBoxLayout();
    source->setObjectName("verticalLayout_6");
    label_4 = new QLabel(this);
    label_4->setObjectName("label_4");
    quorvelGithubLabel = new ClickableLabel(this);
    quorvelGithubLabel->setObjectName("quorvelGithubLabel");
    source->addWidget(label_4);
    source->addWidget(quorvelGithubLabel);
    upper->addLayout(source);
    right->addLayout(upper);

    label = new QLabel(this);
    label->setObjectName("label");
    bold(label, 0);
    right->addWidget(label);
    creditPlainTextEdit = new QPlainTextEdit(this);
    creditPlainTextEdit->setObjectName("creditPlainTextEdit");
    creditPlainTextEdit->setReadOnly(true);
    creditPlainTextEdit->setFrameShape(QFrame::StyledPanel);
    creditPlainTextEdit->setAcceptDrops(false);
    creditPlainTextEdit->setMaximumHeight(200);
    right->addWidget(creditPlainTextEdit);
    top->addLayout(right);
}

void AboutQuorvelDlg::languageChange()
{
    setWindowTitle(tr("About"));
    label_2->setText("Quorvel GUI");
    label_3->setText(tr("A chess program for playing, analysing and engine tournaments"));
    autoCheckVersionCheckBox->setText(tr("Auto check for newer versions"));
    label_10->setText(tr("Sponsors (thank all):"));
    label_6->setText(tr("Support:"));
    homeCaption->setText(tr("Home:"));
    forumCaption->setText(tr("Forums:"));
    emailCaption->setText(tr("Email:"));
    channelCaption->setText(tr("Channel:"));
    donateCaption->setText(tr("Donate:"));
    label_4->setText(tr("It is a freeware, based on our open source:"));
    label->setText(tr("Credits:"));
}
