#pragma once
// The electronic-board panel: the local adapter to scan on (a choice only
// when there are two or more), a connect button and a message line.
#include <QBluetoothHostInfo>
#include <QList>

#include "core/base/msgtype.h"
#include "uikit/widgets/panelwidget.h"

class ChessUpWidget;
class DeviceBase;
class EmbededBoardViewWidget;
class QComboBox;
class QLabel;
class QSplitter;
class QToolButton;

class EBoardWidget : public PanelWidget {
    Q_OBJECT
public:
    explicit EBoardWidget(QWidget* parent = nullptr);
    ~EBoardWidget() override;

    // The connect button's text for the scan and connection state.
    void updateUI();
    void languageChange() override;

    // Built on the first click; tests lower its scan timeout.
    DeviceBase* device() const { return deviceBase; }

signals:
    void signalMessage(const QString& text, MsgType type);

public slots:
    void on_connectBtn_clicked(bool checked = false);

private:
    struct Form {
        QSplitter* splitter = nullptr;
        QLabel* connectLabel = nullptr;
        QComboBox* comboBox = nullptr;
        QToolButton* connectBtn = nullptr;
        QLabel* briefLabel = nullptr;
        QWidget* localAdapterWidget = nullptr;
        QLabel* label_2 = nullptr;
        QComboBox* adapterComboBox = nullptr;
        ChessUpWidget* chessUpWidget = nullptr;
        QLabel* label = nullptr;
        EmbededBoardViewWidget* widget = nullptr;
        QLabel* infoLabel = nullptr;
    } ui;

    void buildForm();
    QString adapterItemText(int index) const;

    QList<QBluetoothHostInfo> adapters;
    DeviceBase* deviceBase = nullptr;
};
