/*
 * Changes the tournament's game list in bulk, for one player or for all games, and merges in games
 * from another tournament file. The dialog keeps no games itself: it works on the global tourMng.
 * Most buttons lead to doTask(), which asks first, calls the matching tourMng method and passes
 * the number of affected games to changed(). Merging takes its own path through mergeFromFile()
 * but also ends in changed(), which saves the list, announces the change and refreshes the labels.
 * The combo boxes supply the player names, and their current text is read when a task runs.
 */
#include "tourui/editor/toureditdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

#include <json/value.h>

#include "core/base/jsonsavable.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"

using namespace quorvel;

namespace {

// The position in this table is cast to TourMng::MatchSortBy in doTask(), so the order here must
// stay the same as in that enum. The texts are translated in languageChange().
const char* const sortKeys[] = {"White names", "Black names", "Results", "Crashes", "Lengths", "Pair IDs"};

// Without this, Enter typed in one of the editable boxes could press a button, as push buttons in
// a dialog are auto default.
QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = named<QPushButton>(parent, name);
    b->setAutoDefault(false);
    return b;
}

QLabel* boldLabel(QWidget* parent, const char* name)
{
    auto* label = named<QLabel>(parent, name);
    // Starts from the label's own font, so family and size stay as they are and only the weight
    // changes.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Names go to tourMng and paths to the JSON loader as UTF-8, so characters outside ASCII survive
// the way from the widgets.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

TourEditDlg::TourEditDlg(QWidget* parent) : MyDialog(parent, QStringLiteral("toureditdlg"))
{
    buildForm();
    languageChange();
    // Pairs each button with a slot that takes no argument. A new task needs an entry here, a
    // slot, and a case in both the question part and the work part of doTask().
    const std::pair<QPushButton*, void (TourEditDlg::*)()> taskButtons[] = {
        {ui.replacePlayerGamesBtn, &TourEditDlg::on_replacePlayerGamesBtn_clicked},
        {ui.resetPlayerGamesBtn, &TourEditDlg::on_resetPlayerGamesBtn_clicked},
        {ui.deletePlayerGamesBtn, &TourEditDlg::on_deletePlayerGamesBtn_clicked},
        {ui.swapSidePlayerGamesBtn, &TourEditDlg::on_swapSidePlayerGamesBtn_clicked},
        {ui.addGameBtn, &TourEditDlg::on_addGameBtn_clicked},
        {ui.resetAllGamesBtn, &TourEditDlg::on_resetAllGamesBtn_clicked},
        {ui.deleteAllGamesBtn, &TourEditDlg::on_deleteAllGamesBtn_clicked},
        {ui.swapSideAllGamesBtn, &TourEditDlg::on_swapSideAllGamesBtn_clicked},
        {ui.shuffleBtn, &TourEditDlg::on_shuffleBtn_clicked},
        {ui.multiplyBtn, &TourEditDlg::on_multiplyBtn_clicked},
        {ui.sortBtn, &TourEditDlg::on_sortBtn_clicked},
        {ui.resetOpeningBtn, &TourEditDlg::on_resetOpeningBtn_clicked},
    };
    for (const auto& [button, slot] : taskButtons) connect(button, &QPushButton::clicked, this, slot);
    // Connected apart from the table, because this slot takes a bool and its pointer type does not
    // fit there.
    connect(ui.mergeBtn, &QPushButton::clicked, this, &TourEditDlg::on_mergeBtn_clicked);
    // Filled before the two boxes are connected: the first item added changes the current index,
    // which would otherwise run setupUI() while the lists are still being built. The call at the
    // end then refreshes everything once.
    updateComboBoxes();
    connect(ui.playerComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { setupUI(); });
    connect(ui.replaceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { setupUI(); });
    setupUI();
}

void TourEditDlg::buildForm()
{
    auto* main = new QVBoxLayout(this);

    ui.warningLabel = named<QLabel>(this, "warningLabel");
    QFont italic = ui.warningLabel->font();
    italic.setItalic(true);
    ui.warningLabel->setFont(italic);
    ui.warningLabel->setStyleSheet(QStringLiteral("color:red"));
    ui.warningLabel->setAlignment(Qt::AlignCenter);
    main->addWidget(ui.warningLabel);

    ui.mergeBtn = button(this, "mergeBtn");
    main->addWidget(ui.mergeBtn);

    auto* sections = new QHBoxLayout();
    main->addLayout(sections);

    // One player's games.
    auto* frame0 = named<QFrame>(this, "frame0");
    frame0->setFrameShape(QFrame::StyledPanel);
    auto* playerBox = new QVBoxLayout(frame0);
    ui.playerTitleLabel = boldLabel(frame0, "playerTitleLabel");
    playerBox->addWidget(ui.playerTitleLabel);
    auto* source = new QHBoxLayout();
    ui.sourcePlayerLabel = named<QLabel>(frame0, "sourcePlayerLabel");
    source->addWidget(ui.sourcePlayerLabel);
    ui.playerComboBox = named<QComboBox>(frame0, "playerComboBox");
    // Editable, so that a player can be typed who is not among the configured engines, for
    // instance one whose games came in by a merge.
    ui.playerComboBox->setEditable(true);
    source->addWidget(ui.playerComboBox, 1);
    playerBox->addLayout(source);
    ui.playerInfoLabel = named<QLabel>(frame0, "playerInfoLabel");
    playerBox->addWidget(ui.playerInfoLabel);
    auto* playerGrid = new QGridLayout();
    ui.replacePlayerGamesBtn = button(frame0, "replacePlayerGamesBtn");
    ui.replaceComboBox = named<QComboBox>(frame0, "replaceComboBox");
    ui.replaceComboBox->setEditable(true);
    ui.resetPlayerGamesBtn = button(frame0, "resetPlayerGamesBtn");
    ui.deletePlayerGamesBtn = button(frame0, "deletePlayerGamesBtn");
    ui.swapSidePlayerGamesBtn = button(frame0, "swapSidePlayerGamesBtn");
    ui.addGameBtn = button(frame0, "addGameBtn");
    playerGrid->addWidget(ui.replacePlayerGamesBtn, 0, 0);
    playerGrid->addWidget(ui.replaceComboBox, 0, 1);
    playerGrid->addWidget(ui.resetPlayerGamesBtn, 1, 0);
    playerGrid->addWidget(ui.deletePlayerGamesBtn, 1, 1);
    playerGrid->addWidget(ui.swapSidePlayerGamesBtn, 2, 0);
    playerGrid->addWidget(ui.addGameBtn, 2, 1);
    playerBox->addLayout(playerGrid);
    playerBox->addStretch(1);
    sections->addWidget(frame0);

    // All games.
    auto* frame1 = named<QFrame>(this, "frame1");
    frame1->setFrameShape(QFrame::StyledPanel);
    auto* gamesBox = new QVBoxLayout(frame1);
    ui.gamesTitleLabel = boldLabel(frame1, "gamesTitleLabel");
    gamesBox->addWidget(ui.gamesTitleLabel);
    ui.gameInfoLabel = named<QLabel>(frame1, "gameInfoLabel");
    gamesBox->addWidget(ui.gameInfoLabel);
    auto* gamesGrid = new QGridLayout();
    ui.resetAllGamesBtn = button(frame1, "resetAllGamesBtn");
    ui.deleteAllGamesBtn = button(frame1, "deleteAllGamesBtn");
    ui.swapSideAllGamesBtn = button(frame1, "swapSideAllGamesBtn");
    ui.shuffleBtn = button(frame1, "shuffleBtn");
    ui.resetOpeningBtn = button(frame1, "resetOpeningBtn");
    gamesGrid->addWidget(ui.resetAllGamesBtn, 0, 0);
    gamesGrid->addWidget(ui.deleteAllGamesBtn, 0, 1);
    gamesGrid->addWidget(ui.swapSideAllGamesBtn, 1, 0);
    gamesGrid->addWidget(ui.shuffleBtn, 1, 1);
    gamesGrid->addWidget(ui.resetOpeningBtn, 2, 0);
    auto* multiplyRow = new QHBoxLayout();
    ui.multiplyBtn = button(frame1, "multiplyBtn");
    ui.multiplyTimeSpinBox = named<QSpinBox>(frame1, "multiplyTimeSpinBox");
    // Starts at 2, the smallest factor that adds games, and the spin box keeps typed values within
    // 2 to 100.
    ui.multiplyTimeSpinBox->setRange(2, 100);
    ui.multiplyTimeSpinBox->setValue(2);
    ui.multiplyResetCheckBox = named<QCheckBox>(frame1, "multiplyResetCheckBox");
    ui.multiplyResetCheckBox->setChecked(true);
    multiplyRow->addWidget(ui.multiplyBtn);
    multiplyRow->addWidget(ui.multiplyTimeSpinBox);
    multiplyRow->addWidget(ui.multiplyResetCheckBox);
    gamesGrid->addLayout(multiplyRow, 2, 1);
    gamesBox->addLayout(gamesGrid);

    ui.sortLabel = named<QLabel>(frame1, "sortLabel");
    gamesBox->addWidget(ui.sortLabel);
    auto* sortGrid = new QGridLayout();
    ui.sortByComboBox = named<QComboBox>(frame1, "sortByComboBox");
    ui.sortByComboBox2 = named<QComboBox>(frame1, "sortByComboBox2");
    // One extra entry at the top stands for no second key, so with six sort keys this box has
    // seven items. Each key therefore sits one place lower than in the first box, which
    // languageChange() and doTask() both allow for.
    ui.sortByComboBox2->addItem(QString());
    for (size_t i = 0; i < std::size(sortKeys); ++i) {
        // Added without text to fix the number of items; languageChange() fills the texts in.
        // Because it sets texts and does not rebuild the list, the user's choice outlasts a change
        // of language.
        ui.sortByComboBox->addItem(QString());
        ui.sortByComboBox2->addItem(QString());
    }
    ui.ascCheckBox = named<QCheckBox>(frame1, "ascCheckBox");
    ui.ascCheckBox->setChecked(true);
    ui.ascCheckBox2 = named<QCheckBox>(frame1, "ascCheckBox2");
    ui.ascCheckBox2->setChecked(true);
    ui.sortBtn = button(frame1, "sortBtn");
    ui.sortByLabel = named<QLabel>(frame1, "sortByLabel");
    ui.sortAndLabel = named<QLabel>(frame1, "sortAndLabel");
    sortGrid->addWidget(ui.sortByLabel, 0, 0);
    sortGrid->addWidget(ui.sortByComboBox, 0, 1);
    sortGrid->addWidget(ui.ascCheckBox, 0, 2);
    sortGrid->addWidget(ui.sortAndLabel, 1, 0);
    sortGrid->addWidget(ui.sortByComboBox2, 1, 1);
    sortGrid->addWidget(ui.ascCheckBox2, 1, 2);
    sortGrid->addWidget(ui.sortBtn, 2, 1);
    gamesBox->addLayout(sortGrid);
    gamesBox->addStretch(1);
    sections->addWidget(frame1);
}

void TourEditDlg::languageChange()
{
    setWindowTitle(tr("Edit tournament"));
    ui.warningLabel->setText(tr("Warning: all editing here may affect multi games"));
    ui.mergeBtn->setText(tr("Merge games from another tournament JSON"));
    ui.playerTitleLabel->setText(tr("Player"));
    ui.sourcePlayerLabel->setText(tr("Source player:"));
    ui.replacePlayerGamesBtn->setText(tr("Replace by:"));
    ui.resetPlayerGamesBtn->setText(tr("Reset games"));
    ui.deletePlayerGamesBtn->setText(tr("Remove games"));
    ui.swapSidePlayerGamesBtn->setText(tr("Swap sides"));
    ui.addGameBtn->setText(tr("Add games"));
    ui.gamesTitleLabel->setText(tr("Games"));
    ui.resetAllGamesBtn->setText(tr("Reset all games"));
    ui.deleteAllGamesBtn->setText(tr("Remove all games"));
    ui.swapSideAllGamesBtn->setText(tr("Swap sides"));
    ui.shuffleBtn->setText(tr("Shuffle"));
    ui.resetOpeningBtn->setText(tr("Reset all openings"));
    ui.multiplyBtn->setText(tr("Multiply by"));
    ui.multiplyTimeSpinBox->setToolTip(tr("Number of times to multiply"));
    ui.multiplyResetCheckBox->setText(tr("reset"));
    ui.multiplyResetCheckBox->setToolTip(tr("Reset contents of all new copied games, including opening"));
    ui.sortLabel->setText(tr("Sort:"));
    ui.sortByLabel->setText(tr("by:"));
    ui.sortAndLabel->setText(tr("and:"));
    ui.sortByComboBox2->setItemText(0, tr("-None-"));
    for (int i = 0; i < int(std::size(sortKeys)); ++i) {
        ui.sortByComboBox->setItemText(i, tr(sortKeys[i]));
        ui.sortByComboBox2->setItemText(i + 1, tr(sortKeys[i]));
    }
    ui.ascCheckBox->setText(tr("ascending"));
    ui.ascCheckBox2->setText(tr("ascending"));
    ui.sortBtn->setText(tr("Sort"));
    // The count labels and the Replace button are not plain texts, so they are renewed here. This
    // also runs from the constructor while the combo boxes are still empty.
    setupUI();
}

// Offers the engines configured for the current variant in both boxes. It appends without
// clearing, so a second call would list the names twice.
void TourEditDlg::updateComboBoxes()
{
    for (const Config* config : configMng.configList(chessVariant)) {
        const QString name = QString::fromStdString(config->name);
        ui.playerComboBox->addItem(name);
        ui.replaceComboBox->addItem(name);
    }
}

void TourEditDlg::setupUI()
{
    // Replacing a player by the same name would change nothing, so the button is off while both
    // texts are equal.
    ui.replacePlayerGamesBtn->setEnabled(ui.playerComboBox->currentText() != ui.replaceComboBox->currentText());
    updateGameInfo();
    updatePlayerInfo();
}

void TourEditDlg::updateGameInfo()
{
    ui.gameInfoLabel->setText(tr("#games: %1").arg(tourMng.getMatchRecordListSize()));
}

void TourEditDlg::updatePlayerInfo()
{
    // Uses the text and not the index, so a typed name is counted too. With 12 games of a player
    // called Alpha the label reads "#games of Alpha: 12".
    const QString name = ui.playerComboBox->currentText();
    // The number first: a name holding "%1" stays as it is.
    ui.playerInfoLabel->setText(tr("#games of %2: %1").arg(tourMng.getMatchRecordListSize(utf8(name))).arg(name));
}

// Runs in three steps: choose the question, ask, then do the work and report. The flag forPlayer
// selects the wording and decides whether a name goes to the calls that can work on one player or
// on all games.
void TourEditDlg::doTask(Task task, bool forPlayer)
{
    const QString player = ui.playerComboBox->currentText();
    QString question;
    if (forPlayer) {
        switch (task) {
        case replace: question = tr("Replace player %1 by %2 for all involving games."); break;
        case reset: question = tr("All games of the player %1 will be reset."); break;
        case remove: question = tr("All games of the player %1 will be removed."); break;
        case swapSides: question = tr("All games of the player %1 will be swapped sides."); break;
        default: break;
        }
        question = question.arg(player).arg(ui.replaceComboBox->currentText());
    } else {
        // The question for adding games is found here although it concerns one player: its slot
        // passes false, and the work part reads the source player from the box directly.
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
    // Nothing has been changed up to here, so a refusal needs no undoing.
    if (!prompts::question(this, tr("Warning"), question)) return;

    // Reset, remove and swap use the same tourMng calls for both scopes: an empty name stands for
    // all games.
    const std::string name = forPlayer ? utf8(player) : std::string();
    int count = 0;
    switch (task) {
    case replace: count = tourMng.matchRecordList_replace(utf8(player), utf8(ui.replaceComboBox->currentText())); break;
    case reset: count = tourMng.matchRecordList_reset4reuse(TourMng::TourResetType::all, name); break;
    case remove: count = tourMng.matchRecordList_clear(name); break;
    case swapSides: count = tourMng.matchRecordList_swap(name); break;
    case shuffle: count = tourMng.matchRecordList_shuffle(); break;
    // The spin box and the check box are read after the question, at the moment the work is done.
    case multiply:
        count = tourMng.matchRecordList_multiply(ui.multiplyTimeSpinBox->value(), ui.multiplyResetCheckBox->isChecked());
        break;
    case sort: {
        // Index 0 is "-None-", and -1 would mean no selection; both give MatchSortBy::none. Above
        // that the index is lowered by one: item 3 of the second box is "Results", which is entry
        // 2 in sortKeys and in the enum.
        const int second = ui.sortByComboBox2->currentIndex();
        count = tourMng.matchRecordList_sortBy(
            static_cast<TourMng::MatchSortBy>(ui.sortByComboBox->currentIndex()), ui.ascCheckBox->isChecked(),
            second <= 0 ? TourMng::MatchSortBy::none : static_cast<TourMng::MatchSortBy>(second - 1),
            ui.ascCheckBox2->isChecked());
        break;
    }
    case resetOpenings: count = tourMng.matchRecordList_resetAllOpenings(); break;
    case addGames:
        count = tourMng.addMatchListForNewEngine(utf8(player));
        // For this task 0 means that the tournament did not accept new games. It returns before
        // changed(), so nothing is saved or announced. The other tasks go on with a count of 0 and
        // report it.
        if (count == 0) {
            prompts::critical(this, tr("Error: Cannot add new games"),
                              tr("Tournament should be Roundrobin or Gauntlet and not playing"));
            return;
        }
        break;
    }
    changed(count, true);
}

// The common end of an edit. Pass false for report when the caller shows a message of its own; a
// negative count is not reported either.
void TourEditDlg::changed(int count, bool report)
{
    // Saved and announced before the message box opens, as the box waits for the user and the file
    // and the listeners should not wait with it.
    tourMng.saveMatchRecords();
    CustomEventMng::doEmitCustomEvent(static_cast<int>(CustomEventType::tourMatchListChanged), 0);
    if (report && count >= 0) {
        prompts::information(this, tr("Information"), tr("Effected games: %1").arg(count));
    }
    // Comes last, so the labels show the number of games after the edit, and the Replace button is
    // checked again.
    setupUI();
}

// An empty path, a file that cannot be read, an empty JSON value and a file without games all end
// in the same error box and return false, with the tournament left as it was. On success the games
// are merged, saved and counted.
bool TourEditDlg::mergeFromFile(const QString& path)
{
    std::vector<MatchRecord*> records;
    Json::Value value;
    // The order matters: the path is tested before loading, and the value is looked at only once
    // loading has succeeded.
    if (!path.isEmpty() && JsonSavable::loadFromJsonFile(utf8(path), value, true) && !value.isNull() &&
        !value.empty()) {
        // The games are read for the variant of the running tournament, not for one chosen by the
        // file.
        records = TourMng::straightLoadMatchRecords(tourMng.variant, value);
    }
    if (records.empty()) {
        prompts::critical(this, QString(), tr("Cannot read or parse that JSON file or it has no game!"));
        return false;
    }
    // The record pointers are handed to tourMng here and not used again in this method.
    const int added = tourMng.matchRecordList_merge(records);
    // Reports nothing here, since the next line tells the number under the wording "Added games".
    changed(added, false);
    prompts::information(this, tr("Information"), tr("Added games: %1").arg(added));
    return true;
}

void TourEditDlg::on_mergeBtn_clicked(bool)
{
    const QString path = prompts::openFile(this, tr("Open another tournament JSON file"), fileDialogStart(),
                                           tr("JSON file (*.json);;All Files (*.*)"));
    rememberFileDialogChoice(path);
    mergeFromFile(path);
}

// The second argument gives the scope: true works on the games of the source player, false on the
// whole list. Reset, remove and swap have a button for each scope and differ in this flag alone.
void TourEditDlg::on_replacePlayerGamesBtn_clicked() { doTask(replace, true); }
void TourEditDlg::on_resetPlayerGamesBtn_clicked() { doTask(reset, true); }
void TourEditDlg::on_deletePlayerGamesBtn_clicked() { doTask(remove, true); }
void TourEditDlg::on_swapSidePlayerGamesBtn_clicked() { doTask(swapSides, true); }
// Passes false although a player is involved, because doTask() keeps the question for this task
// among those for all games and takes the name from the box itself.
void TourEditDlg::on_addGameBtn_clicked() { doTask(addGames, false); }
void TourEditDlg::on_resetAllGamesBtn_clicked() { doTask(reset, false); }
void TourEditDlg::on_deleteAllGamesBtn_clicked() { doTask(remove, false); }
void TourEditDlg::on_swapSideAllGamesBtn_clicked() { doTask(swapSides, false); }
void TourEditDlg::on_shuffleBtn_clicked() { doTask(shuffle, false); }
void TourEditDlg::on_multiplyBtn_clicked() { doTask(multiply, false); }
void TourEditDlg::on_sortBtn_clicked() { doTask(sort, false); }
void TourEditDlg::on_resetOpeningBtn_clicked() { doTask(resetOpenings, false); }
