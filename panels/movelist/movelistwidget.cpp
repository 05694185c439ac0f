/*
 * Puts a move list above a row of tool buttons and turns clicks into calls on the current main
 * scene or into changes of the display settings. The navigation handlers share one pattern: look
 * up the scene, then tell it to move. The two display toggles change the stored settings and then
 * ask for the list to be set up again through a signal. A refresh slot reads the scene to decide
 * which navigation buttons are enabled; it runs once during construction and then whenever its
 * request signal is emitted.
 */
#include "panels/movelist/movelistwidget.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/settings/settings.h"

MoveListWidget::MoveListWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("MoveListWidget");
    resize(400, 300);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.moveList = new MoveList(this);
    ui.moveList->setObjectName("moveList");
    ui.moveList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(ui.moveList);

    auto row = new QHBoxLayout;
    // Creates one button, stores it through the reference in the form field and appends it to the
    // row, so the order of the calls below is the order on screen. An empty icon or text is
    // skipped, which lets a button show just one of the two.
    auto button = [this, row](QToolButton*& b, const char* name, const QString& icon, const QString& text,
                              const QString& tip) {
        b = new QToolButton(this);
        b->setObjectName(name);
        b->setStyleSheet("QToolButton{border: 0px}");
        if (!icon.isEmpty()) b->setIcon(IconLookup::icon(icon));
        if (!text.isEmpty()) b->setText(text);
        b->setToolTip(tip);
        row->addWidget(b);
    };
    button(ui.goFirstBtn, "goFirstBtn", ":/begin@2x.png", "", tr("Go first"));
    button(ui.goPrevBtn, "goPrevBtn", ":/prev@2x.png", "", tr("Go previous"));
    button(ui.goNextBtn, "goNextBtn", ":/next@2x.png", "", tr("Go next"));
    button(ui.goLastBtn, "goLastBtn", ":/end@2x.png", "", tr("Go last"));
    button(ui.autoNextBtn, "autoNextBtn", ":/replay@2x.png", "", tr("Auto play"));
    // The expanding spacer takes the spare width, which keeps navigation at the left and the
    // comment and display buttons at the right.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    button(ui.moveCommentBtn, "moveCommentBtn", "", "?!!", tr("Edit comment and symbol"));
    button(ui.showCommentBtn, "showCommentBtn", "", "{}", tr("Show comments"));
    button(ui.statsBtn, "statsBtn", "", "{d}", tr("Show computing info"));
    layout->addLayout(row);

    connect(ui.goFirstBtn, &QToolButton::clicked, this, &MoveListWidget::on_goFirstBtn_clicked);
    connect(ui.goPrevBtn, &QToolButton::clicked, this, &MoveListWidget::on_goPrevBtn_clicked);
    connect(ui.goNextBtn, &QToolButton::clicked, this, &MoveListWidget::on_goNextBtn_clicked);
    connect(ui.goLastBtn, &QToolButton::clicked, this, &MoveListWidget::on_goLastBtn_clicked);
    connect(ui.autoNextBtn, &QToolButton::clicked, this, &MoveListWidget::on_autoNextBtn_clicked);
    connect(ui.moveCommentBtn, &QToolButton::clicked, this, &MoveListWidget::on_moveCommentBtn_clicked);
    connect(ui.showCommentBtn, &QToolButton::clicked, this, &MoveListWidget::on_showCommentBtn_clicked);
    connect(ui.statsBtn, &QToolButton::clicked, this, &MoveListWidget::on_statsBtn_clicked);
    // Signal to signal: emitting it on this widget makes the list emit its own signal of the same
    // name, so the toggles below need no direct call into the list.
    connect(this, &MoveListWidget::signalSetupMoveList, ui.moveList, &MoveListBasic::signalSetupMoveList);
    connect(this, &MoveListWidget::signalReqestUpdateToolbarButtons, this, &MoveListWidget::updateToolbarButtons);
    // Sets the initial state. If the window services don't exist yet, the call returns early and
    // the buttons stay enabled, as Qt creates them.
    updateToolbarButtons();
}

void MoveListWidget::on_goFirstBtn_clicked(bool)
{
    // The scene is looked up on each click rather than stored, so the button follows a change of
    // the main scene; with no scene the click does nothing.
    if (SceneBasic* s = WindowServices::currentMainScene()) s->goFirst();
}

void MoveListWidget::on_goPrevBtn_clicked(bool)
{
    if (SceneBasic* s = WindowServices::currentMainScene()) s->goPrev();
}

void MoveListWidget::on_goNextBtn_clicked(bool)
{
    if (SceneBasic* s = WindowServices::currentMainScene()) s->goNext();
}

void MoveListWidget::on_goLastBtn_clicked(bool)
{
    if (SceneBasic* s = WindowServices::currentMainScene()) s->goLast();
}

void MoveListWidget::on_autoNextBtn_clicked(bool)
{
    if (SceneBasic* s = WindowServices::currentMainScene()) s->goAutoNext();
}

void MoveListWidget::on_moveCommentBtn_clicked(bool)
{
    ui.moveList->editComment();
}

void MoveListWidget::on_showCommentBtn_clicked(bool)
{
    if (!Settings::instance) return;
    // The flag is flipped and saved before the signal goes out, so a list rebuilt in response
    // already reads the new mode.
    Settings::instance->move_list_commentMode = !Settings::instance->move_list_commentMode;
    Settings::instance->save();
    emit signalSetupMoveList();
}

void MoveListWidget::on_statsBtn_clicked(bool)
{
    if (!Settings::instance) return;
    Settings::instance->move_list_scoreMode = !Settings::instance->move_list_scoreMode;
    Settings::instance->save();
    emit signalSetupMoveList();
}

void MoveListWidget::updateToolbarButtons()
{
    if (!WindowServices::instance) return;
    const SceneBasic* s = WindowServices::currentMainScene();
    // A missing scene makes both flags false, which disables all five navigation buttons.
    const bool back = s && s->canGoBack();
    const bool next = s && s->canGoNext();
    ui.goFirstBtn->setEnabled(back);
    ui.goPrevBtn->setEnabled(back);
    ui.goNextBtn->setEnabled(next);
    ui.goLastBtn->setEnabled(next);
    // Auto play needs only one direction to be open: at the last position, with back true and next
    // false, it stays enabled while the next and last buttons are disabled.
    ui.autoNextBtn->setEnabled(back || next);
}
