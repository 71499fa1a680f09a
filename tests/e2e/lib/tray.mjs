// The panel's side of the tray on the sandbox's private bus: a StatusNotifierWatcher that records
// the items registering with it, and readers for an item's properties and its exported menu.
import { execFileSync } from 'node:child_process';
import dbus from 'dbus-next';
import { Failure, expectTrue, waitFor } from './expect.mjs';

const { Message, Variant } = dbus;

const WATCHER = 'org.kde.StatusNotifierWatcher';
const ITEM = 'org.kde.StatusNotifierItem';
const MENU = 'com.canonical.dbusmenu';
const DO_NOT_QUEUE = 4;
const PRIMARY_OWNER = 1;
const CALL_MS = 5000;

export class TrayHost {
  constructor(bus) {
    this.bus = bus;
    this.registrations = [];
    this.closed = false;
    // The daemon goes away with the sandbox; that must not take the runner down with it.
    bus.on('error', () => {});
    bus.addMethodHandler((msg) => {
      if (msg.interface !== WATCHER || msg.path !== '/StatusNotifierWatcher') return false;
      if (msg.member !== 'RegisterStatusNotifierItem') return false;
      this.registrations.push({ service: msg.body[0], sender: msg.sender });
      bus.send(Message.newMethodReturn(msg));
      return true;
    });
  }

  // Connects to the sandbox's bus and owns the watcher name; call it before the program starts,
  // or the program only registers once it sees the name appear.
  static async start(sandbox) {
    const bus = dbus.sessionBus({ busAddress: sandbox.busAddress });
    await new Promise((resolve, reject) => {
      bus.once('connect', resolve);
      bus.once('error', reject);
    });
    const host = new TrayHost(bus);
    const answer = await host.call(
      'org.freedesktop.DBus',
      '/org/freedesktop/DBus',
      'org.freedesktop.DBus',
      'RequestName',
      'su',
      [WATCHER, DO_NOT_QUEUE],
    );
    if (answer[0] !== PRIMARY_OWNER)
      throw new Failure('the test watcher owns its name', 'primary owner (1)', answer[0]);
    return host;
  }

  // The body of the reply to one method call; a D-Bus error or no answer in time throws.
  async call(destination, path, iface, member, signature = '', body = []) {
    const message = new Message({ destination, path, interface: iface, member, signature, body });
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(
        () => reject(new Error(`${iface}.${member} on ${destination}: no answer in ${CALL_MS} ms`)),
        CALL_MS,
      );
    });
    try {
      const reply = await Promise.race([this.bus.call(message), late]);
      return reply.body;
    } finally {
      clearTimeout(timer);
    }
  }

  // The service name of the latest registration, once there is one after `seen` registrations.
  async waitForItem({ seen = 0, timeout = 20000 } = {}) {
    await waitFor(() => this.registrations.length, {
      accept: (n) => n > seen,
      timeout,
      what: 'the tray item registers with the watcher',
      expected: `more than ${seen} registration(s)`,
    });
    return this.registrations.at(-1).service;
  }

  async ownerPid(name) {
    const [pid] = await this.call(
      'org.freedesktop.DBus',
      '/org/freedesktop/DBus',
      'org.freedesktop.DBus',
      'GetConnectionUnixProcessID',
      's',
      [name],
    );
    return pid;
  }

  async property(service, name) {
    const [variant] = await this.call(service, '/StatusNotifierItem', 'org.freedesktop.DBus.Properties', 'Get', 'ss', [
      ITEM,
      name,
    ]);
    return variant.value;
  }

  // The tooltip's title, which is the text a panel shows.
  async tooltip(service) {
    return (await this.property(service, 'ToolTip'))[2];
  }

  // The whole menu tree as a panel reads it.
  async layout(service) {
    const path = await this.property(service, 'Menu');
    const [, root] = await this.call(service, path, MENU, 'GetLayout', 'iias', [0, -1, []]);
    return { path, root: entry(root) };
  }

  // What a panel sends when the user picks an item.
  async click(service, menu, id) {
    await this.call(service, menu.path, MENU, 'Event', 'isvu', [id, 'clicked', new Variant('i', 0), 0]);
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.bus.disconnect();
  }
}

function entry([id, props, children]) {
  const value = (key) => props[key]?.value;
  return {
    id,
    separator: value('type') === 'separator',
    label: value('label') ?? '',
    enabled: value('enabled') ?? true,
    submenu: value('children-display') === 'submenu',
    shortcut: value('shortcut') ?? null,
    children: children.map((child) => entry(child.value)),
  };
}

// A label as a GTK panel shows it: "__" is a literal underscore, a single "_" marks the mnemonic.
export function shownLabel(label) {
  return label.replace(/__|_/g, (match) => (match === '__' ? '_' : ''));
}

// The menu as readable rows: "---" for a separator, "(off)" for a disabled item, the shortcut in
// angle brackets, and a submenu as [title, rows].
export function menuRows(root) {
  return root.children.map((e) => {
    if (e.separator) return '---';
    let row = shownLabel(e.label);
    if (!e.enabled) row += ' (off)';
    if (e.shortcut) row += ` <${e.shortcut.map((keys) => keys.join('+')).join(', ')}>`;
    return e.submenu ? [row, menuRows(e)] : row;
  });
}

// The first entry, depth first, whose shown label passes `test` (a string matches whole).
export function findEntry(root, test) {
  const match = typeof test === 'string' ? (label) => label === test : test;
  for (const child of root.children) {
    if (!child.separator && match(shownLabel(child.label))) return child;
    const inner = findEntry(child, test);
    if (inner) return inner;
  }
  return null;
}

function gdbus(sandbox, args) {
  return execFileSync('gdbus', ['call', '--session', ...args], { env: sandbox.env(), encoding: 'utf8' });
}

// Clicks the program's tray icon at (x, y) the way a StatusNotifierItem host does, through the bus's own
// tool rather than this file's connection, so it works without a TrayHost.
export function activateTrayIcon(sandbox, x, y) {
  const names = gdbus(sandbox, [
    '--dest',
    'org.freedesktop.DBus',
    '--object-path',
    '/org/freedesktop/DBus',
    '--method',
    'org.freedesktop.DBus.ListNames',
  ]);
  const item = /org\.kde\.StatusNotifierItem-\d+-\d+/.exec(names)?.[0];
  expectTrue(item, 'the tray icon is on the bus', 'a StatusNotifierItem name', names);
  gdbus(sandbox, [
    '--dest',
    item,
    '--object-path',
    '/StatusNotifierItem',
    '--method',
    'org.kde.StatusNotifierItem.Activate',
    String(x),
    String(y),
  ]);
}
