// The database build options and the tag picker: the settings string
// round trip and the picker's rows.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "prefs/database/dboptionwidget.h"
#include "prefs/database/dbtagselectordlg.h"
#include "prefs/database/tagselectormodel.h"

namespace {

// Checks that DbOptionWidget and its settings string stay in step, and that the tag picker turns
// text into ticked rows and back. setDbOptionFromStringPtr loads the controls from a caller's
// QString and keeps the pointer; the string is rewritten when the widget is destroyed. Tests of
// that path therefore close the widget in an inner block before reading the text, and the string
// has to outlive the widget. Other tests skip the string and use setDbOption and getDbOption
// directly. The picker is tested through its model, its dialog and the button that opens it.
class DbOptionsTest : public qvgtest::SettingsFixture {};

// The complete form a widget writes, with its keys in this order. Flag 4 is the single bit that
// the move choice at index 2 stands for, and a comment choice of 0 adds no bit.
const char* const defaultString =
    "flag:4;cpu:0;elo:0;len:0;games:0;r:281474976710655;fields:Event, Site, Date, Round, White, WhiteElo, Black, "
    "BlackElo, Result, TimeControl, ECO, PlyCount;inputlimit:0";

}  // namespace

TEST_F(DbOptionsTest, AnEmptyOrBareStringLoadsTheDefaultAndIsWrittenInKeyForm)
{
    // The second input is a plain list of tags without any key. It is not taken as a tag choice:
    // the widget falls back to the full default, just as for an empty string.
    for (const QString& stored : {QString(), QString("Event White Black")}) {
        // Works on a copy because the widget writes through the pointer, while the loop value is
        // const and still needed for the failure message.
        QString text = stored;
        {
            DbOptionWidget w(nullptr, DbOptionMode::creating);
            w.setDbOptionFromStringPtr(&text);
            EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "cpuSpinBox")->value(), 0);
            EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "gameLimitSpinBox")->value(), 0);
            EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "moveModeComboBox")->currentIndex(), 2);
            EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "commentComboBox")->currentIndex(), 0);
            EXPECT_EQ(w.getTagText(), kelbo::ParaRecord::defaultFields());
        }
        EXPECT_EQ(text.toStdString(), defaultString) << stored.toStdString();
    }
}

TEST_F(DbOptionsTest, AStringWrittenByAPanelComesBackUnchangedAndSavesNothing)
{
    QString text = defaultString;
    // With the file removed first, finding it after the block would prove that closing an
    // unchanged panel had saved something.
    QFile::remove(iniPath);
    {
        DbOptionWidget w(nullptr, DbOptionMode::creating);
        w.setDbOptionFromStringPtr(&text);
    }
    EXPECT_EQ(text.toStdString(), defaultString);
    EXPECT_FALSE(QFileInfo::exists(iniPath));
}

TEST_F(DbOptionsTest, ControlsRoundTripThroughTheString)
{
    // Sets flags the panel can show together with one it cannot, and numbers that do not fit their
    // controls, to pin down what survives a load and a save.
    QString text = "flag:" +
                   QString::number(kelbo::opt_moves | kelbo::opt_moves1 | kelbo::opt_special | kelbo::opt_keepsite |
                                   kelbo::opt_discarderr | kelbo::opt_discardnoelo) +
                   ";cpu:-1;elo:2200;len:20;games:3000000000;fields:White Black;inputlimit:50";
    {
        DbOptionWidget w(nullptr, DbOptionMode::creating);
        w.setDbOptionFromStringPtr(&text);
        // The stored -1 appears as 0, and 0 is also what gets written back, so the original value
        // is not kept.
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "cpuSpinBox")->value(), 0);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "eloLimitSpinBox")->value(), 2200);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "gameLengthLimitSpinBox")->value(), 20);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "gameLimitSpinBox")->value(), 0);  // read as a 32-bit number: not one
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "inputSizeSpinBox")->value(), 50);
        // Index 5 is the pair opt_moves and opt_moves1; opt_special shows up separately as comment
        // choice 2.
        EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "moveModeComboBox")->currentIndex(), 5);
        EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "commentComboBox")->currentIndex(), 2);
        EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "keepLCSitecheckBox")->isChecked());
        EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "discardErrorGameCheckBox")->isChecked());
        // Replaces the limit that could not be read. 3000000000 is above 2147483647, the largest
        // signed 32-bit number, so without this edit the panel would hold 0.
        qvgtest::formChild<QSpinBox>(w, "gameLimitSpinBox")->setValue(1500);
    }
    kelbo::ParaRecord r;
    // Parses the result with the library's own reader, so the checks do not depend on key order or
    // spacing.
    r.setupFromSettingsString(text);
    EXPECT_EQ(r.optionFlag, kelbo::opt_moves | kelbo::opt_moves1 | kelbo::opt_special | kelbo::opt_keepsite |
                                kelbo::opt_discarderr);  // discardnoelo is not shown, so it is gone
    EXPECT_EQ(r.cpu, 0);
    EXPECT_EQ(r.minElo, 2200);
    EXPECT_EQ(r.gameNumberLimit, 1500);
    EXPECT_EQ(r.inputSizeLimit, 50);
    // Tags separated by a space come back separated by a comma and a space.
    EXPECT_EQ(r.fields, "White, Black");
    EXPECT_TRUE(QFileInfo::exists(iniPath));
}

TEST_F(DbOptionsTest, MoveChoicesMapToTheirFlags)
{
    // The position in this table is the combo box index. For example, index 3 stands for opt_moves
    // together with opt_moves2, and index 4 for opt_moves1 alone.
    const int32_t flags[] = {0,
                             kelbo::opt_moves,
                             kelbo::opt_moves2,
                             kelbo::opt_moves | kelbo::opt_moves2,
                             kelbo::opt_moves1,
                             kelbo::opt_moves | kelbo::opt_moves1};
    DbOptionWidget w(nullptr, DbOptionMode::creating);
    for (int i = 0; i < 6; ++i) {
        qvgtest::formChild<QComboBox>(w, "moveModeComboBox")->setCurrentIndex(i);
        // Compares the whole flag word, so the panel's other controls must add no bits of their
        // own in their initial state.
        EXPECT_EQ(w.getDbOption().optionFlag, flags[i]) << i;
        kelbo::ParaRecord r;
        r.optionFlag = flags[i];
        w.setDbOption(r);
        EXPECT_EQ(qvgtest::formChild<QComboBox>(w, "moveModeComboBox")->currentIndex(), i);
    }
}

TEST_F(DbOptionsTest, SimpleModeShowsOnlyTheTagsAndReadsNoNumbers)
{
    DbOptionWidget w(nullptr, DbOptionMode::simple);
    // isVisible is true only when the parents are shown as well, so the checks below would mean
    // nothing without this call.
    w.show();
    EXPECT_TRUE(qvgtest::formChild<QPlainTextEdit>(w, "customPlainTextEdit")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(w, "moveModeComboBox")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(w, "cpuSpinBox")->isVisible());
    // Puts a value in a hidden control to prove that it is ignored: the record still has cpu -1,
    // not 9.
    qvgtest::formChild<QSpinBox>(w, "cpuSpinBox")->setValue(9);
    w.setTagText("Event");
    const kelbo::ParaRecord r = w.getDbOption();
    EXPECT_EQ(r.cpu, -1);
    EXPECT_EQ(r.optionFlag, 0);
    EXPECT_EQ(r.fields, "Event");
}

TEST_F(DbOptionsTest, HidingCreationOptionsKeepsTagsMovesAndChecks)
{
    DbOptionWidget w(nullptr, DbOptionMode::creating);
    w.show();
    w.showCreatingOptions(false);
    // Hiding must work on a panel already on screen. The number and comment controls go, while the
    // controls checked below stay usable.
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(w, "cpuSpinBox")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(w, "commentComboBox")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "moveModeComboBox")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "keepLCSitecheckBox")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(w, "discardErrorGameCheckBox")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QPlainTextEdit>(w, "customPlainTextEdit")->isVisible());
}

TEST_F(DbOptionsTest, DefaultFieldsButtonAndTextSignal)
{
    DbOptionWidget w(nullptr, DbOptionMode::creating);
    int changes = 0;
    // Counts the signals by reference. The check asks for at least one, because a single click may
    // change the text in more than one step.
    QObject::connect(&w, &DbOptionWidget::signalTextChanged, [&] { ++changes; });
    qvgtest::formChild<QPushButton>(w, "defaultFieldBtn")->click();
    EXPECT_EQ(w.getTagText(),
              "Event, Site, Date, Round, White, WhiteElo, Black, BlackElo, Result, TimeControl, ECO, PlyCount");
    EXPECT_GE(changes, 1);
}

TEST_F(DbOptionsTest, TheTagPickerReplacesTheTextInRowOrder)
{
    DbOptionWidget w(nullptr, DbOptionMode::creating);
    // Mixes a wrong-case duplicate, a comma and two words that are no picker rows. Just "Event"
    // and "Date" match, and they come back as "Event, Date" because Event is row 0 and Date row
    // 19.
    w.setTagText("Date event Event, Source FEN");
    // Has to be registered before the click, as the dialog opens during it. Close accepts the
    // choice here: the text is replaced although no OK was pressed.
    qvgtest::whenShown<DbTagSelectorDlg>(
        [](DbTagSelectorDlg* dlg) { qvgtest::formChild<QDialogButtonBox>(*dlg, "buttonBox")->button(QDialogButtonBox::Close)->click(); });
    qvgtest::formChild<QPushButton>(w, "selectTagBtn")->click();
    EXPECT_EQ(w.getTagText(), "Event, Date");
}

class TagPickerTest : public qvgtest::SettingsFixture {};

TEST_F(TagPickerTest, HasTheTwentySevenRowsAllTickedAtFirst)
{
    TagSelectorModel model(nullptr);
    ASSERT_EQ(model.rowCount(), 27);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.getSelectedCount(), 27);
    // This order is part of the behaviour, since selected tags are returned by row and not in the
    // order they were typed.
    const QStringList names{"Event",  "EventDate",   "EventSponsor", "Section",   "Stage",      "Board",  "Site",
                            "Round",  "WhiteTitle",  "White",        "WhiteElo",  "BlackTitle", "Black",  "BlackElo",
                            "Result", "Termination", "ECO",          "Opening",   "Variation",  "Date",   "UTCDate",
                            "Time",   "UTCTime",     "TimeControl",  "Annotator", "PlyCount",   "Variant"};
    EXPECT_EQ(model.getSelectedStringList(), names);
    const QStringList unfillable{"EventDate", "EventSponsor", "Section",    "Stage",
                                 "Board",     "WhiteTitle",   "BlackTitle", "Annotator"};
    for (int row = 0; row < 27; ++row) {
        const TagSelectorRecord r = model.getConfig(row);
        EXPECT_EQ(r.fillable, !unfillable.contains(r.name)) << r.name.toStdString();
        // A row that cannot be filled gets its own text colour. The others return an invalid
        // QVariant, which leaves the colour to the view.
        const QVariant fg = model.data(model.index(row, 1), Qt::ForegroundRole);
        EXPECT_EQ(fg.isValid(), !r.fillable) << r.name.toStdString();
    }
    // Row 9 is "White" in the list above, counting from 0.
    EXPECT_EQ(model.data(model.index(9, 2), Qt::DisplayRole).toString(), "Player name");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Select");
    EXPECT_EQ(model.headerData(26, Qt::Vertical, Qt::DisplayRole).toString(), "27");
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // 27 is one past the last row. The model answers with an empty record instead of reading
    // beyond its list.
    EXPECT_EQ(model.getConfig(27).name, QString());
    // Exact equality: apart from the tick column a cell is enabled but can be neither selected nor
    // edited.
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
}

TEST_F(TagPickerTest, TicksFollowTheTextCaseAndSeparators)
{
    // Spaces, a comma and a double space all separate tags. Lower-case "event" matches no row, and
    // neither do the three words after it.
    DbTagSelectorDlg dlg("Event White,Black  Result event ID FEN Source", nullptr);
    EXPECT_EQ(dlg.getSelectedList(), (QStringList{"Event", "White", "Black", "Result"}));
    qvgtest::formChild<QPushButton>(dlg, "clearBtn")->click();
    EXPECT_TRUE(dlg.getSelectedList().isEmpty());
    qvgtest::formChild<QPushButton>(dlg, "selectAllBtn")->click();
    EXPECT_EQ(dlg.getSelectedList().size(), 27);
    qvgtest::formChild<QPushButton>(dlg, "defaultBtn")->click();
    // Replaces the full selection instead of adding to it. The twelve tags are those of the
    // default fields, but in row order, so Date follows ECO.
    EXPECT_EQ(dlg.getSelectedList(), (QStringList{"Event", "Site", "Round", "White", "WhiteElo", "Black", "BlackElo",
                                                  "Result", "ECO", "Date", "TimeControl", "PlyCount"}));
    TagSelectorModel* model = dlg.model();
    // Row 1 is "EventDate", which the default leaves unticked. It can be ticked although it is not
    // fillable, but only through column 0.
    EXPECT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model->setData(model->index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model->getConfig(1).selected);
}

TEST_F(TagPickerTest, AnEmptyTextTicksNothing)
{
    // A model on its own starts with all 27 rows ticked, so the dialog has to clear them even when
    // there is no text to match.
    DbTagSelectorDlg dlg(QString(), nullptr);
    EXPECT_TRUE(dlg.getSelectedList().isEmpty());
}
