/*
 * Drives the export from the GUI side: it builds the form, takes the game on the preview board and
 * draws its positions, at most one per timer turn, for a GifExportJob that makes the frames and
 * writes the file. The process button acts by `state`: 0 starts a job, 1 stops it, 2 goes back to
 * 0. startJob() fixes the range and starts the job before the first timer turn; renderNextPly()
 * re-arms the timer until the last ply is handed over. The job's thread also writes `state`, hence
 * the atomic; the rest of its result is posted to jobEnded() on the GUI thread.
 */
#include "dialogs/gifexport/createanimatedgifdlg.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "app/dialogs/windowservices.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "core/board/historyline.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "panels/boardview/boardviewpicturesource.h"
#include "panels/boardview/boardviews.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// Pictures the job may have waiting before the GUI renders the next ply.
constexpr int maxBacklog = 3;

}  // namespace

CreateAnimatedGifDlg::CreateAnimatedGifDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    ui.pgnPathEditWidget->showCheckBox(false);
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->setSavingKey("path/gif");

    connect(ui.currentBtn, &QPushButton::clicked, this, &CreateAnimatedGifDlg::on_currentBtn_clicked);
    connect(ui.pasteBtn, &QPushButton::clicked, this, &CreateAnimatedGifDlg::on_pasteBtn_clicked);
    connect(ui.processBtn, &QPushButton::clicked, this, &CreateAnimatedGifDlg::on_processBtn_clicked);
    connect(ui.cancelBtn, &QPushButton::clicked, this, &CreateAnimatedGifDlg::on_cancelBtn_clicked);
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, &CreateAnimatedGifDlg::updateUI);
    connect(this, &CreateAnimatedGifDlg::signalWorkDone, this, &CreateAnimatedGifDlg::updateUI);
    // Single-shot, so renderNextPly() decides at each turn whether and when another follows;
    // simply not restarting the timer ends the rendering.
    renderTimer.setSingleShot(true);
    connect(&renderTimer, &QTimer::timeout, this, &CreateAnimatedGifDlg::renderNextPly);

    languageChange();
    showMainGame();
    ui.infoLabel->clear();
    // languageChange() has already run updateUI(), but before the preview was given a game. This
    // second run judges the board now shown.
    updateUI();
}

CreateAnimatedGifDlg::~CreateAnimatedGifDlg()
{
    renderTimer.stop();
    // stop() only asks. The wait makes sure that the job's callback, which writes `state` and uses
    // `this`, has returned before the members are destroyed.
    job.stop();
    job.wait();
}

void CreateAnimatedGifDlg::buildForm()
{
    auto label = [this](const char* name) { return named<QLabel>(this, name); };
    auto title = [&label](const char* name) {
        QLabel* l = label(name);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        return l;
    };
    auto spinBox = [this](const char* name, int lowest, int highest, int value) {
        QSpinBox* box = named<QSpinBox>(this, name);
        // The range comes before the value because a spin box clamps its value to the current
        // range: with Qt's default of 0 to 99, a value of 1000 set first would end up as 99.
        box->setRange(lowest, highest);
        box->setValue(value);
        return box;
    };
    resize(746, 533);

    auto layout = new QVBoxLayout(this);
    ui.splitter = named<QSplitter>(this, "splitter", Qt::Horizontal);
    layout->addWidget(ui.splitter, 1);

    ui.parameterPane = named<QWidget>(ui.splitter, "parameterPane");
    auto paneLayout = new QVBoxLayout(ui.parameterPane);
    auto form = new QFormLayout;
    paneLayout->addLayout(form);

    ui.inputLabel = title("inputLabel");
    form->addRow(ui.inputLabel);

    ui.sourceLabel = label("sourceLabel");
    auto sourceRow = new QHBoxLayout;
    ui.currentBtn = named<QPushButton>(this, "currentBtn");
    ui.pasteBtn = named<QPushButton>(this, "pasteBtn");
    for (QPushButton* button : {ui.currentBtn, ui.pasteBtn}) {
        // Push buttons in a dialog are auto-default, so Enter could press one of these when it has
        // the focus; switched off, Enter is left to the process button, the dialog's default.
        button->setAutoDefault(false);
        sourceRow->addWidget(button);
    }
    sourceRow->addStretch();
    form->addRow(ui.sourceLabel, sourceRow);

    ui.pgnLabel = label("pgnLabel");
    ui.pgnPathEditWidget = named<PathEditWidget>(this, "pgnPathEditWidget");
    form->addRow(ui.pgnLabel, ui.pgnPathEditWidget);

    ui.parasLabel = title("parasLabel");
    form->addRow(ui.parasLabel);

    ui.rangeLabel = label("rangeLabel");
    ui.allCheckBox = named<QCheckBox>(this, "allCheckBox");
    ui.allCheckBox->setChecked(true);
    form->addRow(ui.rangeLabel, ui.allCheckBox);

    auto fromToRow = new QHBoxLayout;
    ui.fromLabel = label("fromLabel");
    // Both boxes count plies, with 0 as the position before the first move. The upper limit of
    // 1000 need not match the game: startJob() cuts the end to the number of moves.
    ui.fromSpinBox = spinBox("fromSpinBox", 0, 1000, 0);
    ui.toLabel = label("toLabel");
    ui.toSpinBox = spinBox("toSpinBox", 0, 1000, 1000);
    fromToRow->addWidget(ui.fromLabel);
    fromToRow->addWidget(ui.fromSpinBox);
    fromToRow->addWidget(ui.toLabel);
    fromToRow->addWidget(ui.toSpinBox);
    fromToRow->addStretch();
    form->addRow(QString(), fromToRow);

    ui.delayLabel = label("delayLabel");
    ui.delaySpinBox = spinBox("delaySpinBox", 10, 100000, 1000);
    form->addRow(ui.delayLabel, ui.delaySpinBox);

    ui.colorLabel = label("colorLabel");
    auto colourRow = new QHBoxLayout;
    ui.colorRB = named<QRadioButton>(this, "colorRB");
    ui.grayRB = named<QRadioButton>(this, "grayRB");
    ui.colorRB->setChecked(true);
    colourRow->addWidget(ui.colorRB);
    colourRow->addWidget(ui.grayRB);
    colourRow->addStretch();
    form->addRow(ui.colorLabel, colourRow);

    ui.heightLabel = label("heightLabel");
    ui.heightSpinBox = spinBox("heightSpinBox", 20, 4000, 720);
    form->addRow(ui.heightLabel, ui.heightSpinBox);

    ui.outputLabel = title("outputLabel");
    form->addRow(ui.outputLabel);

    ui.saveLabel = label("saveLabel");
    ui.pathEditWidget = named<PathEditWidget>(this, "pathEditWidget");
    ui.pathEditWidget->browseMode = 0;
    form->addRow(ui.saveLabel, ui.pathEditWidget);

    ui.infoLabel = label("infoLabel");
    ui.infoLabel->setWordWrap(true);
    paneLayout->addWidget(ui.infoLabel);
    paneLayout->addStretch();

    auto previewPane = named<QWidget>(ui.splitter, "previewPane");
    auto previewLayout = new QVBoxLayout(previewPane);
    ui.previewLabel = label("previewLabel");
    ui.boardWidget = named<EmbededBoardGifViewWidget>(previewPane, "boardWidget");
    ui.boardWidget->setMinimumSize(200, 200);
    ui.textLabel = label("textLabel");
    ui.textLabel->setMinimumHeight(200);
    previewLayout->addWidget(ui.previewLabel);
    previewLayout->addWidget(ui.boardWidget, 1);
    previewLayout->addWidget(ui.textLabel);

    for (QLabel* l : {ui.inputLabel, ui.sourceLabel, ui.pgnLabel, ui.parasLabel, ui.rangeLabel, ui.fromLabel,
                      ui.toLabel, ui.delayLabel, ui.colorLabel, ui.heightLabel, ui.outputLabel, ui.saveLabel,
                      ui.infoLabel, ui.previewLabel, ui.textLabel}) {
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    }

    auto buttons = new QHBoxLayout;
    ui.processBtn = named<QPushButton>(this, "processBtn");
    ui.processBtn->setDefault(true);
    ui.cancelBtn = named<QPushButton>(this, "cancelBtn");
    buttons->addStretch();
    buttons->addWidget(ui.processBtn);
    buttons->addWidget(ui.cancelBtn);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void CreateAnimatedGifDlg::languageChange()
{
    setWindowTitle(tr("Create Animated GIF from a game"));
    ui.inputLabel->setText(tr("Input"));
    ui.sourceLabel->setText(tr("Source:"));
    ui.currentBtn->setText(tr("Current"));
    ui.pasteBtn->setText(tr("Paste"));
    ui.pgnLabel->setText(tr("PGN file:"));
    ui.parasLabel->setText(tr("Paras"));
    ui.rangeLabel->setText(tr("Range:"));
    ui.allCheckBox->setText(tr("all moves"));
    ui.fromLabel->setText(tr("from:"));
    ui.toLabel->setText(tr("to:"));
    ui.delayLabel->setText(tr("Delay:"));
    ui.delaySpinBox->setSuffix(tr(" ms"));
    ui.colorLabel->setText(tr("Color:"));
    ui.colorRB->setText(tr("color"));
    ui.grayRB->setText(tr("gray"));
    ui.heightLabel->setText(tr("Image height:"));
    ui.heightSpinBox->setSuffix(tr("px"));
    ui.outputLabel->setText(tr("Output"));
    ui.saveLabel->setText(tr("Save to file:"));
    ui.previewLabel->setText(tr("Game preview"));
    ui.textLabel->clear();
    ui.cancelBtn->setText(tr("Cancel"));
    // The process button's text depends on the job's state, so it is set in updateUI() and not
    // with the fixed texts above.
    updateUI();
}

void CreateAnimatedGifDlg::showMainGame()
{
    // Without a main game the preview keeps the board it already has.
    if (quorvel::Game* game = WindowServices::currentMainGame()) ui.boardWidget->showBoard(game->getBoard(), -1);
}

void CreateAnimatedGifDlg::on_currentBtn_clicked(bool)
{
    showMainGame();
}

void CreateAnimatedGifDlg::on_pasteBtn_clicked(bool)
{
    std::unique_ptr<quorvel::BoardCore> empty(quorvel::Game::createBoard(quorvel::chessVariant));
    ui.boardWidget->showBoard(empty.get(), -1);
}

void CreateAnimatedGifDlg::on_cancelBtn_clicked(bool)
{
    accept();
}

std::vector<int> CreateAnimatedGifDlg::previewMoves() const
{
    Scene* scene = ui.boardWidget->scene();
    quorvel::Game* game = scene ? scene->getGame() : nullptr;
    std::vector<int> records;
    // The main line is worked out inside the callback, so the history is read under the board's
    // lock; only the resulting indices leave it.
    quorvel::withBoardLocked(game ? game->getBoard() : nullptr,
                             [&records](const quorvel::BoardCore& b) { records = quorvel::historyMainLine(b.histList); });
    return records;
}

void CreateAnimatedGifDlg::showMsg(const QString& text, bool error)
{
    UiLib::showMsg(ui.infoLabel, text, error ? MsgType::error : MsgType::success);
}

void CreateAnimatedGifDlg::updateUI()
{
    // The texts may be set while the form is still being built.
    if (!ui.processBtn || !ui.pathEditWidget) return;
    const int now = state.load();
    ui.processBtn->setText(now == 0 ? tr("Process") : now == 1 ? tr("Stop") : tr("Done"));
    // Widget 0 is the parameter pane. It is disabled while a job runs, so the path and the options
    // cannot change under it; the process button lies outside the splitter and stays usable for
    // Stop.
    ui.splitter->widget(0)->setEnabled(now != 1);

    const bool hasMoves = ui.boardWidget->scene() && !previewMoves().empty();
    const bool hasPath = !ui.pathEditWidget->getPath().isEmpty();
    QString msg;
    if (!hasMoves) msg = tr("Current game has no move");
    if (!hasPath) {
        if (!msg.isEmpty()) msg += "\n";
        msg += tr("GIF path is empty");
    }
    ui.processBtn->setEnabled(hasPath && hasMoves);
    // This replaces whatever the info label showed, even when nothing is wrong and `msg` is empty.
    // A message that has to stay must be shown after updateUI(), as jobEnded() does.
    UiLib::showMsg(ui.infoLabel, msg, MsgType::error);
}

void CreateAnimatedGifDlg::on_processBtn_clicked(bool)
{
    switch (state.load()) {
    case 0:
        startJob();
        break;
    case 1:
        stopJob();
        break;
    default:
        // A finished or stopped job needs one press to return to idle; only the next press starts
        // a new one.
        state = 0;
        updateUI();
        break;
    }
}

void CreateAnimatedGifDlg::startJob()
{
    Scene* scene = ui.boardWidget->scene();
    const QString path = ui.pathEditWidget->getPath();
    if (!scene || path.isEmpty()) {
        // Nothing to make: the job ends at once.
        state = 2;
        updateUI();
        return;
    }
    // The indices are taken once, here, and renderNextPly() looks up every ply of the job in this
    // copy.
    moveRecords = previewMoves();
    const int plies = static_cast<int>(moveRecords.size());
    const int first = ui.allCheckBox->isChecked() ? 0 : ui.fromSpinBox->value();
    // Ply 0 counts as a frame, so a 40-move game with all moves chosen runs from 0 to 40 and gives
    // 41 frames. With 10 to 1000 chosen, the end is cut to 40, which gives 31 frames.
    const int last = ui.allCheckBox->isChecked() ? plies : std::min(plies, ui.toSpinBox->value());
    // A start beyond the game's end, such as 50 in a 40-move game, is refused here, before the
    // generation, the state or an earlier result is touched.
    if (first > last) {
        showMsg(tr("Error: no move in the chosen range"), true);
        return;
    }

    GifExportJob::Params params;
    params.path = path;
    params.height = ui.heightSpinBox->value();
    params.delay = ui.delaySpinBox->value();
    params.gray = ui.grayRB->isChecked();
    const int started = ++generation;
    result = GifExportJob::Result();
    renderedMs = 0;
    // An earlier job, stopped, may still be finishing its frame.
    job.wait();
    // This must follow the wait, since an earlier job's callback writes 2 as its last step and
    // would overwrite the 1. It must also precede job.start(), so that a job ending at once leaves
    // its 2 standing.
    state = 1;
    updateUI();
    job.start(params, [this, started](const GifExportJob::Result& ended) {
        // This runs on the job's thread, so it touches nothing but the atomic. `started` is
        // captured by value and still names this start when the posted call arrives.
        state = 2;
        postToGui(this, [this, started, ended] { jobEnded(started, ended); });
    });

    scene->goFirst();
    // The parts are listed after the move to the first position; renderNextPly() draws them one by
    // one before it renders any ply.
    firstDrawings = BoardViewPictureSource::itemParts(scene);
    nextPly = first;
    lastPly = last;
    renderHeight = params.height;
    renderTimer.start(0);
}

void CreateAnimatedGifDlg::renderNextPly()
{
    // The job's thread sets `state` to 2 when it fails, so rendering ends here even if jobEnded()
    // has not yet arrived.
    if (state.load() != 1 || nextPly > lastPly) return;
    // The limit bounds the memory held by full pictures when the job is slower than the rendering.
    // Trying again after 2 ms, instead of blocking, keeps the event loop and the Stop button
    // alive.
    if (job.backlog() >= maxBacklog) {
        renderTimer.start(2);
        return;
    }
    Scene* scene = ui.boardWidget->scene();
    if (!scene) {
        job.stop();
        return;
    }
    if (!firstDrawings.isEmpty()) {
        // One item a turn: the first frame then finds every picture made.
        BoardViewPictureSource::drawPart(scene, renderHeight, firstDrawings.takeFirst());
        renderTimer.start(0);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Ply p of the game is the position after its p-th move's record.
    const int record = nextPly == 0 ? 0 : moveRecords[static_cast<size_t>(nextPly - 1)] + 1;
    scene->goMoveAtPly(record);
    // Drawn at the chosen height: the board's own scene size is thousands
    // of pixels wide, far too slow to draw on this thread for every ply.
    const QImage picture = BoardViewPictureSource::renderBoard(scene, renderHeight);
    // Nanoseconds become milliseconds. The turns spent on firstDrawings return before the clock
    // starts and are not counted.
    renderedMs += clock.nsecsElapsed() / 1e6;
    job.addPicture(picture);
    // The comparison uses the ply just handed over and the increment comes after it, so a range
    // with equal ends still gives one frame. finish() has to follow the last addPicture(), or the
    // job could end its input without that picture.
    if (nextPly++ == lastPly) job.finish();
    else renderTimer.start(0);
}

void CreateAnimatedGifDlg::stopJob()
{
    renderTimer.stop();
    // The button leaves Stop at once, although the job's thread may still be busy with a frame;
    // startJob() and done() wait for it where that matters.
    state = 2;
    job.stop();
    updateUI();
}

void CreateAnimatedGifDlg::jobEnded(int started, const GifExportJob::Result& ended)
{
    // An end posted by an earlier job can arrive after a new start. With `started` at 1 and
    // `generation` at 2 it is dropped, so it cannot overwrite the new result or halt the new
    // rendering.
    if (started != generation) return;
    result = ended;
    // A job that failed by itself may leave a turn pending.
    renderTimer.stop();
    emit signalWorkDone();
    // Shown after the signal, because updateUI() is connected to it and rewrites the same label.
    if (!ended.error.isEmpty()) showMsg(ended.error, true);
}

void CreateAnimatedGifDlg::done(int code)
{
    if (state.load() == 1) stopJob();
    // Waited for in every state: a job stopped earlier is in state 2 but may not have left its
    // thread yet.
    job.wait();
    MyDialog::done(code);
}
