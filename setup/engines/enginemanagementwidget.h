#pragma once
// The "Engines" page of the preferences: the engine list, the options of
// the selected engine and the overall options, with buttons to add,
// configure, remove, duplicate and combine engines, re-probe them all and
// set up the player logos.

#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

class EngineConfigurationDelegate;
class EngineConfigurationTableModel;
class EngineOptionWidget;
class EngineOveralOptionWidget;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

namespace quorvel {
class Config;
}

class EngineManagementWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit EngineManagementWidget(QWidget* parent = nullptr);
    ~EngineManagementWidget() override;

    int selectedRow() const;
    void updateUi();
    void refresh();
    void languageChange() override;

    EngineConfigurationTableModel* model = nullptr;
    EngineConfigurationDelegate* delegate = nullptr;

public slots:
    void changeSelection();
    void addEngine();
    void configureEngine();
    void configureEngine(int row);
    void openEngineDialog(quorvel::Config* config);
    void removeEngine();
    void duplicateEngine();
    void combineEngines();
    void on_updateAllBtn_clicked(bool checked = false);
    virtual void onCustomEvent(CustomEvent event);

private:
    struct Form {
        QLabel* engineLabel = nullptr;
        QToolButton* logoBtn = nullptr;
        QPushButton* m_addBtn = nullptr;
        QPushButton* m_removeBtn = nullptr;
        QPushButton* m_configureBtn = nullptr;
        QToolButton* combineBtn = nullptr;
        QToolButton* duplicateBtn = nullptr;
        QToolButton* updateAllBtn = nullptr;
        QLabel* m_engineCountLabel = nullptr;
        QSplitter* splitter = nullptr;
        QTableView* m_engineTableView = nullptr;
        EngineOptionWidget* m_engineOptionWidget = nullptr;
        QFrame* frame = nullptr;
        EngineOveralOptionWidget* engineOveralOptionWidget = nullptr;
    } ui;

    void buildForm();

    void clearSelectionQuietly();
};
