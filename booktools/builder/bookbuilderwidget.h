#pragma once
// "Opening Book Builder": the form that makes a new opening book from one
// game database or PGN file. The panel is the book maker itself: it fills
// the job's parameters from its controls, runs the job on a worker thread
// and shows what the job reports in its info bar.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <QWidget>

#include "booktools/maker/bookmaker.h"
#include "core/base/msgtype.h"

class EncryptKeyWidget;
class InfoBar;
class JobThread;
class PathEditWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class BookBuilderWidget : public QWidget, public zolv::BookMaker {
    Q_OBJECT
public:
    explicit BookBuilderWidget(QWidget* parent = nullptr);
    ~BookBuilderWidget() override;

    void printStats(bool done) override;
    void showMessage(const QString& text, MsgType type) override;
    void showProgress(long long done, long long total, bool finished) override;
    void toBook() override;
    void storeInputKey(const QString& path, const QString& key) override;

    void read();
    void save();
    void setVisibleItems(bool visible, const QList<QWidget*>& widgets);
    void changeFileExtension();
    // Stops a running job and waits for it (also one still finishing).
    void stopLoadingFuture();
    void languageChange();

    // The path with its book extension changed to the one of format (0 ZLV,
    // 1 Polyglot, 2 PGN, 3 EPD); a path without a known one stays as it is.
    static QString fitExtension(const QString& path, int format);
    // Half the hardware threads, at least 1 (0: unknown).
    static int defaultCpuCount(unsigned hardwareThreads);

    // 0 ready, 1 processing, 2 finished.
    std::atomic<int> runState{0};

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalProgress(long long done, long long total, bool finished);
    void signalSetupUI();

public slots:
    void setupUI();
    void on_processingBtn_clicked(bool checked = false);

private:
    struct Form;
    bool pathsUsed = false;   // a path box was edited: an empty one is an error now
    // What one run needs, taken on the GUI thread when it starts.
    struct Order {
        int generation = 0;
        int32_t outputType = 0;
        kelbo::ParaRecord para;
        QMap<QString, InputKey> keys;
    };

    void buildForm();
    int checkedFormat() const;
    Order setupParams();
    void runJob(const Order& order);
    void jobEnded(int generation);
    void onProgress(long long done, long long total, bool finished);

    std::unique_ptr<Form> ui;
    // Workers of this and earlier runs; a run waits for the one before it
    // on its own thread, never on the GUI thread.
    std::vector<std::unique_ptr<JobThread>> workers;
    std::mutex runMutex;                 // held by the run that owns the maker
    std::atomic<int> activeGeneration{0};    // the run allowed to go; 0 none
    int generation = 0;                  // of the newest run; GUI thread
    std::atomic<int64_t> statsBlock{0};  // multiples of 4096 games reported
};
