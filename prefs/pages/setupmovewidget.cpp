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
#include "prefs/pages/lookcontrols.h"
#include "prefs/pages/setupmovemarkwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

QHBoxLayout* fieldRow(std::initializer_list<QWidget*> widgets, int spacing = -1)
{
    auto* row = new QHBoxLayout();
    if (spacing >= 0) row->setSpacing(spacing);
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

SetupMoveWidget::SetupMoveWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    setTexts();
    paintBackground = false;
    loadAndConnect();
    computingInfoGuide();
}

void SetupMoveWidget::buildForm()
{
    setObjectName("SetupMoveWidget");
    auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* layout = new QVBoxLayout(this);
    auto* first = new QFormLayout();
    ui.notationLabel = new QLabel(this);
    ui.m_notationComboBox = named(new QComboBox(this), "m_notationComboBox");
    ui.m_notationComboBox->addItems({QString(), QString(), QString()});
    first->addRow(ui.notationLabel, fieldRow({ui.m_notationComboBox}));

    ui.guideLabel = new QLabel(this);
    ui.moveAnimationCheckBox = named(new QCheckBox(this), "moveAnimationCheckBox");
    ui.showLegalMovesCheckBox = named(new QCheckBox(this), "showLegalMovesCheckBox");
    ui.moveCursorCheckBox = named(new QCheckBox(this), "moveCursorCheckBox");
    ui.moveCursorCheckBox->setMinimumWidth(130);
    first->addRow(ui.guideLabel,
                  fieldRow({ui.moveAnimationCheckBox, ui.showLegalMovesCheckBox, ui.moveCursorCheckBox}, 12));

    ui.promoteLabel = new QLabel(this);
    ui.autoQueenPromotionCheckBox = named(new QCheckBox(this), "autoQueenPromotionCheckBox");
    first->addRow(ui.promoteLabel, fieldRow({ui.autoQueenPromotionCheckBox}));

    ui.markLabel = new QLabel(this);
    ui.setupMoveMarkWidget = named(new SetupMoveMarkWidget(this), "setupMoveMarkWidget");
    ui.setupMoveMarkWidget->setMinimumWidth(100);
    first->addRow(ui.markLabel, fieldRow({ui.setupMoveMarkWidget}));

    ui.periodLabel = new QLabel(this);
    ui.autoMovePeriodSpinBox = named(new QDoubleSpinBox(this), "autoMovePeriodSpinBox");
    ui.autoMovePeriodSpinBox->setRange(0.0, 60.0);
    ui.autoMovePeriodSpinBox->setDecimals(2);
    ui.autoMovePeriodSpinBox->setSingleStep(0.1);
    ui.autoMovePeriodSpinBox->setMinimumWidth(80);
    first->addRow(ui.periodLabel, fieldRow({ui.autoMovePeriodSpinBox}));
    layout->addLayout(first);

    ui.panelLabel = new QLabel(this);
    QFont bold = ui.panelLabel->font();
    bold.setBold(true);
    bold.setWeight(75);
    ui.panelLabel->setFont(bold);
    layout->addWidget(ui.panelLabel);

    auto* third = new QFormLayout();
    ui.fontLabel = new QLabel(this);
    ui.moveListFontComboBox = named(new QComboBox(this), "moveListFontComboBox");
    ui.moveListFontComboBox->addItems({QString(), QString()});
    ui.sizeLabel = new QLabel(this);
    ui.moveListFontSizeSpinBox = named(new QSpinBox(this), "moveListFontSizeSpinBox");
    ui.moveListFontSizeSpinBox->setRange(0, 99);
    ui.moveListFontSizeSpinBox->setMinimumWidth(50);
    third->addRow(ui.fontLabel, fieldRow({ui.moveListFontComboBox, ui.sizeLabel, ui.moveListFontSizeSpinBox}));

    ui.computingLabel = new QLabel(this);
    ui.computingInfoComboBox = named(new QComboBox(this), "computingInfoComboBox");
    ui.computingInfoComboBox->addItems({QString(), QString(), QString()});
    ui.computingInfoGuideLabel = named(new QLabel(this), "computingInfoGuideLabel");
    QFont italic = ui.computingInfoGuideLabel->font();
    italic.setItalic(true);
    ui.computingInfoGuideLabel->setFont(italic);
    third->addRow(ui.computingLabel, fieldRow({ui.computingInfoComboBox, ui.computingInfoGuideLabel}));

    ui.showLabel = new QLabel(this);
    ui.moveListCommentCheckBox = named(new QCheckBox(this), "moveListCommentCheckBox");
    ui.moveListScoreCheckBox = named(new QCheckBox(this), "moveListScoreCheckBox");
    ui.oneMovePerLineCheckBox = named(new QCheckBox(this), "oneMovePerLineCheckBox");
    ui.moveListTooltipCheckBox = named(new QCheckBox(this), "moveListTooltipCheckBox");
    third->addRow(ui.showLabel, fieldRow({ui.moveListCommentCheckBox, ui.moveListScoreCheckBox,
                                          ui.oneMovePerLineCheckBox, ui.moveListTooltipCheckBox}));

    ui.colorsLabel = new QLabel(this);
    ui.playedLabel = new QLabel(this);
    ui.moveColorLabel = lookcontrols::swatch(this, "moveColorLabel");
    ui.notYetLabel = new QLabel(this);
    ui.moveLeftColorLabel = lookcontrols::swatch(this, "moveLeftColorLabel");
    ui.commentLabel = new QLabel(this);
    ui.commentColorLabel = lookcontrols::swatch(this, "commentColorLabel");
    third->addRow(ui.colorsLabel, fieldRow({ui.playedLabel, ui.moveColorLabel, ui.notYetLabel, ui.moveLeftColorLabel,
                                            ui.commentLabel, ui.commentColorLabel}));
    layout->addLayout(third);
    layout->addStretch();
    setWindowIcon(IconLookup::icon(":/movenow@2x.png"));
}

// Set once: the page keeps its first language.
void SetupMoveWidget::setTexts()
{
    setWindowTitle(tr("Move & Move Panel"));
    ui.notationLabel->setText(tr("Move notation:"));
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

double SetupMoveWidget::periodSeconds(int ms)
{
    return (ms < 101 ? 100 : ms) / 1000.0;
}

int SetupMoveWidget::periodMs(double seconds)
{
    // Rounded: 2.01 s is 2009.99... ms in binary and must store 2010.
    const long long ms = std::llround(seconds * 1000.0);
    return ms < 101 ? 100 : static_cast<int>(ms);
}

void SetupMoveWidget::loadAndConnect()
{
    Settings* s = Settings::instance;
    if (!s) return;
    const int none = -1;
    const int moveListChanged = CustomEventType::moveListContentChanged;
    const int backgroundChanged = CustomEventType::graphicsBackgroundChanged;

    ui.m_notationComboBox->setCurrentIndex(s->notation);
    connect(ui.m_notationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [s](int i) {
        if (i < 0) return;
        s->notation = i;
        lookcontrols::saveAndEmit(CustomEventType::graphicsBackgroundChanged);
    });
    lookcontrols::bindCheck(this, ui.moveAnimationCheckBox, s->move_animation_mode, none);
    lookcontrols::bindCheck(this, ui.showLegalMovesCheckBox, s->move_show_legals, none);
    lookcontrols::bindCheck(this, ui.moveCursorCheckBox, s->move_cursor_mode, CustomEventType::helpersChanged);
    lookcontrols::bindCheck(this, ui.autoQueenPromotionCheckBox, s->engine_autoQueenPromotion, none);

    ui.autoMovePeriodSpinBox->setValue(periodSeconds(s->move_autoPeriod));
    connect(ui.autoMovePeriodSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [s](double v) {
        s->move_autoPeriod = periodMs(v);
        lookcontrols::saveAndEmit();
    });

    ui.moveListFontComboBox->setCurrentIndex(s->move_list_fontType);
    connect(ui.moveListFontComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [s](int i) {
        if (i < 0) return;
        s->move_list_fontType = i;
        lookcontrols::saveAndEmit(CustomEventType::moveListContentChanged);
    });
    ui.moveListFontSizeSpinBox->setValue(s->move_list_fontSize);
    connect(ui.moveListFontSizeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [s](int v) {
        s->move_list_fontSize = v;
        lookcontrols::saveAndEmit(CustomEventType::moveListContentChanged);
    });

    const int info = static_cast<int>(quorvel::commentComputerInfoType.load());
    // Enhanced PGN, which the box does not offer, shows no selection.
    ui.computingInfoComboBox->setCurrentIndex(info >= 0 && info < ui.computingInfoComboBox->count() ? info : -1);
    connect(ui.computingInfoComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SetupMoveWidget::computingInfoChanged);

    lookcontrols::bindCheck(this, ui.moveListCommentCheckBox, s->move_list_commentMode, backgroundChanged);
    lookcontrols::bindCheck(this, ui.moveListScoreCheckBox, s->move_list_scoreMode, backgroundChanged);
    lookcontrols::bindCheck(this, ui.oneMovePerLineCheckBox, s->move_list_onePerLineMode, moveListChanged);
    lookcontrols::bindCheck(this, ui.moveListTooltipCheckBox, s->move_list_tooltipMode, none);

    auto announce = [] { CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBackgroundChanged, 0); };
    lookcontrols::bindSwatch(this, ui.moveColorLabel, s->move_list_colorMain, true, announce);
    lookcontrols::bindSwatch(this, ui.moveLeftColorLabel, s->move_list_colorAfter, true, announce);
    lookcontrols::bindSwatch(this, ui.commentColorLabel, s->move_list_colorComment, true, announce);
}

void SetupMoveWidget::computingInfoChanged(int index)
{
    if (index < 0) return;
    quorvel::commentComputerInfoType = static_cast<quorvel::CommentComputerInfoType>(index);
    gameMng.save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBackgroundChanged, 0);
    computingInfoGuide();
}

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
    default:
        break;
    }
    ui.computingInfoGuideLabel->setText(text);
}
