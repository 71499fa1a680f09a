// `make install`, `make uninstall` and `make package` against the real build: the files they lay out,
// the desktop's own validators on them, and the Debian package's dependencies.
import { strict as assert } from 'node:assert';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = path.resolve(root, process.env.BUILD_DIR ?? 'build');
const identity = fs.readFileSync(path.join(root, 'apps/desktop/native/config/identity.h'), 'utf8');
const appId = /kIdentifier = "([^"]+)"/.exec(identity)[1];
const version = /kVersion = "([^"]+)"/.exec(identity)[1];
const PREFIX = '/usr/local';

// What an install puts under the prefix, and for icons the size the folder promises.
const LAYOUT = [
  { file: 'bin/vorn', executable: true },
  { file: `share/applications/${appId}.desktop` },
  { file: `share/metainfo/${appId}.metainfo.xml` },
  ...[32, 128, 256, 512].map((size) => ({ file: `share/icons/hicolor/${size}x${size}/apps/${appId}.png`, size })),
];

function run(program, args, env = {}) {
  const result = spawnSync(program, args, { encoding: 'utf8', env: { ...process.env, ...env } });
  if (result.error) throw result.error;
  return result;
}

function install(destdir) {
  const result = run('cmake', ['--install', build, '--prefix', PREFIX], { DESTDIR: destdir });
  assert.equal(result.status, 0, result.stderr);
}

function filesUnder(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => !entry.isDirectory())
    .map((entry) => path.relative(dir, path.join(entry.parentPath, entry.name)))
    .sort();
}

function pngSize(file) {
  const head = fs.readFileSync(file).subarray(0, 24);
  return [head.readUInt32BE(16), head.readUInt32BE(20)];
}

function desktopEntry(file) {
  const fields = {};
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) fields[line.slice(0, at)] = line.slice(at + 1);
  }
  return fields;
}

function tempDir(what) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `vorn-${what}-`));
}

describe('make install', () => {
  let destdir;
  let prefix;
  before(() => {
    destdir = tempDir('install');
    prefix = path.join(destdir, PREFIX);
    install(destdir);
  });
  after(() => fs.rmSync(destdir, { recursive: true, force: true }));

  it('lays out the program, its desktop entry, metainfo and icons under the prefix, and nothing else', () => {
    assert.deepEqual(filesUnder(destdir), LAYOUT.map(({ file }) => path.join(PREFIX.slice(1), file)).sort());
    for (const { file, executable, size } of LAYOUT) {
      const at = path.join(prefix, file);
      if (executable) assert.ok(fs.statSync(at).mode & 0o111, `${file} is executable`);
      if (size) assert.deepEqual(pngSize(at), [size, size], `${file} is ${size} px square`);
    }
  });

  it('the desktop entry and the metainfo pass the desktop validators', () => {
    for (const [program, args] of [
      ['desktop-file-validate', [path.join(prefix, `share/applications/${appId}.desktop`)]],
      ['appstreamcli', ['validate', '--no-net', path.join(prefix, `share/metainfo/${appId}.metainfo.xml`)]],
    ]) {
      const result = run(program, args);
      assert.equal(result.status, 0, `${program}: ${result.stdout}${result.stderr}`);
    }
  });

  it('the desktop entry starts the installed program under its icon and window class', () => {
    const entry = desktopEntry(path.join(prefix, `share/applications/${appId}.desktop`));
    assert.equal(entry.Exec, 'vorn');
    assert.equal(entry.Icon, appId);
    // The program names its windows' class after its identifier.
    assert.equal(entry.StartupWMClass, appId);
    const metainfo = fs.readFileSync(path.join(prefix, `share/metainfo/${appId}.metainfo.xml`), 'utf8');
    assert.match(metainfo, new RegExp(`<id>${appId.replaceAll('.', '\\.')}</id>`));
    assert.match(metainfo, new RegExp(`<launchable type="desktop-id">${appId}\\.desktop</launchable>`));
    assert.match(metainfo, new RegExp(`<release version="${version}"`));
  });

  it('make uninstall removes what the install laid out and leaves other files in the prefix', () => {
    const other = path.join(prefix, 'share/applications/other.desktop');
    fs.writeFileSync(other, '[Desktop Entry]\n');
    const result = run(path.join(root, 'scripts/uninstall'), [build, PREFIX], { DESTDIR: destdir });
    assert.equal(result.status, 0, result.stderr);
    assert.deepEqual(filesUnder(destdir), [path.join(PREFIX.slice(1), 'share/applications/other.desktop')]);
    install(destdir);
  });
});

describe('make package', () => {
  let out;
  let deb;
  before(() => {
    out = tempDir('package');
    const result = run('cpack', ['--config', path.join(build, 'CPackConfig.cmake'), '-B', out]);
    assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
    const arch = execFileSync('dpkg', ['--print-architecture'], { encoding: 'utf8' }).trim();
    deb = path.join(out, `vorn_${version}_${arch}.deb`);
  });
  after(() => fs.rmSync(out, { recursive: true, force: true }));

  it('depends on the runtime libraries the program links, never on a -dev package', () => {
    const info = execFileSync('dpkg-deb', ['--info', deb], { encoding: 'utf8' });
    const depends = /^ Depends: (.*)$/m.exec(info)?.[1] ?? '';
    const names = depends.split(',').map((dep) => dep.trim().split(/[\s(]/)[0]);
    for (const needed of ['libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libdbusmenu-glib4', 'git']) {
      assert.ok(names.includes(needed), `Depends has ${needed}: ${depends}`);
    }
    assert.deepEqual(
      names.filter((name) => name.endsWith('-dev')),
      [],
      `no -dev package in ${depends}`,
    );
  });

  it('holds the install layout under /usr, with the program stripped', () => {
    const listing = execFileSync('dpkg-deb', ['--contents', deb], { encoding: 'utf8' });
    const files = listing
      .split('\n')
      .filter((line) => line.startsWith('-'))
      .map((line) => line.split(/\s+/).pop().replace(/^\.\//, ''))
      .sort();
    assert.deepEqual(files, LAYOUT.map(({ file }) => `usr/${file}`).sort());
    const unpacked = path.join(out, 'unpacked');
    execFileSync('dpkg-deb', ['--extract', deb, unpacked]);
    const kind = execFileSync('file', ['-b', path.join(unpacked, 'usr/bin/vorn')], { encoding: 'utf8' });
    assert.match(kind, /ELF .* stripped/);
    assert.doesNotMatch(kind, /not stripped/);
  });
});
