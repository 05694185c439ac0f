/*
 * Shows the finished games kept by icsMng as a table under a summary line, with a small board
 * beside it. The widget keeps no results itself: updateResult resets the table model and reads the
 * summary again, and must run after the results change. A double-click goes the other way, from
 * the row to the kept PGN, which is parsed into the widget's own board and passed to the board
 * view.
 */
#include "ics/ui/icsresultwidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "core/board/chessboard.h"
#include "game/model/game.h"
#include "ics/core/icsmng.h"
#include "ics/ui/icstablemodels.h"
#include "panels/boardview/boardviews.h"
#include "uikit/lib/uilib.h"

IcsResultWidget::IcsResultWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white), board(std::make_unique<quorvel::ChessBoard>(quorvel::ChessVariant::standard))
{
    // The order matters: the form must exist before the model is set on its table, and
    // languageChange already writes to the button, the label and the table.
    buildForm();
    model = new IcsResultTableViewModel(this);
    ui.tableView->setModel(model);
    languageChange();
    connect(ui.clearBtn, &QPushButton::clicked, this, &IcsResultWidget::on_clearBtn_clicked);
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &IcsResultWidget::sortAndResizeResultTable);
    connect(ui.tableView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { showResultGame(index.row()); });
    updateResult();
}

// Defined here, where ChessBoard is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
IcsResultWidget::~IcsResultWidget() = default;

void IcsResultWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    auto row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    ui.clearBtn = named<QPushButton>(this, "clearBtn");
    row->addWidget(ui.clearBtn);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    layout->addWidget(ui.infoLabel);
    ui.splitter = named<QSplitter>(this, "splitter");
    ui.splitter->setOrientation(Qt::Horizontal);
    ui.splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.tableView = named<QTableView>(ui.splitter, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setCascadingSectionResizes(false);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(false);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    ui.boardViewWidget = named<EmbededBoardViewWidget>(ui.splitter, "boardViewWidget");
    ui.splitter->addWidget(ui.tableView);
    ui.splitter->addWidget(ui.boardViewWidget);
    // The splitter treats these as proportions when its width differs from their sum: about five
    // sixths for the table and one sixth for the board.
    ui.splitter->setSizes({500, 100});
    layout->addWidget(ui.splitter);
}

void IcsResultWidget::languageChange()
{
    setWindowTitle(QString());
    ui.clearBtn->setText(tr("Clear all"));
    updateResult();
}

// Table and summary are refreshed together, so they tell of the same set of results.
void IcsResultWidget::updateResult()
{
    sortAndResizeResultTable();
    ui.infoLabel->setText(icsMng.gameResult_sumary());
}

void IcsResultWidget::sortAndResizeResultTable()
{
    // There is nothing to measure until the constructor has made the model.
    if (!model) return;
    // Nine is the column count of the result model; the two must change together. No rows are
    // reordered here, since that model's sort does nothing.
    for (int c = 0; c < 9; c++) ui.tableView->resizeColumnToContents(c);
    ui.tableView->resizeRowsToContents();
    // The reset makes the view ask for the row count and the cells again.
    model->resetModel();
}

void IcsResultWidget::on_clearBtn_clicked()
{
    icsMng.gameResult_clear();
    updateResult();
}

void IcsResultWidget::showResultGame(int row)
{
    // An invalid index gives row -1, and the row must still exist in the results.
    if (row < 0 || row >= model->rowCount()) return;
    const IcsGameResult r = icsMng.gameResult_at(row);
    // A result without PGN has no moves to show; the table draws such rows in dark grey.
    if (r.white.isEmpty() || r.black.isEmpty() || r.pgn.isEmpty()) return;
    // The same board is filled again for each game shown, and the view gets a plain pointer to it
    // while ownership stays here.
    quorvel::Game::parsePGNString(*board, r.pgn.toStdString());
    ui.boardViewWidget->setVisible(true);
    emit ui.boardViewWidget->signalShowBoard(board.get(), -1);
}
