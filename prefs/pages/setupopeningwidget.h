#pragma once
// The "Books & EGTBs" page of the preferences: the Syzygy folders of the
// engines and of adjudication, the tablebase and opening bubbles, automatic
// book moves and the opening books of the analysis game manager.
#include <string>

#include "app/dialogs/thewidgetdialog.h"

class BookMngWidget;
class ClickableLabel;
class PathEditWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QToolButton;

class SetupOpeningWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit SetupOpeningWidget(QWidget* parent = nullptr);
    // Stores "Show 2nd param" again; the dialog's closing save writes it.
    ~SetupOpeningWidget() override;

    void setupUI() override;
    void languageChange() override;
    void newFileSelected(QLineEdit* edit) override;

    void read();
    // Every control writes its value as it changes: nothing is left to save.
    void save() {}

    // Asks the window to register the tables of the adjudication folders.
    static void updateSyzygyAdjudicationPath();
    // Whether the registry holds the tables of these folders; false also
    // while a load holds the registry (the reload then queues behind it).
    static bool tablebasesRegistered(const std::string& folders);

private:
    struct Form {
        QFrame* egtbFrame = nullptr;
        QLabel* label_3 = nullptr;
        QCheckBox* syzygyAllInOneCheckBox = nullptr;
        QLabel* egtbPathLabel = nullptr;
        PathEditWidget* egtbPathEditWidget = nullptr;
        QToolButton* syzygyInfoBtn = nullptr;
        QLabel* adjustEgtbPathLabel = nullptr;
        QWidget* adjustEgtbPathRow = nullptr;
        PathEditWidget* adjustEgtbPathEditWidget = nullptr;
        QToolButton* adjustSyzygyInfoBtn = nullptr;
        QLabel* syzygyTipLabel = nullptr;
        QLabel* label_7 = nullptr;
        QComboBox* egtbBubbleSizeComboBox = nullptr;
        QLabel* label_2 = nullptr;
        ClickableLabel* winBubbleColorLabel = nullptr;
        QLabel* label_5 = nullptr;
        ClickableLabel* drawBubbleColorLabel = nullptr;
        QLabel* label_6 = nullptr;
        ClickableLabel* loseBubbleColorLabel = nullptr;
        QFrame* openingFrame = nullptr;
        QLabel* label = nullptr;
        QCheckBox* openingCheckBox = nullptr;
        QLabel* label_4 = nullptr;
        QComboBox* bubbleSizeComboBox = nullptr;
        QLabel* label_8 = nullptr;
        ClickableLabel* bubbleColorLabel = nullptr;
        QCheckBox* bubble2ndParaCheckBox = nullptr;
        BookMngWidget* bookMngWidget = nullptr;
    } ui;

    void buildForm();
    void connectControls();
    void enginesFolderEdited();
    void adjudicationFolderEdited();
    void allInOneToggled(bool on);
};
