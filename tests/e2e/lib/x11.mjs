// A minimal X11 client over the display's Unix socket, for what the command-line tools here cannot do:
// send a window the close request a window manager would (WM_DELETE_WINDOW), hear the startup
// notifications a launcher sees, read the stacking order, grab the whole screen as a PNG when the
// WebDriver session is gone, and read the pixels of a window no driver controls.
import net from 'node:net';
import zlib from 'node:zlib';
import { writeFileSync } from 'node:fs';

class XConnection {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.waiters = [];
    socket.on('data', (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      this.pump();
    });
  }

  static open(display) {
    const number = String(display).replace(/^:/, '').split('.')[0];
    return new Promise((resolve, reject) => {
      const socket = net.createConnection(`/tmp/.X11-unix/X${number}`);
      socket.once('error', reject);
      socket.once('connect', async () => {
        const conn = new XConnection(socket);
        // little-endian, protocol 11.0, no authorisation (Xvfb started without -auth)
        const setup = Buffer.alloc(12);
        setup.write('l', 0, 'latin1');
        setup.writeUInt16LE(11, 2);
        socket.write(setup);
        try {
          const head = await conn.read(8);
          const body = await conn.read(head.readUInt16LE(6) * 4);
          if (head[0] !== 1) throw new Error(`X server refused the connection: ${body.toString('latin1')}`);
          conn.parseSetup(body);
          resolve(conn);
        } catch (error) {
          reject(error);
        }
      });
    });
  }

  parseSetup(body) {
    this.idBase = body.readUInt32LE(4);
    const vendorLength = body.readUInt16LE(16);
    const formats = body[21];
    const screenAt = 32 + Math.ceil(vendorLength / 4) * 4 + formats * 8;
    this.root = body.readUInt32LE(screenAt);
    this.width = body.readUInt16LE(screenAt + 20);
    this.height = body.readUInt16LE(screenAt + 22);
    this.depth = body[screenAt + 38];
  }

  read(n) {
    return new Promise((resolve) => {
      this.waiters.push({ n, resolve });
      this.pump();
    });
  }

  pump() {
    while (this.waiters.length && this.buffer.length >= this.waiters[0].n) {
      const { n, resolve } = this.waiters.shift();
      const out = this.buffer.subarray(0, n);
      this.buffer = this.buffer.subarray(n);
      resolve(out);
    }
  }

  // Reads the next reply, skipping events; an error packet rejects.
  async reply() {
    for (;;) {
      const head = await this.read(32);
      if (head[0] === 0) throw new Error(`X error ${head[1]} on request ${head[10]}`);
      if (head[0] === 1) {
        const extra = head.readUInt32LE(4) * 4;
        const rest = extra ? await this.read(extra) : Buffer.alloc(0);
        return Buffer.concat([head, rest]);
      }
    }
  }

  async internAtom(name) {
    const padded = Math.ceil(name.length / 4) * 4;
    const req = Buffer.alloc(8 + padded);
    req[0] = 16;
    req.writeUInt16LE(2 + padded / 4, 2);
    req.writeUInt16LE(name.length, 4);
    req.write(name, 8, 'latin1');
    this.socket.write(req);
    return (await this.reply()).readUInt32LE(8);
  }

  // A round trip: every request sent before it has been processed when it answers.
  async sync() {
    const req = Buffer.alloc(4);
    req[0] = 43; // GetInputFocus
    req.writeUInt16LE(1, 2);
    this.socket.write(req);
    await this.reply();
  }

  close() {
    this.socket.destroy();
  }
}

// Listens, as a desktop's launcher does, for the startup-notification messages sent to the root
// window: the "new:" a launcher sends when it starts a program and the "remove:" that ends its busy
// cursor, each carried 20 bytes at a time in client messages of type _NET_STARTUP_INFO_BEGIN (the first
// piece) and _NET_STARTUP_INFO (the rest) until a NUL.
export class StartupListener {
  static async open(display) {
    const x = await XConnection.open(display);
    const begin = await x.internAtom('_NET_STARTUP_INFO_BEGIN');
    const more = await x.internAtom('_NET_STARTUP_INFO');
    const select = Buffer.alloc(16);
    select[0] = 2; // ChangeWindowAttributes
    select.writeUInt16LE(4, 2);
    select.writeUInt32LE(x.root, 4);
    select.writeUInt32LE(0x800, 8); // event-mask
    select.writeUInt32LE(0x400000, 12); // PropertyChange: where launchers send these messages
    x.socket.write(select);
    await x.sync();
    return new StartupListener(x, begin, more);
  }

  constructor(x, begin, more) {
    this.x = x;
    this.messages = [];
    let partial = null;
    const take = (event) => {
      // ClientMessage (with or without the sent-by-SendEvent bit), 8-bit format
      if ((event[0] & 0x7f) !== 33 || event[1] !== 8) return;
      const type = event.readUInt32LE(8);
      if (type === begin) partial = '';
      else if (type !== more || partial === null) return;
      const data = event.subarray(12, 32);
      const end = data.indexOf(0);
      partial += data.subarray(0, end < 0 ? 20 : end).toString('utf8');
      if (end >= 0) {
        this.messages.push(partial);
        partial = null;
      }
    };
    // After the sync nothing but events arrives on this connection.
    const pump = () => {
      while (x.buffer.length >= 32) {
        take(x.buffer.subarray(0, 32));
        x.buffer = x.buffer.subarray(32);
      }
    };
    x.socket.on('data', pump);
    pump();
  }

  close() {
    this.x.close();
  }
}

// The root window's children from the bottom of the stack to the top.
export async function stackingOrder(display) {
  const x = await XConnection.open(display);
  try {
    const req = Buffer.alloc(8);
    req[0] = 15; // QueryTree
    req.writeUInt16LE(2, 2);
    req.writeUInt32LE(x.root, 4);
    x.socket.write(req);
    const reply = await x.reply();
    const count = reply.readUInt16LE(16);
    return Array.from({ length: count }, (_, i) => reply.readUInt32LE(32 + i * 4));
  } finally {
    x.close();
  }
}

// Sends the WM_DELETE_WINDOW client message to `windowId`, as a window manager does when the user
// presses a window's close button.
export async function requestClose(display, windowId) {
  const x = await XConnection.open(display);
  try {
    const protocols = await x.internAtom('WM_PROTOCOLS');
    const deleteWindow = await x.internAtom('WM_DELETE_WINDOW');
    const req = Buffer.alloc(44);
    req[0] = 25; // SendEvent
    req.writeUInt16LE(11, 2);
    req.writeUInt32LE(windowId, 4);
    req.writeUInt32LE(0, 8); // no mask: delivered to the window's own client
    const ev = 12;
    req[ev] = 33; // ClientMessage
    req[ev + 1] = 32;
    req.writeUInt32LE(windowId, ev + 4);
    req.writeUInt32LE(protocols, ev + 8);
    req.writeUInt32LE(deleteWindow, ev + 12);
    req.writeUInt32LE(0, ev + 16); // CurrentTime
    x.socket.write(req);
    await x.sync();
  } finally {
    x.close();
  }
}

// Maps a black unmanaged window of width x height at the screen's corner, above every other (no
// window manager needed); resolves with its id and a function that takes it away and closes `x`.
async function mapBlackWindow(x, width, height) {
  const id = x.idBase | 1;
  const create = Buffer.alloc(40);
  create[0] = 1; // CreateWindow, depth copied from the parent
  create.writeUInt16LE(10, 2);
  create.writeUInt32LE(id, 4);
  create.writeUInt32LE(x.root, 8);
  create.writeUInt16LE(width, 16);
  create.writeUInt16LE(height, 18);
  create.writeUInt16LE(1, 22); // InputOutput
  create.writeUInt32LE(0x2 | 0x200, 28); // background pixel, override-redirect
  create.writeUInt32LE(0, 32); // black
  create.writeUInt32LE(1, 36); // not managed: no window manager needed
  const map = Buffer.alloc(8);
  map[0] = 8; // MapWindow
  map.writeUInt16LE(2, 2);
  map.writeUInt32LE(id, 4);
  x.socket.write(Buffer.concat([create, map]));
  await x.sync();
  const remove = async () => {
    const destroy = Buffer.alloc(8);
    destroy[0] = 4; // DestroyWindow
    destroy.writeUInt16LE(2, 2);
    destroy.writeUInt32LE(id, 4);
    x.socket.write(destroy);
    await x.sync();
    x.close();
  };
  return { id, remove };
}

// Maps a black window over the whole screen, above every other, as another program's full-screen
// window would; resolves with a function that takes it away again.
export async function coverScreen(display) {
  const x = await XConnection.open(display);
  return (await mapBlackWindow(x, x.width, x.height)).remove;
}

// Maps a 1x1 window of another client in the screen's corner and gives it the keyboard focus, as
// another program's window in front would take it; resolves with a function that takes it away.
export async function takeFocus(display) {
  const x = await XConnection.open(display);
  const { id, remove } = await mapBlackWindow(x, 1, 1);
  const focus = Buffer.alloc(12);
  focus[0] = 42; // SetInputFocus
  focus[1] = 1; // revert to the pointer root
  focus.writeUInt16LE(3, 2);
  focus.writeUInt32LE(id, 4);
  focus.writeUInt32LE(0, 8); // CurrentTime
  x.socket.write(focus);
  await x.sync();
  return remove;
}

// Grabs the root window and writes it as an RGB PNG.
export async function grabScreen(display, file) {
  const x = await XConnection.open(display);
  try {
    const req = Buffer.alloc(20);
    req[0] = 73; // GetImage
    req[1] = 2; // ZPixmap
    req.writeUInt16LE(5, 2);
    req.writeUInt32LE(x.root, 4);
    req.writeUInt16LE(x.width, 12);
    req.writeUInt16LE(x.height, 14);
    req.writeUInt32LE(0xffffffff, 16);
    x.socket.write(req);
    const reply = await x.reply();
    const pixels = reply.subarray(32);
    const stride = pixels.length / x.height;
    if (stride < x.width * 4) throw new Error(`unexpected image format (${x.depth} bits deep)`);
    writeFileSync(
      file,
      encodePng(x.width, x.height, (row, col) => pixels.readUInt32LE(row * stride + col * 4)),
    );
  } finally {
    x.close();
  }
}

// The pixels a window shows now: { width, height, pixel(x, y) } with pixel giving 0xRRGGBB.
export async function windowImage(display, windowId) {
  const x = await XConnection.open(display);
  try {
    const geometry = Buffer.alloc(8);
    geometry[0] = 14; // GetGeometry
    geometry.writeUInt16LE(2, 2);
    geometry.writeUInt32LE(windowId, 4);
    x.socket.write(geometry);
    const g = await x.reply();
    const width = g.readUInt16LE(16);
    const height = g.readUInt16LE(18);
    const req = Buffer.alloc(20);
    req[0] = 73; // GetImage
    req[1] = 2; // ZPixmap
    req.writeUInt16LE(5, 2);
    req.writeUInt32LE(windowId, 4);
    req.writeUInt16LE(width, 12);
    req.writeUInt16LE(height, 14);
    req.writeUInt32LE(0xffffffff, 16);
    x.socket.write(req);
    const pixels = (await x.reply()).subarray(32);
    const stride = pixels.length / height;
    if (stride < width * 4) throw new Error(`unexpected image format (${g[1]} bits deep)`);
    // A window of depth 32 carries alpha in the top byte.
    return { width, height, pixel: (px, py) => pixels.readUInt32LE(py * stride + px * 4) & 0xffffff };
  } finally {
    x.close();
  }
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, crc]);
}

// pixel(row, col) gives 0xRRGGBB.
export function encodePng(width, height, pixel) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let at = 0;
  for (let row = 0; row < height; row++) {
    raw[at++] = 0;
    for (let col = 0; col < width; col++) {
      const value = pixel(row, col);
      raw[at++] = (value >> 16) & 255;
      raw[at++] = (value >> 8) & 255;
      raw[at++] = value & 255;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
