#pragma once
// The about box: version, the newest published version, the switch of the
// automatic version check, sponsors, support links and credits.
#include "app/dialogs/mydialog.h"

class ClickableLabel;
class QCheckBox;
class QLabel;
class QPlainTextEdit;

class AboutQuorvelDlg : public MyDialog {
    Q_OBJECT
public:
    explicit AboutQuorvelDlg(QWidget* parent = nullptr);
    // Stores the check box when it was changed, however the box was closed.
    ~AboutQuorvelDlg() override;

    void languageChange() override;

private:
    struct Form {
        QLabel* iconLabel = nullptr;
        QLabel* versionLabel = nullptr;
        QLabel* latestVersionLabel = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QCheckBox* autoCheckVersionCheckBox = nullptr;
        QLabel* label_10 = nullptr;
        QPlainTextEdit* sponsorPlainTextEdit = nullptr;
        QLabel* label_6 = nullptr;
        QLabel* homeCaption = nullptr;
        QLabel* forumCaption = nullptr;
        QLabel* emailCaption = nullptr;
        QLabel* channelCaption = nullptr;
        QLabel* donateCaption = nullptr;
        ClickableLabel* homeLabel = nullptr;
        ClickableLabel* forumLabel = nullptr;
        ClickableLabel* emailLabel = nullptr;
        ClickableLabel* channelLabel = nullptr;
        ClickableLabel* ggGroupLabel = nullptr;
        QLabel* label_4 = nullptr;
        ClickableLabel* quorvelGithubLabel = nullptr;
        QLabel* label = nullptr;
        QPlainTextEdit* creditPlainTextEdit = nullptr;
    } ui;

    void buildForm();
    // The newest published version, when it is newer than this build.
    QString latestVersion;
};
