/*
 * Collects a name, a data file path, expansion settings and a start position, and turns them into
 * a new dpa::TreeRecord for dpa::treeMng. The board editor holds the position and the FEN field
 * mirrors it; a change to either ends in updateUi, which also decides whether Create is enabled.
 * Create fills a record, passes it through the setup widget and closes the dialog only if the
 * manager accepts it.
 */
#include "analysistree/project/dpacreatenewprojectdlg.h"

#include <memory>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "analysistree/project/dpasetupwidget.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "app/dialogs/windowservices.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "dialogs/positioneditor/editwidget.h"
#include "game/model/game.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

DPACreateNewProjectDlg::DPACreateNewProjectDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName(QStringLiteral("DPACreateNewProjectDlg"));
    buildForm();
    languageChange();

    connect(ui.setupWidget, &DPASetupWidget::signalDataChanged, this, &DPACreateNewProjectDlg::updateUi);
    connect(ui.editWidget, &EditWidget::signalDataChanged, this, &DPACreateNewProjectDlg::updateUi);
    // textEdited reports typing but not setText, so the write in updateUi does not come back here.
    // The editor's signals are blocked while it takes the FEN, leaving the single updateUi call at
    // the end. Empty text is not passed on: the editor keeps its position, and updateUi puts that
    // FEN back into the field.
    connect(ui.fenLineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty()) {
            const QSignalBlocker blocker(ui.editWidget);
            ui.editWidget->setupStartingFen(text);
        }
        updateUi();
    });
    connect(ui.nameLineEdit, &QLineEdit::textEdited, this, &DPACreateNewProjectDlg::updateUi);
    connect(ui.createBtn, &QPushButton::clicked, this, &DPACreateNewProjectDlg::on_createBtn_clicked);
    connect(ui.cancelBtn, &QPushButton::clicked, this, &DPACreateNewProjectDlg::on_cancelBtn_clicked);

    ui.dataPahtEditWidget->showCheckBox(false);
    ui.dataPahtEditWidget->browseMode = 1;
    // The key is set here, but save() is called only after a project has been created, so a
    // cancelled dialog does not call it.
    ui.dataPahtEditWidget->setSavingKey(QStringLiteral("path/vka"));
    setupInitialPosition();
    // Called explicitly so that the FEN field and the Create button are right from the start,
    // whether or not the editor signalled the position just set.
    updateUi();
}

DPACreateNewProjectDlg::~DPACreateNewProjectDlg() = default;

void DPACreateNewProjectDlg::buildForm()
{
    resize(788, 427);
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* grid = new QGridLayout;
    ui.label = named<QLabel>(this, "label");
    ui.label->setMinimumWidth(90);
    ui.nameLineEdit = named<QLineEdit>(this, "nameLineEdit");
    ui.nameLineEdit->setClearButtonEnabled(true);
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.label_2->setMinimumWidth(90);
    ui.dataPahtEditWidget = named<PathEditWidget>(this, "dataPahtEditWidget");
    grid->addWidget(ui.label, 0, 0);
    grid->addWidget(ui.nameLineEdit, 0, 1);
    grid->addWidget(ui.label_2, 1, 0);
    grid->addWidget(ui.dataPahtEditWidget, 1, 1);
    left->addLayout(grid);
    ui.setupWidget = named<DPASetupWidget>(this, "setupWidget");
    left->addWidget(ui.setupWidget);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui.createBtn = named<QPushButton>(this, "createBtn");
    // Makes Enter press Create, provided updateUi has enabled the button.
    ui.createBtn->setDefault(true);
    ui.cancelBtn = named<QPushButton>(this, "cancelBtn");
    buttons->addWidget(ui.createBtn);
    buttons->addWidget(ui.cancelBtn);
    left->addLayout(buttons);
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    ui.label_3 = named<QLabel>(this, "label_3");
    // Changes a copy of the label's own font, so family and size stay as they were.
    QFont bold = ui.label_3->font();
    bold.setBold(true);
    ui.label_3->setFont(bold);
    right->addWidget(ui.label_3);
    auto* fenRow = new QHBoxLayout;
    ui.fenLabel = named<QLabel>(this, "fenLabel");
    ui.fenLineEdit = named<QLineEdit>(this, "fenLineEdit");
    fenRow->addWidget(ui.fenLabel);
    fenRow->addWidget(ui.fenLineEdit);
    right->addLayout(fenRow);
    ui.editWidget = named<EditWidget>(this, "editWidget");
    right->addWidget(ui.editWidget, 1);
    outer->addLayout(right, 1);
}

void DPACreateNewProjectDlg::languageChange()
{
    setWindowTitle(tr("Create a new Voskar Chess Analysis Project"));
    ui.label->setText(tr("Project name:"));
    ui.nameLineEdit->setPlaceholderText(tr("Must fill"));
    ui.label_2->setText(tr("Data file:"));
    ui.dataPahtEditWidget->setPlaceholderText(tr("Let empty to generate new one"));
    ui.createBtn->setText(tr("Create"));
    ui.cancelBtn->setText(tr("Cancel"));
    ui.label_3->setText(tr("Start/Root position:"));
    ui.fenLabel->setText(tr("FEN:"));
    ui.editWidget->setToolTip(tr("Start/root position"));
}

// Starts from the position of the current main game if it is of quorvel::chessVariant, the variant
// given to the new record. With no game, no board or another variant, a new board is used instead.
void DPACreateNewProjectDlg::setupInitialPosition()
{
    // A copy taken under the game board's lock: its engine may be moving.
    std::unique_ptr<quorvel::BoardCore> board;
    if (quorvel::Game* game = WindowServices::currentMainGame()) {
        const quorvel::BoardCore* source = game->getBoard();
        if (source && source->variant == quorvel::chessVariant) board.reset(quorvel::Game::cloneBoardFrom(source));
    }
    if (!board) {
        board.reset(quorvel::Game::createBoard(quorvel::chessVariant));
        board->newGame(std::string());
    }
    ui.editWidget->setupStartingFen(QString::fromStdString(board->getFen(false, false)));
}

void DPACreateNewProjectDlg::updateUi()
{
    const QString fen = ui.editWidget->getFenString();
    // The editor decides and the field follows. Text that already matches is left alone, because
    // setText would move the cursor while the user types.
    if (fen != ui.fenLineEdit->text()) {
        const QSignalBlocker blocker(ui.fenLineEdit);
        ui.fenLineEdit->setText(fen);
    }
    // Both conditions are checked again on each change, so on_createBtn_clicked does not test them
    // itself.
    ui.createBtn->setEnabled(ui.editWidget->isBoardValid() && !ui.nameLineEdit->text().isEmpty());
}

void DPACreateNewProjectDlg::on_createBtn_clicked()
{
    auto record = std::make_unique<dpa::TreeRecord>();
    // These fields are filled before setupParam, which works on the same record; moved below it,
    // they would overwrite what the setup widget had written.
    record->idx = -1;
    record->nodeCnt = 0;
    record->expandingMode = 1;
    record->topMode = 1;
    record->top = 10;
    record->timerMode = 0;
    record->maxPly = 20;
    record->name = ui.nameLineEdit->text().toStdString();
    record->fen = ui.editWidget->getFenString().toStdString();
    record->variant = quorvel::chessVariant;
    record->dataPath = ui.dataPahtEditWidget->getPath().trimmed().toStdString();
    ui.setupWidget->setupParam(record.get());
    // On success the manager keeps the raw pointer, so release() gives up ownership without
    // deleting. After a refusal the unique_ptr still owns the record: its path can be read for the
    // message, and it is freed on return.
    if (dpa::treeMng.add(record.get())) {
        record.release();
        ui.dataPahtEditWidget->save();
        // Reached only on success; after a refusal the dialog stays open with the input intact.
        accept();
    } else if (!record->dataPath.empty() && quorvel::getFileSize(record->dataPath) > 0) {
        // Refused for its data file, which the project would write over.
        prompts::warning(this, tr("Data file"),
                         tr("%1 is not an analysis tree data file").arg(QString::fromStdString(record->dataPath)));
    }
}

void DPACreateNewProjectDlg::on_cancelBtn_clicked()
{
    reject();
}
