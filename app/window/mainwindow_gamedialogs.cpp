// The dialogs that work on the main game: their actions, and what the
// scenes and the move list ask of the window for them.
#include <QAction>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "dialogs/analysis/analysedlg.h"
#include "dialogs/analysis/removecomputerinfodlg.h"
#include "dialogs/database/addgame2dbdlg.h"
#include "dialogs/edit/editdlg.h"
#include "dialogs/moves/exclusivemovedialog.h"
#include "dialogs/moves/moveevaluationsymboldlg.h"
#include "dialogs/tags/edittagdlg.h"
#include "game/model/game.h"
#include "uikit/lib/prompts.h"

// Needs ui to be set, and one call per window: a second call would add the connections again, so
// that one click ran a dialog twice.
void MainWindow::installGameDialogHooks()
{
    Form& f = *ui;
    connect(f.actionEdit, &QAction::triggered, this, &MainWindow::editBoard);
    connect(f.actionEditPGNTags, &QAction::triggered, this, []() {
        EditTagDlg dialog(nullptr);
        prompts::runDialog(&dialog);
    });
    connect(f.actionExclusiveMoves, &QAction::triggered, this, [this]() {
        ExclusiveMoveDialog dialog(nullptr, nullptr, this);
        prompts::runDialog(&dialog);
    });
    connect(f.actionRemoveMoveInfo, &QAction::triggered, this, &MainWindow::removeComputerInfo);
    connect(f.actionAddGame2Db, &QAction::triggered, this, &MainWindow::addGameToDatabase);
    // actionAnalysis is the base window's analyseGame(), which asks
    // runAnalysisDialog below.
    for (QAction* action : {f.actionEdit, f.actionEditPGNTags, f.actionExclusiveMoves, f.actionRemoveMoveInfo,
                            f.actionAnalysis, f.actionAddGame2Db}) {
        // The six actions are marked before updateToolbarButtons() runs at the end, so that
        // refresh already finds them marked.
        setActionConnected(action);
    }
    // These two need no game: the refresh of the tool bars leaves them be.
    f.actionEdit->setEnabled(true);
    f.actionRemoveMoveInfo->setEnabled(true);
    updateToolbarButtons();
}

// True only when the user accepts. For a scene that is not a Scene the cast yields null, and the
// dialog is built with that null.
bool MainWindow::runAnalysisDialog(SceneBasic* scene, bool onTheFly)
{
    AnalyseDlg dialog(qobject_cast<Scene*>(scene), onTheFly, this);
    return prompts::runDialog(&dialog) == QDialog::Accepted;
}

// The dialog gets the caller's own pointer, so the move must stay alive until the modal run ends.
// False means cancelled or no move given.
bool MainWindow::editMoveSymbols(const QString& title, quorvel::Hist* hist)
{
    if (!hist) return false;
    MoveEvaluationSymbolDlg dialog(title, hist, this);
    return prompts::runDialog(&dialog) == QDialog::Accepted;
}

void MainWindow::removeComputerInfo()
{
    RemoveComputerInfoDlg dialog(nullptr);
    prompts::runDialog(&dialog);
}

void MainWindow::editBoard()
{
    EditDlg dialog(this);
    if (prompts::runDialog(&dialog) != QDialog::Accepted) return;
    // Reached only on acceptance, so a cancelled edit leaves the main game alone.
    BaseWindow::newGameWithContent(quorvel::chessVariant, dialog.getFenString(), -1, true);
}

// Uses the same editor as editBoard(), but hands the position back to the caller and starts no
// game. A cancelled dialog returns a null QString.
QString MainWindow::editPositionFen()
{
    EditDlg dialog(this);
    dialog.setLegalOnly(false);
    if (prompts::runDialog(&dialog) != QDialog::Accepted) return QString();
    return dialog.getFenString();
}

void MainWindow::addGameToDatabase()
{
    const quorvel::Game* game = TourWindow::mainGame();
    const quorvel::BoardCore* board = game ? game->getBoard() : nullptr;
    // A set-up position with 0 plies still has its starting FEN and passes; 0 plies without a FEN
    // is refused, as is a missing game or board.
    if (!board || (quorvel::plyCount(board) == 0 && board->getStartingFen().empty())) {
        prompts::warning(nullptr, QString(), tr("Error: Game is empty!\nCannot add this game to the database"));
        return;
    }
    AddGame2DbDlg dialog(nullptr);
    prompts::runDialog(&dialog);
}
