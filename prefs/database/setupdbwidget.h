#pragma once
// The databases page of the preferences: how the viewer opens and which
// columns its games table shows, the default structure of new databases,
// and the database the File menu saves games into.
#include <QWidget>

#include "uikit/widgets/basicwidget.h"

class DbOptionWidget;
class PathEditWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class SimpleDbOptionWidget;

class SetupDbTabShowWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupDbTabShowWidget(QWidget* parent);
    ~SetupDbTabShowWidget() override;

    // Shows the column list of the chosen set; only "Custom" is editable.
    void setupFieldTextEdit();
    void languageChange() override;

private:
    struct Form {
        QLabel* label_7 = nullptr;
        QRadioButton* showDialogRB = nullptr;
        QRadioButton* showPanelRB = nullptr;
        QLabel* label_2 = nullptr;
        QComboBox* modeComboBox = nullptr;
        SimpleDbOptionWidget* simpleDbOptionWidget = nullptr;
    } ui;

    void modeChanged(int index);
    void columnTextChanged();
};

class SetupDbTabCreateWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupDbTabCreateWidget(QWidget* parent);

    void languageChange() override;

private:
    struct Form {
        QLabel* createDbLabel = nullptr;
        DbOptionWidget* dbOptionWidget = nullptr;
    } ui;
};

class SetupDbTabSaveWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupDbTabSaveWidget(QWidget* parent);
    ~SetupDbTabSaveWidget() override;

    void languageChange() override;

signals:
    void signalRequestClose();

private:
    struct Form {
        QLabel* label_3 = nullptr;
        QLabel* label = nullptr;
        PathEditWidget* dbPathEditWidget = nullptr;
        QLabel* label_4 = nullptr;
        QLineEdit* eventLineEdit = nullptr;
        QLabel* label_5 = nullptr;
        QLineEdit* siteLineEdit = nullptr;
    } ui;

    void viewDb();
};

class SetupDbWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetupDbWidget(QWidget* parent);

    void languageChange();

signals:
    void signalRequestClose();

private:
    struct Form {
        QTabWidget* tabWidget = nullptr;
        SetupDbTabShowWidget* showTab = nullptr;
        SetupDbTabCreateWidget* createTab = nullptr;
        SetupDbTabSaveWidget* saveTab = nullptr;
    } ui;

    void changeEvent(QEvent* event) override;
};
