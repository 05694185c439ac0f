#!/usr/bin/python3
"""Drives the mocked BlueZ of a test bus (DBUS_SYSTEM_BUS_ADDRESS).

  bluezmock.py adapter hci0 NAME            add an adapter
  bluezmock.py device hci0 ADDRESS NAME [fail]
                                            add a device; Connect resolves its services
                                            (with "fail", Connect fails)
  bluezmock.py service hci0 ADDRESS UUID    add a primary GATT service to a device
  bluezmock.py drop hci0 ADDRESS            the device drops its connection
  bluezmock.py remove hci0 ADDRESS          the device goes out of range
  bluezmock.py poweroff hci0                the adapter is powered off
  bluezmock.py unplug hci0                  the adapter and its devices go away
  bluezmock.py discovering hci0             prints the adapter's Discovering
  bluezmock.py calls hci0 ADDRESS           prints the methods called on a device
"""
import sys

import dbus

MOCK = 'org.bluez.Mock'
DBUS_MOCK = 'org.freedesktop.DBus.Mock'
DEVICE = 'org.bluez.Device1'
ADAPTER = 'org.bluez.Adapter1'

# Connect as BlueZ does it for a Low Energy device: connected, then the
# services resolved, in one change.
CONNECT_CODE = (
    "self.connected = True\n"
    "self.UpdateProperties('org.bluez.Device1', {"
    "'Connected': dbus.Boolean(True, variant_level=1), "
    "'ServicesResolved': dbus.Boolean(True, variant_level=1)})\n"
)
FAIL_CODE = "raise dbus.exceptions.DBusException('Connect failed', name='org.bluez.Error.Failed')\n"


def device_path(adapter, address):
    return '/org/bluez/%s/dev_%s' % (adapter, address.replace(':', '_').upper())


def main(argv):
    bus = dbus.SystemBus()
    root = bus.get_object('org.bluez', '/org/bluez')
    command, args = argv[1], argv[2:]
    if command == 'adapter':
        root.AddAdapter(args[0], args[1], dbus_interface=MOCK)
    elif command == 'device':
        path = root.AddDevice(args[0], args[1], args[2], dbus_interface=MOCK)
        dev = bus.get_object('org.bluez', path)
        code = FAIL_CODE if args[3:] == ['fail'] else CONNECT_CODE
        dev.AddMethod(DEVICE, 'Connect', '', '', code, dbus_interface=DBUS_MOCK)
    elif command == 'service':
        path = device_path(args[0], args[1])
        count = len([p for p in bus.get_object('org.bluez', '/').GetManagedObjects(
            dbus_interface='org.freedesktop.DBus.ObjectManager') if p.startswith(path + '/service')])
        top = bus.get_object('org.bluez', '/')
        top.AddObject('%s/service%04x' % (path, count + 1), 'org.bluez.GattService1', {
            'UUID': dbus.String(args[2]),
            'Primary': dbus.Boolean(True),
            'Device': dbus.ObjectPath(path),
            'Includes': dbus.Array([], signature='o'),
        }, [], dbus_interface=DBUS_MOCK)
    elif command == 'drop':
        root.DisconnectDevice(args[0], args[1], dbus_interface=MOCK)
    elif command == 'remove':
        adapter = bus.get_object('org.bluez', '/org/bluez/' + args[0])
        adapter.RemoveDevice(dbus.ObjectPath(device_path(args[0], args[1])), dbus_interface=ADAPTER)
    elif command == 'poweroff':
        adapter = bus.get_object('org.bluez', '/org/bluez/' + args[0])
        adapter.UpdateProperties(ADAPTER, {'Powered': dbus.Boolean(False, variant_level=1)},
                                 dbus_interface=DBUS_MOCK)
    elif command == 'unplug':
        root.RemoveAdapterWithDevices(args[0], dbus_interface=MOCK)
    elif command == 'discovering':
        adapter = bus.get_object('org.bluez', '/org/bluez/' + args[0])
        print(bool(adapter.Get(ADAPTER, 'Discovering', dbus_interface='org.freedesktop.DBus.Properties')))
    elif command == 'calls':
        dev = bus.get_object('org.bluez', device_path(args[0], args[1]))
        print(' '.join(str(call[1]) for call in dev.GetCalls(dbus_interface=DBUS_MOCK)))
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv)
