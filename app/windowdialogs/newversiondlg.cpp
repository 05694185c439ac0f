#include "app/windowdialogs/newversiondlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/windowdialogs/productlinks.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

NewVersionDlg::NewVersionDlg(QWidget* parent)
    : MyDialog(parent)
{
    setObjectName("NewVersionDlg");
    resize(332, 123);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(6);

    auto makeLabel = [this, layout](QLabel* l, const char* name) {
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
        layout->addWidget(l);
        return l;
    };
    label = makeLabel(new QLabel(this), "label");
    versionLabel = makeLabel(new QLabel(this), "versionLabel");
    QFont font = versionLabel->font();
    font.setPointSize(20);
    font.setBold(true);
    versionLabel->setFont(font);
    label_2 = makeLabel(new QLabel(this), "label_2");

    downloadLabel = new ClickableLabel(this);
    downloadLabel->setObjectName("downloadLabel");
    downloadLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(downloadLabel);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    const QString download = ProductLinks::link("download");
    downloadLabel->setText(download);
    if (!download.isEmpty()) downloadLabel->setAsUrlLink(true);
    versionLabel->setText(Settings::instance->check_version_string);
    languageChange();
}

void NewVersionDlg::languageChange()
{
    setWindowTitle(tr("New version"));
    label->setText(tr("A newer version has been released"));
    label_2->setText(tr("Download at:"));
}
