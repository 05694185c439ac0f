#include "app/windowdialogs/newversiondlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/windowdialogs/productlinks.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

NewVersionDlg::NewVersionDlg(QWidget* parent)
    : MyDialog(parent)
{
    setObjectName("NewVersionDlg");
    buildForm();

    const QString download = ProductLinks::link("download");
    ui.downloadLabel->setText(download);
    if (!download.isEmpty()) ui.downloadLabel->setAsUrlLink(true);
    ui.versionLabel->setText(Settings::instance->check_version_string);
    languageChange();
}

void NewVersionDlg::buildForm()
{
    resize(332, 123);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(6);

    auto makeLabel = [this, layout](const char* name) {
        auto l = named<QLabel>(this, name);
        l->setAlignment(Qt::AlignCenter);
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
        layout->addWidget(l);
        return l;
    };
    ui.label = makeLabel("label");
    ui.versionLabel = makeLabel("versionLabel");
    QFont font = ui.versionLabel->font();
    font.setPointSize(20);
    font.setBold(true);
    ui.versionLabel->setFont(font);
    ui.label_2 = makeLabel("label_2");

    ui.downloadLabel = named<ClickableLabel>(this, "downloadLabel");
    ui.downloadLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(ui.downloadLabel);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void NewVersionDlg::languageChange()
{
    setWindowTitle(tr("New version"));
    ui.label->setText(tr("A newer version has been released"));
    ui.label_2->setText(tr("Download at:"));
}
