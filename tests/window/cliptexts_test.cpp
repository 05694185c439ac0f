// The window's dialogs, opened at the default font and at 125 %: no text is
// cut, neither of a label, a button, a spin box nor a table header.
#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <mutex>

#include "app/dialogs/errordlg.h"
#include "app/windowdialogs/aboutquorveldlg.h"
#include "app/windowdialogs/savaethemelayoutdlg.h"
#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "core/base/enums.h"
#include "prefs/frame/setupdlg.h"
#include "setup/engines/updateallenginedlg.h"
#include "setup/game/gamesetupdialog.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourfilemng.h"
#include "tourui/create/createtourwidget.h"
#include "tourui/create/tourdemodlg.h"
#include "tourui/dialogs/adjudicationdlg.h"
#include "tourui/dialogs/tourbookdlg.h"
#include "tourui/dialogs/tourlogdlg.h"
#include "tourui/editor/tourbkmngdlg.h"
#include "tourui/editor/toureditdlg.h"
#include "tourui/editor/tourneymngdlg.h"
#include "uikit/lib/prompts.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

class NoSlots : public ThemeLayoutSlots {
public:
    QList<int> availableLayoutList() const override { return {1}; }
    QList<int> availableThemeList() const override { return {2}; }
    void saveLayout(int) override {}
    void saveCustomTheme(int) override {}
    void removeLayout(int) override {}
    void removeTheme(int) override {}
};

// Each cut text of a widget tree as "class name: text (needs N, has M)".
QStringList cutTexts(QWidget* top)
{
    QStringList cut;
    auto report = [&cut](QWidget* w, const QString& text, int needs, int has) {
        cut << QString("%1 %2: \"%3\" (needs %4, has %5)")
                   .arg(w->metaObject()->className(), w->objectName(), text)
                   .arg(needs)
                   .arg(has);
    };
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Widgets on a tab or stack page that is not current are hidden relative to top and
        // skipped here, which is why cutTextsOnEveryPage turns the pages before measuring.
        if (!w->isVisibleTo(top) || w->width() <= 0) continue;
        if (auto label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            // A wrapping label can break its text over more lines, and rich text would be measured
            // with its tags, so a plain width comparison says nothing about either.
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || label->hasScaledContents()) continue;
            int needs = 0;
            for (const QString& line : text.split('\n')) needs = std::max(needs, label->fontMetrics().horizontalAdvance(line));
            const int has = label->contentsRect().width() - 2 * label->margin() - label->indent();
            if (needs > has) report(w, text, needs, has);
        } else if (auto button = qobject_cast<QAbstractButton*>(w)) {
            // A tool button can carry a text while showing only its icon, so its text is no proof
            // of a cut. Check boxes and radio buttons are QAbstractButtons too and are measured.
            if (button->text().isEmpty() || button->inherits("QToolButton")) continue;
            // The size hint takes in the icon, frame and padding of the style as well as the text,
            // so a button is reported even when only its padding is squeezed.
            if (button->sizeHint().width() > button->width()) report(w, button->text(), button->sizeHint().width(), button->width());
        } else if (auto spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // Too narrow for its text, or squeezed below the height of a line.
            if (spin->minimumSizeHint().width() > spin->width()) {
                report(w, spin->text(), spin->minimumSizeHint().width(), spin->width());
            }
            // Checked apart from the width, so one spin box can be listed twice; the two numbers
            // in this report are heights.
            if (spin->minimumSizeHint().height() > spin->height()) {
                report(w, spin->text(), spin->minimumSizeHint().height(), spin->height());
            }
        } else if (auto header = qobject_cast<QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model()) continue;
            for (int i = 0; i < header->count(); i++) {
                // A stretched last section gets whatever width the others leave, so it is not
                // measured against its text.
                if (header->isSectionHidden(i) || (header->stretchLastSection() && i == header->count() - 1)) continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                if (text.isEmpty()) continue;
                // The header's own margins beside the text.
                const int needs = header->fontMetrics().horizontalAdvance(text) + 8;
                // With a text 50 pixels wide, needs is 58: a section of 57 is reported, one of 58
                // passes.
                if (needs > header->sectionSize(i)) report(w, text, needs, header->sectionSize(i));
            }
        }
    }
    return cut;
}

// Every page of every tab and stack of a dialog, looked at in turn.
QStringList cutTextsOnEveryPage(QWidget* dialog)
{
    QStringList cut = cutTexts(dialog);
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); i++) {
            tabs->setCurrentIndex(i);
            // Lets the layout of the page just turned to settle; otherwise its widgets could be
            // measured at sizes from before they were laid out.
            QCoreApplication::processEvents();
            cut << cutTexts(dialog);
        }
    }
    for (QStackedWidget* stack : dialog->findChildren<QStackedWidget*>()) {
        // A QTabWidget keeps its pages in a stack of its own, whose parent is the tab widget.
        // Those pages were visited in the loop above.
        if (qobject_cast<QTabWidget*>(stack->parentWidget())) continue;
        for (int i = 0; i < stack->count(); i++) {
            stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
            cut << cutTexts(dialog);
        }
    }
    // The whole dialog is measured again for each page, so a cut text outside the tabs comes up
    // repeatedly. Only identical lines merge: the same text cut at two different widths stays
    // listed twice.
    cut.removeDuplicates();
    return cut;
}

// The game manager's overall engine options on (as they start, the row then
// shows all its fields) or off.
void overallOptions(bool on)
{
    // gameMng outlives any dialog, so a value set here holds until the next call; the test
    // therefore switches the mode back on after building each dialog.
    std::lock_guard<std::mutex> guard(gameMng.overrideMutex);
    gameMng.overrideMode = on;
}

// Holds a factory rather than a widget, since a dialog must be built anew after each font change.
// The caller owns what make returns.
struct DialogCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
};

class ClipTextsTest : public WindowFixture {
protected:
    // The font, the chess variant and the tournament folder belong to the whole process, so they
    // are put back here, even when the test body stopped at a failed assertion.
    void TearDown() override
    {
        QApplication::setFont(defaultFont);
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        quorvel::tourFileMng.folder = tourFolder;
        WindowFixture::TearDown();
    }
    // Both initialisers run when the fixture is constructed, before SetUp and the test body, so
    // they hold the values from before the test changed them.
    QFont defaultFont = QApplication::font();
    std::string tourFolder = quorvel::tourFileMng.folder;
};

TEST_F(ClipTextsTest, DialogsCutNoTextAtTheDefaultFontNorAt125Percent)
{
    open();
    // The backups dialog reads the tournament folder: the test's own.
    quorvel::tourFileMng.folder = dir.path();
    // Declared before the list and outside the loops because the "Theme and layout" factory
    // captures it by reference, so it must outlive the dialogs built with it.
    NoSlots noSlots;
    const std::vector<DialogCase> dialogs = {
        {"New tournament", [](QWidget* p) { return new CreateTourWidget(p); }},
        {"Edit tournament", [](QWidget* p) { return new TourEditDlg(p); }},
        {"Tournament logs", [](QWidget* p) { return new TourLogDlg(p); }},
        {"Adjudication", [](QWidget* p) { return new AdjudicationDlg(p); }},
        {"Game setup", [](QWidget* p) { return new GameSetupDialog(false, QString(), p); }},
        {"Chess960 game setup",
         [](QWidget* p) {
             quorvel::chessVariant = quorvel::ChessVariant::chess960;
             return new GameSetupDialog(false, QString(), p);
         }},
        {"Demo tournament",
         [](QWidget* p) {
             overallOptions(false);
             return new TourDemoDlg(p);
         }},
        {"Demo tournament with its overall options", [](QWidget* p) { return new TourDemoDlg(p); }},
        {"Recent tournaments", [](QWidget* p) { return new TourneyMngDlg(p); }},
        {"Tournament backups", [](QWidget* p) { return new TourBkMngDlg(p); }},
        {"Tournament books", [](QWidget* p) { return new TourBookDlg(p); }},
        {"Settings", [](QWidget* p) { return new SetupDlg(p); }},
        {"Update all engines", [](QWidget* p) { return new UpdateAllEngineDlg(p); }},
        {"Theme and layout", [&noSlots](QWidget* p) { return new SavaeThemeLayoutDlg(&noSlots, p); }},
        {"Errors", [](QWidget* p) { return new ErrorDlg(p); }},
        {"About", [](QWidget* p) { return new AboutQuorvelDlg(p); }},
    };
    for (qreal scale : {1.0, 1.25}) {
        // The desktop's usual font; the headless platform has no default of its own.
        QFont font(QStringLiteral("DejaVu Sans"));
        // Gives 10 and 12.5 points; the floating-point setter keeps the half point.
        font.setPointSizeF(10 * scale);
        QApplication::setFont(font);
        for (const DialogCase& c : dialogs) {
            SCOPED_TRACE(QString("%1 at %2 %").arg(c.name).arg(scale * 100).toStdString());
            // On their own, at the application's font as the program sets it.
            std::unique_ptr<QWidget> dialog(c.make(nullptr));
            // The factories may have changed the variant or the override mode for construction;
            // both go back at once, so the next case does not depend on the order of the list.
            quorvel::chessVariant = quorvel::ChessVariant::standard;
            overallOptions(true);
            dialog->show();
            QCoreApplication::processEvents();
            const QStringList cut = cutTextsOnEveryPage(dialog.get());
            // An expectation, not an assertion: the remaining dialogs are still checked, and one
            // run lists all the cut texts found.
            EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
            dialog->hide();
        }
    }
}

}  // namespace

namespace {

class ClipTextsToolsTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // The handler captures locals of the test body, which are gone by now, so it must not be
        // called while the window is torn down.
        prompts::setHandler(nullptr);
        // Destroyed explicitly, because as a member it would otherwise live until the fixture's
        // destructor, after the base class has already cleaned up.
        main.reset();
        QApplication::setFont(defaultFont);
        WindowFixture::TearDown();
    }
    QFont defaultFont = QApplication::font();
    std::unique_ptr<MainWindow> main;
};

// The tool windows the menus open, modal ones through the prompt seam.
TEST_F(ClipTextsToolsTest, ToolWindowsCutNoTextAtTheDefaultFontNorAt125Percent)
{
    main = std::make_unique<MainWindow>();
    bool started = false;
    // Connected before show() so that the signal cannot be missed.
    QObject::connect(main.get(), &MainWindow::signalStartupDone, [&started] { started = true; });
    main->show();
    ASSERT_TRUE(windowtest::waitFor([&started] { return started; }, 20000));
    auto act = [this](const char* name) { return windowtest::part<QAction>(main.get(), name); };
    const std::vector<std::pair<const char*, QAction*>> actions = {
        {"Book tools", act("actionCreateOpening")},       {"Compute opening book", act("actionComputingBook")},
        {"Puzzle generator", act("actionPuzzleGenerator")}, {"Benchmark", act("actionBenchmark")},
        {"Perft", act("actionPerft")},                    {"Test positions", act("actionTestSuite")},
        {"Results journal", act("actionTestJournal")},    {"Analyse current game", act("actionAnalysis")},
    };
    for (qreal scale : {1.0, 1.25}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10 * scale);
        QApplication::setFont(font);
        for (const auto& [name, action] : actions) {
            SCOPED_TRACE(QString("%1 at %2 %").arg(name).arg(scale * 100).toStdString());
            ASSERT_NE(action, nullptr);
            // trigger() does nothing on a disabled action, so this names the real reason and moves
            // on to the next tool.
            if (!action->isEnabled()) {
                ADD_FAILURE() << "not enabled";
                continue;
            }
            QStringList cut;
            bool modal = false;
            // Runs inside action->trigger(). A dialog is shown, measured and hidden here, while
            // its pointer is known to be valid; prompts of other kinds are answered with 0 and not
            // measured.
            prompts::setHandler([&cut, &modal](prompts::Prompt& p) {
                if (p.kind != prompts::Kind::dialog || !p.dialog) return 0;
                modal = true;
                p.dialog->show();
                QCoreApplication::processEvents();
                cut << cutTextsOnEveryPage(p.dialog);
                p.dialog->hide();
                return 0;
            });
            // Taken before the trigger, so that afterwards only windows this action opened are
            // picked out.
            const QWidgetList before = QApplication::topLevelWidgets();
            action->trigger();
            QCoreApplication::processEvents();
            // Removed before cut and modal, which the handler refers to, go out of scope.
            prompts::setHandler(nullptr);
            // Guarded pointers, since closing a window may delete it, and a plain pointer would
            // then dangle in the loop below.
            QList<QPointer<QWidget>> opened;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !before.contains(w) && w != main.get()) opened << w;
            }
            if (!modal) { EXPECT_FALSE(opened.isEmpty()) << "no window opened"; }
            for (QWidget* w : opened) cut << cutTextsOnEveryPage(w);
            EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
            // Closed, so the next font builds them anew.
            for (const QPointer<QWidget>& w : opened) {
                if (!w) continue;
                w->close();
                // A window that deletes itself on close does so through a deferred delete, which
                // processEvents() may leave pending; sending it directly finishes the job now.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Windows that close() merely hid are deleted by hand; the guarded pointer is null
                // for those already gone, so nothing is deleted twice.
                if (w) delete w.data();
            }
        }
    }
}

}  // namespace
