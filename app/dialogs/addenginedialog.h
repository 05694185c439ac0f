#pragma once
// Adds one engine, every new engine of a folder, or modifies one engine: the
// detector probes what the form describes and puts what answers into the
// engine list. A modified engine is probed as a copy, so a cancelled or
// failed run leaves the list and its file as they were.
#include <QString>

#include <atomic>
#include <string>

#include "app/dialogs/mydialog.h"
#include "engine/config/config.h"
#include "engine/detect/jsonmaker.h"

class ClickableLabel;
class PathEditWidget;
class QComboBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QSpacerItem;
class QSpinBox;

class AddEngineDialog : public MyDialog {
    Q_OBJECT
public:
    AddEngineDialog(QWidget* parent, quorvel::Config* config, QString path,
                    quorvel::Protocol protocol, int elo);
    ~AddEngineDialog() override;

    // The choice the next dialog opens with; set by "One" and by modifying.
    static bool preferOneEngine;

    // Fills the working folder and the logo from the engine file when they
    // are empty.
    void detectWorkingFolder();
    void detectLogo();
    // The working configuration made from the form.
    void createEngineConfiguration(const QString& protocolText);

    bool isDetecting() const { return detecting; }
    // The configuration the form edits (a copy of the modified one).
    const quorvel::Config* workingConfig() const { return config; }

    void languageChange() override;

    QString initialPath;
    quorvel::Config* modifiedConfig = nullptr;

signals:
    void signalEngineAdded();
    void signalShowErrorMsg(QString msg);
    void requestClose();
    void requestUpdateUI();
    void requestUpdateProgress();
    void requestShowStage(int protocol);

public slots:
    void setExecutable(QString path);
    void updateUI();
    void doClose();
    void accept() override;
    void showErrorMsg(QString msg);

protected:
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Form {
        QLabel* detectLabel = nullptr;
        QRadioButton* oneRadioButton = nullptr;
        QRadioButton* allRadioButton = nullptr;
        QLabel* engineFolderLabel = nullptr;
        PathEditWidget* engineFolderPathEditWidget = nullptr;
        QLabel* concurrencyLabel = nullptr;
        QSpinBox* concurrencySpinBox = nullptr;
        QLabel* concurrencyHelpLabel = nullptr;
        QLabel* protocolLabel = nullptr;
        QComboBox* protocolComboBox = nullptr;
        QLabel* pathLabel = nullptr;
        PathEditWidget* enginePathEditWidget = nullptr;
        QLabel* nameLabel = nullptr;
        QLineEdit* nameLineEdit = nullptr;
        QLabel* folderLabel = nullptr;
        PathEditWidget* workingFolderPathEditWidget = nullptr;
        QLabel* logoLabel = nullptr;
        PathEditWidget* logoPathEditWidget = nullptr;
        QLabel* colorLbl = nullptr;
        ClickableLabel* colorLabel = nullptr;
        QLabel* countryLabel = nullptr;
        QComboBox* countryComboBox = nullptr;
        QLabel* initLabel = nullptr;
        QPlainTextEdit* initStringTextEdit = nullptr;
        QLabel* workingLabel = nullptr;
        QProgressBar* progressBar = nullptr;
        QLabel* errorLabel = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
        // The rows the choice switches.
        QWidget* choiceRow = nullptr;
        QWidget* folderGroup = nullptr;
        QWidget* oneGroup = nullptr;
    } ui;

    void buildForm();
    void acceptForOne();
    void acceptForAll();
    void colorPickup();
    void showColor();
    void updateProgress();
    // The one engine's probe: the protocol tried and the seconds it has run.
    void showStage(int protocol);
    void showProbeTime();
    // Runs on the detector's thread.
    void detectionCompleted(const std::vector<quorvel::Config>& results);

    quorvel::Config* config = nullptr;
    int secondTimerId = -1;
    quorvel::JsonMaker jsonMaker;
    // Written by the detector's callbacks, read on the GUI thread.
    std::atomic<bool> detecting{false};
    std::atomic<bool> oneEngineProgress{false};
    std::atomic<int> progressDone{0};
    std::atomic<int> progressTotal{0};
    // Fixed for a run before it starts.
    std::atomic<bool> protocolSelected{false};
    std::string renamedFrom;
    QString stageName;
    int probeSeconds = 0;
};

// How many executables of the folder (and its subfolders) no configured
// engine runs yet: what a folder run would probe.
int countNewEngines(const QString& folder);
