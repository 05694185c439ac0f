/*
 * Wraps an engine log in a widget with a message label below it. The constructor builds the form,
 * configures the inner log and then relays the widget's own signalLog to the inner log's signal,
 * while showMsg writes to the label.
 */
#include "panels/enginelog/dpaenginelogwidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "panels/enginelog/enginelogwidget.h"
#include "uikit/lib/uilib.h"

// Holds plain pointers: both widgets are children of the outer widget and Qt deletes them with it,
// so the destructor frees just this struct.
struct DPAEngineLogWidget::Form {
    EngineLogWidget* engineLogWidget = nullptr;
    QLabel* infoLabel = nullptr;
};

DPAEngineLogWidget::DPAEngineLogWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    // Has to come first, since the lines below reach the widgets through form.
    buildForm();
    // The pool's engines are not the main game's: no side switch, no send line.
    form->engineLogWidget->allowEngineInput = false;
    form->engineLogWidget->setupUI();
    form->engineLogWidget->showIdx(true);
    form->engineLogWidget->keepLinesWhileHidden();
    form->infoLabel->hide();
    // Direct, so the emitting thread only touches the inner log's signal,
    // which queues the line for the GUI thread itself.
    EngineLogWidget* inner = form->engineLogWidget;
    // inner is also the context object, so the connection ends when it is destroyed; the lambda
    // fills the signal's fourth argument with an empty string.
    connect(
        this, &DPAEngineLogWidget::signalLog, inner,
        [inner](const quorvel::EngineLog& log, bool flag, int engineIdx) {
            emit inner->signalLog(log, flag, engineIdx, QString());
        },
        Qt::DirectConnection);
    showMsg(QString(), false);
    languageChange();
}

DPAEngineLogWidget::~DPAEngineLogWidget()
{
    delete form;
}

void DPAEngineLogWidget::buildForm()
{
    form = new Form;
    setObjectName("DPAEngineLogWidget");
    resize(540, 30);
    auto layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    form->engineLogWidget = new EngineLogWidget(this);
    form->engineLogWidget->setObjectName("engineLogWidget");
    form->engineLogWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(form->engineLogWidget);
    form->infoLabel = new QLabel(this);
    form->infoLabel->setObjectName("infoLabel");
    form->infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form->infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(form->infoLabel);
}

void DPAEngineLogWidget::showMsg(const QString& text, bool isError)
{
    UiLib::showMsg(form->infoLabel, text, isError ? MsgType::error : MsgType::success);
}
