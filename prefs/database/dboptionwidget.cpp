/*
 * Builds a five-row form and converts between its controls and a kelbo::ParaRecord. setDbOption()
 * spreads a record over the controls and getDbOption() collects them into a new one; both handle
 * the numbers, the comment choice and the filters only in creating mode, but the tag text and move
 * fields in every mode. setDbOptionFromStringPtr() binds a string of the caller, and the
 * destructor writes the options back to it through saveDbOptionString(), so that string has to
 * outlive the widget. Without a bound string nothing is saved, and an owner can work with
 * setTagText(), getTagText() and signalTextChanged() instead.
 */
#include "prefs/database/dboptionwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include "prefs/database/dbtagselectordlg.h"
#include "prefs/pages/pagestore.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// The move-field choices, by combo index.
const int32_t moveFlags[] = {
    0,
    kelbo::opt_moves,
    kelbo::opt_moves2,
    kelbo::opt_moves | kelbo::opt_moves2,
    kelbo::opt_moves1,
    kelbo::opt_moves | kelbo::opt_moves1,
};

// A 64-bit limit shown in a 32-bit box: its low 32 bits as a signed number,
// clamped by the box.
int lowBits(int64_t value)
{
    // The unsigned steps keep the masking well defined for negative input: -1 becomes 0xffffffff,
    // comes back as -1, and a box whose range starts at 0 then shows 0.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xffffffffu));
}

}  // namespace

// All rows are built in every mode, so the other methods can use any control without a null check;
// the mode only decides what is hidden afterwards. Combo box items are added blank and get their
// texts from languageChange() at the end.
DbOptionWidget::DbOptionWidget(QWidget* parent, DbOptionMode mode_) : QWidget(parent), mode(mode_)
{
    auto outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(2, 2, 2, 2);
    auto form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(6);
    outer->addLayout(form);
    // Takes the spare height, so that the rows stay together at the top.
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // inRow marks a label that stands between two boxes of a row. Its minimum width is the same in
    // rows 0 and 1, which helps their boxes line up; the labels in the form's own label column
    // need none.
    auto makeLabel = [this](const char* name, bool inRow) {
        auto l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (inRow) l->setMinimumWidth(100);
        return l;
    };
    // Zero is the lowest value of each box, so a negative number in a record shows as 0. According
    // to the tool tips, 0 cores means all of them, and 0 as game limit or input size switches that
    // limit off.
    auto makeSpin = [this](const char* name, int maximum, const QString& suffix) {
        auto box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(0, maximum);
        box->setSuffix(suffix);
        box->setMinimumWidth(100);
        return box;
    };
    auto makeRow = [] {
        auto row = new QHBoxLayout;
        row->setSpacing(8);
        return row;
    };
    // The spacer keeps the row's controls at the left. It is returned because the rows that can be
    // hidden must be able to collapse it later.
    auto endRow = [](QHBoxLayout* row) {
        auto spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
        row->addItem(spacer);
        return spacer;
    };

    // Row 0: job numbers.
    ui.coreLabel = makeLabel("coreLabel", false);
    ui.cpuSpinBox = makeSpin("cpuSpinBox", 1000, QString());
    ui.maxGameLabel = makeLabel("maxGameLabel", true);
    ui.gameLimitSpinBox = makeSpin("gameLimitSpinBox", 1000000000, QString());
    ui.minEloLabel = makeLabel("minEloLabel", true);
    ui.eloLimitSpinBox = makeSpin("eloLimitSpinBox", 10000, QString());
    auto row0 = makeRow();
    row0->addWidget(ui.cpuSpinBox);
    row0->addWidget(ui.maxGameLabel);
    row0->addWidget(ui.gameLimitSpinBox);
    row0->addWidget(ui.minEloLabel);
    row0->addWidget(ui.eloLimitSpinBox);
    ui.row0Spacer = endRow(row0);
    form->addRow(ui.coreLabel, row0);

    // Row 1: game length and input size.
    ui.minLenLabel = makeLabel("minLenLabel", false);
    ui.gameLengthLimitSpinBox = makeSpin("gameLengthLimitSpinBox", 10000, QString());
    ui.maxInoutSizeLabel = makeLabel("maxInoutSizeLabel", true);
    ui.inputSizeSpinBox = makeSpin("inputSizeSpinBox", 10000, QString());
    auto row1 = makeRow();
    row1->addWidget(ui.gameLengthLimitSpinBox);
    row1->addWidget(ui.maxInoutSizeLabel);
    row1->addWidget(ui.inputSizeSpinBox);
    ui.row1Spacer = endRow(row1);
    form->addRow(ui.minLenLabel, row1);

    // Row 2: the tag fields.
    ui.pgnLabel = makeLabel("pgnLabel", false);
    ui.customPlainTextEdit = new QPlainTextEdit(this);
    ui.customPlainTextEdit->setObjectName("customPlainTextEdit");
    ui.customPlainTextEdit->setFixedHeight(60);
    ui.defaultFieldBtn = new QPushButton(this);
    ui.defaultFieldBtn->setObjectName("defaultFieldBtn");
    // Without focus of its own, the button leaves the keyboard focus in the tag text when it is
    // clicked.
    ui.defaultFieldBtn->setFocusPolicy(Qt::NoFocus);
    ui.selectTagBtn = new QPushButton(this);
    ui.selectTagBtn->setObjectName("selectTagBtn");
    ui.selectTagBtn->setFocusPolicy(Qt::NoFocus);
    auto buttons = new QVBoxLayout;
    buttons->addWidget(ui.defaultFieldBtn);
    buttons->addWidget(ui.selectTagBtn);
    auto row2 = makeRow();
    row2->addWidget(ui.customPlainTextEdit, 1);
    row2->addLayout(buttons);
    form->addRow(ui.pgnLabel, row2);

    // Row 3: move fields.
    ui.moveLabel = makeLabel("moveLabel", false);
    ui.moveModeComboBox = new QComboBox(this);
    ui.moveModeComboBox->setObjectName("moveModeComboBox");
    // The number of items has to agree with moveFlags and with the texts in languageChange(),
    // since all three are matched by index.
    for (int i = 0; i < 6; ++i) ui.moveModeComboBox->addItem(QString());
    auto row3 = makeRow();
    row3->addWidget(ui.moveModeComboBox);
    ui.row3Spacer = endRow(row3);
    form->addRow(ui.moveLabel, row3);

    // Row 4: comments and filters.
    ui.commentLabel = makeLabel("commentLabel", false);
    ui.commentComboBox = new QComboBox(this);
    ui.commentComboBox->setObjectName("commentComboBox");
    ui.commentComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i = 0; i < 3; ++i) ui.commentComboBox->addItem(QString());
    ui.discardErrorGameCheckBox = new QCheckBox(this);
    ui.discardErrorGameCheckBox->setObjectName("discardErrorGameCheckBox");
    ui.keepLCSitecheckBox = new QCheckBox(this);
    ui.keepLCSitecheckBox->setObjectName("keepLCSitecheckBox");
    auto row4 = makeRow();
    row4->addWidget(ui.commentComboBox);
    row4->addWidget(ui.discardErrorGameCheckBox);
    row4->addWidget(ui.keepLCSitecheckBox);
    ui.row4Spacer = endRow(row4);
    form->addRow(ui.commentLabel, row4);

    // Hidden controls stay alive and keep their values. Simple mode goes further and also hides
    // the move row and the last check box, which leaves the tag row alone.
    if (mode != DbOptionMode::creating) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ui.coreLabel, ui.cpuSpinBox, ui.maxGameLabel, ui.gameLimitSpinBox, ui.minEloLabel, ui.eloLimitSpinBox,
                 ui.minLenLabel, ui.gameLengthLimitSpinBox, ui.maxInoutSizeLabel, ui.inputSizeSpinBox, ui.commentLabel,
                 ui.commentComboBox, ui.discardErrorGameCheckBox}) {
            w->hide();
        }
        // A spacer item is not a widget and has no hide(), so it is switched separately; otherwise
        // it would go on claiming room in a row without visible controls.
        for (QSpacerItem* s : {ui.row0Spacer, ui.row1Spacer, ui.row4Spacer}) UiLib::showHorizontalSpacerItem(s, false);
        if (mode == DbOptionMode::simple) {
            ui.moveLabel->hide();
            ui.moveModeComboBox->hide();
            ui.keepLCSitecheckBox->hide();
            UiLib::showHorizontalSpacerItem(ui.row3Spacer, false);
        }
    }

    // Passes on every change of the text, including one made by setTagText() or setDbOption() and
    // not only typing. A caller that fills the text and doesn't want to hear of it has to block
    // this widget's signals meanwhile.
    connect(ui.customPlainTextEdit, &QPlainTextEdit::textChanged, this, &DbOptionWidget::signalTextChanged);
    connect(ui.defaultFieldBtn, &QPushButton::clicked, this, &DbOptionWidget::on_defaultFieldBtn_clicked);
    connect(ui.selectTagBtn, &QPushButton::clicked, this, &DbOptionWidget::on_selectTagBtn_clicked);
    ui.customPlainTextEdit->setFocus(Qt::OtherFocusReason);
    languageChange();
}

void DbOptionWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) languageChange();
}

// Runs at the end of construction and again on each language change. Combo box texts are replaced
// in place by index, not cleared and added again, so the current choices survive the switch.
void DbOptionWidget::languageChange()
{
    ui.coreLabel->setText(tr("Cores:"));
    ui.maxGameLabel->setText(tr("Max games:"));
    ui.minEloLabel->setText(tr("Min ELO:"));
    ui.minLenLabel->setText(tr("Min length:"));
    ui.maxInoutSizeLabel->setText(tr("Max input size:"));
    ui.pgnLabel->setText(tr("PGN tags/\nfields:"));
    ui.moveLabel->setText(tr("Move fields:"));
    ui.commentLabel->setText(tr("Comments:"));
    ui.gameLengthLimitSpinBox->setSuffix(tr(" plies"));
    ui.inputSizeSpinBox->setSuffix(tr(" MB"));
    ui.customPlainTextEdit->setPlaceholderText(tr("PGN tag names, separated by spaces"));
    ui.defaultFieldBtn->setText(tr("Reset to default fields"));
    ui.selectTagBtn->setText(tr("Select tags"));
    ui.discardErrorGameCheckBox->setText(tr("Discard error games"));
    ui.keepLCSitecheckBox->setText(tr("Keep Lichess's Site"));
    // Same order as moveFlags: the text at index 3, "Moves + Moves2", stands for opt_moves |
    // opt_moves2. A new choice needs an entry in both arrays, in the item loops, in setDbOption()
    // and in the upper bound checked by getDbOption().
    const QString moveModes[] = {tr("-none-"), tr("Moves (text)"), tr("Moves2 (2 bytes encoded), recommended"),
                                 tr("Moves + Moves2"), tr("Moves1 (1 byte encoded)"), tr("Moves + Moves1")};
    for (int i = 0; i < 6; ++i) ui.moveModeComboBox->setItemText(i, moveModes[i]);
    // The index is what setDbOption() and getDbOption() translate: 1 is opt_discardcomments, 2 is
    // opt_special, and 0 sets neither flag.
    const QString comments[] = {tr("Keep all"), tr("Discard all"), tr("Smart")};
    for (int i = 0; i < 3; ++i) ui.commentComboBox->setItemText(i, comments[i]);
    ui.cpuSpinBox->setToolTip(
        tr("Number of CPU/cores. Should be equal or less than the number of physic cores; 0 to "
           "use all cores (include virtual ones)"));
    ui.gameLimitSpinBox->setToolTip(tr("Stop when the number of games is over; set 0 to ignore"));
    ui.eloLimitSpinBox->setToolTip(tr("Ignore games when players' ELOs smaller"));
    ui.gameLengthLimitSpinBox->setToolTip(tr("Min game length in plies, ignored if shorter"));
    ui.inputSizeSpinBox->setToolTip(tr("Input size to process, ignore the rest. Set 0 to ignore this parameter"));
    ui.customPlainTextEdit->setToolTip(tr(
        "PGN tags separated by commas\nTags are case sensitive (when parsing PGN files)\nTournaments: suggest to add "
        "Time, Termination\nDon't add FEN, it will be auto added"));
    ui.moveModeComboBox->setToolTip(
        tr("Fields to store moves\nMoves2 (2 bytes/move) recommended\nMoves1 (1-2 bytes/move) is deeply dependent on "
           "our library code, not recommended.\nMoves (text) may take much more space, fast when creating but much "
           "slow to process later"));
    ui.commentComboBox->setToolTip(
        tr("Smart: discard some comments such as [%clk...] from Lichess games, keep the "
           "others\nToo many comments may reduce speed significantly"));
    ui.discardErrorGameCheckBox->setToolTip(tr("Discard games with any error on moves/can't parse them"));
    ui.keepLCSitecheckBox->setToolTip(
        tr("The app could auto detect tags Site if they are from Lichess games.\nThose tags may cause being seriously "
           "slow. Suggest to not keep them.\nIf keep, they will be stored in column \"Source\""));
}

DbOptionWidget::~DbOptionWidget()
{
    // The child controls still exist in this body, as QWidget deletes them only afterwards, so
    // their values can be read here one last time.
    saveDbOptionString();
}

// With a null pointer the default record is shown and later saves do nothing. Binding another
// string does not write the edits back to the one bound before; call saveDbOptionString() first to
// keep them.
void DbOptionWidget::setDbOptionFromStringPtr(QString* p)
{
    settingsString = p;
    kelbo::ParaRecord record;
    if (p) record.setupFromSettingsString(*p);
    setDbOption(record);
}

// Outside creating mode the controls of that mode are left as they are, and only the tag text and
// the move choice follow the record.
void DbOptionWidget::setDbOption(const kelbo::ParaRecord& r)
{
    if (mode == DbOptionMode::creating) {
        ui.cpuSpinBox->setValue(r.cpu);
        ui.eloLimitSpinBox->setValue(r.minElo);
        ui.gameLengthLimitSpinBox->setValue(r.minGameLength);
        ui.gameLimitSpinBox->setValue(lowBits(r.gameNumberLimit));
        ui.inputSizeSpinBox->setValue(lowBits(r.inputSizeLimit));
        // The combo box can show one choice only, so opt_special wins if a record carries both
        // comment flags.
        ui.commentComboBox->setCurrentIndex(r.hasOption(kelbo::opt_special)           ? 2
                                            : r.hasOption(kelbo::opt_discardcomments) ? 1
                                                                                      : 0);
        ui.keepLCSitecheckBox->setChecked(r.hasOption(kelbo::opt_keepsite));
        ui.discardErrorGameCheckBox->setChecked(r.hasOption(kelbo::opt_discarderr));
    }
    ui.customPlainTextEdit->setPlainText(r.fields);
    int moveIndex = 0;
    // Turns the flags back into an index of moveFlags: opt_moves with opt_moves1 gives 5,
    // opt_moves1 alone gives 4, no move flag gives 0. If opt_moves2 and opt_moves1 are both set,
    // opt_moves2 wins, and the next getDbOption() returns the flags without opt_moves1.
    if (r.hasOption(kelbo::opt_moves)) {
        moveIndex = r.hasOption(kelbo::opt_moves2) ? 3 : r.hasOption(kelbo::opt_moves1) ? 5 : 1;
    } else {
        moveIndex = r.hasOption(kelbo::opt_moves2) ? 2 : r.hasOption(kelbo::opt_moves1) ? 4 : 0;
    }
    ui.moveModeComboBox->setCurrentIndex(moveIndex);
}

// Outside creating mode the numbers keep the defaults of a fresh record, and only move flags can
// be set.
kelbo::ParaRecord DbOptionWidget::getDbOption() const
{
    kelbo::ParaRecord r;
    // Cleared first because the flags below are only ever added; a flag set by default in the
    // record could otherwise not be switched off in the form.
    r.optionFlag = 0;
    if (mode == DbOptionMode::creating) {
        r.cpu = ui.cpuSpinBox->value();
        r.minElo = ui.eloLimitSpinBox->value();
        r.minGameLength = ui.gameLengthLimitSpinBox->value();
        r.gameNumberLimit = ui.gameLimitSpinBox->value();
        r.inputSizeLimit = ui.inputSizeSpinBox->value();
        if (ui.commentComboBox->currentIndex() == 1) r.optionFlag |= kelbo::opt_discardcomments;
        if (ui.commentComboBox->currentIndex() == 2) r.optionFlag |= kelbo::opt_special;
        if (ui.discardErrorGameCheckBox->isChecked()) r.optionFlag |= kelbo::opt_discarderr;
        if (ui.keepLCSitecheckBox->isChecked()) r.optionFlag |= kelbo::opt_keepsite;
    }
    r.fields = ui.customPlainTextEdit->toPlainText();
    const int moveIndex = ui.moveModeComboBox->currentIndex();
    // Index 0 adds no flag, and the test also covers -1, which a combo box returns when nothing is
    // selected. The upper bound is the length of moveFlags.
    if (moveIndex > 0 && moveIndex < 6) r.optionFlag |= moveFlags[moveIndex];
    return r;
}

QString DbOptionWidget::getDbOptionString() const
{
    return getDbOption().toSettingsString();
}

// Called by the destructor, and open to callers that need the string up to date sooner. An
// unchanged text returns early, so merely opening and closing the form causes no save and no
// announcement.
void DbOptionWidget::saveDbOptionString()
{
    if (!settingsString) return;
    const QString text = getDbOptionString();
    if (text == *settingsString) return;
    *settingsString = text;
    pagestore::saveAndEmit();
}

// Shows or hides the number rows and the comment choice after construction. The tag row, the move
// row and both check boxes keep the visibility they have.
void DbOptionWidget::showCreatingOptions(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui.coreLabel, ui.cpuSpinBox, ui.maxGameLabel, ui.gameLimitSpinBox,
                                                      ui.minEloLabel, ui.eloLimitSpinBox, ui.minLenLabel,
                                                      ui.gameLengthLimitSpinBox, ui.maxInoutSizeLabel,
                                                      ui.inputSizeSpinBox, ui.commentLabel, ui.commentComboBox}) {
        w->setVisible(show);
    }
    for (QSpacerItem* s : {ui.row0Spacer, ui.row1Spacer, ui.row4Spacer}) UiLib::showHorizontalSpacerItem(s, show);
}

// Locks the tag text together with the two buttons that would overwrite it. setTagText() still
// works while they are disabled, so an owner can show a list that the user may not edit.
void DbOptionWidget::enableForSimpleMode(bool enable)
{
    ui.customPlainTextEdit->setEnabled(enable);
    ui.defaultFieldBtn->setEnabled(enable);
    ui.selectTagBtn->setEnabled(enable);
}

void DbOptionWidget::setTagText(const QString& text)
{
    ui.customPlainTextEdit->setPlainText(text);
}

QString DbOptionWidget::getTagText() const
{
    return ui.customPlainTextEdit->toPlainText();
}

// Replaces the whole text, and signalTextChanged() reports it like an edit by hand.
void DbOptionWidget::on_defaultFieldBtn_clicked(bool)
{
    setTagText(kelbo::ParaRecord::defaultFields());
}

// The result of exec() is not looked at: however the dialog is closed, its ticks replace the text.
// They have to be fetched before the method returns, since the dialog and its model go with it.
void DbOptionWidget::on_selectTagBtn_clicked(bool)
{
    DbTagSelectorDlg dlg(getTagText(), nullptr);
    dlg.exec();
    setTagText(kelbo::ParaRecord::list2fields2(dlg.getSelectedList()));
}
