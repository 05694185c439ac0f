#pragma once
// "Book tools": the tool window of the opening-book jobs. Its tab "New" is
// the book builder panel. There is one such window at a time.
#include <memory>

#include "app/dialogs/thewidgetdialog.h"

class BookBuilderWidget;
class BookVerifyWidget;
class QCheckBox;
class QPushButton;
class QTabWidget;

class BookToolDlg : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit BookToolDlg(QWidget* parent = nullptr);
    ~BookToolDlg() override;

    // The one window (made on first use, forgotten when it goes), shown and
    // raised: what the action "Book tools" opens.
    static BookToolDlg* showBookTools(QWidget* parent);

    void setupUI() override;
    void languageChange() override;

private:
    struct Form {
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QPushButton* verifyBtn = nullptr;
        QTabWidget* tabWidget = nullptr;
        BookBuilderWidget* bookBuilderWidget = nullptr;
        BookVerifyWidget* bookVerifyWidget = nullptr;
    };
    void buildForm();
    void showVerifier();

    std::unique_ptr<Form> ui;
};
