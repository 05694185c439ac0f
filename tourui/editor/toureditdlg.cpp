#include "tourui/editor/toureditdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <json/value.h>

#include "core/base/jsonsavable.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/paths/filedialogstart.h"

using namespace quorvel;

namespace {

const char* const sortKeys[] = {"White names", "Black names", "Results", "Crashes", "Lengths", "Pair IDs"};

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

TourEditDlg::TourEditDlg(QWidget* parent) : MyDialog(parent, QStringLiteral("toureditdlg"))
{
    buildForm();
    connect(replacePlayerGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_replacePlayerGamesBtn_clicked);
    connect(resetPlayerGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_resetPlayerGamesBtn_clicked);
    connect(deletePlayerGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_deletePlayerGamesBtn_clicked);
    connect(swapSidePlayerGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_swapSidePlayerGamesBtn_clicked);
    connect(addGameBtn, &QPushButton::clicked, this, &TourEditDlg::on_addGameBtn_clicked);
    connect(resetAllGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_resetAllGamesBtn_clicked);
    connect(deleteAllGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_deleteAllGamesBtn_clicked);
    connect(swapSideAllGamesBtn, &QPushButton::clicked, this, &TourEditDlg::on_swapSideAllGamesBtn_clicked);
    connect(shuffleBtn, &QPushButton::clicked, this, &TourEditDlg::on_shuffleBtn_clicked);
    connect(multiplyBtn, &QPushButton::clicked, this, &TourEditDlg::on_multiplyBtn_clicked);
    connect(sortBtn, &QPushButton::clicked, this, &TourEditDlg::on_sortBtn_clicked);
    connect(resetOpeningBtn, &QPushButton::clicked, this, &TourEditDlg::on_resetOpeningBtn_clicked);
    connect(mergeBtn, &QPushButton::clicked, this, &TourEditDlg::on_mergeBtn_clicked);
    updateComboBoxes();
    connect(playerComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { setupUI(); });
    connect(replaceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { setupUI(); });
    setupUI();
}

void TourEditDlg::buildForm()
{
    setWindowTitle(tr("Edit tournament"));
    auto* main = new QVBoxLayout(this);

    warningLabel = new QLabel(tr("Warning: all editing here may affect multi games"), this);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    QFont italic = warningLabel->font();
    italic.setItalic(true);
    warningLabel->setFont(italic);
    warningLabel->setStyleSheet(QStringLiteral("color:red"));
    warningLabel->setAlignment(Qt::AlignCenter);
    main->addWidget(warningLabel);

    mergeBtn = button("mergeBtn", tr("Merge games from another tournament JSON"), this);
    main->addWidget(mergeBtn);

    auto* sections = new QHBoxLayout();
    main->addLayout(sections);

    // One player's games.
    auto* frame0 = new QFrame(this);
    frame0->setObjectName(QStringLiteral("frame0"));
    frame0->setFrameShape(QFrame::StyledPanel);
    auto* playerBox = new QVBoxLayout(frame0);
    playerBox->addWidget(boldLabel(tr("Player"), frame0));
    auto* source = new QHBoxLayout();
    source->addWidget(new QLabel(tr("Source player:"), frame0));
    playerComboBox = new QComboBox(frame0);
    playerComboBox->setObjectName(QStringLiteral("playerComboBox"));
    playerComboBox->setEditable(true);
    source->addWidget(playerComboBox, 1);
    playerBox->addLayout(source);
    playerInfoLabel = new QLabel(frame0);
    playerInfoLabel->setObjectName(QStringLiteral("playerInfoLabel"));
    playerBox->addWidget(playerInfoLabel);
    auto* playerGrid = new QGridLayout();
    replacePlayerGamesBtn = button("replacePlayerGamesBtn", tr("Replace by:"), frame0);
    replaceComboBox = new QComboBox(frame0);
    replaceComboBox->setObjectName(QStringLiteral("replaceComboBox"));
    replaceComboBox->setEditable(true);
    resetPlayerGamesBtn = button("resetPlayerGamesBtn", tr("Reset games"), frame0);
    deletePlayerGamesBtn = button("deletePlayerGamesBtn", tr("Remove games"), frame0);
    swapSidePlayerGamesBtn = button("swapSidePlayerGamesBtn", tr("Swap sides"), frame0);
    addGameBtn = button("addGameBtn", tr("Add games"), frame0);
    playerGrid->addWidget(replacePlayerGamesBtn, 0, 0);
    playerGrid->addWidget(replaceComboBox, 0, 1);
    playerGrid->addWidget(resetPlayerGamesBtn, 1, 0);
    playerGrid->addWidget(deletePlayerGamesBtn, 1, 1);
    playerGrid->addWidget(swapSidePlayerGamesBtn, 2, 0);
    playerGrid->addWidget(addGameBtn, 2, 1);
    playerBox->addLayout(playerGrid);
    playerBox->addStretch(1);
    sections->addWidget(frame0);

    // All games.
    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setFrameShape(QFrame::StyledPanel);
    auto* gamesBox = new QVBoxLayout(frame1);
    gamesBox->addWidget(boldLabel(tr("Games"), frame1));
    gameInfoLabel = new QLabel(frame1);
    gameInfoLabel->setObjectName(QStringLiteral("gameInfoLabel"));
    gamesBox->addWidget(gameInfoLabel);
    auto* gamesGrid = new QGridLayout();
    resetAllGamesBtn = button("resetAllGamesBtn", tr("Reset all games"), frame1);
    deleteAllGamesBtn = button("deleteAllGamesBtn", tr("Remove all games"), frame1);
    swapSideAllGamesBtn = button("swapSideAllGamesBtn", tr("Swap sides"), frame1);
    shuffleBtn = button("shuffleBtn", tr("Shuffle"), frame1);
    resetOpeningBtn = button("resetOpeningBtn", tr("Reset all openings"), frame1);
    gamesGrid->addWidget(resetAllGamesBtn, 0, 0);
    gamesGrid->addWidget(deleteAllGamesBtn, 0, 1);
    gamesGrid->addWidget(swapSideAllGamesBtn, 1, 0);
    gamesGrid->addWidget(shuffleBtn, 1, 1);
    gamesGrid->addWidget(resetOpeningBtn, 2, 0);
    auto* multiplyRow = new QHBoxLayout();
    multiplyBtn = button("multiplyBtn", tr("Multiply by"), frame1);
    multiplyTimeSpinBox = new QSpinBox(frame1);
    multiplyTimeSpinBox->setObjectName(QStringLiteral("multiplyTimeSpinBox"));
    multiplyTimeSpinBox->setRange(2, 100);
    multiplyTimeSpinBox->setValue(2);
    multiplyTimeSpinBox->setToolTip(tr("Number of times to multiply"));
    multiplyResetCheckBox = new QCheckBox(tr("reset"), frame1);
    multiplyResetCheckBox->setObjectName(QStringLiteral("multiplyResetCheckBox"));
    multiplyResetCheckBox->setChecked(true);
    multiplyResetCheckBox->setToolTip(tr("Reset contents of all new copied games, including opening"));
    multiplyRow->addWidget(multiplyBtn);
    multiplyRow->addWidget(multiplyTimeSpinBox);
    multiplyRow->addWidget(multiplyResetCheckBox);
    gamesGrid->addLayout(multiplyRow, 2, 1);
    gamesBox->addLayout(gamesGrid);

    gamesBox->addWidget(new QLabel(tr("Sort:"), frame1));
    auto* sortGrid = new QGridLayout();
    sortByComboBox = new QComboBox(frame1);
    sortByComboBox->setObjectName(QStringLiteral("sortByComboBox"));
    sortByComboBox2 = new QComboBox(frame1);
    sortByComboBox2->setObjectName(QStringLiteral("sortByComboBox2"));
    sortByComboBox2->addItem(tr("-None-"));
    for (const char* key : sortKeys) {
        sortByComboBox->addItem(tr(key));
        sortByComboBox2->addItem(tr(key));
    }
    ascCheckBox = new QCheckBox(tr("ascending"), frame1);
    ascCheckBox->setObjectName(QStringLiteral("ascCheckBox"));
    ascCheckBox->setChecked(true);
    ascCheckBox2 = new QCheckBox(tr("ascending"), frame1);
    ascCheckBox2->setObjectName(QStringLiteral("ascCheckBox2"));
    ascCheckBox2->setChecked(true);
    sortBtn = button("sortBtn", tr("Sort"), frame1);
    sortGrid->addWidget(new QLabel(tr("by:"), frame1), 0, 0);
    sortGrid->addWidget(sortByComboBox, 0, 1);
    sortGrid->addWidget(ascCheckBox, 0, 2);
    sortGrid->addWidget(new QLabel(tr("and:"), frame1), 1, 0);
    sortGrid->addWidget(sortByComboBox2, 1, 1);
    sortGrid->addWidget(ascCheckBox2, 1, 2);
    sortGrid->addWidget(sortBtn, 2, 1);
    gamesBox->addLayout(sortGrid);
    gamesBox->addStretch(1);
    sections->addWidget(frame1);
}

void TourEditDlg::updateComboBoxes()
{
    for (const Config* config : configMng.configList(chessVariant)) {
        const QString name = QString::fromStdString(config->name);
        playerComboBox->addItem(name);
        replaceComboBox->addItem(name);
    }
}

void TourEditDlg::setupUI()
{
    replacePlayerGamesBtn->setEnabled(playerComboBox->currentText() != replaceComboBox->currentText());
    updateGameInfo();
    updatePlayerInfo();
}

void TourEditDlg::updateGameInfo()
{
    gameInfoLabel->setText(tr("#games: %1").arg(tourMng.getMatchRecordListSize()));
}

void TourEditDlg::updatePlayerInfo()
{
    const QString name = playerComboBox->currentText();
    // The number first: a name holding "%1" stays as it is.
    playerInfoLabel->setText(tr("#games of %2: %1").arg(tourMng.getMatchRecordListSize(utf8(name))).arg(name));
}

void TourEditDlg::doTask(Task task, bool forPlayer)
{
    const QString player = playerComboBox->currentText();
    QString question;
    if (forPlayer) {
        switch (task) {
        case replace: question = tr("Replace player %1 by %2 for all involving games."); break;
        case reset: question = tr("All games of the player %1 will be reset."); break;
        case remove: question = tr("All games of the player %1 will be removed."); break;
        case swapSides: question = tr("All games of the player %1 will be swapped sides."); break;
        default: break;
        }
        question = question.arg(player).arg(replaceComboBox->currentText());
    } else {
        switch (task) {
        case reset: question = tr("All games will be reset."); break;
        case remove: question = tr("All games will be removed."); break;
        case swapSides: question = tr("All games will be swapped sides."); break;
        case shuffle: question = tr("All games will be shuffled randomly."); break;
        case multiply: question = tr("All games will be cloned multi times."); break;
        case sort: question = tr("All games will be sorted."); break;
        case resetOpenings: question = tr("All games will be reset openings, including played ones."); break;
        case addGames: question = tr("New games will be added for the source player."); break;
        default: break;
        }
    }
    question += tr("\nAre you sure?");
    if (QMessageBox::question(this, tr("Warning"), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }

    const std::string name = forPlayer ? utf8(player) : std::string();
    int count = 0;
    switch (task) {
    case replace: count = tourMng.matchRecordList_replace(utf8(player), utf8(replaceComboBox->currentText())); break;
    case reset: count = tourMng.matchRecordList_reset4reuse(TourMng::TourResetType::all, name); break;
    case remove: count = tourMng.matchRecordList_clear(name); break;
    case swapSides: count = tourMng.matchRecordList_swap(name); break;
    case shuffle: count = tourMng.matchRecordList_shuffle(); break;
    case multiply:
        count = tourMng.matchRecordList_multiply(multiplyTimeSpinBox->value(), multiplyResetCheckBox->isChecked());
        break;
    case sort: {
        const int second = sortByComboBox2->currentIndex();
        count = tourMng.matchRecordList_sortBy(
            static_cast<TourMng::MatchSortBy>(sortByComboBox->currentIndex()), ascCheckBox->isChecked(),
            second <= 0 ? TourMng::MatchSortBy::none : static_cast<TourMng::MatchSortBy>(second - 1),
            ascCheckBox2->isChecked());
        break;
    }
    case resetOpenings: count = tourMng.matchRecordList_resetAllOpenings(); break;
    case addGames:
        count = tourMng.addMatchListForNewEngine(utf8(player));
        if (count == 0) {
            QMessageBox::critical(this, tr("Error: Cannot add new games"),
                                  tr("Tournament should be Roundrobin or Gauntlet and not playing"));
            return;
        }
        break;
    }
    changed(count, true);
}

void TourEditDlg::changed(int count, bool report)
{
    tourMng.saveMatchRecords();
    CustomEventMng::doEmitCustomEvent(static_cast<int>(CustomEventType::tourMatchListChanged), 0);
    if (report && count >= 0) {
        QMessageBox::information(this, tr("Information"), tr("Effected games: %1").arg(count));
    }
    setupUI();
}

bool TourEditDlg::mergeFromFile(const QString& path)
{
    std::vector<MatchRecord*> records;
    Json::Value value;
    if (!path.isEmpty() && JsonSavable::loadFromJsonFile(utf8(path), value, true) && !value.isNull() &&
        !value.empty()) {
        records = TourMng::straightLoadMatchRecords(tourMng.variant, value);
    }
    if (records.empty()) {
        QMessageBox::critical(this, QString(), tr("Cannot read or parse that JSON file or it has no game!"));
        return false;
    }
    const int added = tourMng.matchRecordList_merge(records);
    changed(added, false);
    QMessageBox::information(this, tr("Information"), tr("Added games: %1").arg(added));
    return true;
}

void TourEditDlg::on_mergeBtn_clicked(bool)
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open another tournament JSON file"), fileDialogStart(),
                                                      tr("JSON file (*.json);;All Files (*.*)"));
    rememberFileDialogChoice(path);
    mergeFromFile(path);
}

void TourEditDlg::on_replacePlayerGamesBtn_clicked() { doTask(replace, true); }
void TourEditDlg::on_resetPlayerGamesBtn_clicked() { doTask(reset, true); }
void TourEditDlg::on_deletePlayerGamesBtn_clicked() { doTask(remove, true); }
void TourEditDlg::on_swapSidePlayerGamesBtn_clicked() { doTask(swapSides, true); }
void TourEditDlg::on_addGameBtn_clicked() { doTask(addGames, false); }
void TourEditDlg::on_resetAllGamesBtn_clicked() { doTask(reset, false); }
void TourEditDlg::on_deleteAllGamesBtn_clicked() { doTask(remove, false); }
void TourEditDlg::on_swapSideAllGamesBtn_clicked() { doTask(swapSides, false); }
void TourEditDlg::on_shuffleBtn_clicked() { doTask(shuffle, false); }
void TourEditDlg::on_multiplyBtn_clicked() { doTask(multiply, false); }
void TourEditDlg::on_sortBtn_clicked() { doTask(sort, false); }
void TourEditDlg::on_resetOpeningBtn_clicked() { doTask(resetOpenings, false); }
