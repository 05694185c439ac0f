/*
 * Builds the graph window and passes its controls on to the drawing, a DPAGraphWidget inside a
 * scroll area. Check boxes and the depth box write straight into the drawing's public fields and
 * ask for a repaint; the width buttons also resize it. The layout itself is computed by the
 * drawing through the shared jobs object, and its signalDataChanged brings the info line up to
 * date. The form must be built before anything else, because the remaining methods use its
 * pointers unchecked.
 */
#include "analysistree/graph/dpagraphviewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysistree/graph/dpagraphwidget.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

DPAGraphViewer::DPAGraphViewer(TreeToolJobs& jobs) : TheWidgetDialog(false, nullptr, "VKAGraphViewer")
{
    setObjectName("DPAGraphViewer");
    buildForm(jobs);
    languageChange();
    DPAGraphWidget* d = ui.scrollAreaWidgetContents;
    // Ties a check box to a bool member of the drawing. The flag only affects painting, so a
    // repaint is enough and the layout is not computed again.
    auto option = [this, d](QCheckBox* box, bool DPAGraphWidget::*flag) {
        connect(box, &QCheckBox::toggled, this, [d, flag](bool on) {
            d->*flag = on;
            d->update();
        });
    };
    option(ui.revertCheckBox, &DPAGraphWidget::revertColor);
    option(ui.evaluatedCheckBox, &DPAGraphWidget::showEvaluated);
    option(ui.gridCheckBox, &DPAGraphWidget::showGrid);
    option(ui.upLineCheckBox, &DPAGraphWidget::showUpLines);
    // Set before the connection is made, so filling the box does not write back to the drawing.
    ui.maxDepthSpinBox->setValue(d->maxDepth);
    connect(ui.maxDepthSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [d](int value) {
        d->maxDepth = value;
        d->update();
    });
    // 1.25 times 0.8 is 1, so one step wider and one narrower cancel out.
    connect(ui.increaseBtn, &QToolButton::clicked, this, [this] { zoom(1.25); });
    connect(ui.decreaseBtn, &QToolButton::clicked, this, [this] { zoom(0.8); });
    connect(ui.copyBtn, &QToolButton::clicked, d, &DPAGraphWidget::copyToClipboard);
    connect(d, &DPAGraphWidget::signalDataChanged, this, &DPAGraphViewer::updateInfo);
    updateInfo();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "VKAGraphViewer/aot");
    // Closing deletes the dialog, so it must live on the heap and no pointer to it may be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
}

DPAGraphViewer::~DPAGraphViewer() = default;

void DPAGraphViewer::buildForm(TreeToolJobs& jobs)
{
    resize(808, 588);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(6, 4, 6, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.infoLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    row->addWidget(ui.infoLabel);
    ui.label_2 = named<QLabel>(this, "label_2");
    row->addWidget(ui.label_2);
    ui.increaseBtn = named<QToolButton>(this, "increaseBtn");
    row->addWidget(ui.increaseBtn);
    ui.decreaseBtn = named<QToolButton>(this, "decreaseBtn");
    row->addWidget(ui.decreaseBtn);
    ui.copyBtn = named<QToolButton>(this, "copyBtn");
    ui.copyBtn->setIcon(IconLookup::icon(QStringLiteral(":/copy@2x.png")));
    row->addWidget(ui.copyBtn);
    ui.label = named<QLabel>(this, "label");
    row->addWidget(ui.label);
    ui.maxDepthSpinBox = named<QSpinBox>(this, "maxDepthSpinBox");
    ui.maxDepthSpinBox->setRange(1, 10000);
    row->addWidget(ui.maxDepthSpinBox);
    ui.revertCheckBox = named<QCheckBox>(this, "revertCheckBox");
    row->addWidget(ui.revertCheckBox);
    ui.gridCheckBox = named<QCheckBox>(this, "gridCheckBox");
    row->addWidget(ui.gridCheckBox);
    ui.evaluatedCheckBox = named<QCheckBox>(this, "evaluatedCheckBox");
    // Runs before the box is connected, so it changes the box alone; the drawing's showEvaluated
    // has to start with the same value.
    ui.evaluatedCheckBox->setChecked(true);
    row->addWidget(ui.evaluatedCheckBox);
    ui.upLineCheckBox = named<QCheckBox>(this, "upLineCheckBox");
    row->addWidget(ui.upLineCheckBox);
    ui.alwaysOnTopCheckBox = named<QCheckBox>(this, "alwaysOnTopCheckBox");
    row->addWidget(ui.alwaysOnTopCheckBox);
    layout->addLayout(row);
    ui.scrollArea = named<QScrollArea>(this, "scrollArea");
    ui.scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The drawing keeps the size it gives itself and the area scrolls over it; a resizable widget
    // would be fitted to the area instead.
    ui.scrollArea->setWidgetResizable(false);
    // Creating the drawing already requests its layout job. setWidget below makes the scroll area
    // its owner.
    ui.scrollAreaWidgetContents = new DPAGraphWidget(jobs);
    ui.scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
    ui.scrollAreaWidgetContents->setGeometry(0, 0, 544, 482);
    ui.scrollArea->setWidget(ui.scrollAreaWidgetContents);
    layout->addWidget(ui.scrollArea);
}

// Sets every text anew, so it can run again after a language switch. The info line is composed
// from a translated pattern and therefore has to be rebuilt too.
void DPAGraphViewer::languageChange()
{
    setWindowTitle(tr("Tree Graph"));
    ui.label_2->setText(tr("Width:"));
    ui.increaseBtn->setText("+");
    ui.decreaseBtn->setText("-");
    ui.label->setText(tr("To depth:"));
    ui.revertCheckBox->setText(tr("Revert color"));
    ui.gridCheckBox->setText(tr("Grid"));
    ui.evaluatedCheckBox->setText(tr("Evaluated"));
    ui.evaluatedCheckBox->setToolTip(tr("Display evaluated nodes with green color"));
    ui.upLineCheckBox->setText(tr("Up lines"));
    ui.upLineCheckBox->setToolTip(tr("Display lines from high to lower plies in a different color"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    updateInfo();
}

// Only the width changes; scaleY stays. The scale must be set before the resize, because getSize
// computes from it: a layout 1000 wide gives 1080 pixels at scale 1 and 1330 after one step of
// 1.25.
void DPAGraphViewer::zoom(double factor)
{
    DPAGraphWidget* d = ui.scrollAreaWidgetContents;
    d->scaleX *= factor;
    d->resize(d->getSize());
    d->update();
    updateInfo();
}

// The name is that of the tree active now, while the node count comes from the drawing's current
// layout. The image size includes the scale, which is why zoom calls this as well.
void DPAGraphViewer::updateInfo()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!tree) {
        ui.infoLabel->clear();
        return;
    }
    const QSize size = ui.scrollAreaWidgetContents->getSize();
    const auto& g = ui.scrollAreaWidgetContents->layoutResult();
    ui.infoLabel->setText(tr("Current tree: %1, #nodes: %2. Image size: %3x%4")
                              .arg(QString::fromStdString(tree->record->name))
                              .arg(g.nodeCount)
                              .arg(size.width())
                              .arg(size.height()));
}
