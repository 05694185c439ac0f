#pragma once
// "Create Animated GIF": a game of the preview board saved as an animated
// GIF, one frame per ply of a range, at a chosen height and delay, in colour
// or grey. The GUI thread renders one ply per turn of the event loop, Stop
// looked at between plies; a job thread makes the frames and writes the file.
#include <QList>
#include <QRectF>
#include <QTimer>

#include <atomic>
#include <vector>

#include "app/dialogs/mydialog.h"
#include "dialogs/gifexport/gifexportjob.h"

class EmbededBoardGifViewWidget;
class PathEditWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;

class CreateAnimatedGifDlg : public MyDialog {
    Q_OBJECT
public:
    explicit CreateAnimatedGifDlg(QWidget* parent = nullptr);
    // Stops a running job and waits for it.
    ~CreateAnimatedGifDlg() override;

    void languageChange() override;
    // Closing stops a running job and waits for it first.
    void done(int result) override;

    // 0 idle, 1 processing, 2 finished.
    int jobState() const { return state.load(); }
    const GifExportJob::Result& lastResult() const { return result; }
    // Milliseconds the GUI thread spent rendering plies in the last job.
    double renderMs() const { return renderedMs; }

signals:
    // The job has ended, on the GUI thread.
    void signalWorkDone();

public slots:
    void on_currentBtn_clicked(bool checked = false);
    void on_pasteBtn_clicked(bool checked = false);
    void on_processBtn_clicked(bool checked = false);
    void on_cancelBtn_clicked(bool checked = false);
    void updateUI();

private:
    struct Form {
        QSplitter* splitter = nullptr;
        QWidget* parameterPane = nullptr;
        QLabel* inputLabel = nullptr;
        QLabel* sourceLabel = nullptr;
        QPushButton* currentBtn = nullptr;
        QPushButton* pasteBtn = nullptr;
        QLabel* pgnLabel = nullptr;
        PathEditWidget* pgnPathEditWidget = nullptr;
        QLabel* parasLabel = nullptr;
        QLabel* rangeLabel = nullptr;
        QCheckBox* allCheckBox = nullptr;
        QLabel* fromLabel = nullptr;
        QSpinBox* fromSpinBox = nullptr;
        QLabel* toLabel = nullptr;
        QSpinBox* toSpinBox = nullptr;
        QLabel* delayLabel = nullptr;
        QSpinBox* delaySpinBox = nullptr;
        QLabel* colorLabel = nullptr;
        QRadioButton* colorRB = nullptr;
        QRadioButton* grayRB = nullptr;
        QLabel* heightLabel = nullptr;
        QSpinBox* heightSpinBox = nullptr;
        QLabel* outputLabel = nullptr;
        QLabel* saveLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* previewLabel = nullptr;
        EmbededBoardGifViewWidget* boardWidget = nullptr;
        QLabel* textLabel = nullptr;
        QPushButton* processBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
    } ui;

    void buildForm();
    void showMainGame();
    void showMsg(const QString& text, bool error);
    // Where each move of the preview's game stands in its history: side
    // lines are stored between them and make no frames.
    std::vector<int> previewMoves() const;
    void startJob();
    // Renders the next ply of the range and hands it to the job.
    void renderNextPly();
    void stopJob();
    void jobEnded(int generation, const GifExportJob::Result& ended);

    std::atomic<int> state{0};
    GifExportJob job;
    GifExportJob::Result result;
    QTimer renderTimer;
    int nextPly = 0;
    int lastPly = -1;
    std::vector<int> moveRecords;   // of the job's game, from previewMoves
    int renderHeight = 720;
    QList<QRectF> firstDrawings;    // parts of the board drawn before the first frame
    double renderedMs = 0;
    // Which start a job's end belongs to.
    int generation = 0;
};
