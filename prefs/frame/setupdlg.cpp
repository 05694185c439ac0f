/*
 * Shows the settings pages in a stack, with a filterable list beside it. The constructor builds
 * all pages at once; setupData() then turns them into sorted entries with a search text, and
 * setupList() fills the list from a set of page indices. Selecting a row leads to showItem(),
 * which switches the page and remembers it for the next dialog. A page is identified throughout by
 * its index in the stack, never by its row, since sorting and filtering move rows. The destructor
 * deletes the pages before it saves the settings.
 */
#include "prefs/frame/setupdlg.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "prefs/database/setupdbwidget.h"
#include "prefs/graphics/setupgraphicswidget.h"
#include "prefs/pages/setupappearancewidget.h"
#include "prefs/pages/setuparrowwidget.h"
#include "prefs/pages/setupchartwidget.h"
#include "prefs/pages/setupclockmovewidget.h"
#include "prefs/pages/setupengineinfowidget.h"
#include "prefs/pages/setupgeneralwidget.h"
#include "prefs/pages/setuplogwidget.h"
#include "prefs/pages/setupmovewidget.h"
#include "prefs/pages/setupopeningwidget.h"
#include "prefs/sound/setupsoundwidget.h"
#include "setup/engines/enginemanagementwidget.h"
#include "uikit/settings/settings.h"

// Static, so a dialog opened later in the same run returns to the last page. -1 means that none
// has been shown yet.
int SetupDlg::lastItemIndex = -1;

namespace {

// Marks the placeholder pages, so that setupData() can tell them from real ones.
const char* const emptyPageProperty = "qvgEmptyPage";

// The page is made without a parent; adding it to the stack gives it one.
template <class Page>
Page* makePage(const char* name)
{
    auto* page = new Page(nullptr);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

}  // namespace

SetupDlg::SetupDlg(QWidget* parent)
    : MyDialog(parent, "settingsdlg")
{
    setObjectName("SetupDlg");
    resize(538, 373);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    QMargins margins = layout->contentsMargins();
    margins.setTop(6);
    layout->setContentsMargins(margins);
    auto* left = new QVBoxLayout();
    left->setObjectName("verticalLayout");
    ui.filterLineEdit = new QLineEdit(this);
    ui.filterLineEdit->setObjectName("filterLineEdit");
    ui.filterLineEdit->setFixedWidth(200);
    ui.filterLineEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui.filterLineEdit->setClearButtonEnabled(true);
    ui.listWidget = new QListWidget(this);
    ui.listWidget->setObjectName("listWidget");
    ui.listWidget->setFixedWidth(200);
    ui.listWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ui.listWidget->setAlternatingRowColors(true);
    ui.listWidget->setIconSize(QSize(24, 24));
    ui.listWidget->setSpacing(4);
    left->addWidget(ui.filterLineEdit);
    left->addWidget(ui.listWidget);
    auto* right = new QVBoxLayout();
    right->setObjectName("verticalLayout_2");
    ui.titleLabel = new QLabel(this);
    ui.titleLabel->setObjectName("titleLabel");
    ui.titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont font = ui.titleLabel->font();
    font.setPointSize(20);
    font.setBold(true);
    font.setWeight(75);
    ui.titleLabel->setFont(font);
    ui.stackedWidget = new QStackedWidget(this);
    ui.stackedWidget->setObjectName("stackedWidget");
    ui.stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    right->addWidget(ui.titleLabel);
    right->addWidget(ui.stackedWidget);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // Every page at its index of the stack; an index whose page is not
    // built here holds an empty widget that the list leaves out.
    QWidget* pages[pageCount] = {};
    pages[0] = makePage<EngineManagementWidget>("enginePage");
    pages[1] = makePage<SetupOpeningWidget>("bookPage");
    // Kept under its own type as well, because its close signal is connected below; the log page
    // is handled the same way.
    auto* dbPage = makePage<SetupDbWidget>("dbPage");
    pages[2] = dbPage;
    pages[3] = makePage<SetupGeneralWidget>("generalPage");
    pages[4] = makePage<SetupAppearanceWidget>("appearancePage");
    pages[5] = makePage<SetupGraphicsWidget>("graphicsPage");
    pages[6] = makePage<SetupClockMoveWidget>("clockPage");
    pages[7] = makePage<SetupChartWidget>("chartPage");
    pages[8] = makePage<SetupArrowWidget>("arrowPage");
    pages[9] = makePage<SetupMoveWidget>("movePage");
    pages[10] = makePage<SetupEngineInfoWidget>("engineInfoPage");
    pages[11] = makePage<SetupSoundWidget>("soundPage");
    auto* logPage = makePage<SetupLogWidget>("logPage");
    pages[12] = logPage;
    for (QWidget* page : pages) {
        if (!page) {
            page = new QWidget();
            page->setProperty(emptyPageProperty, true);
        }
        ui.stackedWidget->addWidget(page);
    }
    connect(logPage, &SetupLogWidget::signalRequestClose, this, &QDialog::close);
    connect(dbPage, &SetupDbWidget::signalRequestClose, this, &QDialog::close);
    // The entry list is still empty here, so this sets only the window's own texts; setupData()
    // follows further down.
    languageChange();
    // Starts on the database page, which is always in allItemSet. The first setupList() call
    // therefore finds the current page listed and does not call showItem(), which would overwrite
    // lastItemIndex before it is used below.
    ui.stackedWidget->setCurrentIndex(std::min(2, ui.stackedWidget->count() - 1));

    connect(ui.listWidget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem* previous) {
                // When the list is cleared there is no current item; falling back to the previous
                // one keeps its page on show.
                QListWidgetItem* item = current ? current : previous;
                if (item) showItem(item->data(indexRole).toInt());
            });
    connect(ui.filterLineEdit, &QLineEdit::textChanged, this, [this] { onFilterTextChanged(); });

    ui.listWidget->setCurrentRow(-1);
    setupData();
    setupList(allItemSet);
    // On the first opening this picks the first page by title, not the page with index 0.
    if (lastItemIndex < 0 && !itemList.empty()) lastItemIndex = itemList.front().index;
    showItemByUpdatingList(lastItemIndex);
}

// Pages are deleted by hand because the base class would delete them only after this body, too
// late for values they store on destruction to be saved.
SetupDlg::~SetupDlg()
{
    // Cuts the list off first, so that no late selection change calls showItem() on a stack that
    // is being emptied.
    ui.listWidget->disconnect(this);
    // Pages that store values when they go do so first.
    while (ui.stackedWidget->count() > 0) {
        QWidget* page = ui.stackedWidget->widget(0);
        // removeWidget() does not delete the page, so the delete below is needed. The next page
        // moves to position 0, and the loop ends when none is left.
        ui.stackedWidget->removeWidget(page);
        delete page;
    }
    Settings::saveInstance();
}

void SetupDlg::languageChange()
{
    setWindowTitle(tr("Settings"));
    ui.filterLineEdit->setPlaceholderText(tr("Filter"));
    ui.titleLabel->clear();
    // Titles and search texts depend on the language, so existing entries are built again.
    if (!itemList.empty()) setupData();
}

void SetupDlg::setupData()
{
    itemList.clear();
    for (int i = 0; i < ui.stackedWidget->count(); ++i) {
        QWidget* page = ui.stackedWidget->widget(i);
        if (!page || page->property(emptyPageProperty).toBool()) continue;
        allItemSet.insert(i);
        QString text;
        colectSearchableString(page, text);
        // The search text is lower case to match the lowered filter text. The index stored here
        // survives the sort below.
        itemList.push_back(SetupItem{ i, page->windowTitle(), text.toLower(), page->windowIcon() });
    }
    std::sort(itemList.begin(), itemList.end(),
              [](const SetupItem& a, const SetupItem& b) { return a.title < b.title; });
}

// Walks the widget tree and gathers the texts of labels and buttons, check boxes and radio buttons
// included, and window titles. Labels and buttons end the descent; children that are not widgets,
// such as layouts, add nothing. Each text ends with a line break, so a search cannot match across
// two neighbouring texts.
void SetupDlg::colectSearchableString(const QObject* object, QString& text)
{
    if (auto* label = qobject_cast<const QLabel*>(object)) {
        if (!label->text().isEmpty()) text += label->text() + "\n";
        return;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(object)) {
        if (!button->text().isEmpty()) text += button->text() + "\n";
        return;
    }
    auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget) return;
    if (!widget->windowTitle().isEmpty()) text += widget->windowTitle() + "\n";
    for (const QObject* child : widget->children()) colectSearchableString(child, text);
}

// Rebuilds the list with the entries whose index is in the set, keeping title order. An empty set
// empties the list and leaves the page as it is.
void SetupDlg::setupList(const QSet<int>& set)
{
    ui.listWidget->clear();
    for (const SetupItem& item : itemList) {
        if (!set.contains(item.index)) continue;
        auto* listItem = new QListWidgetItem(item.title);
        if (!item.icon.isNull()) listItem->setIcon(item.icon);
        listItem->setData(indexRole, item.index);
        ui.listWidget->addItem(listItem);
    }
    if (set.isEmpty() || set.contains(ui.stackedWidget->currentIndex())) return;
    // The page on show was filtered out, so a matching one replaces it. QSet has no order, so this
    // need not be the first row.
    showItem(*set.begin());
}

// Ignores an index outside the stack, so lastItemIndex is set only to pages that exist.
void SetupDlg::showItem(int index)
{
    if (index < 0 || index >= ui.stackedWidget->count()) return;
    lastItemIndex = index;
    ui.stackedWidget->setCurrentIndex(index);
    ui.titleLabel->setText(ui.stackedWidget->widget(index)->windowTitle());
}

void SetupDlg::showItemByUpdatingList(int index)
{
    for (int row = 0; row < ui.listWidget->count(); ++row) {
        if (ui.listWidget->item(row)->data(indexRole).toInt() == index) {
            // Changing the current row emits currentItemChanged, and that shows the page. An index
            // not in the list, -1 included, changes nothing.
            ui.listWidget->setCurrentRow(row);
            return;
        }
    }
}

// A single letter does not start a filter, but does narrow or widen one already on. Typing "c"
// does nothing, "cl" filters, deleting back to "c" filters by "c", and clearing the field restores
// the full list. Added spaces at the ends change nothing.
void SetupDlg::onFilterTextChanged()
{
    const QString text = ui.filterLineEdit->text().trimmed().toLower();
    if (text == filterString) return;
    if (filterString.isEmpty() && text.size() < 2) return;
    filter(text);
}

void SetupDlg::filter(const QString& text)
{
    filterString = text;
    if (text.isEmpty()) {
        setupList(allItemSet);
        return;
    }
    QSet<int> found;
    for (const SetupItem& item : itemList) {
        if (item.searchString.contains(text)) found.insert(item.index);
    }
    setupList(found);
}
