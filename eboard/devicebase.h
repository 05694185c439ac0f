#pragma once
// Scans for a board on one local adapter and connects to the first one that
// advertises itself as "ChessUp", reporting each step and each service the
// board offers as a message line. GUI thread only: Qt Bluetooth delivers its
// signals there.
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QLowEnergyController>
#include <QObject>

#include "core/base/msgtype.h"

class QBluetoothAddress;
class QBluetoothUuid;

class DeviceBase : public QObject {
    Q_OBJECT
public:
    explicit DeviceBase(QObject* parent = nullptr);
    ~DeviceBase() override;

    // A null address scans on the system's default adapter.
    void startSearch(const QBluetoothAddress& adapter);
    void connectDevice(const QBluetoothDeviceInfo& device);
    bool isScanning() const;
    bool isConnected() const { return connected; }

    // How long one Low Energy scan runs.
    int discoveryTimeoutMs = 15000;

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalScanningChanged();
    void signalDevicesChanged();

public slots:
    void slot_deviceDiscovered(const QBluetoothDeviceInfo& device);
    void slot_scanFinished();
    void slot_scanError(QBluetoothDeviceDiscoveryAgent::Error error);
    void serviceDiscovered(const QBluetoothUuid& uuid);

private:
    // A dropped or failed connection lets the next scan connect again.
    void connectionLost();

    QLowEnergyController::RemoteAddressType remoteAddressType = QLowEnergyController::PublicAddress;
    QBluetoothDeviceDiscoveryAgent* discoveryAgent = nullptr;
    QBluetoothDeviceInfo currentDevice;
    bool connected = false;
    QLowEnergyController* controller = nullptr;
};
