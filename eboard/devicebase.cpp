/*
 * Runs one Low Energy scan at a time and turns a matching device into a controller connection.
 * Control passes through signals: startSearch starts the agent, slot_deviceDiscovered picks the
 * board and calls connectDevice, and the controller's signals then start the service search or end
 * in connectionLost. The connected flag links the two halves, since it makes the scan slots ignore
 * further devices and hold back the "not found" message.
 */
#include "eboard/devicebase.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>

DeviceBase::DeviceBase(QObject* parent) : QObject(parent) {}

DeviceBase::~DeviceBase()
{
    // The board keeps a link open until it is told to drop it.
    if (controller && controller->state() != QLowEnergyController::UnconnectedState) {
        controller->disconnectFromDevice();
    }
}

void DeviceBase::startSearch(const QBluetoothAddress& adapter)
{
    if (discoveryAgent) {
        // Stopped first: deleting a running agent leaves the adapter
        // discovering, and the new scan would then not start one of its own.
        discoveryAgent->disconnect(this);
        // The signals are cut before this call because stop() can raise canceled, which would run
        // slot_scanFinished and report "No eboard found." for a scan that is only being replaced.
        discoveryAgent->stop();
        delete discoveryAgent;
    }
    discoveryAgent = new QBluetoothDeviceDiscoveryAgent(adapter, this);
    // Read once per scan, so a changed discoveryTimeoutMs counts from the next startSearch.
    discoveryAgent->setLowEnergyDiscoveryTimeout(discoveryTimeoutMs);
    connect(discoveryAgent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &DeviceBase::slot_deviceDiscovered);
    connect(discoveryAgent, &QBluetoothDeviceDiscoveryAgent::finished, this, &DeviceBase::slot_scanFinished);
    connect(discoveryAgent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &DeviceBase::slot_scanFinished);
    // error names both a getter and a signal, so the overload has to be picked by its argument
    // type.
    connect(discoveryAgent, QOverload<QBluetoothDeviceDiscoveryAgent::Error>::of(&QBluetoothDeviceDiscoveryAgent::error),
            this, &DeviceBase::slot_scanError);
    discoveryAgent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // A scan that cannot start has already said why (no adapter, powered
    // off); "Scanning" over that line would hide it. An adapter unplugged
    // since the panel listed it is refused without a word: said here.
    emit signalScanningChanged();
    if (discoveryAgent->isActive()) {
        emit signalMessage(tr("Scanning for devices..."), MsgType::success);
    } else if (discoveryAgent->error() == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError) {
        emit signalMessage(tr("Error: Local Bluetooth adapter is not found!"), MsgType::error);
    }
}

bool DeviceBase::isScanning() const
{
    return discoveryAgent && discoveryAgent->isActive();
}

void DeviceBase::slot_deviceDiscovered(const QBluetoothDeviceInfo& device)
{
    // The name must match exactly, including case. A match does not stop the scan, so the same
    // board may be reported again; connected then keeps a second report from tearing down the link
    // being made.
    if (connected || device.name() != QLatin1String("ChessUp")) return;
    emit signalMessage(tr("An eboard found. Connecting..."), MsgType::info);
    emit signalDevicesChanged();
    connectDevice(device);
}

void DeviceBase::slot_scanFinished()
{
    // Serves both finished and canceled. After a match connected is normally still true here, and
    // the line about the connection stays in place.
    if (!connected) emit signalMessage(tr("No eboard found."), MsgType::info);
    emit signalScanningChanged();
}

void DeviceBase::slot_scanError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::InputOutputError:
        emit signalMessage(tr("Writing or reading from the device resulted in an error."), MsgType::error);
        break;
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        emit signalMessage(tr("The Bluetooth adaptor is powered off."), MsgType::error);
        break;
    default:
        emit signalMessage(tr("An unknown error has occurred."), MsgType::error);
        break;
    }
    // An error ends the scan (an adapter gone mid-scan): the button says so.
    emit signalScanningChanged();
}

void DeviceBase::connectDevice(const QBluetoothDeviceInfo& device)
{
    currentDevice = device;
    // Set when the attempt begins, not when the link is up, so isConnected() also covers a
    // connection still being made. connectionLost clears it again.
    connected = true;
    if (controller) {
        controller->disconnectFromDevice();
        delete controller;
    }
    controller = QLowEnergyController::createCentral(currentDevice, this);
    controller->setRemoteAddressType(remoteAddressType);
    // Services can only be searched over an established link, and connectToDevice returns before
    // there is one, so the search starts from this signal.
    connect(controller, &QLowEnergyController::connected, this, [this]() {
        emit signalMessage(QStringLiteral("Controller connected. Search services..."), MsgType::success);
        controller->discoverServices();
    });
    connect(controller, &QLowEnergyController::disconnected, this, [this]() {
        emit signalMessage(QStringLiteral("LowEnergy controller disconnected"), MsgType::success);
        connectionLost();
    });
    // One failure may raise both this signal and disconnected; connectionLost can run twice, as it
    // only clears the flag and notifies.
    connect(controller, QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error), this, [this]() {
        emit signalMessage(QStringLiteral("LowEnergy controller error: ") + controller->errorString(),
                           MsgType::error);
        connectionLost();
    });
    connect(controller, &QLowEnergyController::serviceDiscovered, this, &DeviceBase::serviceDiscovered);
    controller->connectToDevice();
    emit signalDevicesChanged();
}

void DeviceBase::connectionLost()
{
    connected = false;
    emit signalDevicesChanged();
}

void DeviceBase::serviceDiscovered(const QBluetoothUuid& uuid)
{
    // shortForm becomes true only for a UUID built on the Bluetooth base UUID. For example,
    // 0000180f-0000-1000-8000-00805f9b34fb gives 0x180f and a readable service name, while a
    // vendor's own 128-bit UUID leaves the name empty and is told by uuid.toString() alone.
    bool shortForm = false;
    const quint16 value = uuid.toUInt16(&shortForm);
    const QString name =
        shortForm ? QBluetoothUuid::serviceClassToString(static_cast<QBluetoothUuid::ServiceClassUuid>(value))
                  : QString();
    emit signalMessage(QStringLiteral("serviceDiscovered discovered. ") + name + QLatin1Char(' ') + uuid.toString(),
                       MsgType::success);
}
