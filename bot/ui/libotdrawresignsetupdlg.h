/*
 * Edits the settings shared by the bots in a dialog that is a view of the stored values: controls
 * are filled from them and write back as they change. The bots widget creates a new instance on
 * the stack for each opening, so nothing kept in a member lasts past closing. Loading and editing
 * use the same controls, which is why loading has to keep their signals quiet.
 */
#pragma once
// "Bot Settings": what every bot shares (abort timeout, move margin, the
// auto-accept filters, draw offers, resignation and their tablebases).
// Each control writes its setting and saves at once; OK only closes.
#include <QList>

#include "app/dialogs/mydialog.h"

class PathEditWidget;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class LibotDrawResignSetupDlg : public MyDialog {
    Q_OBJECT
public:
    explicit LibotDrawResignSetupDlg(QWidget* parent = nullptr);

    // Signals are blocked while the values are loaded, because a control saves on change: without
    // that, setting the first box would fire a save while later ones still held their old values.
    // A control added to the loading belongs in boundControls too.
    void readData();
    void setupAutoAccept();
    // Marks an auto-accept group that has no box checked.
    void updateUI();

    void languageChange() override;

private:
    // Plain pointers that start null, so no method may use a control before the form has been
    // built. Form has no destructor and frees none of them.
    struct Form {
        QLabel* abortTimeOutLabel = nullptr;
        QSpinBox* abortTimeOutSpinBox = nullptr;
        QLabel* marginLabel = nullptr;
        QDoubleSpinBox* marginDoubleSpinBox = nullptr;

        QLabel* autoAcceptLabel = nullptr;
        QCheckBox* chess960CheckBox = nullptr;
        QCheckBox* chessStandardCheckBox = nullptr;
        QCheckBox* whiteCheckBox = nullptr;
        QCheckBox* blackCheckBox = nullptr;
        QCheckBox* classicalCheckBox = nullptr;
        QCheckBox* otherBotCheckBox = nullptr;
        QCheckBox* casualCheckBox = nullptr;
        QCheckBox* ratedCheckBox = nullptr;
        QCheckBox* ultraBulletCheckBox = nullptr;
        QCheckBox* bulletCheckBox = nullptr;
        QCheckBox* blitzCheckBox = nullptr;
        QCheckBox* rapidCheckBox = nullptr;

        QCheckBox* drawModeCheckBox = nullptr;
        QLabel* gameLengthLabel = nullptr;
        QSpinBox* adjudicationMaxGameLengthSpinBox = nullptr;
        QLabel* drawScoreLabel = nullptr;
        QSpinBox* drawScoreSpinBox = nullptr;
        QLabel* drawScoreNote = nullptr;
        QLabel* drawStartPlyLabel = nullptr;
        QSpinBox* drawStartPlySpinBox = nullptr;
        QLabel* drawRangePlyLabel = nullptr;
        QSpinBox* drawRangePlySpinBox = nullptr;
        QLabel* drawEgtbLabel = nullptr;
        QCheckBox* drawByEgtbCheckBox = nullptr;

        QCheckBox* resignModeCheckBox = nullptr;
        QLabel* resignScoreLabel = nullptr;
        QSpinBox* resignScoreSpinBox = nullptr;
        QLabel* resignScoreNote = nullptr;
        QLabel* resignRangePlyLabel = nullptr;
        QSpinBox* resignRangePlySpinBox = nullptr;
        QLabel* resignEgtbLabel = nullptr;
        QCheckBox* resignByEgtbCheckBox = nullptr;

        QLabel* egtbLabel = nullptr;
        QLabel* syzygyLabel = nullptr;
        PathEditWidget* egtbPathEditWidget = nullptr;
        QLabel* syzygyInfoLabel = nullptr;
        QLabel* serversLabel = nullptr;
        // Qt makes radio buttons under one parent widget exclude one another; with different
        // parents, two servers could be checked at once.
        QRadioButton* noServerRB = nullptr;
        QRadioButton* chessdbRB = nullptr;
        QRadioButton* lichessRB = nullptr;
        QLabel* timeoutLabel = nullptr;
        QDoubleSpinBox* timeoutDoubleSpinBox = nullptr;

        QPushButton* resetBtn = nullptr;
        QPushButton* okBtn = nullptr;
    } ui;

    void buildForm();
    void connectControls();
    void folderEdited();
    void reset();
    // The boxes bound in readData, whose signals it blocks.
    QList<QWidget*> boundControls() const;
};
