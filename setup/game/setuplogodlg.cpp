#include "setup/game/setuplogodlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "setup/game/playerlogowidget.h"

SetupLogoDlg::SetupLogoDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    resize(401, 288);
    QFont bold = font();
    bold.setBold(true);
    label_3 = new QLabel(this);
    label_3->setFont(bold);
    humanLogoWidget = new PlayerLogoWidget(this);
    humanLogoWidget->setObjectName("humanLogoWidget");
    label = new QLabel(this);
    label->setFont(bold);
    engineLogoWidget = new PlayerLogoWidget(this);
    engineLogoWidget->setObjectName("engineLogoWidget");
    label_2 = new QLabel(this);
    label_2->setFont(bold);
    remoteEngineLogoWidget = new PlayerLogoWidget(this);
    remoteEngineLogoWidget->setObjectName("remoteEngineLogoWidget");
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");

    auto layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{label_3, humanLogoWidget, label, engineLogoWidget, label_2,
                                                      remoteEngineLogoWidget, buttonBox}) {
        layout->addWidget(w);
    }
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    languageChange();

    humanLogoWidget->setupPrefix("human");
    engineLogoWidget->setupPrefix("local");
    remoteEngineLogoWidget->setupPrefix("remote");
}

SetupLogoDlg::~SetupLogoDlg() = default;

void SetupLogoDlg::languageChange()
{
    setWindowTitle(tr("Setup logos and countries"));
    label_3->setText(tr("Human (if missing name, logo, country):"));
    label->setText(tr("Engines (if missing logo, country):"));
    label_2->setText(tr("Remote engines:"));
}
