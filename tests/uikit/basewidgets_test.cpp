// Base widgets: panels and docks on the event bus, colour swatches, links,
// drops and scaled pictures.
#include <QColorDialog>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/aspectratiopixmaplabel.h"
#include "uikit/widgets/clickablelabel.h"
#include "uikit/widgets/colorbutton.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"
#include "uikit/widgets/panelwidget.h"

namespace {

// Shows, resizes, clicks and drops onto real widgets, then checks the palette, style sheet,
// margins or signals that result. Notifications go through CustomEventMng, and the tests run the
// event loop between such a notification and the check on it. Colours come from the shared
// settings object, which the tests change before they trigger a repaint of the style. Small
// receivers in the file record what leaves a widget, either on the event bus or through
// QDesktopServices.
class BaseWidgetsTest : public qvgtest::SettingsFixture {};

// Counts the calls of the setupColors hook and paints a colour the base would not choose, so both
// the call and its effect can be checked.
class TintedPanel : public PanelWidget {
public:
    using PanelWidget::PanelWidget;
    void setupColors() override
    {
        ++calls;
        QPalette pal = palette();
        pal.setColor(QPalette::Window, tint);
        setPalette(pal);
    }
    int calls = 0;
    QColor tint = Qt::magenta;
};

TEST_F(BaseWidgetsTest, PanelReappliesColoursOnEvent67Alone)
{
    TintedPanel panel;
    // While the base constructor runs, a virtual call reaches the base's own version, so the
    // override is not counted and the tint stays unapplied until an event asks for it.
    EXPECT_EQ(panel.calls, 0) << "the base's empty setupColors runs in the constructor";
    for (int type : {int(CustomEventType::graphicsBackgroundChanged), int(CustomEventType::graphicsBgChanged),
                     int(CustomEventType::windowResized), 0}) {
        CustomEventMng::doEmitCustomEvent(type, 0);
    }
    // One pass after the loop is enough to deliver whatever the four events left in the queue.
    QApplication::processEvents();
    EXPECT_EQ(panel.calls, 0);
    EXPECT_NE(panel.palette().color(QPalette::Window), QColor(Qt::magenta));

    CustomEventMng::doEmitCustomEvent(CustomEventType::panelBackgroundChanged, 0);
    QApplication::processEvents();
    EXPECT_EQ(panel.calls, 1);
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(Qt::magenta));
}

TEST_F(BaseWidgetsTest, BasicWidgetKeepsColourWithAlphaAndRetranslates)
{
    // No Q_OBJECT is needed for this local type, since it only overrides a virtual method and adds
    // no signals or slots.
    struct Page : BasicWidget {
        Page() : BasicWidget(100, QColor(10, 20, 30)) {}
        void languageChange() override { ++changes; }
        int changes = 0;
    } page;
    // The first constructor argument replaces the alpha of the colour: an opaque 10, 20, 30 is
    // kept with alpha 100.
    EXPECT_EQ(page.backgroundColor, QColor(10, 20, 30, 100));
    EXPECT_EQ(page.backgroundAlpha, 100);
    EXPECT_TRUE(page.paintBackground);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns, so the counter can be read without running the event
    // loop.
    QApplication::sendEvent(&page, &change);
    EXPECT_EQ(page.changes, 1);
}

// Listens on the bus for as long as it lives. The destructor has to unregister it, because the
// tests keep it on the stack and later events must not reach a dead object.
class EventCounter : public QObject {
    Q_OBJECT
public:
    EventCounter() { CustomEventMng::doConnect(this); }
    ~EventCounter() override { CustomEventMng::removeConnect(this); }
    int count(int type) const { return int(std::count(types.begin(), types.end(), type)); }
    QList<int> types;
public slots:
    void onCustomEvent(CustomEvent event) { types << event.type; }
};

TEST_F(BaseWidgetsTest, EveryResizePostsOneEvent93)
{
    CustomDockWidget dock(DockWidgetType::moves);
    dock.setWidget(new QWidget);
    dock.resize(200, 150);
    dock.show();
    QApplication::processEvents();
    // Created only after the dock is shown and the queue is drained, so the events of the first
    // layout are not counted.
    EventCounter counter;
    dock.resize(260, 180);
    QApplication::processEvents();
    EXPECT_EQ(counter.count(CustomEventType::windowResized), 1);
    dock.resize(300, 190);
    // Two resizes without event processing in between still add two events, 1 + 2 = 3: the
    // notifications are not merged.
    dock.resize(310, 200);
    QApplication::processEvents();
    EXPECT_EQ(counter.count(CustomEventType::windowResized), 3);
}

// The same dock is moved from left to bottom and back, which shows that the vertical title bar is
// also switched off again. The window becomes the dock's parent and deletes it.
TEST_F(BaseWidgetsTest, BottomDockGetsAVerticalTitleBar)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto dock = new CustomDockWidget(DockWidgetType::engineInfo);
    dock->setWidget(new QWidget);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetVerticalTitleBar);

    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    QApplication::processEvents();
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetVerticalTitleBar);

    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    QApplication::processEvents();
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetVerticalTitleBar);
}

TEST_F(BaseWidgetsTest, DockBackgroundAlpha)
{
    CustomDockWidget dock(DockWidgetType::moves);
    dock.setWidget(new QWidget);
    dock.show();
    settings->panel_mat = 1;
    settings->panel_colour = QColor(1, 2, 3, 128);
    dock.setupBgColor();
    // Only the alpha of panel_colour is used: 128 becomes 80 in hex, while 1, 2, 3 give way to
    // white.
    EXPECT_EQ(dock.styleSheet(), "QDockWidget { background-color:#80ffffff; }");

    settings->panel_mat = 5;
    CustomEventMng::doEmitCustomEvent(CustomEventType::panelBackgroundChanged, 0);
    QApplication::processEvents();
    // panel_colour still has alpha 128 here, so with this panel_mat the 42 comes from elsewhere.
    // This time the update arrives through the event, not a direct call.
    EXPECT_EQ(dock.styleSheet(), "QDockWidget { background-color:#42ffffff; }");

    dock.hide();
    // A marker text that setupBgColor would overwrite if it did any work on a hidden dock.
    dock.setStyleSheet("kept");
    dock.setupBgColor();
    EXPECT_EQ(dock.styleSheet(), "kept") << "nothing while hidden";
}

TEST_F(BaseWidgetsTest, HighlightBlinksAndClears)
{
    CustomDockWidget dock(DockWidgetType::moves);
    dock.setWidget(new QWidget);
    dock.show();
    QSignalSpy visible(&dock, &CustomDockWidget::signalBecomeVisible);
    QStringList seen;
    // Notes a state only when it differs from the last one, so the number of polls during a phase
    // does not affect the list.
    auto record = [&] {
        const QString s = dock.styleSheet().contains("red") ? "red" : "none";
        if (seen.isEmpty() || seen.last() != s) seen << s;
    };
    dock.highlightCount = 3;
    dock.showHighlight();
    record();
    qvgtest::waitFor([&] {
        record();
        return dock.highlightCount < 0;
    }, 8000);
    record();
    // A start count of 3 gives two red phases, each followed by a cleared one, and the run ends
    // once the count is below zero.
    EXPECT_EQ(seen, (QStringList{"red", "none", "red", "none"}));
    EXPECT_TRUE(dock.styleSheet().isEmpty());

    dock.highlightCount = 5;
    dock.showHighlight();
    EXPECT_TRUE(dock.styleSheet().startsWith(" QDockWidget::title{background: red;}"));
    dock.hide();
    EXPECT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.last().at(0).toBool(), false);
    // Gives the pending blink step time to fire. It finds the dock hidden, clears the sheet and
    // leaves the count at 3 instead of running it down below zero.
    qvgtest::spin(1300);
    EXPECT_TRUE(dock.styleSheet().isEmpty()) << "hidden: the blinking stops at once";
    EXPECT_EQ(dock.highlightCount, 3);
}

TEST_F(BaseWidgetsTest, DockLeavesItsMenuAndSurvivesAMenuGoneFirst)
{
    QMenu menu;
    auto dock = new CustomDockWidget(DockWidgetType::coach);
    QPointer<QWidget> panel = new QWidget;
    dock->setWidget(panel);
    dock->menu = &menu;
    // The action belongs to the dock, so the menu has to lose its entry when the dock is deleted.
    menu.addAction(dock->toggleViewAction());
    delete dock;
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(panel.isNull()) << "the content widget goes with the dock";

    // The opposite order: the menu dies first, and the dock's destructor must notice that. There
    // is no value to compare; the test passes by getting through the delete.
    auto other = new CustomDockWidget(DockWidgetType::coach);
    {
        QMenu shortLived;
        other->menu = &shortLived;
        shortLived.addAction(other->toggleViewAction());
    }
    delete other;   // no use of the deleted menu
}

// Sends the enter event and then the drop, even if the enter was refused. A real drag would stop
// there, so the target's drop handler is also exercised with data it did not accept.
void drop(QWidget* target, QMimeData* data, bool* enterAccepted = nullptr)
{
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (enterAccepted) *enterAccepted = enter.isAccepted();
    QDropEvent event(QPointF(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(BaseWidgetsTest, ClickableLabelDropsLocalFilesInOrder)
{
    ClickableLabel label;
    QSignalSpy dropped(&label, &ClickableLabel::signalFileDropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/one.pgn"), QUrl("https://example.org/x.pgn"),
                  QUrl::fromLocalFile("/tmp/two.pgn")});
    bool accepted = false;
    drop(&label, &data, &accepted);
    EXPECT_TRUE(accepted);
    // The web address between the two files is left out, and the signal carries plain paths
    // instead of file URLs.
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped[0].at(0).toString(), "/tmp/one.pgn");
    EXPECT_EQ(dropped[1].at(0).toString(), "/tmp/two.pgn");

    QMimeData text;
    text.setText("just text");
    drop(&label, &text, &accepted);
    EXPECT_FALSE(accepted);
}

// QDesktopServices calls its handler by slot name, so open must remain a slot taking one QUrl, and
// the class needs its meta-object from the moc file included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(BaseWidgetsTest, ClickableLabelAsSwatchAndLink)
{
    ClickableLabel label;
    QSignalSpy clicks(&label, &ClickableLabel::clicked);
    // The number is ARGB. With true the alpha 0x80 is kept; with false, further down, even an
    // alpha of 0 is shown as fully opaque.
    label.setColor(0x80ff0000u, true);
    EXPECT_EQ(label.toolTip(), "Click to pickup a color");
    EXPECT_EQ(label.palette().color(label.backgroundRole()), QColor(255, 0, 0, 0x80));
    EXPECT_TRUE(label.autoFillBackground());
    EXPECT_EQ(label.accessibleName(), "Color box");
    label.setColor(0x00ff0000u, false);
    EXPECT_EQ(label.palette().color(label.backgroundRole()).alpha(), 255);

    UrlRecorder recorder;
    // Catches https addresses inside the test, so no browser is started.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    label.setText("https://example.org/");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &press);
    EXPECT_TRUE(recorder.urls.isEmpty()) << "not a link yet";
    label.setAsUrlLink(true);
    EXPECT_EQ(label.styleSheet(), "QLabel { color : blue; }");
    QApplication::sendEvent(&label, &press);
    // Qt holds a pointer to the recorder, so the handler is removed before the recorder goes out
    // of scope, and ahead of the ASSERT that could leave the test early.
    QDesktopServices::unsetUrlHandler("https");
    // Both presses count as clicks, but only the one made after setAsUrlLink opened the address.
    EXPECT_EQ(clicks.size(), 2);
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl("https://example.org/"));
    label.setAsUrlLink(false);
    EXPECT_EQ(label.styleSheet(), "QLabel { color : blue; }") << "switching off keeps the sheet";
}

TEST_F(BaseWidgetsTest, ColorButtonPicksAndSavesTheSetting)
{
    ColorButton button;
    EXPECT_EQ(button.size(), QSize(50, 22));
    settings->arrow_custom_color = 0xff00ffffu;
    button.setSettingColorVariant(settings->arrow_custom_color);
    const int countBefore = settings->count;

    // Has to be prepared before the click, because the click does not return until the modal
    // dialog is closed.
    qvgtest::whenShown<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(10, 20, 30, 40));
        dialog->accept();
    });
    button.click();
    // The picked colour as ARGB: alpha 40 is 28 in hex, then 10, 20, 30 are 0a, 14, 1e.
    EXPECT_EQ(settings->arrow_custom_color, 0x280a141eu);
    EXPECT_EQ(settings->count, countBefore + 1) << "saved";
    QLabel* colorBox = qvgtest::formChild<QLabel>(button, "colorBox");
    ASSERT_NE(colorBox, nullptr);
    EXPECT_EQ(colorBox->palette().color(colorBox->backgroundRole()), QColor(10, 20, 30, 40));

    qvgtest::whenShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    button.click();
    EXPECT_EQ(settings->arrow_custom_color, 0x280a141eu) << "cancel changes nothing";
}

TEST_F(BaseWidgetsTest, AspectRatioMargins)
{
    QPixmap picture(100, 50);
    picture.fill(Qt::red);
    AspectRatioPixmapLabel label;
    label.setRatioMode(true);
    // A hidden widget gets its resize event only when it is shown, so the label is made visible
    // first.
    label.show();
    label.resize(300, 100);
    QApplication::processEvents();
    label.setPixmap(picture);
    EXPECT_EQ(label.contentSize, QSize(100, 50));
    // The 100x50 picture fits 300x100 at twice its size, 200x100. The 100 spare pixels are split
    // into 50 on each side.
    EXPECT_EQ(label.contentsMargins(), QMargins(50, 0, 50, 0));
    label.resize(100, 100);
    QApplication::processEvents();
    // In 100x100 it fits at its own size, and the 50 spare pixels go 25 above and 25 below.
    EXPECT_EQ(label.contentsMargins(), QMargins(0, 25, 0, 25));
    label.setRatioMode(false);
    EXPECT_EQ(label.contentsMargins(), QMargins(0, 0, 0, 0));
    // Back at the size that gave margins of 50, to show that a resize does not bring them back
    // once the mode is off.
    label.resize(300, 100);
    QApplication::processEvents();
    EXPECT_EQ(label.contentsMargins(), QMargins(0, 0, 0, 0));
}

}  // namespace

#include "basewidgets_test.moc"
