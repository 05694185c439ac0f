/*
 * Removes engine scores, comments or both from the moves of the current main game, after showing
 * how many moves have them. The helpers at the top separate the user's words from engine text that
 * a comment read from a file may still contain, and both the count and the removal rely on them.
 * updateUI reads the board under its lock and decides what can be ticked and whether OK is
 * enabled; it runs at construction and whenever a box is toggled. accept edits the moves under the
 * lock, then has the scene reload and announces the change.
 */
#include "dialogs/analysis/removecomputerinfodlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

namespace {

// A comment read from a file keeps the move's engine text in it as written;
// the user's own words are what is left once that text is read out.
bool holdsEngineText(const quorvel::Hist& hist)
{
    // If one of the three is missing, the comment can be taken as it stands: it was not kept as
    // read, has no scores beside it, or is empty.
    return hist.commentAsRead && !hist.engineScores.empty() && !hist.comment.empty();
}

// Parses into a scratch Hist, so the move itself is not altered. If the parse finds no scores, the
// whole text counts as the user's words.
std::string userWords(const quorvel::Hist& hist)
{
    if (!holdsEngineText(hist)) return hist.comment;
    quorvel::Hist words;
    quorvel::BoardCore::_parseComment(hist.comment, words);
    return words.engineScores.empty() ? hist.comment : words.comment;
}

}  // namespace

RemoveComputerInfoDlg::RemoveComputerInfoDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    languageChange();
    connect(ui.removeCompInfoCheckBox, &QCheckBox::toggled, this, &RemoveComputerInfoDlg::updateUI);
    connect(ui.removeCommentCheckBox, &QCheckBox::toggled, this, &RemoveComputerInfoDlg::updateUI);
    // Has to follow languageChange, which empties the info label that this call fills with the
    // counts.
    updateUI();
}

void RemoveComputerInfoDlg::buildForm()
{
    resize(291, 149);
    auto layout = new QVBoxLayout(this);
    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName("infoLabel");
    ui.removeCompInfoCheckBox = new QCheckBox(this);
    ui.removeCompInfoCheckBox->setObjectName("removeCompInfoCheckBox");
    ui.removeCommentCheckBox = new QCheckBox(this);
    ui.removeCommentCheckBox->setObjectName("removeCommentCheckBox");
    layout->addWidget(ui.infoLabel);
    layout->addWidget(ui.removeCompInfoCheckBox);
    layout->addWidget(ui.removeCommentCheckBox);
    layout->addStretch();
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void RemoveComputerInfoDlg::languageChange()
{
    setWindowTitle(tr("Remove move info"));
    ui.removeCompInfoCheckBox->setText(tr("Remove all computer info"));
    ui.removeCommentCheckBox->setText(tr("Remove all comments"));
    ui.infoLabel->clear();
}

void RemoveComputerInfoDlg::updateUI()
{
    QPushButton* ok = ui.buttonBox->button(QDialogButtonBox::Ok);
    quorvel::Game* game = WindowServices::currentMainGame();
    quorvel::BoardCore* board = game ? game->getBoard() : nullptr;
    if (!board) {
        ui.removeCompInfoCheckBox->setEnabled(false);
        ui.removeCommentCheckBox->setEnabled(false);
        if (ok) ok->setEnabled(false);
        return;
    }
    int infoCount = 0, commentCount = 0;
    quorvel::withBoardLocked(board, [&](const quorvel::BoardCore& b) {
        // A move with both words and scores is counted once, as a comment. Three moves, one with
        // scores alone, one with scores and words, one with just a lead comment, give infoCount 1
        // and commentCount 2.
        for (const quorvel::Hist& hist : b.histList) {
            // The comment that opens a side line is the user's comment too.
            if (!userWords(hist).empty() || !hist.leadComment.empty()) {
                commentCount++;
            } else if (!hist.engineScores.empty()) {
                infoCount++;
            }
        }
    });
    const bool any = infoCount + commentCount > 0;
    const QString text = any ? tr("#Computer info: %1, #comments: %2").arg(infoCount).arg(commentCount)
                             : tr("There is no comment nor computer info");
    UiLib::showMsg(ui.infoLabel, text, MsgType::success);
    ui.removeCompInfoCheckBox->setEnabled(any);
    ui.removeCommentCheckBox->setEnabled(any);
    if (ok) {
        ok->setEnabled(any && (ui.removeCompInfoCheckBox->isChecked() || ui.removeCommentCheckBox->isChecked()));
    }
}

void RemoveComputerInfoDlg::accept()
{
    const bool scores = ui.removeCompInfoCheckBox->isChecked();
    const bool comments = ui.removeCommentCheckBox->isChecked();
    // With nothing ticked the dialog stays open.
    if (!scores && !comments) return;
    quorvel::Game* game = WindowServices::currentMainGame();
    int changes = 0;
    quorvel::withBoardLocked(game ? game->getBoard() : nullptr, [&](quorvel::BoardCore& b) {
        if (comments && !b.gameComment.empty()) {
            b.gameComment.clear();
            changes++;
        }
        for (quorvel::Hist& hist : b.histList) {
            if (holdsEngineText(hist)) {
                // What stays is written afresh: the words without the engine
                // text, or the scores in the style the file is saved in.
                const std::string words = userWords(hist);
                // With only comments ticked and no words of the user in the text, the move is left
                // as it was read.
                if (scores || !words.empty()) {
                    // The words must be taken out before this: userWords recognises engine text by
                    // the scores still being there, and after the clear it would hand back the raw
                    // comment.
                    if (scores) hist.engineScores.clear();
                    hist.comment = comments ? std::string() : words;
                    hist.commentAsRead = false;
                    changes++;
                }
            } else {
                // Here there is no engine text to split off, so the two removals are independent
                // and one move can add 2 to changes.
                if (scores && !hist.engineScores.empty()) {
                    hist.engineScores.clear();
                    changes++;
                }
                if (comments && !hist.comment.empty()) {
                    hist.comment.clear();
                    changes++;
                }
            }
            if (comments && !hist.leadComment.empty()) {
                hist.leadComment.clear();
                changes++;
            }
        }
    });
    // The board's lock is released before the scene and the bus are called.
    if (changes > 0) {
        if (SceneBasic* scene = WindowServices::currentMainScene()) scene->reloadBoardsKeepingView();
        CustomEventMng::doEmitCustomEvent(CustomEventType::moveListContentChanged, 0);
    }
    // Reached with changes at 0 too, so OK closes the dialog even if nothing was removed.
    QDialog::accept();
}
