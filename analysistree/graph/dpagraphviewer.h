/*
 * The dialog holds the controls and the drawing holds the layout and the display settings. A
 * layout job runs on the caller's TreeToolJobs, which is taken by reference and has to outlive the
 * dialog's construction at least.
 */
#pragma once
// "Tree Graph": the whole active tree drawn by ply, with width, depth,
// colour, grid and line options and a copy of the picture.
#include "app/dialogs/thewidgetdialog.h"

class DPAGraphWidget;
class QCheckBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TreeToolJobs;

class DPAGraphViewer : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit DPAGraphViewer(TreeToolJobs& jobs);
    ~DPAGraphViewer() override;

    void languageChange() override;
    void updateInfo();
    DPAGraphWidget* drawing() const { return ui.scrollAreaWidgetContents; }

private:
    // Plain pointers, null until buildForm fills them; the widgets belong to their Qt parents and
    // go with the dialog.
    struct Form {
        QLabel* infoLabel = nullptr;
        QLabel* label_2 = nullptr;
        QToolButton* increaseBtn = nullptr;
        QToolButton* decreaseBtn = nullptr;
        QToolButton* copyBtn = nullptr;
        QLabel* label = nullptr;
        QSpinBox* maxDepthSpinBox = nullptr;
        QCheckBox* revertCheckBox = nullptr;
        QCheckBox* gridCheckBox = nullptr;
        QCheckBox* evaluatedCheckBox = nullptr;
        QCheckBox* upLineCheckBox = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QScrollArea* scrollArea = nullptr;
        DPAGraphWidget* scrollAreaWidgetContents = nullptr;
    } ui;

    void buildForm(TreeToolJobs& jobs);
    // Multiplies the present horizontal scale, so repeated calls add up.
    void zoom(double factor);
};
