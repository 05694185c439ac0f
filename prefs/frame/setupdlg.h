#pragma once
// The preferences dialog: a filter box and the list of page titles on the
// left, the shown page under a large title on the right. Every page saves
// its own changes; the dialog saves the settings once more on closing.
#include <QIcon>
#include <QSet>
#include <QString>
#include <vector>

#include "app/dialogs/mydialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

struct SetupItem {
    int index = 0;
    QString title;
    QString searchString;
    QIcon icon;
};

class SetupDlg : public MyDialog {
    Q_OBJECT
public:
    explicit SetupDlg(QWidget* parent = nullptr);
    ~SetupDlg() override;

    void setupData();
    void setupList(const QSet<int>& set);
    void showItem(int index);
    void showItemByUpdatingList(int index);
    void filter(const QString& text);
    static void colectSearchableString(const QObject* object, QString& text);
    void languageChange() override;

    // The page shown last in this run of the program.
    static int lastItemIndex;
    static const int indexRole = 100;
    static const int pageCount = 13;

    std::vector<SetupItem> itemList;
    QSet<int> allItemSet;
    QString filterString;

private:
    struct Form {
        QLineEdit* filterLineEdit = nullptr;
        QListWidget* listWidget = nullptr;
        QLabel* titleLabel = nullptr;
        QStackedWidget* stackedWidget = nullptr;
    } ui;

    void onFilterTextChanged();
};
