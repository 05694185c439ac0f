/*
 * Lets the user choose between the automatic clock and a manual time control, editing a private
 * copy of the record. The constructor fills the copy, builds the form and points the time control
 * editor at the copy. accept writes the result through the two references, so the caller's
 * variables must outlive the dialog.
 */
#include "bot/ui/libottimerpickupdlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "setup/game/timecontrolwidget.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

LibotTimerPickupDlg::LibotTimerPickupDlg(bool& autoTimer_, quorvel::TimeControllerRecord& timer_, QWidget* parent)
    : MyDialog(parent, QString()), autoTimer(autoTimer_), timer(timer_), working(timer_)
{
    setObjectName("BotTimerDlg");
    buildForm();
    // Must follow buildForm, which creates the buttons whose texts are set here; before it their
    // pointers are null.
    languageChange();
    (autoTimer ? ui.autoRadioButton : ui.manualRadioButton)->setChecked(true);
    // The editor gets the address of the copy, which accept later reads directly without asking
    // the widget for its values.
    ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeTool, &working);
}

void LibotTimerPickupDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ui.autoRadioButton = named<QRadioButton>(this, "autoRadioButton");
    ui.manualRadioButton = named<QRadioButton>(this, "manualRadioButton");
    row->addWidget(ui.autoRadioButton);
    row->addWidget(ui.manualRadioButton);
    row->addStretch(1);
    layout->addLayout(row);
    ui.frame = named<QFrame>(this, "frame");
    ui.frame->setFrameShape(QFrame::Box);
    ui.frame->setFrameShadow(QFrame::Sunken);
    auto* inner = new QVBoxLayout(ui.frame);
    ui.timeControlWidget = named<TimeControlWidget>(ui.frame, "timeControlWidget");
    inner->addWidget(ui.timeControlWidget);
    layout->addWidget(ui.frame, 1);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void LibotTimerPickupDlg::languageChange()
{
    // The form's own name is the context of its texts.
    auto tr = [](const char* text) { return QCoreApplication::translate("BotTimerDlg", text); };
    setWindowTitle(tr("Lichess bot timer"));
    ui.autoRadioButton->setText(tr("Auto (timer set by Lichess)"));
    ui.manualRadioButton->setText(tr("Manual"));
}

// Four fields of the copy go back; whatever else the record holds keeps the caller's value. The
// base call comes last, so the new values are in place when the dialog reports acceptance.
void LibotTimerPickupDlg::accept()
{
    timer.timeController = working.timeController;
    timer.timeControllers = working.timeControllers;
    timer.multimode = working.multimode;
    timer.armageddonResultType = working.armageddonResultType;
    autoTimer = ui.autoRadioButton->isChecked();
    QDialog::accept();
}
