/*
 * Declares a cell tied to one DownloadItem in both directions: the item's signals drive setupUI
 * and showPercent, and button clicks drive the item.
 */
#pragma once
// The status cell of one download row: starts, stops and shows the item's
// download.
#include "uikit/widgets/basicwidget.h"

class DownloadItem;
class QLabel;
class QProgressBar;
class QToolButton;

class DownloadItemWidget : public BasicWidget {
    Q_OBJECT
public:
    DownloadItemWidget(DownloadItem* item, QWidget* parent = nullptr);
    ~DownloadItemWidget() override;

    void showInfo(const QString& text, bool isError);
    void languageChange() override;

    // Not owned. The destructor reads through it, so the item must outlive the cell unless this is
    // null.
    DownloadItem* item = nullptr;

signals:
    void signalPercent(int percent);

public slots:
    void setupUI();
    void showPercent(int percent);

private:
    struct Form {
        QToolButton* toolButton = nullptr;
        QLabel* label = nullptr;
        QProgressBar* progressBar = nullptr;
    } ui;
    void buildForm();
    void clicked();
};
