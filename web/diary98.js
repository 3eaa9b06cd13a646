// The diary in the page: the program (diary98.wasm, the desktop's own
// diary built for wasm32-wasi) on a canvas, its files in the browser's
// IndexedDB, its waits suspended with Asyncify. Nothing leaves the browser:
// the page loads only its own files and sends nothing anywhere.
//
// globalThis.diary98Test, when a test sets it before the page loads, fixes
// today ({today: [y, m, d]}) and holds the blink at its visible phase
// ({holdBlink: true}); globalThis.diary98 lets tests and other inputs in.

import { attachTouch, keepSiteOffline } from './touch.js';

const test = globalThis.diary98Test || {};
const FRAME_WIDTH = 640, FRAME_HEIGHT = 400;
const DATA = '/data', SITE = '/site';
const MONTH_NAME = /^nore(\d{3})(\d{2})\.dat$/;
const MONTH_FILE_SIZE = 1736;

// --- the page's files: a folder kept in IndexedDB, one in memory ----------------

const E = { SUCCESS: 0, ACCES: 2, BADF: 8, EXIST: 20, INVAL: 28, ISDIR: 31, NOENT: 44,
            NOTDIR: 54, NOTEMPTY: 55, NOSYS: 52, SPIPE: 70 };
const FILETYPE = { CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4 };

function openDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('diary98', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('files');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// Every change is one transaction: a save's rename puts the new month and
// drops its temporary together, so the browser keeps one or the other.
function transact(db, change) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction('files', 'readwrite');
    change(tx.objectStore('files'));
    tx.oncomplete = () => resolve(0);
    tx.onerror = tx.onabort = () => reject(tx.error);
  });
}

function readAll(db) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction('files', 'readonly');
    const store = tx.objectStore('files');
    const keys = store.getAllKeys(), values = store.getAll();
    tx.oncomplete = () => resolve(keys.result.map((k, i) => [k, values.result[i]]));
    tx.onerror = () => reject(tx.error);
  });
}

class Files {
  constructor(db) {
    this.db = db;
    this.files = new Map();  // path -> {data, size, ino, mtimeMs}
    this.folders = new Set([DATA, SITE]);
    this.nextIno = 1;
  }
  async load() {
    for (const [path, value] of await readAll(this.db)) this.take(path, value);
  }
  take(path, value) {
    const old = this.files.get(path);
    const data = new Uint8Array(value.data);
    if (old && old.mtimeMs === value.mtimeMs && old.size === data.length) return;
    this.files.set(path, { data, size: data.length, ino: old ? old.ino : this.nextIno++,
                           mtimeMs: value.mtimeMs });
  }
  // Another tab may have saved since: what the browser keeps now, before a
  // month is opened (its lock just taken).
  // Files this tab has open stay as it has them.
  async refresh(open) {
    const kept = (await readAll(this.db)).filter(([path]) => !open.has(path));
    const names = new Set(kept.map(([path]) => path));
    for (const path of [...this.files.keys()])
      if (this.persisted(path) && !open.has(path) && !names.has(path)) this.files.delete(path);
    for (const [path, value] of kept) this.take(path, value);
  }
  create(path, data = new Uint8Array(0)) {
    const file = { data, size: data.length, ino: this.nextIno++, mtimeMs: Date.now() };
    this.files.set(path, file);
    return file;
  }
  persisted(path) { return path.startsWith(DATA + '/'); }
  bytesOf(file) { return file.data.slice(0, file.size); }
  store(path) {
    const file = this.files.get(path);
    if (!file || !this.persisted(path)) return Promise.resolve(0);
    const value = { data: this.bytesOf(file), mtimeMs: file.mtimeMs };
    return transact(this.db, s => s.put(value, path));
  }
  rename(from, to) {
    const file = this.files.get(from);
    this.files.delete(from);
    this.files.set(to, file);
    file.mtimeMs = Math.max(file.mtimeMs, Date.now());
    if (!this.persisted(to)) return Promise.resolve(0);
    const value = { data: this.bytesOf(file), mtimeMs: file.mtimeMs };
    return transact(this.db, s => { s.put(value, to); s.delete(from); });
  }
  remove(path) {
    this.files.delete(path);
    return this.persisted(path) ? transact(this.db, s => s.delete(path)) : Promise.resolve(0);
  }
  list(folder) {
    const prefix = folder + '/';
    return [...this.files.keys()].filter(p => p.startsWith(prefix) && !p.slice(prefix.length).includes('/'))
      .map(p => p.slice(prefix.length));
  }
}

function normalise(base, relative) {
  const parts = relative.startsWith('/') ? [] : base.split('/').filter(Boolean);
  for (const part of relative.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') { if (parts.length) parts.pop(); continue; }
    parts.push(part);
  }
  return '/' + parts.join('/');
}

// --- WASI over those files -------------------------------------------------------------

class Wasi {
  constructor(files, args, page) {
    this.files = files;
    this.args = args;
    this.page = page;
    this.fds = new Map([[3, { path: DATA, folder: true, preopen: true }],
                        [4, { path: SITE, folder: true, preopen: true }]]);
    this.nextFd = 5;
    this.releasing = new Map();  // path -> the promise of a lock being given back
    this.memory = null;
    this.decoder = new TextDecoder();
  }
  view() { return new DataView(this.memory.buffer); }
  bytes(ptr, len) { return new Uint8Array(this.memory.buffer, ptr, len); }
  string(ptr, len) { return this.decoder.decode(this.bytes(ptr, len).slice()); }
  pathAt(fd, ptr, len) {
    const dir = this.fds.get(fd);
    if (!dir || !dir.folder) return null;
    const path = normalise(dir.path, this.string(ptr, len));
    const root = [DATA, SITE].find(r => dir.path === r || dir.path.startsWith(r + '/'));
    return path === root || path.startsWith(root + '/') ? path : null;
  }
  writeStat(ptr, ino, type, size, mtimeMs) {
    const v = this.view();
    const ns = BigInt(Math.round(mtimeMs * 1e6));
    v.setBigUint64(ptr, 1n, true);
    v.setBigUint64(ptr + 8, BigInt(ino), true);
    v.setUint8(ptr + 16, type);
    v.setBigUint64(ptr + 24, 1n, true);
    v.setBigUint64(ptr + 32, BigInt(size), true);
    v.setBigUint64(ptr + 40, ns, true);
    v.setBigUint64(ptr + 48, ns, true);
    v.setBigUint64(ptr + 56, ns, true);
  }
  statPath(path, ptr) {
    if (this.files.folders.has(path)) { this.writeStat(ptr, 0, FILETYPE.DIRECTORY, 0, 0); return E.SUCCESS; }
    const file = this.files.files.get(path);
    if (!file) return E.NOENT;
    this.writeStat(ptr, file.ino, FILETYPE.REGULAR_FILE, file.size, file.mtimeMs);
    return E.SUCCESS;
  }
  iovecs(iovs, count) {
    const v = this.view(), list = [];
    for (let i = 0; i < count; i++) list.push([v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)]);
    return list;
  }
  readInto(file, iovs, count, offset) {
    let done = 0;
    for (const [ptr, len] of this.iovecs(iovs, count)) {
      const n = Math.max(0, Math.min(len, file.size - offset - done));
      this.bytes(ptr, n).set(file.data.subarray(offset + done, offset + done + n));
      done += n;
      if (n < len) break;
    }
    return done;
  }
  writeFrom(file, iovs, count, offset) {
    let done = 0;
    for (const [ptr, len] of this.iovecs(iovs, count)) {
      const end = offset + done + len;
      if (end > file.data.length) {
        const grown = new Uint8Array(Math.max(end, file.data.length * 2));
        grown.set(file.data.subarray(0, file.size));
        file.data = grown;
      }
      file.data.set(this.bytes(ptr, len), offset + done);
      done += len;
      file.size = Math.max(file.size, end);
    }
    file.mtimeMs = Math.max(Date.now(), file.mtimeMs);
    return done;
  }
  imports() {
    const w = this;
    const fileOf = fd => { const e = w.fds.get(fd); return e && !e.folder ? e : null; };
    return {
      args_sizes_get(countPtr, sizePtr) {
        const v = w.view();
        v.setUint32(countPtr, w.args.length, true);
        v.setUint32(sizePtr, w.args.reduce((n, a) => n + new TextEncoder().encode(a).length + 1, 0), true);
        return E.SUCCESS;
      },
      args_get(argvPtr, bufPtr) {
        const v = w.view();
        for (const arg of w.args) {
          const encoded = new TextEncoder().encode(arg + '\0');
          v.setUint32(argvPtr, bufPtr, true);
          w.bytes(bufPtr, encoded.length).set(encoded);
          argvPtr += 4; bufPtr += encoded.length;
        }
        return E.SUCCESS;
      },
      clock_time_get(id, _precision, ptr) {
        const ns = id === 0 ? BigInt(Date.now()) * 1000000n
                            : BigInt(Math.round(performance.now() * 1e6));
        w.view().setBigUint64(ptr, ns, true);
        return E.SUCCESS;
      },
      fd_close(fd) {
        const entry = w.fds.get(fd);
        if (!entry || entry.preopen) return E.BADF;
        if (entry.release) {
          entry.release();
          w.releasing.set(entry.path, entry.lockDone);
        }
        if (entry.dirty) w.files.store(entry.path);
        w.fds.delete(fd);
        return E.SUCCESS;
      },
      fd_fdstat_get(fd, ptr) {
        const v = w.view();
        const entry = w.fds.get(fd);
        if (fd > 2 && !entry) return E.BADF;
        v.setUint8(ptr, fd <= 2 ? FILETYPE.CHARACTER_DEVICE : entry.folder ? FILETYPE.DIRECTORY : FILETYPE.REGULAR_FILE);
        v.setUint16(ptr + 2, 0, true);
        v.setBigUint64(ptr + 8, 0xFFFFFFFFFFFFFFFFn, true);
        v.setBigUint64(ptr + 16, 0xFFFFFFFFFFFFFFFFn, true);
        return E.SUCCESS;
      },
      fd_fdstat_set_flags() { return E.SUCCESS; },
      fd_filestat_get(fd, ptr) {
        const entry = w.fds.get(fd);
        if (fd <= 2) { w.writeStat(ptr, 0, FILETYPE.CHARACTER_DEVICE, 0, 0); return E.SUCCESS; }
        if (!entry) return E.BADF;
        if (entry.folder) return w.statPath(entry.path, ptr);
        w.writeStat(ptr, entry.file.ino, FILETYPE.REGULAR_FILE, entry.file.size, entry.file.mtimeMs);
        return E.SUCCESS;
      },
      path_filestat_get(fd, _flags, pathPtr, pathLen, ptr) {
        const path = w.pathAt(fd, pathPtr, pathLen);
        return path ? w.statPath(path, ptr) : E.NOENT;
      },
      fd_pread(fd, iovs, count, offset, nreadPtr) {
        const entry = fileOf(fd);
        if (!entry) return E.BADF;
        w.view().setUint32(nreadPtr, w.readInto(entry.file, iovs, count, Number(offset)), true);
        return E.SUCCESS;
      },
      fd_read(fd, iovs, count, nreadPtr) {
        const entry = fileOf(fd);
        if (!entry) { w.view().setUint32(nreadPtr, 0, true); return fd === 0 ? E.SUCCESS : E.BADF; }
        const n = w.readInto(entry.file, iovs, count, entry.position);
        entry.position += n;
        w.view().setUint32(nreadPtr, n, true);
        return E.SUCCESS;
      },
      fd_pwrite(fd, iovs, count, offset, nwrittenPtr) {
        const entry = fileOf(fd);
        if (!entry) return E.BADF;
        entry.dirty = true;
        w.view().setUint32(nwrittenPtr, w.writeFrom(entry.file, iovs, count, Number(offset)), true);
        return E.SUCCESS;
      },
      fd_write(fd, iovs, count, nwrittenPtr) {
        if (fd === 1 || fd === 2) {
          let text = '', n = 0;
          for (const [ptr, len] of w.iovecs(iovs, count)) { text += w.string(ptr, len); n += len; }
          w.page.output(text);
          w.view().setUint32(nwrittenPtr, n, true);
          return E.SUCCESS;
        }
        const entry = fileOf(fd);
        if (!entry) return E.BADF;
        entry.dirty = true;
        if (entry.append) entry.position = entry.file.size;
        const n = w.writeFrom(entry.file, iovs, count, entry.position);
        entry.position += n;
        w.view().setUint32(nwrittenPtr, n, true);
        return E.SUCCESS;
      },
      fd_seek(fd, offset, whence, ptr) {
        const entry = fileOf(fd);
        if (!entry) return fd <= 2 ? E.SPIPE : E.BADF;
        const base = whence === 0 ? 0 : whence === 1 ? entry.position : entry.file.size;
        const position = base + Number(offset);
        if (position < 0) return E.INVAL;
        entry.position = position;
        w.view().setBigUint64(ptr, BigInt(position), true);
        return E.SUCCESS;
      },
      fd_sync(fd) {
        const entry = fileOf(fd);
        if (!entry) return w.fds.has(fd) ? E.SUCCESS : E.BADF;
        entry.dirty = false;
        return w.files.store(entry.path);
      },
      fd_readdir(fd, buf, bufLen, cookie, usedPtr) {
        const entry = w.fds.get(fd);
        if (!entry || !entry.folder) return E.BADF;
        const names = w.files.list(entry.path);
        const v = w.view();
        let used = 0;
        for (let i = Number(cookie); i < names.length; i++) {
          const name = new TextEncoder().encode(names[i]);
          const header = new Uint8Array(24);
          const hv = new DataView(header.buffer);
          hv.setBigUint64(0, BigInt(i + 1), true);
          hv.setBigUint64(8, BigInt(w.files.files.get(entry.path + '/' + names[i]).ino), true);
          hv.setUint32(16, name.length, true);
          hv.setUint8(20, FILETYPE.REGULAR_FILE);
          const record = new Uint8Array(24 + name.length);
          record.set(header); record.set(name, 24);
          const n = Math.min(record.length, bufLen - used);
          w.bytes(buf + used, n).set(record.subarray(0, n));
          used += n;
          if (used >= bufLen) break;
        }
        v.setUint32(usedPtr, used, true);
        return E.SUCCESS;
      },
      fd_prestat_get(fd, ptr) {
        const entry = w.fds.get(fd);
        if (!entry || !entry.preopen) return E.BADF;
        const v = w.view();
        v.setUint8(ptr, 0);
        v.setUint32(ptr + 4, new TextEncoder().encode(entry.path).length, true);
        return E.SUCCESS;
      },
      fd_prestat_dir_name(fd, ptr, len) {
        const entry = w.fds.get(fd);
        if (!entry || !entry.preopen) return E.BADF;
        w.bytes(ptr, len).set(new TextEncoder().encode(entry.path).subarray(0, len));
        return E.SUCCESS;
      },
      path_open(fd, _dirflags, pathPtr, pathLen, oflags, _rights, _inheriting, fdflags, fdPtr) {
        const path = w.pathAt(fd, pathPtr, pathLen);
        if (!path) return E.NOENT;
        const CREAT = 1, DIRECTORY = 2, EXCL = 4, TRUNC = 8, APPEND = 1;
        let entry;
        if (w.files.folders.has(path)) {
          if (oflags & (CREAT | EXCL) && oflags & EXCL) return E.EXIST;
          entry = { path, folder: true };
        } else {
          if (oflags & DIRECTORY) return w.files.files.has(path) ? E.NOTDIR : E.NOENT;
          let file = w.files.files.get(path);
          if (file && oflags & CREAT && oflags & EXCL) return E.EXIST;
          if (!file) {
            if (!(oflags & CREAT)) return E.NOENT;
            if (path.lastIndexOf('/') <= 0 || !w.files.folders.has(path.slice(0, path.lastIndexOf('/')))) return E.NOENT;
            file = w.files.create(path);
            w.files.store(path);
          }
          if (oflags & TRUNC) { file.size = 0; file.mtimeMs = Date.now(); }
          entry = { path, file, position: 0, append: (fdflags & APPEND) !== 0, dirty: (oflags & (CREAT | TRUNC)) !== 0 };
        }
        const newFd = w.nextFd++;
        w.fds.set(newFd, entry);
        w.view().setUint32(fdPtr, newFd, true);
        return E.SUCCESS;
      },
      path_readlink() { return E.INVAL; },
      path_rename(fd, fromPtr, fromLen, toFd, toPtr, toLen) {
        const from = w.pathAt(fd, fromPtr, fromLen), to = w.pathAt(toFd, toPtr, toLen);
        if (!from || !to || !w.files.files.has(from)) return E.NOENT;
        if (w.files.folders.has(to)) return E.ISDIR;
        for (const entry of w.fds.values()) if (entry.path === from) entry.path = to;
        return w.files.rename(from, to);
      },
      path_unlink_file(fd, pathPtr, pathLen) {
        const path = w.pathAt(fd, pathPtr, pathLen);
        if (!path || !w.files.files.has(path)) return w.files.folders.has(path) ? E.ISDIR : E.NOENT;
        return w.files.remove(path);
      },
      proc_exit(status) { throw new ProgramEnded(status); },
    };
  }
  // The page's lock for the file open as fd (src/host/web/imports.h). A lock
  // this tab let go of a moment ago is free once the browser has it back.
  async lock(fd) {
    const entry = this.fds.get(fd);
    if (!entry) return -1;
    await this.releasing.get(entry.path);
    let taken;
    const gotLock = new Promise(resolve => { taken = resolve; });
    const done = navigator.locks.request('diary98:' + entry.path, { ifAvailable: true }, lock => {
      if (!lock) { taken(false); return undefined; }
      taken(true);
      return new Promise(release => { entry.release = release; });
    });
    if (!await gotLock) return -1;
    entry.lockDone = done;
    await this.files.refresh(new Set([...this.fds.values()].map(e => e.path)));
    this.page.monthLocked(entry.path);
    return 0;
  }
}

class ProgramEnded extends Error {
  constructor(status) { super('the program ended with ' + status); this.status = status; }
}

// --- Asyncify: the program's waits suspended, and resumed where they were -------------

class Suspender {
  constructor() { this.exports = null; this.pending = null; this.answer = 0; }
  attach(exports) {
    this.exports = exports;
    this.data = exports.web_asyncify_data();
    const v = new DataView(exports.memory.buffer);
    this.dataStart = v.getUint32(this.data, true);
    this.dataEnd = v.getUint32(this.data + 4, true);
  }
  // An import that may answer later: the program unwinds to run() and is
  // rewound into the call once the answer is there.
  suspending(fn) {
    return (...args) => {
      const x = this.exports;
      if (x.asyncify_get_state() === 2) {
        x.asyncify_stop_rewind();
        return this.answer;
      }
      const result = fn(...args);
      if (!(result instanceof Promise)) return result;
      this.pending = result;
      const v = new DataView(x.memory.buffer);
      v.setUint32(this.data, this.dataStart, true);
      v.setUint32(this.data + 4, this.dataEnd, true);
      x.asyncify_start_unwind(this.data);
      return 0;
    };
  }
  async run(entry) {
    for (;;) {
      entry();
      if (this.exports.asyncify_get_state() !== 1) return;
      this.exports.asyncify_stop_unwind();
      this.answer = await this.pending;
      this.exports.asyncify_start_rewind(this.data);
    }
  }
}

// --- the page: canvas, keys, sound ----------------------------------------------------------

const canvas = document.getElementById('canvas');
const keys = document.getElementById('keys');
const statusLine = document.getElementById('status');
const frameCanvas = new OffscreenCanvas(FRAME_WIDTH, FRAME_HEIGHT);
const frameContext = frameCanvas.getContext('2d');

const page = {
  x: null,                 // the program's exports
  wasi: null,
  wakeUps: 0,              // resumes of the program: by a timer or an input
  presents: 0,
  firstFrameMs: null,
  ended: null,             // the exit status once the program ended
  openMonth: null,         // the month file the program has open
  touch: null,             // the touch row and taps (touch.js)
  waiting: null,           // the wait under way: {resolve, timer}
  editing: false,          // a cell is open in the line editor
  audio: null,
  lastOutput: '',
  output(text) { this.lastOutput += text; console.log(text); },
  monthLocked(lockPath) {
    const name = lockPath.slice(DATA.length + 2).replace(/\.lock$/, '');
    const m = MONTH_NAME.exec(name);
    if (!m) return;
    this.openMonth = DATA + '/' + name;
    const month = `${1900 + Number(m[1])}-${m[2]}`;
    const url = new URL(location.href);
    if (url.searchParams.get('month') !== month) {
      url.searchParams.set('month', month);
      history.replaceState(null, '', url);
    }
  },
};

function wakeProgram() {
  const waiting = page.waiting;
  if (!waiting) return;
  page.waiting = null;
  clearTimeout(waiting.timer);
  page.wakeUps++;
  waiting.resolve(0);
}

function pageWait(timeoutUs) {
  return new Promise(resolve => {
    page.waiting = { resolve, timer: timeoutUs < 0 ? null : setTimeout(wakeProgram, timeoutUs / 1000) };
  });
}

// The canvas holds the frame at a whole multiple of its dots, and the page
// shows it at the size the window's rule gives (frame_view.h): as it is
// where that is a whole multiple, else smoothly down from the next whole
// multiple up (sharp edges, square dots). Only the rectangle that changed
// is drawn again.
const view = { scale: 0 };

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const box = canvas.parentElement;
  const width = Math.round(box.clientWidth * ratio), height = Math.round(box.clientHeight * ratio);
  const placed = new Int32Array(page.x.memory.buffer, page.x.web_fit_frame(width, height), 5);
  const [x, y, w, h, sixteenths] = placed;
  const scale = Math.max(1, Math.ceil(sixteenths / 16));
  canvas.style.left = `${x / ratio}px`;
  canvas.style.top = `${y / ratio}px`;
  canvas.style.width = `${w / ratio}px`;
  canvas.style.height = `${h / ratio}px`;
  canvas.style.imageRendering = sixteenths % 16 === 0 ? 'pixelated' : 'auto';
  if (scale !== view.scale) {
    view.scale = scale;
    canvas.width = FRAME_WIDTH * scale;
    canvas.height = FRAME_HEIGHT * scale;
    // Opaque and off the compositor's schedule: each blink of the cell then
    // costs the browser less (measured idle), and the frame has no alpha.
    view.context = canvas.getContext('2d', { alpha: false, desynchronized: true });
    view.context.imageSmoothingEnabled = false;
    if (page.presents) drawRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT);
  }
}

// The text field stands on the cursor's cell, where the input method puts
// its candidates.
function followCursor() {
  const ratio = window.devicePixelRatio || 1;
  const box = canvas.parentElement;
  const cell = new Int32Array(page.x.memory.buffer,
    page.x.web_cursor_cell(Math.round(box.clientWidth * ratio), Math.round(box.clientHeight * ratio)), 4);
  keys.style.left = `${cell[0] / ratio}px`;
  keys.style.top = `${cell[1] / ratio}px`;
  keys.style.height = `${Math.max(1, cell[3] / ratio)}px`;
}

function drawRect(x, y, width, height) {
  const k = view.scale;
  view.context.drawImage(frameCanvas, x, y, width, height, x * k, y * k, width * k, height * k);
}

function present(pixels, x, y, width, height) {
  const memory = page.x.memory.buffer;
  const rows = new Uint8ClampedArray(width * height * 4);
  for (let row = 0; row < height; row++) {
    const start = pixels + ((y + row) * FRAME_WIDTH + x) * 4;
    rows.set(new Uint8ClampedArray(memory, start, width * 4), row * width * 4);
  }
  frameContext.putImageData(new ImageData(rows, width, height), x, y);
  if (!view.scale) layout();
  drawRect(x, y, width, height);
  const editing = page.x.web_editing_a_cell() !== 0;
  if (editing) followCursor();
  if (editing !== page.editing) {
    page.editing = editing;
    fieldFollowsEditor(editing);
  }
  if (page.touch) page.touch.screenChanged();
  page.presents++;
  page.lastPresentMs = performance.now();
  if (page.firstFrameMs === null) {
    page.firstFrameMs = page.lastPresentMs;
    // Once the diary is up: the worker's copy of the site waits for the page's own loads.
    keepSiteOffline();
  }
}

function sound(frequency, durationUs) {
  if (!page.audio || page.audio.state !== 'running') return;
  const context = page.audio, start = context.currentTime;
  const oscillator = context.createOscillator(), gain = context.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = frequency;
  gain.gain.value = 0.05;  // the beeper is a small speaker
  oscillator.connect(gain).connect(context.destination);
  oscillator.start(start);
  oscillator.stop(start + durationUs / 1e6);
}

function today() {
  if (test.today) return test.today[0] * 10000 + test.today[1] * 100 + test.today[2];
  const now = new Date();
  return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
}

function ended(status) {
  page.ended = status;
  const how = status === 0 ? '' : ` (status ${status})`;
  statusLine.textContent = `終了しました${how}: 開き直すにはページを再読み込み (reload to open the diary again)`;
}

// --- inputs: every one is a PC-98 key, a text or the pre-edit text ---------------------

const encoder = new TextEncoder();
const scanOfCode = new Map();

function withText(text, call) {
  const x = page.x;
  const bytes = encoder.encode(text).subarray(0, x.web_text_buffer_size() - 1);
  const buffer = new Uint8Array(x.memory.buffer, x.web_text_buffer(), bytes.length + 1);
  buffer.set(bytes);
  buffer[bytes.length] = 0;
  call(bytes.length);
}

function scanOf(code) {
  if (!scanOfCode.has(code)) withText(code, () => scanOfCode.set(code, page.x.web_scan_of_key_code()));
  return scanOfCode.get(code);
}

// The one way a PC-98 key reaches the diary: the keyboard's keys and any
// other input (a touch key) call it.
function pc98Key(scan, down, repeat = false) {
  if (!page.x || page.ended !== null) return;
  startAudio();
  page.x.web_pc98_key(scan, down ? 1 : 0, repeat ? 1 : 0);
  wakeProgram();
}

function typeText(text, pasted = false) {
  if (!page.x || page.ended !== null || text === '') return;
  withText(text, length => page.x.web_type(length, pasted ? 1 : 0));
  wakeProgram();
}

function compose(text) {
  if (!page.x) return;
  withText(text, length => page.x.web_preedit(length));
  wakeProgram();
}

// Keys the browser would take for itself (a reload, a scroll, the focus
// moving on) stay the diary's; printable ones go on to type their text.
function browserWouldTake(event) {
  return event.key.length !== 1 || event.ctrlKey || event.altKey || event.metaKey;
}

function startAudio() {
  if (!page.audio && globalThis.AudioContext) page.audio = new AudioContext();
  if (page.audio && page.audio.state === 'suspended') page.audio.resume();
}

// The field has the focus only while a cell is edited, for the input
// method and the phone's keyboard: a focused field's caret blinks, unseen,
// and each blink costs the browser a frame. Otherwise the document takes the
// keys, and a key's text is typed from its keydown, there being no field to
// type into.
const takesKeys = target => target === keys || target === document.body || target === document.documentElement;

function fieldFollowsEditor(editing) {
  if (editing) keys.focus({ preventScroll: true });
  else if (document.activeElement === keys) keys.blur();
}

document.addEventListener('keydown', event => {
  if (!takesKeys(event.target) || event.isComposing || event.keyCode === 229) return;
  const scan = scanOf(event.code);
  const text = event.target !== keys && !browserWouldTake(event) ? event.key : '';
  if (scan < 0 && text === '') return;
  if (text !== '' || (browserWouldTake(event) && !(event.ctrlKey && event.code === 'KeyV')))
    event.preventDefault();
  if (scan >= 0) pc98Key(scan, true, event.repeat);
  typeText(text);
});
document.addEventListener('keyup', event => {
  if (!takesKeys(event.target)) return;
  const scan = scanOf(event.code);
  if (scan >= 0) pc98Key(scan, false);
});
keys.addEventListener('input', event => {
  if (event.inputType === 'insertText' && !event.isComposing && event.data) typeText(event.data);
  if (!event.isComposing) keys.value = '';
});
keys.addEventListener('compositionupdate', event => compose(event.data || ''));
keys.addEventListener('compositionend', event => {
  compose('');
  typeText(event.data || '');
  keys.value = '';
});
document.addEventListener('paste', event => {
  if (!takesKeys(event.target)) return;
  event.preventDefault();
  typeText(event.clipboardData.getData('text'), true);
});
// The page lost the keyboard: every key is up.
window.addEventListener('blur', () => { if (page.x) { page.x.web_release_all(); wakeProgram(); } });
// A click on the screen gives the diary the keys back from the page's buttons.
canvas.addEventListener('mousedown', event => {
  event.preventDefault();
  if (page.editing) keys.focus({ preventScroll: true });
  else if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
});
window.addEventListener('resize', () => { if (page.x) layout(); });

// --- the month as a file: out to the desktop and back ------------------------------

function monthOfAddress() {
  const asked = new URL(location.href).searchParams.get('month');
  return asked && /^\d{4}-\d{2}$/.test(asked) ? asked : null;
}

function monthFileName(month) {
  const [year, number] = month.split('-').map(Number);
  return `nore${String(year - 1900).padStart(3, '0')}${String(number).padStart(2, '0')}.dat`;
}

function downloadMonth() {
  const path = page.openMonth;
  const file = path && page.wasi.files.files.get(path);
  if (!file) { statusLine.textContent = 'この月はまだ保存されていません (not saved yet)'; return; }
  const url = URL.createObjectURL(new Blob([page.wasi.files.bytesOf(file)], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = path.slice(DATA.length + 1);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// A month file from the desktop becomes the browser's: its name says the
// month (else the month on the screen), and the page opens it.
async function uploadMonth(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length !== MONTH_FILE_SIZE) {
    statusLine.textContent = `月のファイルではありません (a month file has ${MONTH_FILE_SIZE} bytes)`;
    return;
  }
  let name = MONTH_NAME.test(file.name) ? file.name : page.openMonth && page.openMonth.slice(DATA.length + 1);
  if (!name) { statusLine.textContent = 'ファイル名から月が分かりません (name the month: noreYYYMM.dat)'; return; }
  const path = DATA + '/' + name;
  const kept = page.wasi.files.files.get(path);
  if (kept && kept.size > 0 && !confirm(`${name} を置き換えますか? (replace the month?)`)) return;
  await transact(page.wasi.files.db, s => s.put({ data: bytes, mtimeMs: Date.now() }, path));
  const m = MONTH_NAME.exec(name);
  const url = new URL(location.href);
  url.searchParams.set('month', `${1900 + Number(m[1])}-${m[2]}`);
  location.assign(url);
}

document.getElementById('download').addEventListener('click', downloadMonth);
document.getElementById('open').addEventListener('change', event => {
  if (event.target.files[0]) uploadMonth(event.target.files[0]);
});

// --- start ---------------------------------------------------------------------------------

async function start() {
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  const [module, glyphs, db] = await Promise.all([
    WebAssembly.compileStreaming(fetch('diary98.wasm')),
    fetch('glyphs.bin').then(r => r.arrayBuffer()),
    openDatabase(),
  ]);
  const files = new Files(db);
  await files.load();
  files.create(SITE + '/glyphs.bin', new Uint8Array(glyphs));
  const month = monthOfAddress();
  const args = ['diary98', ...(month ? [month] : []), ...(test.holdBlink ? ['--hold-blink'] : [])];
  const wasi = new Wasi(files, args, page);
  const suspender = new Suspender();
  const imports = wasi.imports();
  imports.fd_sync = suspender.suspending(imports.fd_sync);
  imports.path_rename = suspender.suspending(imports.path_rename);
  imports.path_unlink_file = suspender.suspending(imports.path_unlink_file);
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: imports,
    diary98: {
      now_ms: () => performance.now(),
      wait: suspender.suspending(pageWait),
      present, sound, today, ended,
      lock_file: suspender.suspending(fd => wasi.lock(fd)),
    },
  });
  page.x = instance.exports;
  page.wasi = wasi;
  page.touch = attachTouch({ program: () => page.x, pc98Key, scanOf, canvas, keys,
                             bar: document.getElementById('bar'),
                             row: document.getElementById('touch-row') });
  await page.touch.ready;
  wasi.memory = instance.exports.memory;
  suspender.attach(instance.exports);
  try {
    instance.exports._initialize();
    await suspender.run(() => instance.exports.web_start());
  } catch (error) {
    if (!(error instanceof ProgramEnded)) {
      statusLine.textContent = 'エラー: ' + error.message;
      throw error;
    }
    if (page.ended === null) ended(error.status);
  }
}

globalThis.diary98 = {
  pc98Key, typeText, compose,
  get wakeUps() { return page.wakeUps; },
  // The program sleeps in a wait (not in a save): what it was given it has done.
  get sleeping() { return page.waiting !== null; },
  get presents() { return page.presents; },
  get firstFrameMs() { return page.firstFrameMs; },
  get lastPresentMs() { return page.lastPresentMs; },
  get ended() { return page.ended; },
  get output() { return page.lastOutput; },
  // The frame last shown, RGBA, as base64 (for the tests).
  frame() {
    const bytes = new Uint8Array(page.x.memory.buffer, page.x.web_shown_frame(), FRAME_WIDTH * FRAME_HEIGHT * 4);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  },
  get touch() { return page.touch; },
  holdBlink(held) { page.x.web_hold_blink(held ? 1 : 0); wakeProgram(); },
  // A month file as the browser keeps it, base64, or null.
  async monthFile(name) {
    const kept = await readAll(await openDatabase());
    const found = kept.find(([path]) => path === DATA + '/' + name);
    return found ? btoa(String.fromCharCode(...new Uint8Array(found[1].data))) : null;
  },
  started: null,
};
globalThis.diary98.started = start();
