// The interface helpers: texts, numbers, colours, messages, fonts, layouts,
// window geometry, flags and links.
#include <QDesktopServices>
#include <QScreen>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>

#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "uikit/lib/uilib.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// Calls the UiLib helpers on real widgets, layouts and settings and compares what they leave
// behind. The settings fixture supplies the settings object and the ini store that the font,
// geometry and colour tests read and change. Where a helper reaches outside the program, the test
// steps in: link handlers are replaced by a recorder and the colour dialog is answered by a
// callback. The last tests need shown windows, since they measure the fit on the screen and the
// painted pixels.
class UiLibTest : public qvgtest::SettingsFixture {};

TEST_F(UiLibTest, ClockTexts)
{
    // Hours appear from 3600 seconds on and have no leading zero, while minutes and seconds take
    // two digits: 3725 = 1 * 3600 + 2 * 60 + 5 gives 1:02:05. The sign is put in front of the
    // whole text, so -75 is -01:15.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {5, "00:05"}, {-75, "-01:15"}, {3725, "1:02:05"}, {36000, "10:00:00"},
        {3599, "59:59"}, {3600, "1:00:00"}, {0, "00:00"}, {-3600, "-1:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UiLib::secondToClockString(c.seconds, ":"), c.text) << c.seconds;
    }
    EXPECT_EQ(UiLib::secondToClockString(3725, "."), "1.02.05");
}

TEST_F(UiLibTest, NumbersWithKAndM)
{
    // The short forms start at 100000 for K and 100000000 for M, and the rest is cut off, not
    // rounded: 99999999 gives 99999K. A negative number is written in full, whatever its size.
    const struct {
        long long n;
        const char* text;
    } cases[] = {
        {123456, "123K"}, {123456789, "123M"}, {99999, "99999"}, {100000, "100K"},
        {100000000, "100M"}, {99999999, "99999K"}, {-5000000, "-5000000"}, {0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(UiLib::numberToStringWithKM(c.n), c.text) << c.n;
}

TEST_F(UiLibTest, HexColoursAndAlpha)
{
    // A top byte of zero is left out and gives six digits; any other value gives eight. The case
    // 0x01000000 makes sure that the leading zero of a small alpha is kept.
    EXPECT_EQ(UiLib::color2HexString(0x00ff0000u), "ff0000");
    EXPECT_EQ(UiLib::color2HexString(0xff00ff00u), "ff00ff00");
    EXPECT_EQ(UiLib::color2HexString(0u), "000000");
    EXPECT_EQ(UiLib::color2HexString(0x01000000u), "01000000");
    const QColor c = UiLib::colorWithAlpha(0x80112233u);
    EXPECT_EQ(c.alpha(), 0x80);
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0x22);
    EXPECT_EQ(c.blue(), 0x33);
}

// The type of the message picks the text colour, and empty text means hide.
TEST_F(UiLibTest, ShowMsgHidesOnEmptyTextAndKeepsTheOldOne)
{
    QLabel label;
    UiLib::showMsg(&label, "saved", MsgType::success);
    EXPECT_FALSE(label.isHidden());
    EXPECT_EQ(label.text(), "saved");
    EXPECT_EQ(label.styleSheet(), "color: darkgreen");

    // The label is disabled here so that the next real message can prove it enables it again. The
    // empty message in between hides the label and touches neither text nor colour, although its
    // type is error.
    label.setEnabled(false);
    UiLib::showMsg(&label, QString(), MsgType::error);
    EXPECT_TRUE(label.isHidden());
    EXPECT_EQ(label.text(), "saved");
    EXPECT_EQ(label.styleSheet(), "color: darkgreen");

    UiLib::showMsg(&label, "failed", MsgType::error);
    EXPECT_FALSE(label.isHidden());
    EXPECT_TRUE(label.isEnabled());
    EXPECT_EQ(label.styleSheet(), "color: red");
    UiLib::showMsg(&label, "note", MsgType::info);
    EXPECT_EQ(label.styleSheet(), "color: blue");
}

TEST_F(UiLibTest, FitFont)
{
    const QFont plain = UiLib::fitFont("any text", QSize(10, 10), "Arial", 5, -4);
    EXPECT_EQ(plain.pointSize(), QFont("Arial").pointSize()) << "below 6: the family's default size";

    // Nothing fits a 1 x 1 box: 22, 18, 14, 10, 6 are tried and 6 stays.
    EXPECT_EQ(UiLib::fitFont("Wide text", QSize(1, 1), "Arial", 22, -4).pointSize(), 6);
    // A roomy box takes the start size at once.
    EXPECT_EQ(UiLib::fitFont("e4", QSize(2000, 2000), "Arial", 22, -4).pointSize(), 22);

    // A box that fits the text at some size in between gets the first that fits.
    QFont at14("Arial");
    at14.setPointSize(14);
    // The box is measured from the text at 14 points, so 22 and 18 are too large and 14 fills it
    // exactly. An exact fit has to count as fitting, or the search would go on to 10.
    const QRect r = QFontMetrics(at14).boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignCenter, "Nf3 e5");
    const QFont fitted = UiLib::fitFont("Nf3 e5", r.size(), "Arial", 22, -4);
    EXPECT_EQ(fitted.pointSize(), 14);
}

TEST_F(UiLibTest, AppFontSize)
{
    // The application font is shared by the whole process, so it is kept here and put back at the
    // end; otherwise later tests would measure text with the changed font.
    const QFont before = QApplication::font();
    settings->appFontSize = 0;
    UiLib::setupAppFontSize();
    EXPECT_EQ(QApplication::font(), before);

    settings->appFontSize = 3;
    UiLib::setupAppFontSize();
    // A size of 3 is raised to 7 pixels, 15 is used as it is, and 0 leaves the font alone.
    EXPECT_EQ(QApplication::font().pixelSize(), 7);
    settings->appFontSize = 15;
    UiLib::setupAppFontSize();
    EXPECT_EQ(QApplication::font().pixelSize(), 15);
    QApplication::setFont(before);
}

TEST_F(UiLibTest, GeometryRoundTrip)
{
    QWidget w;
    w.setGeometry(40, 50, 320, 240);
    UiLib::saveWinGeo(&w, "probe");
    // Position, size and the maximized flag are separate values under the window's key, which lets
    // the tests below write a state by hand.
    EXPECT_EQ(ini()->value("probe/pos").toPoint(), w.pos());
    EXPECT_EQ(ini()->value("probe/size").toSize(), QSize(320, 240));
    EXPECT_FALSE(ini()->value("probe/maximized").toBool());

    QWidget other;
    other.setGeometry(0, 0, 100, 80);
    UiLib::restoreWinGeo(&other, "probe");
    EXPECT_EQ(other.pos(), w.pos());
    EXPECT_EQ(other.size(), QSize(320, 240));
    EXPECT_FALSE(other.windowState() & Qt::WindowMaximized);

    // Changing just the flag shows that the restore reads it apart from position and size, which
    // still hold the values saved above.
    ini()->setValue("probe/maximized", true);
    UiLib::restoreWinGeo(&other, "probe");
    EXPECT_TRUE(other.windowState() & Qt::WindowMaximized);
}

TEST_F(UiLibTest, GeometryOfANeverSavedKeyOrNoKeyChangesNothing)
{
    QWidget w;
    w.setGeometry(30, 20, 200, 150);
    const QRect before = w.geometry();
    UiLib::restoreWinGeo(&w, "neverSaved");
    EXPECT_EQ(w.geometry(), before);
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);

    // With an empty key nothing may be written, so no entry ending in /pos exists afterwards.
    UiLib::saveWinGeo(&w, QString());
    EXPECT_TRUE(ini()->allKeys().filter("/pos").isEmpty());
}

TEST_F(UiLibTest, GeometryOffEveryScreenKeepsThePosition)
{
    // No screen reaches this far, so the position is dropped, but the size saved with it still
    // applies: the window keeps (10, 10) and becomes 300 x 200.
    ini()->setValue("gone/pos", QPoint(50000, 40000));
    ini()->setValue("gone/size", QSize(300, 200));
    QWidget w;
    w.move(10, 10);
    UiLib::restoreWinGeo(&w, "gone");
    EXPECT_EQ(w.pos(), QPoint(10, 10)) << "a position on no available screen is not applied";
    EXPECT_EQ(w.size(), QSize(300, 200));
}

TEST_F(UiLibTest, RemoveLayoutEmptiesNestedLayouts)
{
    QWidget host;
    auto outer = new QVBoxLayout(&host);
    // A QPointer turns null when its object is deleted, so it can be checked after the call
    // without touching freed memory.
    QPointer<QLabel> top = new QLabel("top");
    outer->addWidget(top);
    auto inner = new QHBoxLayout;
    QPointer<QLabel> left = new QLabel("left");
    QPointer<QLabel> right = new QLabel("right");
    inner->addWidget(left);
    inner->addWidget(right);
    auto innermost = new QVBoxLayout;
    QPointer<QLabel> deep = new QLabel("deep");
    innermost->addWidget(deep);
    inner->addLayout(innermost);
    outer->addLayout(inner);
    outer->addStretch();

    // The labels must be gone when the call returns, as no events are processed before the checks.
    // The nested layouts and the stretch go too, and the outer layout is left empty on its host.
    UiLib::removeLayout(outer);
    EXPECT_EQ(outer->count(), 0);
    EXPECT_EQ(host.layout(), outer) << "the layout itself stays";
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(left.isNull());
    EXPECT_TRUE(right.isNull());
    EXPECT_TRUE(deep.isNull());
}

// The country code works in either case, and an empty or unknown code gives a null pixmap, which
// callers can test for.
TEST_F(UiLibTest, FlagsFromTheFlagPackage)
{
    EXPECT_TRUE(UiLib::getFlag(QString()).isNull());
    const QPixmap de = UiLib::getFlag("DE");
    ASSERT_FALSE(de.isNull()) << "famfamfam-flag-png: bash scripts/install-deps";
    EXPECT_EQ(de.size(), QSize(16, 11));
    EXPECT_EQ(UiLib::getFlag("de").toImage(), de.toImage());
    EXPECT_TRUE(UiLib::getFlag("QQ").isNull());
}

class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by its name, "open", at run time. It must therefore stay a
    // slot taking a single QUrl in a Q_OBJECT class, and the moc output has to be included in this
    // source file.
    void open(const QUrl& url) { urls << url; }
};

TEST_F(UiLibTest, OpenLinkForMailAndUrl)
{
    LinkRecorder recorder;
    // The handlers catch both schemes, so no mail program or browser is started by the test.
    QDesktopServices::setUrlHandler("mailto", &recorder, "open");
    QDesktopServices::setUrlHandler("https", &recorder, "open");

    UiLib::openLink("someone@example.org");
    UiLib::openLink("https://example.org/path?x=1");
    // Handlers are global and point to the local recorder. They are removed before the first
    // ASSERT, which would leave the test at once on failure and destroy the recorder while still
    // registered.
    QDesktopServices::unsetUrlHandler("mailto");
    QDesktopServices::unsetUrlHandler("https");

    ASSERT_EQ(recorder.urls.size(), 2);
    const QUrl mail = recorder.urls[0];
    EXPECT_EQ(mail.scheme(), "mailto");
    // An address without a scheme becomes a mailto link with the receiver in the query. The query
    // is decoded for the comparison because spaces and line breaks are percent-encoded in the URL.
    EXPECT_TRUE(mail.query(QUrl::FullyDecoded).startsWith("to=someone@example.org&subject=QuorvelGUI feedback"))
        << mail.toString().toStdString();
    EXPECT_TRUE(mail.query(QUrl::FullyDecoded).contains("body=Dear Sir,\n\n...\n\nThanks and best regards"));
    EXPECT_EQ(recorder.urls[1].toString(), "https://example.org/path?x=1");
}

TEST_F(UiLibTest, StylesAndSelectableLabels)
{
    QWidget w;
    // The same widget is used throughout, so each style must replace the one before, and
    // btnStyleNone and false must clear the sheet completely.
    UiLib::setButtonStyle(&w, UiLib::btnStyleRed);
    EXPECT_EQ(w.styleSheet(), "QWidget{background-color:darkred;color:white;padding:2px;margin:4px}");
    UiLib::setButtonStyle(&w, UiLib::btnStyleGreen);
    EXPECT_TRUE(w.styleSheet().contains("darkgreen"));
    UiLib::setButtonStyle(&w, UiLib::btnStyleNone);
    EXPECT_TRUE(w.styleSheet().isEmpty());
    UiLib::setRedBorderStyle(&w, true);
    EXPECT_EQ(w.styleSheet(), "border:1px solid red;");
    UiLib::setRedBorderStyle(&w, false);
    EXPECT_TRUE(w.styleSheet().isEmpty());

    QLabel* label = UiLib::createAccessibilyLabel("text", &w);
    EXPECT_EQ(label->parent(), &w);
    EXPECT_EQ(int(label->textInteractionFlags()), 13);
    EXPECT_EQ(UiLib::getFontName(0, false), "Arial");
    EXPECT_EQ(UiLib::getFontName(1, false), "Times New Roman");
}

TEST_F(UiLibTest, ColourPickerStoresSavesAndRepaints)
{
    ClickableLabel swatch;
    unsigned colour = 0xff112233u;
    const int saves = settings->count;
    // The answer is registered before colorPickup, because that call returns only once the dialog
    // is closed.
    qvgtest::whenShown<QColorDialog>([](QColorDialog* dialog) {
        EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
        EXPECT_EQ(dialog->currentColor(), QColor(0x11, 0x22, 0x33));
        dialog->setCurrentColor(QColor(1, 2, 3, 4));
        dialog->accept();
    });
    EXPECT_TRUE(UiLib::colorPickup(nullptr, &swatch, colour));
    // QColor takes red, green, blue, alpha, while the number holds alpha in its top byte: (1, 2,
    // 3, 4) becomes 0x04010203.
    EXPECT_EQ(colour, 0x04010203u);
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_EQ(swatch.palette().color(swatch.backgroundRole()), QColor(1, 2, 3, 4));

    // Rejecting the dialog must return false and leave the colour as it was, without another save.
    qvgtest::whenShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(UiLib::colorPickup(nullptr, &swatch, colour));
    EXPECT_EQ(colour, 0x04010203u);
    EXPECT_EQ(settings->count, saves + 1);
}

TEST_F(UiLibTest, TableAndSpacerHelpers)
{
    QStandardItemModel model(4, 2);
    QTableView view;
    view.setModel(&model);
    view.show();
    // The view has to be laid out first, so that the row and header heights summed below are the
    // real ones.
    QApplication::processEvents();
    UiLib::verticalResizeTableViewToContents(&view);
    int rows = 0;
    for (int i = 0; i < 4; ++i) rows += view.verticalHeader()->sectionSize(i);
    EXPECT_EQ(view.minimumHeight(),
              rows + view.horizontalHeader()->height() + view.horizontalScrollBar()->height());

    UiLib::setTableFont(&view, "Liberation Serif", 13);
    EXPECT_EQ(view.font().family(), "Liberation Serif");
    EXPECT_EQ(view.horizontalHeader()->font().pointSize(), 13);
    // Changing the size alone must keep the family set before, and the header follows the table in
    // both calls.
    UiLib::setTableFontSize(&view, 17);
    EXPECT_EQ(view.font().pointSize(), 17);
    EXPECT_EQ(view.font().family(), "Liberation Serif");
    EXPECT_EQ(view.horizontalHeader()->font().pointSize(), 17);

    // The spacer starts at 5 x 5, which neither result has, so both calls must really change it.
    // Hidden means 0 x 0 and fixed, so it takes no room in a layout.
    QSpacerItem spacer(5, 5);
    UiLib::showHorizontalSpacerItem(&spacer, true);
    EXPECT_EQ(spacer.sizeHint(), QSize(1, 1));
    EXPECT_EQ(spacer.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    UiLib::showHorizontalSpacerItem(&spacer, false);
    EXPECT_EQ(spacer.sizeHint(), QSize(0, 0));
    EXPECT_EQ(spacer.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    QWidget a, b;
    UiLib::setEnabledItems(false, {&a, &b});
    EXPECT_FALSE(a.isEnabled() || b.isEnabled());
    UiLib::setVisibleItems(true, {&a, &b});
    EXPECT_TRUE(a.isVisible() && b.isVisible());
}

TEST_F(UiLibTest, ArialAndTimesResolveToLiberation)
{
    // A QFont goes on reporting the family it was asked for; QFontInfo names the one really used.
    // Text widths and heights in a test depend on that font.
    EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans") << "fonts-liberation";
    EXPECT_EQ(QFontInfo(QFont("Times New Roman")).family(), "Liberation Serif");
}

}  // namespace

#include "uilib_test.moc"

namespace {

// A window whose content cannot fit the screen gets a scroll area when it is
// shown, and the content stays visible in it.
class FitOnScreenWindow : public QWidget {
protected:
    void showEvent(QShowEvent* event) override
    {
        // The content is rearranged before the base class handles the event, while the window is
        // on its way to being shown.
        UiLib::fitOnScreen(this);
        QWidget::showEvent(event);
    }
};

TEST_F(UiLibTest, ContentTooTallForTheScreenIsShownInAScrollArea)
{
    FitOnScreenWindow window;
    auto layout = new QVBoxLayout(&window);
    auto tall = new QLabel("tall", &window);
    // The height is taken from the screen the test runs on plus 400, so the content is too tall on
    // a screen of any size.
    tall->setMinimumHeight(window.screen()->availableGeometry().height() + 400);
    layout->addWidget(tall);
    window.show();
    EXPECT_TRUE(window.property("qvgScrolled").toBool());
    // isVisible() is true only if the parents are visible as well, so this also covers the scroll
    // area now around the label.
    EXPECT_TRUE(tall->isVisible());
}

}  // namespace

namespace {

// The share of a widget's pixels that are (nearly) black, as its window shows it.
double blackShare(QWidget* widget)
{
    QWidget* window = widget->window();
    // The window is grabbed and not the widget, because a see-through widget shows what lies
    // behind it and that is part of the picture to judge. mapTo gives the widget's place within
    // the window. The widget needs a size above zero, or the division below has no pixels to
    // divide by.
    const QImage image = window->grab(QRect(widget->mapTo(window, QPoint()), widget->size())).toImage();
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The limit of 40 out of 255 takes in nearly black shades besides pure black. The
            // panel colour used below has a grey value of about 199, far from it.
            if (qGray(image.pixel(x, y)) < 40) black++;
        }
    }
    return double(black) / (image.width() * image.height());
}

}  // namespace

// Boxes on a panel with the transparent sheets: neither an empty combo box,
// a filled one, an editable one nor a spin box turns into a black block
// (Fusion, the style of a desktop without its own, painted them black).
TEST_F(UiLibTest, BoxesUnderTheTransparentSheetsAreNotBlack)
{
    // The style belongs to this test, since setStyle doesn't take ownership. It is deleted after
    // the loop, when the panels and their boxes are already destroyed.
    QStyle* fusion = QStyleFactory::create("Fusion");
    ASSERT_NE(fusion, nullptr);
    for (const QString& sheet : {UiLib::transparentStyleSheet, UiLib::transparentComboBoxStyleSheet}) {
        QWidget panel;
        panel.setStyle(fusion);
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(220, 200, 150));
        panel.setPalette(palette);
        // The sheet on a part of the window, as the panels set it.
        auto part = new QWidget(&panel);
        // Style sheets pass down to child widgets, so the boxes added to this part get the sheet
        // while the panel keeps its plain painted background.
        part->setStyleSheet(sheet);
        (new QVBoxLayout(&panel))->addWidget(part);
        auto layout = new QVBoxLayout(part);
        auto empty = new QComboBox;
        auto filled = new QComboBox;
        filled->addItems({"tell", "say"});
        auto editable = new QComboBox;
        editable->setEditable(true);
        editable->addItem("freechess.org:5000");
        auto spin = new QSpinBox;
        spin->setSuffix("s");
        QList<QWidget*> boxes{empty, filled, editable, spin};
        for (QWidget* box : boxes) {
            // Unlike a sheet, a style set on the panel doesn't reach its children, so each box is
            // given Fusion itself.
            box->setStyle(fusion);
            layout->addWidget(box);
        }
        panel.resize(240, 160);
        panel.show();
        QCoreApplication::processEvents();
        for (QWidget* box : boxes) {
            // Text and arrows are dark too, so up to 15 percent is allowed; a box painted black
            // would be far above that.
            EXPECT_LT(blackShare(box), 0.15) << box->metaObject()->className() << " under " << sheet.toStdString();
        }
        // The open list is opaque: a see-through popup window is black.
        filled->showPopup();
        QCoreApplication::processEvents();
        // The open list lives in a window of its own, with no panel behind it. The ASSERT makes
        // sure that this popup is measured and not the panel again.
        QWidget* list = filled->view()->window();
        ASSERT_NE(list, &panel);
        EXPECT_LT(blackShare(list), 0.15);
        filled->hidePopup();
    }
    delete fusion;
}
