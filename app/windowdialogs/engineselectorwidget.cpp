#include "app/windowdialogs/engineselectorwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "game/mng/analysisgamemng.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/engines/engineoveraloptionwidget.h"
#include "uikit/lib/uilib.h"

EngineSelectorWidget::EngineSelectorWidget(QWidget* parent)
    : QWidget(parent), model(new EngineSelectorModel())
{
    setObjectName("EngineSelectorWidget");
    resize(214, 382);
    auto main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    auto top = new QHBoxLayout();
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The selector is often a narrow column: the count wraps, not cut.
    ui.infoLabel->setWordWrap(true);
    ui.allBtn = named<QToolButton>(this, "allBtn");
    ui.clearBtn = named<QToolButton>(this, "clearBtn");
    top->addWidget(ui.infoLabel);
    top->addWidget(ui.allBtn);
    top->addWidget(ui.clearBtn);
    main->addLayout(top);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);
    ui.tableView = named<QTableView>(ui.splitter, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setSectionsClickable(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.layoutWidget = named<QWidget>(ui.splitter, "layoutWidget");
    auto lower = new QVBoxLayout(ui.layoutWidget);
    lower->setContentsMargins(0, 0, 0, 0);
    ui.engineOptionWidget = named<EngineOptionWidget>(ui.layoutWidget, "engineOptionWidget");
    ui.engineOptionWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Its width follows its title row, so the title is never cut.
    ui.engineOptionWidget->setMinimumHeight(100);
    auto overall = new EngineOveralOptionWidget(ui.layoutWidget);
    overall->setup(&gameMng);
    overall->setObjectName("engineOveralOptionWidget");
    ui.engineOveralOptionWidget = overall;
    ui.engineOveralOptionWidget->setMinimumHeight(100);
    lower->addWidget(ui.engineOptionWidget);
    lower->addWidget(ui.engineOveralOptionWidget);
    main->addWidget(ui.splitter);
    languageChange();

    ui.tableView->setModel(model);
    connect(model, &EngineSelectorModel::dataChanged, this, [this] {
        updateInfo();
        emit dataChanged();
    });
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateOptionView(); });
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int, Qt::SortOrder) { sortAndResizeTable(); });
    connect(ui.allBtn, &QToolButton::clicked, this, &EngineSelectorWidget::on_allBtn_clicked);
    connect(ui.clearBtn, &QToolButton::clicked, this, &EngineSelectorWidget::on_clearBtn_clicked);
    ui.tableView->setColumnWidth(0, 40);
    ui.splitter->setSizes({400, 600});
    CustomEventMng::doConnect(this);
}

EngineSelectorWidget::~EngineSelectorWidget()
{
    CustomEventMng::removeConnect(this);
    ui.tableView->setModel(nullptr);
    delete model;
}

void EngineSelectorWidget::languageChange()
{
    setWindowTitle(QString());
    ui.infoLabel->setText(QString());
    ui.allBtn->setText(tr("all"));
    ui.clearBtn->setText(tr("clear"));
    ui.tableView->setToolTip(tr("Several engines can be selected"));
}

void EngineSelectorWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    languageChange();
    // The count is a text too.
    updateInfo();
}

void EngineSelectorWidget::updatePlayerList(const std::set<quorvel::ConfigSelection>& selections)
{
    model->updateConfigList(selections);
}

void EngineSelectorWidget::setSelections(const QStringList& names)
{
    model->setSelections(names);
    sortAndResizeTable();
    updateInfo();
}

std::vector<quorvel::Config*> EngineSelectorWidget::getSelectedList() const
{
    return model->getSelectedList();
}

int EngineSelectorWidget::getSelectedCount() const
{
    return model->getSelectedCount();
}

void EngineSelectorWidget::sortAndResizeTable()
{
    const QHeaderView* header = ui.tableView->horizontalHeader();
    model->sortTable(header->sortIndicatorSection(), header->sortIndicatorOrder());
    model->refresh();
}

void EngineSelectorWidget::updateInfo()
{
    ui.infoLabel->setText(model->getInfoString());
}

void EngineSelectorWidget::updateOptionView()
{
    // With no selection the option panel keeps what it showed.
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    const int row = rows.first().row();
    optionConfig = row < 0 ? nullptr : model->getConfig(row);
    ui.engineOptionWidget->updateWithEngine(optionConfig);
}

void EngineSelectorWidget::on_allBtn_clicked(bool)
{
    model->selectAll(true);
}

void EngineSelectorWidget::on_clearBtn_clicked(bool)
{
    model->selectAll(false);
}

void EngineSelectorWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::engineListChanged:
    case CustomEventType::remoteEnginesChanged:
    case CustomEventType::networkConnectionChanged:
        model->refresh();
        break;
    case CustomEventType::remoteEngineAdded:
        updateOptionView();
        break;
    default:
        break;
    }
}
