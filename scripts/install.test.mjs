// `make install`, `make uninstall` and `make package` against the real build: the files they lay out,
// the desktop's own validators on them, the Debian package's dependencies and lintian's verdict.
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
  ...[16, 24, 32, 48, 64, 128, 256, 512].map((size) => ({
    file: `share/icons/hicolor/${size}x${size}/apps/${appId}.png`,
    size,
  })),
  { file: 'share/man/man1/vorn.1.gz', gzip: true },
  { file: 'share/doc/vorn/copyright' },
  { file: 'share/doc/vorn/changelog.gz', gzip: true },
];
// What `make install` adds for `make uninstall`: the folders it made.
const MADE_LIST = 'share/doc/vorn/installed-folders';

function run(program, args, env = {}) {
  const result = spawnSync(program, args, { encoding: 'utf8', env: { ...process.env, ...env } });
  if (result.error) throw result.error;
  return result;
}

function install(destdir) {
  const result = run(path.join(root, 'scripts/install'), [build, PREFIX], { DESTDIR: destdir });
  assert.equal(result.status, 0, result.stderr);
}

function foldersUnder(dir) {
  return fs
    .readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => path.relative(dir, path.join(entry.parentPath, entry.name)))
    .sort();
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

  it('lays out the program, its desktop entry, metainfo, icons, manual and notes under the prefix, and nothing else', () => {
    assert.deepEqual(
      filesUnder(destdir),
      [...LAYOUT.map(({ file }) => file), MADE_LIST].map((file) => path.join(PREFIX.slice(1), file)).sort(),
    );
    for (const { file, executable, size, gzip } of LAYOUT) {
      const at = path.join(prefix, file);
      if (executable) assert.ok(fs.statSync(at).mode & 0o111, `${file} is executable`);
      if (size) assert.deepEqual(pngSize(at), [size, size], `${file} is ${size} px square`);
      if (gzip) assert.deepEqual([...fs.readFileSync(at).subarray(0, 2)], [0x1f, 0x8b], `${file} is gzip`);
    }
    const kind = execFileSync('file', ['-b', path.join(prefix, 'bin/vorn')], { encoding: 'utf8' });
    assert.match(kind, /ELF .* stripped/);
    assert.doesNotMatch(kind, /not stripped/);
  });

  it('the manual page names the options the program answers', () => {
    const page = execFileSync('man', ['-l', '-P', 'cat', path.join(prefix, 'share/man/man1/vorn.1.gz')], {
      encoding: 'utf8',
      env: { ...process.env, MANWIDTH: '80' },
    });
    for (const option of ['--help', '--version', 'VORN_LOG']) assert.match(page, new RegExp(option));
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

  it('make uninstall removes what the install laid out, and the folders it made once empty', () => {
    const other = path.join(prefix, 'share/applications/other.desktop');
    fs.writeFileSync(other, '[Desktop Entry]\n');
    const result = run(path.join(root, 'scripts/uninstall'), [build, PREFIX], { DESTDIR: destdir });
    assert.equal(result.status, 0, result.stderr);
    assert.deepEqual(filesUnder(destdir), [path.join(PREFIX.slice(1), 'share/applications/other.desktop')]);
    // Only the folders that still hold the other file are left.
    assert.deepEqual(foldersUnder(destdir), ['usr', 'usr/local', 'usr/local/share', 'usr/local/share/applications']);
    fs.rmSync(path.join(destdir, 'usr'), { recursive: true });

    // A folder that was there before the install stays, empty or not.
    fs.mkdirSync(path.join(prefix, 'bin'), { recursive: true });
    install(destdir);
    assert.equal(run(path.join(root, 'scripts/uninstall'), [build, PREFIX], { DESTDIR: destdir }).status, 0);
    assert.deepEqual(filesUnder(destdir), []);
    assert.deepEqual(foldersUnder(destdir), ['usr', 'usr/local', 'usr/local/bin']);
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

  it('lintian finds no error and no warning in it', () => {
    const result = run('lintian', ['--fail-on', 'error,warning', '--no-tag-display-limit', deb]);
    const findings = `${result.stdout}${result.stderr}`.split('\n').filter((line) => /^[EW]: /.test(line));
    assert.deepEqual(findings, []);
    assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
  });
});
