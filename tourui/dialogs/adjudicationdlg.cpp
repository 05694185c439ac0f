/*
 * Builds the adjudication form, fills it from the tournament's game configuration and writes each
 * edit back as soon as it is made. Most fields follow one path: a widget signal calls store, which
 * copies the current configuration, changes one field, hands the copy to tourMng and saves. The
 * tablebase switch instead goes through tablebaseSwitched to static flags and gameMng, and the
 * server and timeout go to the Settings instance. The constructor must build the form, fill it and
 * only then connect handlers, because setValue on a connected box would run store. Visible texts
 * arrive last, through languageChange, from the list that buildForm collects.
 */
#include "tourui/dialogs/adjudicationdlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "book/tablebase/egtbbook.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/gameconfig.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// The range has to be set before any value: a fresh QSpinBox covers 0 to 99, so a later
// setValue(500) would be cut to 99. The name becomes part of the widget through named, and the
// parent owns the box.
QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int step)
{
    auto box = named<QSpinBox>(parent, name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

}  // namespace

AdjudicationDlg::AdjudicationDlg(QWidget* parent) : MyDialog(parent, QString())
{
    resize(585, 583);
    buildForm();

    // Filled before any handler is connected: opening the dialog saves nothing.
    reset(tourMng.getGameConfig());

    // Ties a box to one integer field through a pointer to member, so a single handler body serves
    // all seven boxes. The inner lambda captures field and value by copy, since the parameters of
    // bindSpin are gone by the time the signal fires.
    auto bindSpin = [this](QSpinBox* box, int32_t quorvel::GameConfig::*field) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, field](int value) { store([field, value](quorvel::GameConfig& c) { c.*field = value; }); });
    };
    bindSpin(ui.adjudicationMaxGameLengthSpinBox, &quorvel::GameConfig::drawIfGameLengthOver);
    bindSpin(ui.drawStartPlySpinBox, &quorvel::GameConfig::scoreDrawFromPly);
    bindSpin(ui.drawRangePlySpinBox, &quorvel::GameConfig::scoreDrawPlyRange);
    bindSpin(ui.drawScoreSpinBox, &quorvel::GameConfig::scoreDrawScoreRange);
    bindSpin(ui.resignRangePlySpinBox, &quorvel::GameConfig::scoreResignPlyRange);
    bindSpin(ui.resignScoreSpinBox, &quorvel::GameConfig::scoreResignScore);
    bindSpin(ui.resignMaterialSpinBox, &quorvel::GameConfig::scoreResignMaterial);
    // The list index itself is the stored mode: 0 is Ignored, 1 is And, 2 is Or. Reordering the
    // items would change the meaning of saved configurations.
    connect(ui.resignMaterialComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { store([index](quorvel::GameConfig& c) { c.scoreResignMaterialMode = index; }); });
    // The two mode boxes listen to clicked, which only a user action emits. A setChecked from
    // reset therefore stores nothing by itself.
    connect(ui.drawModeCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { store([on](quorvel::GameConfig& c) { c.scoreDrawMode = on; }); });
    connect(ui.resignModeCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { store([on](quorvel::GameConfig& c) { c.scoreResignMode = on; }); });
    // Both buttons share one handler that reads the state of the first, so it does not matter
    // which was clicked. Clicking the button that is already chosen just stores the same value
    // again.
    for (QRadioButton* button : {ui.oneSideRadioButton, ui.twoSideRadioButton}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            const bool oneSide = ui.oneSideRadioButton->isChecked();
            store([oneSide](quorvel::GameConfig& c) { c.scoreResignOneSide = oneSide; });
        });
    }

    // The defaults are stored before the form is refilled. The spin boxes are connected by now, so
    // each value that changes in reset runs store, which starts from the stored configuration;
    // with the defaults already there, those writes change nothing. The mode boxes and side
    // buttons send no clicked signal from reset, so their defaults reach the configuration only
    // through this setGameConfig.
    connect(ui.resetBtn, &QPushButton::clicked, this, [this] {
        const quorvel::GameConfig defaults;
        tourMng.setGameConfig(defaults);
        reset(defaults);
        tourMng.save();
    });

    // The tablebase row is filled before its signal is connected, so showing the current state
    // cannot run tablebaseSwitched and add a book.
    ui.egtbPathEditWidget->setCheckBox(quorvel::GameMng::egtbdjudicationMode);
    ui.egtbPathEditWidget->setPath(QString::fromStdString(quorvel::GameMng::getSyzygyPathForAdjudication()));
    ui.egtbPathEditWidget->setPathEditable(false);
    ui.egtbPathEditWidget->browseMode = 2;
    connect(ui.egtbPathEditWidget, &PathEditWidget::signalEditingFinished, this, &AdjudicationDlg::tablebaseSwitched);

    Settings* settings = Settings::instance;
    // Without a Settings instance the form shows no server and 2.0 seconds. A stored value of 0 or
    // less selects none, 1 selects Chessdb, and 2 or more selects Lichess.
    const int server = settings ? settings->tour_adjudicationServer : 0;
    (server <= 0 ? ui.noServerRB : server == 1 ? ui.chessdbRB : ui.lichessRB)->setChecked(true);
    // The position in this list is the number written to the settings, so it has to agree with the
    // choice made just above: none 0, Chessdb 1, Lichess 2.
    const QList<QRadioButton*> servers{ui.noServerRB, ui.chessdbRB, ui.lichessRB};
    for (int i = 0; i < servers.size(); ++i) {
        // Changing the server toggles two buttons, the one going off and the one coming on. Only
        // the checked one saves, so a switch from none to Lichess writes 2 once and never 0.
        connect(servers[i], &QRadioButton::toggled, this, [i](bool checked) {
            if (!checked || !Settings::instance) return;
            Settings::instance->tour_adjudicationServer = i;
            Settings::instance->save();
        });
    }
    // Settings hold milliseconds while the box shows seconds: 2000 becomes 2.0. The value is set
    // before the connect, so a stored 2040, shown as 2.0, is not rewritten merely by opening the
    // dialog.
    ui.timeoutDoubleSpinBox->setValue((settings ? settings->tour_adjudicationTimeout : 2000) / 1000.0);
    connect(ui.timeoutDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [](double seconds) {
        if (!Settings::instance) return;
        // Rounded: 0.2 s is 199.99... ms in binary.
        Settings::instance->tour_adjudicationTimeout = static_cast<int>(std::lround(seconds * 1000.0));
        Settings::instance->save();
    });

    connect(ui.okBtn, &QPushButton::clicked, this, &QDialog::accept);
    languageChange();
}

// Starts from a fresh copy of the whole configuration each time, so a change to one field keeps
// the values stored by earlier edits. The template can stay in this file, below its uses, because
// it is private and instantiated only here.
template <class F>
void AdjudicationDlg::store(F change)
{
    quorvel::GameConfig config = tourMng.getGameConfig();
    change(config);
    tourMng.setGameConfig(config);
    tourMng.save();
}

// Copies the check box into both static flags, which must agree. Switching on also makes sure
// bookMng has an entry for the adjudication path; switching off leaves an existing entry in place.
void AdjudicationDlg::tablebaseSwitched()
{
    const bool on = ui.egtbPathEditWidget->isCheckedCheckBox();
    quorvel::GameMng::egtbdjudicationMode = on;
    quorvel::GameConfig::egtbAdjudicationMode = on;
    // The path test keeps repeated switching from adding a second book for the same variant and
    // path.
    if (on && !tourMng.bookMng.existPath(quorvel::chessVariant, quorvel::GameMng::getSyzygyAdjudicationPath())) {
        auto book = new quorvel::EgtbBook;
        // A refused book still belongs to this function and is deleted here; an accepted one must
        // not be.
        if (!tourMng.bookMng.add(book)) delete book;
    }
    gameMng.save();
}

// Only moves values into widgets and never writes the configuration itself; whether anything is
// stored depends on the handlers connected at that moment. Spin boxes clamp what they get, so a
// resign score of 0 would show as -1, the top of its range. For the side, the wanted button is
// switched on and its group switches the other off.
void AdjudicationDlg::reset(const quorvel::GameConfig& c)
{
    ui.adjudicationMaxGameLengthSpinBox->setValue(c.drawIfGameLengthOver);
    ui.drawModeCheckBox->setChecked(c.scoreDrawMode);
    ui.drawStartPlySpinBox->setValue(c.scoreDrawFromPly);
    ui.drawRangePlySpinBox->setValue(c.scoreDrawPlyRange);
    ui.drawScoreSpinBox->setValue(c.scoreDrawScoreRange);
    ui.resignModeCheckBox->setChecked(c.scoreResignMode);
    (c.scoreResignOneSide ? ui.oneSideRadioButton : ui.twoSideRadioButton)->setChecked(true);
    ui.resignRangePlySpinBox->setValue(c.scoreResignPlyRange);
    ui.resignScoreSpinBox->setValue(c.scoreResignScore);
    ui.resignMaterialComboBox->setCurrentIndex(c.scoreResignMaterialMode);
    ui.resignMaterialSpinBox->setValue(c.scoreResignMaterial);
}

void AdjudicationDlg::buildForm()
{
    auto layout = new QVBoxLayout(this);
    // Remembers the widget with its untranslated text and returns it with its own type, so a call
    // can wrap a creation and still be assigned to a typed form field. No text is set here. The
    // pointer is kept, not the characters, so the text must be a string literal.
    auto texted = [this](auto* w, const char* text) {
        texts.emplace_back(w, text);
        return w;
    };
    // Labels start as children of the dialog; adding them to a group's layout moves them under
    // that group. QT_TR_NOOP around the literals marks them for the translation tools but leaves
    // them untranslated, as tr needs the source text later.
    auto newLabel = [this, &texted](const char* text, const char* name = "") {
        return texted(named<QLabel>(this, name), text);
    };

    auto lengthRow = new QHBoxLayout;
    ui.lengthLabel = newLabel(QT_TR_NOOP("Draw if game length exceeds:"), "lengthLabel");
    // Zero is allowed because it turns the length rule off, as the tooltip tells the user.
    ui.adjudicationMaxGameLengthSpinBox = spinBox(this, "adjudicationMaxGameLengthSpinBox", 0, 99999, 10);
    lengthRow->addWidget(ui.lengthLabel);
    lengthRow->addWidget(ui.adjudicationMaxGameLengthSpinBox);
    lengthRow->addStretch();
    layout->addLayout(lengthRow);

    // By endgame tablebases.
    auto egtbGroup = new QGroupBox(this);
    texted(egtbGroup, QT_TR_NOOP("By endgame tablebases:"));
    auto egtbLayout = new QFormLayout(egtbGroup);
    ui.syzygyLabel = newLabel(QT_TR_NOOP("Syzygy Folders:"), "syzygyLabel");
    ui.egtbPathEditWidget = named<PathEditWidget>(egtbGroup, "egtbPathEditWidget");
    egtbLayout->addRow(ui.syzygyLabel, ui.egtbPathEditWidget);
    auto serverRow = new QHBoxLayout;
    ui.noServerRB = texted(named<QRadioButton>(egtbGroup, "noServerRB"), QT_TR_NOOP("none"));
    ui.chessdbRB = texted(named<QRadioButton>(egtbGroup, "chessdbRB"), QT_TR_NOOP("Chessdb"));
    ui.lichessRB = texted(named<QRadioButton>(egtbGroup, "lichessRB"), QT_TR_NOOP("Lichess"));
    auto serverGroup = new QButtonGroup(this);
    for (QRadioButton* b : {ui.noServerRB, ui.chessdbRB, ui.lichessRB}) {
        serverGroup->addButton(b);
        serverRow->addWidget(b);
    }
    serverRow->addWidget(newLabel(QT_TR_NOOP("timeout:")));
    ui.timeoutDoubleSpinBox = named<QDoubleSpinBox>(egtbGroup, "timeoutDoubleSpinBox");
    // One decimal gives steps of 100 ms, and the limits keep the stored timeout between 200 and
    // 600000 ms.
    ui.timeoutDoubleSpinBox->setDecimals(1);
    ui.timeoutDoubleSpinBox->setMinimum(0.2);
    ui.timeoutDoubleSpinBox->setMaximum(600.0);
    ui.timeoutDoubleSpinBox->setSuffix("s");
    serverRow->addWidget(ui.timeoutDoubleSpinBox);
    serverRow->addStretch();
    egtbLayout->addRow(newLabel(QT_TR_NOOP("Online severs:")), serverRow);
    // Stays empty here: languageChange composes its text from the loaded table counts, so it is
    // not entered in the texts list.
    ui.syzygyInfoLabel = named<QLabel>(egtbGroup, "syzygyInfoLabel");
    egtbLayout->addRow(QString(), ui.syzygyInfoLabel);
    layout->addWidget(egtbGroup);

    // Draw by engine scores.
    auto drawGroup = new QGroupBox(this);
    texted(drawGroup, QT_TR_NOOP("Draw by engine scores:"));
    auto drawLayout = new QFormLayout(drawGroup);
    ui.drawModeCheckBox = texted(named<QCheckBox>(drawGroup, "drawModeCheckBox"), QT_TR_NOOP("mode"));
    drawLayout->addRow(ui.drawModeCheckBox);
    ui.startLabel = newLabel(QT_TR_NOOP("Work from ply:"), "startLabel");
    ui.drawStartPlySpinBox = spinBox(drawGroup, "drawStartPlySpinBox", 0, 99999, 1);
    drawLayout->addRow(ui.startLabel, ui.drawStartPlySpinBox);
    ui.drawRangeLabel = newLabel(QT_TR_NOOP("Ply range:"), "drawRangeLabel");
    ui.drawRangePlySpinBox = spinBox(drawGroup, "drawRangePlySpinBox", 1, 99999, 1);
    drawLayout->addRow(ui.drawRangeLabel, ui.drawRangePlySpinBox);
    ui.drawScoreSpinBox = spinBox(drawGroup, "drawScoreSpinBox", 0, 1000000, 1);
    auto scoreRow = new QHBoxLayout;
    scoreRow->addWidget(ui.drawScoreSpinBox);
    scoreRow->addWidget(newLabel(QT_TR_NOOP("check as [-range, range]")));
    scoreRow->addStretch();
    drawLayout->addRow(newLabel(QT_TR_NOOP("Score range:")), scoreRow);
    layout->addWidget(drawGroup);

    // Resign by engine scores.
    auto resignGroup = new QGroupBox(this);
    texted(resignGroup, QT_TR_NOOP("Resign by engine scores:"));
    auto resignLayout = new QFormLayout(resignGroup);
    ui.resignModeCheckBox = texted(named<QCheckBox>(resignGroup, "resignModeCheckBox"), QT_TR_NOOP("mode"));
    resignLayout->addRow(ui.resignModeCheckBox);
    // The maximum of -1 keeps the threshold negative, so neither zero nor a positive score can be
    // entered.
    ui.resignScoreSpinBox = spinBox(resignGroup, "resignScoreSpinBox", -1000000, -1, 10);
    auto thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(ui.resignScoreSpinBox);
    thresholdRow->addWidget(newLabel(QT_TR_NOOP("score must be negative, check as < score")));
    thresholdRow->addStretch();
    resignLayout->addRow(newLabel(QT_TR_NOOP("Score threshold:")), thresholdRow);
    ui.resignRangePlySpinBox = spinBox(resignGroup, "resignRangePlySpinBox", 1, 99999, 1);
    resignLayout->addRow(newLabel(QT_TR_NOOP("Ply range:")), ui.resignRangePlySpinBox);
    auto sideRow = new QHBoxLayout;
    ui.oneSideRadioButton = texted(named<QRadioButton>(resignGroup, "oneSideRadioButton"), QT_TR_NOOP("Last side"));
    ui.twoSideRadioButton = texted(named<QRadioButton>(resignGroup, "twoSideRadioButton"), QT_TR_NOOP("Two sides"));
    // The group makes the two sides exclusive, which reset relies on when it checks just one of
    // them.
    auto sideGroup = new QButtonGroup(this);
    sideGroup->addButton(ui.oneSideRadioButton);
    sideGroup->addButton(ui.twoSideRadioButton);
    sideRow->addWidget(ui.oneSideRadioButton);
    sideRow->addWidget(ui.twoSideRadioButton);
    sideRow->addStretch();
    resignLayout->addRow(newLabel(QT_TR_NOOP("Side:")), sideRow);
    ui.resignMaterialComboBox = named<QComboBox>(resignGroup, "resignMaterialComboBox");
    // Three empty items reserve the indexes 0 to 2, so reset can select one before languageChange
    // names them. setItemText on a missing index would do nothing.
    ui.resignMaterialComboBox->addItems({QString(), QString(), QString()});
    ui.resignMaterialSpinBox = spinBox(resignGroup, "resignMaterialSpinBox", 1, 99, 1);
    auto materialRow = new QHBoxLayout;
    materialRow->addWidget(ui.resignMaterialComboBox);
    materialRow->addWidget(ui.resignMaterialSpinBox);
    QLabel* matValLabel = newLabel(QT_TR_NOOP("(Ref: Q: 9, R: 5, B: 3, N: 3, P: 1)"), "matValLabel");
    materialRow->addWidget(matValLabel);
    materialRow->addStretch();
    resignLayout->addRow(newLabel(QT_TR_NOOP("Lost material:")), materialRow);
    layout->addWidget(resignGroup);

    auto buttons = new QHBoxLayout;
    ui.resetBtn = texted(named<QPushButton>(this, "resetBtn"), QT_TR_NOOP("Reset to defaults"));
    ui.okBtn = texted(named<QPushButton>(this, "okBtn"), QT_TR_NOOP("OK"));
    buttons->addStretch();
    buttons->addWidget(ui.resetBtn);
    buttons->addWidget(ui.okBtn);
    layout->addLayout(buttons);
}

// Sets every visible text again from its source string, so it can run repeatedly. It needs the
// form built, and it changes no stored value.
void AdjudicationDlg::languageChange()
{
    setWindowTitle(tr("Adjudication Configuration"));
    for (const auto& entry : texts) {
        const QString text = tr(entry.second);
        // QAbstractButton covers the push buttons, radio buttons and check boxes together.
        // QGroupBox is no button and takes a title, so it has its own branch.
        if (auto label = qobject_cast<QLabel*>(entry.first)) label->setText(text);
        else if (auto button = qobject_cast<QAbstractButton*>(entry.first)) button->setText(text);
        else if (auto group = qobject_cast<QGroupBox*>(entry.first)) group->setTitle(text);
    }
    // The index is kept over the renaming. Setting an index that is already current emits no
    // signal, so a language change does not run store.
    const int material = ui.resignMaterialComboBox->currentIndex();
    ui.resignMaterialComboBox->setItemText(0, tr("Ignored"));
    ui.resignMaterialComboBox->setItemText(1, tr("And"));
    ui.resignMaterialComboBox->setItemText(2, tr("Or"));
    ui.resignMaterialComboBox->setCurrentIndex(material);
    const QString lengthTip = tr("set 0 to ignore, draw when game lengths exceed");
    ui.lengthLabel->setToolTip(lengthTip);
    ui.adjudicationMaxGameLengthSpinBox->setToolTip(lengthTip);
    ui.adjudicationMaxGameLengthSpinBox->setSuffix(tr(" plies"));
    ui.startLabel->setToolTip(tr("Start checking from this ply"));
    ui.drawStartPlySpinBox->setToolTip(ui.startLabel->toolTip());
    ui.drawRangeLabel->setToolTip(tr("Check in ply range"));
    ui.drawRangePlySpinBox->setToolTip(tr("Check draw in the range"));
    ui.drawScoreSpinBox->setSuffix(tr(" centipawn"));
    ui.resignScoreSpinBox->setSuffix(tr(" centipawn"));
    ui.resignRangePlySpinBox->setToolTip(tr("Check resign in the range"));
    ui.resignMaterialComboBox->setToolTip(tr("Use combine with score threshold"));
    ui.resignMaterialSpinBox->setSuffix(tr(" pawn"));
    // The registry is read under a shared lock, held only for the size; the label is built after
    // the lock is released.
    size_t tables = 0;
    {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        tables = Tablebase::syzygyInfoVec.size();
    }
    // With a largest table of 5 men and 145 entries the label reads "(5 men, 145 endgames)".
    ui.syzygyInfoLabel->setText(
        tr("(%1 men, %2 endgames)").arg(Tablebase::SyzygyTablebase::TB_LARGEST.load()).arg(static_cast<int>(tables)));
    // Translated texts differ in width, so the window is fitted to its contents again.
    adjustSize();
}
