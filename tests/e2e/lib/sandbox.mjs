// One scenario's world: a temporary HOME with XDG folders and stand-in agents on PATH, a private
// session bus, an X server, and the processes started in it.
import { mkdtempSync, mkdirSync, writeFileSync, chmodSync, rmSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import { ProcessSet, outputPasses, waitUntil, sleep } from './processes.mjs';
import { HANG_GUARD_MS } from './expect.mjs';
import { MARKER } from './processes.mjs';
import { AGENT_NAMES, standInScript } from './agents.mjs';
import { startDriver, openSession } from './driver.mjs';
import { App } from './app.mjs';

export class Sandbox {
  constructor({ binary, outputDir, name }) {
    this.outputDir = outputDir;
    this.name = name;
    this.tag = randomUUID();
    this.root = mkdtempSync(path.join(tmpdir(), 'vorn-e2e-'));
    this.home = path.join(this.root, 'home');
    this.bin = path.join(this.root, 'bin');
    this.runtimeDir = path.join(this.root, 'runtime');
    this.exitLog = path.join(this.root, 'exits.log');
    this.processes = new ProcessSet(this.tag);
    this.apps = [];
    this.launches = 0;
    this.shots = 0;
    for (const dir of [this.home, this.bin, this.runtimeDir]) mkdirSync(dir, { recursive: true, mode: 0o700 });
    for (const dir of ['.config', '.local/share', '.cache', '.local/state']) {
      mkdirSync(path.join(this.home, dir), { recursive: true });
    }
    for (const agent of AGENT_NAMES) this.writeProgram(agent, standInScript(agent));
    this.useBinary(binary);
  }

  // The program the launches after this call start (the build's unless a test installs one).
  useBinary(binary) {
    this.binary = binary;
    // The driver starts this in place of the program so that each run's exit status is kept.
    this.writeProgram('vorn-under-test', `#!/bin/sh\n"${this.binary}" "$@"\necho $? >> "${this.exitLog}"\n`);
  }

  writeProgram(name, text) {
    const file = path.join(this.bin, name);
    writeFileSync(file, text);
    chmodSync(file, 0o755);
    return file;
  }

  // The environment every process of the sandbox gets; `extra` adds or removes (undefined) variables.
  env(extra = {}) {
    const env = {
      HOME: this.home,
      USER: process.env.USER ?? 'root',
      LOGNAME: process.env.LOGNAME ?? 'root',
      SHELL: '/bin/sh',
      PATH: `${this.bin}:/usr/local/bin:/usr/bin:/bin`,
      LANG: 'C.UTF-8',
      XDG_CONFIG_HOME: path.join(this.home, '.config'),
      XDG_DATA_HOME: path.join(this.home, '.local/share'),
      XDG_CACHE_HOME: path.join(this.home, '.cache'),
      XDG_STATE_HOME: path.join(this.home, '.local/state'),
      XDG_RUNTIME_DIR: this.runtimeDir,
      GDK_BACKEND: 'x11',
      // A dark desktop, which the "System" theme then follows; a scenario asks for a light one.
      GTK_THEME: 'Adwaita:dark',
      NO_AT_BRIDGE: '1',
      [MARKER]: this.tag,
    };
    if (this.display) env.DISPLAY = this.display;
    if (this.busAddress) env.DBUS_SESSION_BUS_ADDRESS = this.busAddress;
    for (const [key, value] of Object.entries(extra)) {
      if (value === undefined) delete env[key];
      else env[key] = value;
    }
    return env;
  }

  async start() {
    await this.startX();
    await this.startBus();
  }

  async startX() {
    const x = this.processes.start(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'],
      { env: this.env(), stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
    );
    let text = '';
    x.child.stdio[3].on('data', (chunk) => (text += chunk));
    // The server writes its display number once it takes clients.
    const ready = await outputPasses(x, x.child.stdio[3], (t) => /\d+\n/.test(t), HANG_GUARD_MS);
    if (!ready) throw new Error(`Xvfb did not start: ${x.stderr}`);
    this.display = `:${text.trim()}`;
  }

  async startBus() {
    const bus = this.processes.start('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
      env: this.env(),
    });
    const ready = await outputPasses(bus, bus.child.stdout, (t) => t.includes('\n'), HANG_GUARD_MS);
    if (!ready) throw new Error(`dbus-daemon did not start: ${bus.stderr}`);
    this.busAddress = bus.stdout.trim();
    this.bus = bus;
  }

  // Starts WebKitWebDriver and a session whose browser is the program; resolves with an App.
  // `readyTimeout` lets the benchmarks wait longer for the first page on a loaded machine.
  async launch({ env = {}, readyTimeout } = {}) {
    const index = this.launches++;
    const driver = await startDriver(this.processes, this.env({ ...env, VORN_AUTOMATION: '1' }));
    const browser = await openSession(driver, path.join(this.bin, 'vorn-under-test'));
    const app = new App({ sandbox: this, browser, driver, index });
    this.apps.push(app);
    await app.ready(readyTimeout);
    return app;
  }

  // Exit statuses of the program runs so far, in launch order.
  exitCodes() {
    if (!existsSync(this.exitLog)) return [];
    return readFileSync(this.exitLog, 'utf8').split('\n').filter(Boolean).map(Number);
  }

  async waitForExit(index, timeoutMs = HANG_GUARD_MS) {
    await waitUntil(() => this.exitCodes().length > index, timeoutMs);
    return this.exitCodes()[index];
  }

  // Runs the program directly (no driver), for launches that need their own output and status.
  run(args = [], env = {}) {
    return this.processes.start(this.binary, args, { env: this.env(env) });
  }

  async stop() {
    for (const app of this.apps) await app.close();
    await sleep(50);
    const stragglers = await this.processes.stopAll();
    rmSync(this.root, { recursive: true, force: true });
    return stragglers;
  }
}
