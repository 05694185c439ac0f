/*
 * Gathers the move settings and the look of the move list on one page. Most controls follow one
 * path: loadAndConnect shows the stored value, then connects the control so that an edit is stored
 * in Settings, with an event where one is named. Two parts differ. The computing info format is a
 * global value saved through gameMng, and the mark theme row is a widget that loads and stores its
 * own settings. Auto play time is kept in milliseconds and shown in seconds, with periodSeconds
 * and periodMs converting between them.
 */
#include "prefs/pages/setupmovewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/base/enums.h"
#include "game/mng/analysisgamemng.h"
#include "prefs/pages/pagestore.h"
#include "prefs/pages/setupmovemarkwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

SetupMoveWidget::SetupMoveWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    // Creates the controls that the next calls use, so it has to stay first; setTexts then names
    // the combo box entries before one of them is selected.
    buildForm();
    setTexts();
    paintBackground = false;
    loadAndConnect();
    // Called by hand because loadAndConnect selects the format before it connects the box, so no
    // signal has filled the guide text. It also runs without settings.
    computingInfoGuide();
}

void SetupMoveWidget::buildForm()
{
    setObjectName("SetupMoveWidget");
    auto* layout = new QVBoxLayout(this);
    auto* first = new QFormLayout();
    ui.notationLabel = named<QLabel>(this, "notationLabel");
    ui.m_notationComboBox = named<QComboBox>(this, "m_notationComboBox");
    // Three placeholders for setTexts to name. The count has to match, as setItemText does not add
    // entries.
    ui.m_notationComboBox->addItems({QString(), QString(), QString()});
    first->addRow(ui.notationLabel, formrows::row({ui.m_notationComboBox}));

    ui.guideLabel = named<QLabel>(this, "guideLabel");
    ui.moveAnimationCheckBox = named<QCheckBox>(this, "moveAnimationCheckBox");
    ui.showLegalMovesCheckBox = named<QCheckBox>(this, "showLegalMovesCheckBox");
    ui.moveCursorCheckBox = named<QCheckBox>(this, "moveCursorCheckBox");
    ui.moveCursorCheckBox->setMinimumWidth(130);
    first->addRow(ui.guideLabel,
                  formrows::row({ui.moveAnimationCheckBox, ui.showLegalMovesCheckBox, ui.moveCursorCheckBox}, 12));

    ui.promoteLabel = named<QLabel>(this, "promoteLabel");
    ui.autoQueenPromotionCheckBox = named<QCheckBox>(this, "autoQueenPromotionCheckBox");
    first->addRow(ui.promoteLabel, formrows::row({ui.autoQueenPromotionCheckBox}));

    ui.markLabel = named<QLabel>(this, "markLabel");
    // This row needs no lines in loadAndConnect: its constructor loads its values and makes its
    // own connections.
    ui.setupMoveMarkWidget = named<SetupMoveMarkWidget>(this, "setupMoveMarkWidget");
    ui.setupMoveMarkWidget->setMinimumWidth(100);
    first->addRow(ui.markLabel, formrows::row({ui.setupMoveMarkWidget}));

    ui.periodLabel = named<QLabel>(this, "periodLabel");
    ui.autoMovePeriodSpinBox = named<QDoubleSpinBox>(this, "autoMovePeriodSpinBox");
    // The box accepts values from 0, but periodMs stores at least 100 ms: a user who enters 0.00
    // finds 0.10 when the page is next opened.
    ui.autoMovePeriodSpinBox->setRange(0.0, 60.0);
    // Two decimals make 10 ms the finest step that can be entered; the arrows move by 0.1 s, which
    // is 100 ms.
    ui.autoMovePeriodSpinBox->setDecimals(2);
    ui.autoMovePeriodSpinBox->setSingleStep(0.1);
    ui.autoMovePeriodSpinBox->setMinimumWidth(80);
    first->addRow(ui.periodLabel, formrows::row({ui.autoMovePeriodSpinBox}));
    layout->addLayout(first);

    ui.panelLabel = named<QLabel>(this, "panelLabel");
    // font() hands out a const reference, so a copy is changed and then set back on the label.
    QFont bold = ui.panelLabel->font();
    bold.setBold(true);
    bold.setWeight(75);
    ui.panelLabel->setFont(bold);
    layout->addWidget(ui.panelLabel);

    auto* third = new QFormLayout();
    ui.fontLabel = named<QLabel>(this, "fontLabel");
    ui.moveListFontComboBox = named<QComboBox>(this, "moveListFontComboBox");
    ui.moveListFontComboBox->addItems({QString(), QString()});
    ui.sizeLabel = named<QLabel>(this, "sizeLabel");
    ui.moveListFontSizeSpinBox = named<QSpinBox>(this, "moveListFontSizeSpinBox");
    // Zero is a real choice here, meaning the default size, so the range must not start at 1.
    ui.moveListFontSizeSpinBox->setRange(0, 99);
    ui.moveListFontSizeSpinBox->setMinimumWidth(50);
    third->addRow(ui.fontLabel, formrows::row({ui.moveListFontComboBox, ui.sizeLabel, ui.moveListFontSizeSpinBox}));

    ui.computingLabel = named<QLabel>(this, "computingLabel");
    ui.computingInfoComboBox = named<QComboBox>(this, "computingInfoComboBox");
    // The entry count is also the limit in loadAndConnect: a format number of 3 or more has no
    // entry here and leaves the box unselected.
    ui.computingInfoComboBox->addItems({QString(), QString(), QString()});
    ui.computingInfoGuideLabel = named<QLabel>(this, "computingInfoGuideLabel");
    QFont italic = ui.computingInfoGuideLabel->font();
    italic.setItalic(true);
    ui.computingInfoGuideLabel->setFont(italic);
    third->addRow(ui.computingLabel, formrows::row({ui.computingInfoComboBox, ui.computingInfoGuideLabel}));

    ui.showLabel = named<QLabel>(this, "showLabel");
    ui.moveListCommentCheckBox = named<QCheckBox>(this, "moveListCommentCheckBox");
    ui.moveListScoreCheckBox = named<QCheckBox>(this, "moveListScoreCheckBox");
    ui.oneMovePerLineCheckBox = named<QCheckBox>(this, "oneMovePerLineCheckBox");
    ui.moveListTooltipCheckBox = named<QCheckBox>(this, "moveListTooltipCheckBox");
    third->addRow(ui.showLabel, formrows::row({ui.moveListCommentCheckBox, ui.moveListScoreCheckBox,
                                               ui.oneMovePerLineCheckBox, ui.moveListTooltipCheckBox}));

    ui.colorsLabel = named<QLabel>(this, "colorsLabel");
    ui.playedLabel = named<QLabel>(this, "playedLabel");
    // The three swatches are only created here; their colours and click handling come from
    // bindSwatch in loadAndConnect.
    ui.moveColorLabel = pagestore::swatch(this, "moveColorLabel");
    ui.notYetLabel = named<QLabel>(this, "notYetLabel");
    ui.moveLeftColorLabel = pagestore::swatch(this, "moveLeftColorLabel");
    ui.commentLabel = named<QLabel>(this, "commentLabel");
    ui.commentColorLabel = pagestore::swatch(this, "commentColorLabel");
    third->addRow(ui.colorsLabel, formrows::row({ui.playedLabel, ui.moveColorLabel, ui.notYetLabel,
                                                 ui.moveLeftColorLabel, ui.commentLabel, ui.commentColorLabel}));
    layout->addLayout(third);
    layout->addStretch();
    setWindowIcon(IconLookup::icon(":/movenow@2x.png"));
}

// Set once: the page keeps its first language.
void SetupMoveWidget::setTexts()
{
    setWindowTitle(tr("Move & Move Panel"));
    ui.notationLabel->setText(tr("Move notation:"));
    // The index is what gets stored as the notation, so these texts must keep their order: 0
    // standard, 1 long, 2 coordinate.
    ui.m_notationComboBox->setItemText(0, tr("Standard Algebraic"));
    ui.m_notationComboBox->setItemText(1, tr("Long Algebraic"));
    ui.m_notationComboBox->setItemText(2, tr("Coordinate"));
    ui.guideLabel->setText(tr("Move guide:"));
    ui.moveAnimationCheckBox->setText(tr("Move animation"));
    ui.showLegalMovesCheckBox->setText(tr("Legal moves"));
    ui.moveCursorCheckBox->setText(tr("Move highlight"));
    ui.promoteLabel->setText(tr("Auto promote:"));
    ui.autoQueenPromotionCheckBox->setText(tr("to Queen"));
    ui.autoQueenPromotionCheckBox->setToolTip(tr("Auto promote to Queen, for human players only"));
    ui.markLabel->setText(tr("Move mark theme:"));
    ui.periodLabel->setText(tr("Auto play period:"));
    ui.autoMovePeriodSpinBox->setSuffix(tr(" s"));
    ui.panelLabel->setText(tr("Move panel:"));
    ui.fontLabel->setText(tr("Font:"));
    ui.moveListFontComboBox->setItemText(0, tr("Arial"));
    ui.moveListFontComboBox->setItemText(1, tr("Times"));
    ui.sizeLabel->setText(tr("size:"));
    ui.moveListFontSizeSpinBox->setToolTip(tr("Move list font size, 0 for default"));
    ui.computingLabel->setText(tr("Computing info:"));
    // The order must match CommentComputerInfoType, because computingInfoChanged casts the index
    // to it, and computingInfoGuide, which picks its example by index.
    ui.computingInfoComboBox->setItemText(0, tr("None"));
    ui.computingInfoComboBox->setItemText(1, tr("Standard format"));
    ui.computingInfoComboBox->setItemText(2, tr("TCEC format"));
    ui.showLabel->setText(tr("Show:"));
    ui.moveListCommentCheckBox->setText(tr("comments"));
    ui.moveListScoreCheckBox->setText(tr("stats"));
    ui.moveListScoreCheckBox->setToolTip(tr("score/depth time, wdl..."));
    ui.oneMovePerLineCheckBox->setText(tr("Each move per line"));
    ui.moveListTooltipCheckBox->setText(tr("Show board tooltips"));
    ui.moveListTooltipCheckBox->setToolTip(tr("Show board of each move as an image tooltip"));
    ui.colorsLabel->setText(tr("Colors:"));
    ui.playedLabel->setText(tr("played moves:"));
    ui.notYetLabel->setText(tr("not yet:"));
    ui.commentLabel->setText(tr("comment:"));
}

// Turns the stored milliseconds into the seconds the box shows, with a floor of 0.1 s: 0 and 100
// both give 0.1, and 1500 gives 1.5. Dividing by 1000.0 keeps the fraction that an integer
// division would drop.
double SetupMoveWidget::periodSeconds(int ms)
{
    return (ms < 101 ? 100 : ms) / 1000.0;
}

// The reverse of periodSeconds with the same floor: 0.05 s is 50 ms and is stored as 100, while
// 0.11 s is stored as 110.
int SetupMoveWidget::periodMs(double seconds)
{
    // Rounded: 2.01 s is 2009.99... ms in binary and must store 2010.
    const long long ms = std::llround(seconds * 1000.0);
    // The cast cannot overflow for values from the box, whose upper limit of 60 s gives 60000.
    return ms < 101 ? 100 : static_cast<int>(ms);
}

// Each value is set before its own signal is connected, so opening the page stores and announces
// nothing from the handlers connected here. Keep that order when adding a control.
void SetupMoveWidget::loadAndConnect()
{
    Settings* s = Settings::instance;
    // Also skips the computing info box, although its value is not in Settings; the page then
    // shows its texts but reacts to no edit.
    if (!s) return;
    // Passed where a check box has no event to announce, as for the move animation, whose new
    // value is just stored.
    const int none = -1;
    const int moveListChanged = CustomEventType::moveListContentChanged;
    const int backgroundChanged = CustomEventType::graphicsBackgroundChanged;

    ui.m_notationComboBox->setCurrentIndex(s->notation);
    connect(ui.m_notationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [](int i) {
        // The box reports -1 when its selection is cleared; the test keeps that out of the
        // settings.
        if (i >= 0) pagestore::store(&Settings::notation, i, CustomEventType::graphicsBackgroundChanged);
    });
    pagestore::bindCheck(this, ui.moveAnimationCheckBox, s->move_animation_mode, none);
    pagestore::bindCheck(this, ui.showLegalMovesCheckBox, s->move_show_legals, none);
    pagestore::bindCheck(this, ui.moveCursorCheckBox, s->move_cursor_mode, CustomEventType::helpersChanged);
    pagestore::bindCheck(this, ui.autoQueenPromotionCheckBox, s->engine_autoQueenPromotion, none);

    // The box clamps and rounds what it shows: a stored 75000 ms appears as 60.00. As the
    // connection follows, the member keeps 75000 until the user edits the box.
    ui.autoMovePeriodSpinBox->setValue(periodSeconds(s->move_autoPeriod));
    // periodMs is static, so the lambda needs to capture nothing.
    connect(ui.autoMovePeriodSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [](double v) { pagestore::store(&Settings::move_autoPeriod, periodMs(v)); });

    ui.moveListFontComboBox->setCurrentIndex(s->move_list_fontType);
    connect(ui.moveListFontComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [](int i) {
        if (i >= 0) pagestore::store(&Settings::move_list_fontType, i, CustomEventType::moveListContentChanged);
    });
    ui.moveListFontSizeSpinBox->setValue(s->move_list_fontSize);
    connect(ui.moveListFontSizeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [](int v) { pagestore::store(&Settings::move_list_fontSize, v, CustomEventType::moveListContentChanged); });

    // The format is an atomic global outside Settings, so it is read with load() and has its own
    // change handler instead of a pagestore call.
    const int info = static_cast<int>(quorvel::commentComputerInfoType.load());
    // Enhanced PGN, which the box does not offer, shows no selection.
    ui.computingInfoComboBox->setCurrentIndex(info >= 0 && info < ui.computingInfoComboBox->count() ? info : -1);
    connect(ui.computingInfoComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SetupMoveWidget::computingInfoChanged);

    // Comments and stats are announced as a background change, while one move per line uses the
    // list content event; the tooltip box sends none.
    pagestore::bindCheck(this, ui.moveListCommentCheckBox, s->move_list_commentMode, backgroundChanged);
    pagestore::bindCheck(this, ui.moveListScoreCheckBox, s->move_list_scoreMode, backgroundChanged);
    pagestore::bindCheck(this, ui.oneMovePerLineCheckBox, s->move_list_onePerLineMode, moveListChanged);
    pagestore::bindCheck(this, ui.moveListTooltipCheckBox, s->move_list_tooltipMode, none);

    // Captures nothing, so the three swatches can share it and call it after this method has
    // returned.
    auto announce = [] { CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBackgroundChanged, 0); };
    // Each swatch is bound to its own colour member: played moves, moves not yet played, and
    // comments.
    pagestore::bindSwatch(this, ui.moveColorLabel, s->move_list_colorMain, true, announce);
    pagestore::bindSwatch(this, ui.moveLeftColorLabel, s->move_list_colorAfter, true, announce);
    pagestore::bindSwatch(this, ui.commentColorLabel, s->move_list_colorComment, true, announce);
}

void SetupMoveWidget::computingInfoChanged(int index)
{
    // A cleared selection is not a format, so the current one stays in force.
    if (index < 0) return;
    // Assigned before the save and the event, so that gameMng writes the new format and listeners
    // that read it already find it.
    quorvel::commentComputerInfoType = static_cast<quorvel::CommentComputerInfoType>(index);
    gameMng.save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBackgroundChanged, 0);
    // Called directly, since the box has a single connection and it leads to this method.
    computingInfoGuide();
}

// Shows a sample of the chosen format next to the box. It reads the current index itself, so it
// works both for the first display and after a change.
void SetupMoveWidget::computingInfoGuide()
{
    QString text;
    switch (ui.computingInfoComboBox->currentIndex()) {
    case 1:
        text = tr("score/depth elapsed nodes");
        break;
    case 2:
        text = tr("e.g., d=12, sd=32, h=433");
        break;
    // Covers "None" at 0 and no selection at -1; the text stays empty, and setting it below clears
    // the sample of an earlier choice.
    default:
        break;
    }
    ui.computingInfoGuideLabel->setText(text);
}
