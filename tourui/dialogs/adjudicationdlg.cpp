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
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int step, const QString& suffix)
{
    auto box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

}  // namespace

AdjudicationDlg::AdjudicationDlg(QWidget* parent) : MyDialog(parent, QString())
{
    resize(585, 583);
    buildForm();

    // Filled before any handler is connected: opening the dialog saves nothing.
    reset(tourMng.getGameConfig());

    auto bindSpin = [this](QSpinBox* box, int32_t quorvel::GameConfig::*field) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, field](int value) { store([field, value](quorvel::GameConfig& c) { c.*field = value; }); });
    };
    bindSpin(adjudicationMaxGameLengthSpinBox, &quorvel::GameConfig::drawIfGameLengthOver);
    bindSpin(drawStartPlySpinBox, &quorvel::GameConfig::scoreDrawFromPly);
    bindSpin(drawRangePlySpinBox, &quorvel::GameConfig::scoreDrawPlyRange);
    bindSpin(drawScoreSpinBox, &quorvel::GameConfig::scoreDrawScoreRange);
    bindSpin(resignRangePlySpinBox, &quorvel::GameConfig::scoreResignPlyRange);
    bindSpin(resignScoreSpinBox, &quorvel::GameConfig::scoreResignScore);
    bindSpin(resignMaterialSpinBox, &quorvel::GameConfig::scoreResignMaterial);
    connect(resignMaterialComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { store([index](quorvel::GameConfig& c) { c.scoreResignMaterialMode = index; }); });
    connect(drawModeCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { store([on](quorvel::GameConfig& c) { c.scoreDrawMode = on; }); });
    connect(resignModeCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { store([on](quorvel::GameConfig& c) { c.scoreResignMode = on; }); });
    for (QRadioButton* button : {oneSideRadioButton, twoSideRadioButton}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            const bool oneSide = oneSideRadioButton->isChecked();
            store([oneSide](quorvel::GameConfig& c) { c.scoreResignOneSide = oneSide; });
        });
    }

    connect(resetBtn, &QPushButton::clicked, this, [this] {
        const quorvel::GameConfig defaults;
        tourMng.setGameConfig(defaults);
        reset(defaults);
        tourMng.save();
    });

    egtbPathEditWidget->setCheckBox(quorvel::GameMng::egtbdjudicationMode);
    egtbPathEditWidget->setPath(QString::fromStdString(quorvel::GameMng::getSyzygyPathForAdjudication()));
    egtbPathEditWidget->setPathEditable(false);
    egtbPathEditWidget->browseMode = 2;
    connect(egtbPathEditWidget, &PathEditWidget::signalEditingFinished, this, &AdjudicationDlg::tablebaseSwitched);

    Settings* settings = Settings::instance;
    const int server = settings ? settings->tour_adjudicationServer : 0;
    (server <= 0 ? noServerRB : server == 1 ? chessdbRB : lichessRB)->setChecked(true);
    const QList<QRadioButton*> servers{noServerRB, chessdbRB, lichessRB};
    for (int i = 0; i < servers.size(); ++i) {
        connect(servers[i], &QRadioButton::toggled, this, [i](bool checked) {
            if (!checked || !Settings::instance) return;
            Settings::instance->tour_adjudicationServer = i;
            Settings::instance->save();
        });
    }
    timeoutDoubleSpinBox->setValue((settings ? settings->tour_adjudicationTimeout : 2000) / 1000.0);
    connect(timeoutDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [](double seconds) {
        if (!Settings::instance) return;
        // Rounded: 0.2 s is 199.99... ms in binary.
        Settings::instance->tour_adjudicationTimeout = static_cast<int>(std::lround(seconds * 1000.0));
        Settings::instance->save();
    });

    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    size_t tables = 0;
    {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        tables = Tablebase::syzygyInfoVec.size();
    }
    syzygyInfoLabel->setText(
        tr("(%1 men, %2 endgames)").arg(Tablebase::SyzygyTablebase::TB_LARGEST.load()).arg(static_cast<int>(tables)));
    languageChange();
}

template <class F>
void AdjudicationDlg::store(F change)
{
    quorvel::GameConfig config = tourMng.getGameConfig();
    change(config);
    tourMng.setGameConfig(config);
    tourMng.save();
}

void AdjudicationDlg::tablebaseSwitched()
{
    const bool on = egtbPathEditWidget->isCheckedCheckBox();
    quorvel::GameMng::egtbdjudicationMode = on;
    quorvel::GameConfig::egtbAdjudicationMode = on;
    if (on && !tourMng.bookMng.existPath(quorvel::chessVariant, quorvel::GameMng::getSyzygyAdjudicationPath())) {
        auto book = new quorvel::EgtbBook;
        if (!tourMng.bookMng.add(book)) delete book;
    }
    gameMng.save();
}

void AdjudicationDlg::reset(const quorvel::GameConfig& c)
{
    adjudicationMaxGameLengthSpinBox->setValue(c.drawIfGameLengthOver);
    drawModeCheckBox->setChecked(c.scoreDrawMode);
    drawStartPlySpinBox->setValue(c.scoreDrawFromPly);
    drawRangePlySpinBox->setValue(c.scoreDrawPlyRange);
    drawScoreSpinBox->setValue(c.scoreDrawScoreRange);
    resignModeCheckBox->setChecked(c.scoreResignMode);
    (c.scoreResignOneSide ? oneSideRadioButton : twoSideRadioButton)->setChecked(true);
    resignRangePlySpinBox->setValue(c.scoreResignPlyRange);
    resignScoreSpinBox->setValue(c.scoreResignScore);
    resignMaterialComboBox->setCurrentIndex(c.scoreResignMaterialMode);
    resignMaterialSpinBox->setValue(c.scoreResignMaterial);
}

void AdjudicationDlg::buildForm()
{
    auto layout = new QVBoxLayout(this);
    auto addText = [this](QWidget* w, const char* text) {
        texts.emplace_back(w, text);
        return w;
    };
    auto newLabel = [this, &addText](const char* text) {
        return static_cast<QLabel*>(addText(new QLabel(this), text));
    };

    auto lengthRow = new QHBoxLayout;
    QLabel* lengthLabel = newLabel(QT_TR_NOOP("Draw if game length exceeds:"));
    adjudicationMaxGameLengthSpinBox = spinBox(this, "adjudicationMaxGameLengthSpinBox", 0, 99999, 10, tr(" plies"));
    const QString lengthTip = tr("set 0 to ignore, draw when game lengths exceed");
    lengthLabel->setToolTip(lengthTip);
    adjudicationMaxGameLengthSpinBox->setToolTip(lengthTip);
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(adjudicationMaxGameLengthSpinBox);
    lengthRow->addStretch();
    layout->addLayout(lengthRow);

    // By endgame tablebases.
    auto egtbGroup = new QGroupBox(this);
    addText(egtbGroup, QT_TR_NOOP("By endgame tablebases:"));
    auto egtbLayout = new QFormLayout(egtbGroup);
    syzygyLabel = newLabel(QT_TR_NOOP("Syzygy Folders:"));
    egtbPathEditWidget = new PathEditWidget(egtbGroup);
    egtbPathEditWidget->setObjectName("egtbPathEditWidget");
    egtbLayout->addRow(syzygyLabel, egtbPathEditWidget);
    auto serverRow = new QHBoxLayout;
    noServerRB = static_cast<QRadioButton*>(addText(new QRadioButton(egtbGroup), QT_TR_NOOP("none")));
    chessdbRB = static_cast<QRadioButton*>(addText(new QRadioButton(egtbGroup), QT_TR_NOOP("Chessdb")));
    lichessRB = static_cast<QRadioButton*>(addText(new QRadioButton(egtbGroup), QT_TR_NOOP("Lichess")));
    auto serverGroup = new QButtonGroup(this);
    for (QRadioButton* b : {noServerRB, chessdbRB, lichessRB}) {
        serverGroup->addButton(b);
        serverRow->addWidget(b);
    }
    serverRow->addWidget(newLabel(QT_TR_NOOP("timeout:")));
    timeoutDoubleSpinBox = new QDoubleSpinBox(egtbGroup);
    timeoutDoubleSpinBox->setObjectName("timeoutDoubleSpinBox");
    timeoutDoubleSpinBox->setDecimals(1);
    timeoutDoubleSpinBox->setMinimum(0.2);
    timeoutDoubleSpinBox->setMaximum(600.0);
    timeoutDoubleSpinBox->setSuffix("s");
    serverRow->addWidget(timeoutDoubleSpinBox);
    serverRow->addStretch();
    egtbLayout->addRow(newLabel(QT_TR_NOOP("Online severs:")), serverRow);
    syzygyInfoLabel = new QLabel(egtbGroup);
    syzygyInfoLabel->setObjectName("syzygyInfoLabel");
    egtbLayout->addRow(QString(), syzygyInfoLabel);
    layout->addWidget(egtbGroup);

    // Draw by engine scores.
    auto drawGroup = new QGroupBox(this);
    addText(drawGroup, QT_TR_NOOP("Draw by engine scores:"));
    auto drawLayout = new QFormLayout(drawGroup);
    drawModeCheckBox = static_cast<QCheckBox*>(addText(new QCheckBox(drawGroup), QT_TR_NOOP("mode")));
    drawModeCheckBox->setObjectName("drawModeCheckBox");
    drawLayout->addRow(drawModeCheckBox);
    QLabel* startLabel = newLabel(QT_TR_NOOP("Work from ply:"));
    drawStartPlySpinBox = spinBox(drawGroup, "drawStartPlySpinBox", 0, 99999, 1, QString());
    startLabel->setToolTip(tr("Start checking from this ply"));
    drawStartPlySpinBox->setToolTip(startLabel->toolTip());
    drawLayout->addRow(startLabel, drawStartPlySpinBox);
    QLabel* drawRangeLabel = newLabel(QT_TR_NOOP("Ply range:"));
    drawRangeLabel->setToolTip(tr("Check in ply range"));
    drawRangePlySpinBox = spinBox(drawGroup, "drawRangePlySpinBox", 1, 99999, 1, QString());
    drawRangePlySpinBox->setToolTip(tr("Check draw in the range"));
    drawLayout->addRow(drawRangeLabel, drawRangePlySpinBox);
    drawScoreSpinBox = spinBox(drawGroup, "drawScoreSpinBox", 0, 1000000, 1, tr(" centipawn"));
    auto scoreRow = new QHBoxLayout;
    scoreRow->addWidget(drawScoreSpinBox);
    scoreRow->addWidget(newLabel(QT_TR_NOOP("check as [-range, range]")));
    scoreRow->addStretch();
    drawLayout->addRow(newLabel(QT_TR_NOOP("Score range:")), scoreRow);
    layout->addWidget(drawGroup);

    // Resign by engine scores.
    auto resignGroup = new QGroupBox(this);
    addText(resignGroup, QT_TR_NOOP("Resign by engine scores:"));
    auto resignLayout = new QFormLayout(resignGroup);
    resignModeCheckBox = static_cast<QCheckBox*>(addText(new QCheckBox(resignGroup), QT_TR_NOOP("mode")));
    resignModeCheckBox->setObjectName("resignModeCheckBox");
    resignLayout->addRow(resignModeCheckBox);
    resignScoreSpinBox = spinBox(resignGroup, "resignScoreSpinBox", -1000000, -1, 10, tr(" centipawn"));
    auto thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(resignScoreSpinBox);
    thresholdRow->addWidget(newLabel(QT_TR_NOOP("score must be negative, check as < score")));
    thresholdRow->addStretch();
    resignLayout->addRow(newLabel(QT_TR_NOOP("Score threshold:")), thresholdRow);
    resignRangePlySpinBox = spinBox(resignGroup, "resignRangePlySpinBox", 1, 99999, 1, QString());
    resignRangePlySpinBox->setToolTip(tr("Check resign in the range"));
    resignLayout->addRow(newLabel(QT_TR_NOOP("Ply range:")), resignRangePlySpinBox);
    auto sideRow = new QHBoxLayout;
    oneSideRadioButton = static_cast<QRadioButton*>(addText(new QRadioButton(resignGroup), QT_TR_NOOP("Last side")));
    oneSideRadioButton->setObjectName("oneSideRadioButton");
    twoSideRadioButton = static_cast<QRadioButton*>(addText(new QRadioButton(resignGroup), QT_TR_NOOP("Two sides")));
    twoSideRadioButton->setObjectName("twoSideRadioButton");
    auto sideGroup = new QButtonGroup(this);
    sideGroup->addButton(oneSideRadioButton);
    sideGroup->addButton(twoSideRadioButton);
    sideRow->addWidget(oneSideRadioButton);
    sideRow->addWidget(twoSideRadioButton);
    sideRow->addStretch();
    resignLayout->addRow(newLabel(QT_TR_NOOP("Side:")), sideRow);
    resignMaterialComboBox = new QComboBox(resignGroup);
    resignMaterialComboBox->setObjectName("resignMaterialComboBox");
    resignMaterialComboBox->addItems({QString(), QString(), QString()});
    resignMaterialComboBox->setToolTip(tr("Use combine with score threshold"));
    resignMaterialSpinBox = spinBox(resignGroup, "resignMaterialSpinBox", 1, 99, 1, tr(" pawn"));
    auto materialRow = new QHBoxLayout;
    materialRow->addWidget(resignMaterialComboBox);
    materialRow->addWidget(resignMaterialSpinBox);
    QLabel* matValLabel = newLabel(QT_TR_NOOP("(Ref: Q: 9, R: 5, B: 3, N: 3, P: 1)"));
    matValLabel->setObjectName("matValLabel");
    materialRow->addWidget(matValLabel);
    materialRow->addStretch();
    resignLayout->addRow(newLabel(QT_TR_NOOP("Lost material:")), materialRow);
    layout->addWidget(resignGroup);

    auto buttons = new QHBoxLayout;
    resetBtn = static_cast<QPushButton*>(addText(new QPushButton(this), QT_TR_NOOP("Reset to defaults")));
    resetBtn->setObjectName("resetBtn");
    okBtn = static_cast<QPushButton*>(addText(new QPushButton(this), QT_TR_NOOP("OK")));
    okBtn->setObjectName("okBtn");
    buttons->addStretch();
    buttons->addWidget(resetBtn);
    buttons->addWidget(okBtn);
    layout->addLayout(buttons);
}

void AdjudicationDlg::languageChange()
{
    setWindowTitle(tr("Adjudication Configuration"));
    for (const auto& entry : texts) {
        const QString text = tr(entry.second);
        if (auto label = qobject_cast<QLabel*>(entry.first)) label->setText(text);
        else if (auto button = qobject_cast<QAbstractButton*>(entry.first)) button->setText(text);
        else if (auto group = qobject_cast<QGroupBox*>(entry.first)) group->setTitle(text);
    }
    const int material = resignMaterialComboBox->currentIndex();
    resignMaterialComboBox->setItemText(0, tr("Ignored"));
    resignMaterialComboBox->setItemText(1, tr("And"));
    resignMaterialComboBox->setItemText(2, tr("Or"));
    resignMaterialComboBox->setCurrentIndex(material);
    adjustSize();
}
