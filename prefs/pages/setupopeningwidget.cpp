/*
 * Builds the preferences page for tablebase folders, bubbles and opening books, and passes each
 * edit on: folder lists and playing switches go to quorvel::GameMng and gameMng, bubble sizes and
 * colours to the settings. The constructor fixes the order: widgets first, then texts, then stored
 * values, and only then the signal connections, so that filling the controls does not count as
 * editing. An edit of either folder field saves the game manager and then asks WindowServices to
 * reload the tables. The all-in-one switch decides whether adjudication has a row of its own.
 */
#include "prefs/pages/setupopeningwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>
#include <shared_mutex>

#include "app/dialogs/windowservices.h"
#include "book/syzygy/syzygytablebase.h"
#include "game/mng/analysisgamemng.h"
#include "prefs/books/bookmngwidget.h"
#include "prefs/pages/pagestore.h"
#include "prefs/syzygy/syzygyinfodlg.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

QFrame* openingFrame(QWidget* parent, const char* name)
{
    auto* frame = named<QFrame>(parent, name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QLabel* boldLabel(QWidget* parent, const char* name)
{
    auto* label = named<QLabel>(parent, name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QComboBox* bubbleSizeBox(QWidget* parent, const char* name)
{
    auto* box = named<QComboBox>(parent, name);
    // Three blank entries reserve the rows, and languageChange fills in their texts by index.
    // Renaming rows in place keeps the selected index when the language changes.
    box->addItems({QString(), QString(), QString()});
    box->setMinimumWidth(100);
    return box;
}

// A path box and its information button in one field.
QWidget* folderField(QWidget* parent, const char* name, PathEditWidget*& box, QToolButton*& info,
                     const char* boxName, const char* infoName)
{
    // box and info are references to the caller's pointers and are set before the container is
    // returned, so one call yields three widgets. Both have the container as parent, so hiding the
    // container hides them together.
    auto* field = named<QWidget>(parent, name);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    box = named<PathEditWidget>(field, boxName);
    box->browseMode = 2;
    info = named<QToolButton>(field, infoName);
    info->setIcon(IconLookup::icon(":/info@2x.png"));
    row->addWidget(box, 1);
    row->addWidget(info);
    return field;
}

}  // namespace

SetupOpeningWidget::SetupOpeningWidget(QWidget* parent)
    : TheWidgetDialog(true, parent, "setupopeningdlg")
{
    // buildForm has to come first, since the later steps use ui pointers that are null until then.
    // read runs before connectControls because setChecked and setCurrentIndex emit their signals
    // when the value differs; connected earlier, merely opening the page could save and send
    // events.
    buildForm();
    languageChange();
    read();
    ui.bookMngWidget->setPurpose(false);
    connectControls();
    setupUI();
    // Each opening used to register the tables again, which rebuilt the
    // registry (losing its checksum results) and held tablebase probes of
    // running games meanwhile: only a folder list that changed is loaded.
    if (!tablebasesRegistered(quorvel::GameMng::getSyzygyPathForAdjudication())) updateSyzygyAdjudicationPath();
}

SetupOpeningWidget::~SetupOpeningWidget()
{
    // The check box still exists here: Qt deletes child widgets in a base class destructor, which
    // runs after this body.
    if (Settings* s = Settings::instance) s->bubble_opening_2nd_para = ui.bubble2ndParaCheckBox->isChecked() ? 1 : 0;
}

void SetupOpeningWidget::buildForm()
{
    setObjectName("SetupOpeningWidget");
    setWindowIcon(IconLookup::icon(":/book@2x.png"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);

    ui.egtbFrame = openingFrame(this, "egtbFrame");
    auto* egtb = new QFormLayout(ui.egtbFrame);
    egtb->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    egtb->setHorizontalSpacing(6);
    egtb->setVerticalSpacing(2);
    egtb->setContentsMargins(4, 4, 4, 4);
    ui.label_3 = boldLabel(ui.egtbFrame, "label_3");
    ui.syzygyAllInOneCheckBox = named<QCheckBox>(ui.egtbFrame, "syzygyAllInOneCheckBox");
    egtb->addRow(ui.label_3, ui.syzygyAllInOneCheckBox);
    ui.egtbPathLabel = named<QLabel>(ui.egtbFrame, "egtbPathLabel");
    egtb->addRow(ui.egtbPathLabel, folderField(ui.egtbFrame, "egtbPathRow", ui.egtbPathEditWidget, ui.syzygyInfoBtn,
                                               "egtbPathEditWidget", "syzygyInfoBtn"));
    ui.adjustEgtbPathLabel = named<QLabel>(ui.egtbFrame, "adjustEgtbPathLabel");
    // The container is kept as well, since setupUI shows and hides this row. The engines'
    // container goes straight to the layout because its row stays visible in both modes.
    ui.adjustEgtbPathRow = folderField(ui.egtbFrame, "adjustEgtbPathRow", ui.adjustEgtbPathEditWidget,
                                       ui.adjustSyzygyInfoBtn, "adjustEgtbPathEditWidget", "adjustSyzygyInfoBtn");
    egtb->addRow(ui.adjustEgtbPathLabel, ui.adjustEgtbPathRow);
    ui.syzygyTipLabel = named<QLabel>(ui.egtbFrame, "syzygyTipLabel");
    QFont italic = ui.syzygyTipLabel->font();
    italic.setItalic(true);
    ui.syzygyTipLabel->setFont(italic);
    egtb->addRow(QString(), ui.syzygyTipLabel);
    ui.label_7 = named<QLabel>(ui.egtbFrame, "label_7");
    ui.egtbBubbleSizeComboBox = bubbleSizeBox(ui.egtbFrame, "egtbBubbleSizeComboBox");
    ui.label_2 = named<QLabel>(ui.egtbFrame, "label_2");
    ui.winBubbleColorLabel = named<ClickableLabel>(ui.egtbFrame, "winBubbleColorLabel");
    ui.label_5 = named<QLabel>(ui.egtbFrame, "label_5");
    ui.drawBubbleColorLabel = named<ClickableLabel>(ui.egtbFrame, "drawBubbleColorLabel");
    ui.label_6 = named<QLabel>(ui.egtbFrame, "label_6");
    ui.loseBubbleColorLabel = named<ClickableLabel>(ui.egtbFrame, "loseBubbleColorLabel");
    egtb->addRow(ui.label_7, formrows::row({ui.egtbBubbleSizeComboBox, ui.label_2, ui.winBubbleColorLabel, ui.label_5,
                                            ui.drawBubbleColorLabel, ui.label_6, ui.loseBubbleColorLabel}));
    layout->addWidget(ui.egtbFrame);

    ui.openingFrame = openingFrame(this, "openingFrame");
    auto* openingLayout = new QVBoxLayout(ui.openingFrame);
    openingLayout->setSpacing(6);
    openingLayout->setContentsMargins(2, 2, 2, 2);
    auto* opening = new QFormLayout();
    opening->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui.label = boldLabel(ui.openingFrame, "label");
    ui.openingCheckBox = named<QCheckBox>(ui.openingFrame, "openingCheckBox");
    opening->addRow(ui.label, ui.openingCheckBox);
    ui.label_4 = named<QLabel>(ui.openingFrame, "label_4");
    ui.bubbleSizeComboBox = bubbleSizeBox(ui.openingFrame, "bubbleSizeComboBox");
    ui.label_8 = named<QLabel>(ui.openingFrame, "label_8");
    ui.bubbleColorLabel = named<ClickableLabel>(ui.openingFrame, "bubbleColorLabel");
    ui.bubble2ndParaCheckBox = named<QCheckBox>(ui.openingFrame, "bubble2ndParaCheckBox");
    opening->addRow(ui.label_4,
                    formrows::row({ui.bubbleSizeComboBox, ui.label_8, ui.bubbleColorLabel, ui.bubble2ndParaCheckBox}));
    openingLayout->addLayout(opening);
    ui.bookMngWidget = named<BookMngWidget>(ui.openingFrame, "bookMngWidget");
    // A minimum below the editor's own would let its rows be squeezed.
    ui.bookMngWidget->setMinimumSize(ui.bookMngWidget->minimumSizeHint().expandedTo(QSize(100, 100)));
    openingLayout->addWidget(ui.bookMngWidget, 1);
    // Only this frame has a stretch factor, so extra height goes to the openings section and,
    // inside it, to the book list.
    layout->addWidget(ui.openingFrame, 1);

    for (ClickableLabel* swatch : {ui.winBubbleColorLabel, ui.drawBubbleColorLabel, ui.loseBubbleColorLabel,
                                   ui.bubbleColorLabel}) {
        swatch->setFixedSize(48, 20);
        swatch->setFrameShape(QFrame::Box);
    }
}

void SetupOpeningWidget::languageChange()
{
    setWindowTitle(tr("Books & EGTBs"));
    ui.label_3->setText(tr("Syzygy folders:"));
    ui.syzygyAllInOneCheckBox->setText(tr("Same for both engines and adjudication"));
    ui.adjustEgtbPathLabel->setText(tr("For adjudication:"));
    ui.label_7->setText(tr("Bubble size:"));
    ui.label_4->setText(tr("Bubble size:"));
    const QStringList sizes = {tr("Small"), tr("Medium"), tr("Large")};
    // Index i is also the number kept in the settings: with 1 stored, read selects the second row,
    // Medium. Reordering the names would change the meaning of saved values, and a fourth name
    // would find no row to fill.
    for (int i = 0; i < sizes.size(); ++i) {
        ui.egtbBubbleSizeComboBox->setItemText(i, sizes[i]);
        ui.bubbleSizeComboBox->setItemText(i, sizes[i]);
    }
    ui.label_2->setText(tr("win color:"));
    ui.winBubbleColorLabel->setToolTip(tr("Winning color"));
    ui.label_5->setText(tr("draw color:"));
    ui.drawBubbleColorLabel->setToolTip(tr("Draw color"));
    ui.label_6->setText(tr("loss color:"));
    ui.loseBubbleColorLabel->setToolTip(tr("Losing color"));
    ui.label->setText(tr("Openings:"));
    ui.openingCheckBox->setText(tr("Auto play opening book moves"));
    ui.label_8->setText(tr("color:"));
    ui.bubble2ndParaCheckBox->setText(tr("Show 2nd param"));
    ui.syzygyTipLabel->setText(tr("Multi folders, separated by %1").arg(":"));
    // The text depends on the mode, and setupUI sets it by the same rule. Change both together, or
    // a language change and a toggle will leave different words.
    ui.egtbPathLabel->setText(quorvel::GameMng::egtbAllInOneMode ? tr("Folders:") : tr("For engines:"));
}

void SetupOpeningWidget::read()
{
    ui.egtbPathEditWidget->setCheckBox(quorvel::GameMng::egtbMode);
    ui.egtbPathEditWidget->setPath(QString::fromStdString(quorvel::GameMng::getSyzygyPathForEngines()));
    ui.adjustEgtbPathEditWidget->setCheckBox(quorvel::GameMng::egtbdjudicationMode);
    ui.adjustEgtbPathEditWidget->setPath(QString::fromStdString(quorvel::GameMng::getSyzygyAdjudicationPath()));
    ui.syzygyAllInOneCheckBox->setChecked(quorvel::GameMng::egtbAllInOneMode);
    ui.openingCheckBox->setChecked(gameMng.bookMng.mode);
    const Settings* s = Settings::instance;
    // The values above come from the game manager and are shown even without settings. Without
    // them the size boxes stay on their first row and the swatches get no colour here.
    if (!s) return;
    ui.egtbBubbleSizeComboBox->setCurrentIndex(s->bubble_size_egtb);
    ui.bubbleSizeComboBox->setCurrentIndex(s->bubble_size_opening);
    ui.winBubbleColorLabel->setColor(s->bubble_color_egtb_win, true);
    ui.drawBubbleColorLabel->setColor(s->bubble_color_egtb_draw, true);
    ui.loseBubbleColorLabel->setColor(s->bubble_color_egtb_lose, true);
    ui.bubbleColorLabel->setColor(s->bubble_color_opening, true);
    ui.bubble2ndParaCheckBox->setChecked(s->bubble_opening_2nd_para != 0);
}

void SetupOpeningWidget::connectControls()
{
    using pagestore::pickColour;
    using pagestore::store;
    connect(ui.egtbPathEditWidget, &PathEditWidget::signalEditingFinished, this,
            &SetupOpeningWidget::enginesFolderEdited);
    connect(ui.adjustEgtbPathEditWidget, &PathEditWidget::signalEditingFinished, this,
            &SetupOpeningWidget::adjudicationFolderEdited);
    connect(ui.syzygyAllInOneCheckBox, &QCheckBox::toggled, this, &SetupOpeningWidget::allInOneToggled);
    for (QToolButton* info : {ui.syzygyInfoBtn, ui.adjustSyzygyInfoBtn}) {
        connect(info, &QToolButton::clicked, this, [this] {
            // The dialog lives on the stack of this lambda, so runDialog must not return before it
            // is closed. Both buttons open the same dialog.
            SyzygyInfoDlg dlg(this);
            prompts::runDialog(&dlg);
        });
    }
    connect(ui.openingCheckBox, &QCheckBox::toggled, this, [](bool on) {
        // The mode is set before the save so that the save can include it, and the event goes out
        // last, when listeners can already read the new value.
        gameMng.bookMng.mode = on;
        gameMng.save();
        CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    });
    const int bubble = CustomEventType::bubbleChanged;
    connect(ui.bubbleSizeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [bubble](int index) { store(&Settings::bubble_size_opening, index, bubble); });
    connect(ui.egtbBubbleSizeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [bubble](int index) { store(&Settings::bubble_size_egtb, index, bubble); });
    // Pointers to members let one loop serve all four colours: each pair names the label and the
    // settings field it edits. A further swatch needs an entry here and a setColor call in read.
    const std::pair<ClickableLabel*, unsigned Settings::*> swatches[] = {
        {ui.bubbleColorLabel, &Settings::bubble_color_opening},
        {ui.winBubbleColorLabel, &Settings::bubble_color_egtb_win},
        {ui.drawBubbleColorLabel, &Settings::bubble_color_egtb_draw},
        {ui.loseBubbleColorLabel, &Settings::bubble_color_egtb_lose},
    };
    for (const auto& [swatch, member] : swatches) {
        // The init captures are needed because C++17 does not let a lambda capture structured
        // bindings by name. They also copy both pointers, which matters because the array is local
        // and a click comes after this function has returned.
        connect(swatch, &ClickableLabel::clicked, this,
                [this, swatch = swatch, member = member, bubble] { pickColour(this, swatch, member, bubble); });
    }
    // Kept in memory only: the next save of the settings writes it.
    connect(ui.bubble2ndParaCheckBox, &QCheckBox::toggled, this, [bubble](bool on) {
        if (Settings::instance) Settings::instance->bubble_opening_2nd_para = on ? 1 : 0;
        CustomEventMng::doEmitCustomEvent(bubble, 0);
    });
}

void SetupOpeningWidget::setupUI()
{
    // Runs from the constructor and after a toggle, so it has to work in both directions: true
    // hides the adjudication row, false brings it back, and the first label follows.
    const bool allInOne = quorvel::GameMng::egtbAllInOneMode;
    ui.adjustEgtbPathLabel->setVisible(!allInOne);
    ui.adjustEgtbPathRow->setVisible(!allInOne);
    ui.egtbPathLabel->setText(allInOne ? tr("Folders:") : tr("For engines:"));
}

void SetupOpeningWidget::newFileSelected(QLineEdit* edit)
{
    if (edit) pagestore::keep(&Settings::book_path, edit->text());
}

void SetupOpeningWidget::enginesFolderEdited()
{
    quorvel::GameMng::egtbMode = ui.egtbPathEditWidget->isCheckedCheckBox();
    quorvel::GameMng::setSyzygyPath(ui.egtbPathEditWidget->getPath().toStdString());
    gameMng.save();
    // The call passes no folders, so the new path has to be in place before it. Adjudication can
    // share this list when the all-in-one switch is on, which is why an edit for the engines
    // reloads as well.
    updateSyzygyAdjudicationPath();
}

void SetupOpeningWidget::adjudicationFolderEdited()
{
    // Read once and written to two switches, so that the saved preference and the one running
    // games use agree after an edit.
    const bool adjudicate = ui.adjustEgtbPathEditWidget->isCheckedCheckBox();
    quorvel::GameMng::egtbdjudicationMode = adjudicate;
    // Running games read the switch from here.
    quorvel::GameConfig::egtbAdjudicationMode = adjudicate;
    quorvel::GameMng::setSyzygyAdjudicationPath(ui.adjustEgtbPathEditWidget->getPath().toStdString());
    gameMng.save();
    updateSyzygyAdjudicationPath();
}

void SetupOpeningWidget::allInOneToggled(bool on)
{
    // setupUI reads this static flag and takes no argument, so the flag has to be set before that
    // call. The path in the hidden row is left as it is and shows again when the mode is switched
    // off.
    quorvel::GameMng::egtbAllInOneMode = on;
    gameMng.save();
    setupUI();
}

void SetupOpeningWidget::updateSyzygyAdjudicationPath()
{
    // Without a WindowServices object the request is dropped. The constructor compares the folders
    // again the next time the page is created.
    if (WindowServices::instance) WindowServices::instance->reloadTablebases();
}

bool SetupOpeningWidget::tablebasesRegistered(const std::string& folders)
{
    // try_to_lock returns at once, so building the page does not wait for a load in progress. The
    // shared lock lasts until the function returns and so covers the comparison.
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex(), std::try_to_lock);
    // owns_lock is tested first, so the registry's string is read only under the lock. Folder
    // lists are compared as text: /a:/b against /b:/a counts as different and leads to a reload.
    return lock.owns_lock() && folders == Tablebase::syzygyPathString;
}
