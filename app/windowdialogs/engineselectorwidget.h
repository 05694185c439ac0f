#pragma once
// A table with which a dialog ticks several engines at once, with "all" and
// "clear", a count of the ticked ones, and below it the options of the
// engine in the selected row and the game manager's overall engine options.
#include <QStringList>
#include <QWidget>

#include <set>
#include <vector>

#include "app/windowdialogs/engineselectormodel.h"
#include "uikit/events/customeventmng.h"

class QLabel;
class QSplitter;
class QTableView;
class QToolButton;

class EngineOptionWidget;

class EngineSelectorWidget : public QWidget {
    Q_OBJECT
public:
    explicit EngineSelectorWidget(QWidget* parent = nullptr);
    ~EngineSelectorWidget() override;

    void updatePlayerList(const std::set<quorvel::ConfigSelection>& selections);
    void setSelections(const QStringList& names);
    std::vector<quorvel::Config*> getSelectedList() const;
    int getSelectedCount() const;
    void sortAndResizeTable();
    void updateInfo();
    void updateOptionView();
    void updateUi() {}

    virtual void languageChange();

    EngineSelectorModel* model = nullptr;
    // The engine of the selected row, whose options the option panel shows.
    quorvel::Config* optionConfig = nullptr;

signals:
    void dataChanged();

public slots:
    void on_clearBtn_clicked(bool checked = false);
    void on_allBtn_clicked(bool checked = false);
    virtual void onCustomEvent(CustomEvent event);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QLabel* infoLabel = nullptr;
        QToolButton* allBtn = nullptr;
        QToolButton* clearBtn = nullptr;
        QSplitter* splitter = nullptr;
        QTableView* tableView = nullptr;
        QWidget* layoutWidget = nullptr;
        // The two option panels of the engine pages go into these holders.
        EngineOptionWidget* engineOptionWidget = nullptr;
        QWidget* engineOveralOptionWidget = nullptr;
    } ui;
};
