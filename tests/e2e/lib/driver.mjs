// WebKitWebDriver on a free port and a webdriverio session on it.
import net from 'node:net';
import { remote } from 'webdriverio';
import { HANG_GUARD_MS } from './expect.mjs';
import { waitUntil } from './processes.mjs';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function answers(port) {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/status`);
    return response.ok;
  } catch {
    return false;
  }
}

export async function startDriver(processes, env) {
  const port = await freePort();
  const record = processes.start('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env });
  const up = await waitUntil(async () => (await answers(port)) || record.child.exitCode !== null, HANG_GUARD_MS, 100);
  if (!up || record.child.exitCode !== null) {
    throw new Error(`WebKitWebDriver did not answer on port ${port}: ${record.stderr}${record.stdout}`);
  }
  return { port, record };
}

export async function openSession(driver, binary) {
  return remote({
    hostname: '127.0.0.1',
    port: driver.port,
    path: '/',
    logLevel: 'silent',
    connectionRetryCount: 0,
    connectionRetryTimeout: 60000,
    capabilities: {
      // the driver speaks classic WebDriver only
      'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary, args: [] },
    },
  });
}
