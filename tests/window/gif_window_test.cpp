// "Save Game As Animated GIF": enabled in the File menu, it runs the export
// dialog without a parent over a copy of the main game.
#include <QMenu>

#include <memory>

#include "app/window/mainwindow.h"
#include "board/scene/scene.h"
#include "common/promptrecorder.h"
#include "core/board/lockedreads.h"
#include "dialogs/gifexport/createanimatedgifdlg.h"
#include "game/model/game.h"
#include "panels/boardview/boardviews.h"
#include "uikit/events/customeventmng.h"
#include "windowfixture.h"

namespace {

class GifWindowTest : public windowtest::WindowFixture {};

TEST_F(GifWindowTest, TheActionRunsTheExportDialogOverTheMainGame)
{
    // Declared before the window, so it is destroyed after it. A new bus is made only if no
    // instance exists yet.
    std::unique_ptr<CustomEventMng> bus;
    if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
    auto main = std::make_unique<MainWindow>();
    main->show();
    BaseWindow& base = *main;
    ASSERT_NE(base.newGameWithContent(quorvel::ChessVariant::standard, "position startpos moves e2e4 e7e5", -1, true),
              nullptr);
    QAction* action = windowtest::part(main, "actionSaveAnimatedGIF");
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(windowtest::part<QMenu>(main, "menuFile")->actions().contains(action));

    qvgtest::PromptRecorder recorder;
    // Stays at -1 if the dialog or its preview never shows up, which differs from a game of 0
    // plies.
    int plies = -1;
    bool parentless = false;
    // Set before the trigger, because the dialog runs inside it and the values are taken while it
    // exists.
    recorder.onDialog = [&](QDialog* dialog) {
        auto* gif = qobject_cast<CreateAnimatedGifDlg*>(dialog);
        if (!gif) return 0;
        parentless = gif->parentWidget() == nullptr;
        auto* preview = gif->findChild<EmbededBoardGifViewWidget*>("boardWidget");
        // Counts the moves on the preview's own board: e2e4 and e7e5 make 2 plies.
        plies = preview ? quorvel::plyCount(preview->scene()->getGame()->getBoard()) : -1;
        return 0;
    };
    action->trigger();
    EXPECT_EQ(recorder.count(prompts::Kind::dialog), 1);
    EXPECT_TRUE(parentless);
    EXPECT_EQ(plies, 2);
    // The export must leave the main game as it was, still at 2 plies.
    EXPECT_EQ(quorvel::plyCount(main->mainGame()->getBoard()), 2);
    // Lets data loading finish before the window is destroyed.
    main->waitForDataLoad();
}

}  // namespace
