/*
 * Stacks three logo editors, for humans, local engines and remote engines, in one dialog. The
 * dialog holds no values itself: each editor gets a prefix, then loads and stores its own keys.
 * Texts are set apart from the layout so that a language switch can repeat that step alone.
 */
#include "setup/game/setuplogodlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "setup/game/playerlogowidget.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

SetupLogoDlg::SetupLogoDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();
    // Has to follow buildForm(), because it uses the labels and editors created there.
    languageChange();

    ui.humanLogoWidget->setupPrefix("human");
    ui.engineLogoWidget->setupPrefix("local");
    ui.remoteEngineLogoWidget->setupPrefix("remote");
}

void SetupLogoDlg::buildForm()
{
    resize(401, 288);
    QFont bold = font();
    bold.setBold(true);
    auto layout = new QVBoxLayout(this);
    // Title and widget are references to the form's pointers, so each call fills in two members as
    // well as adding two rows. The calls below set the order on screen.
    auto section = [&](QLabel*& title, const char* titleName, PlayerLogoWidget*& widget, const char* widgetName) {
        title = named<QLabel>(this, titleName);
        title->setFont(bold);
        widget = named<PlayerLogoWidget>(this, widgetName);
        layout->addWidget(title);
        layout->addWidget(widget);
    };
    section(ui.label_3, "label_3", ui.humanLogoWidget, "humanLogoWidget");
    section(ui.label, "label", ui.engineLogoWidget, "engineLogoWidget");
    section(ui.label_2, "label_2", ui.remoteEngineLogoWidget, "remoteEngineLogoWidget");
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

SetupLogoDlg::~SetupLogoDlg() = default;

void SetupLogoDlg::languageChange()
{
    setWindowTitle(tr("Setup logos and countries"));
    ui.label_3->setText(tr("Human (if missing name, logo, country):"));
    ui.label->setText(tr("Engines (if missing logo, country):"));
    ui.label_2->setText(tr("Remote engines:"));
    for (PlayerLogoWidget* widget : {ui.humanLogoWidget, ui.engineLogoWidget, ui.remoteEngineLogoWidget}) {
        // The editors set their own texts, so a language switch is handed on to them.
        widget->languageChange();
    }
}
