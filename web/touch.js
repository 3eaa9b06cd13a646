// The diary on a phone: a row of the keys the diary needs, a tap on a cell,
// the phone's own keyboard while a cell is edited, and the site kept for use
// offline. The PC-98 screen and what the program sees stay as they are: every
// touch becomes the keys a keyboard would have sent, through the page's one
// key function.
//
//     portrait             landscape
//     +-----------+        +---------------+-----+
//     |  screen   |        |    screen     | row |
//     +-----------+        |               |     |
//     | touch row |        +---------------+-----+
//     +-----------+
//
// The row is beside the screen, never over it: the screen's box shrinks and
// the frame is fitted into what is left by the window's rule.

const FRAME_WIDTH = 640, FRAME_HEIGHT = 400;
// Between one stroke of a tap's keys and the next: the program takes a key
// when it waits for one, and its key read drops keys typed ahead, so each
// key goes only once the program is waiting again.
const STROKE_GAP_MS = 20;
const HIDDEN_KEY = 'diary98.touchKeysHidden';

// Keys of a phone's keyboard that name no place on a board (an empty
// KeyboardEvent.code): by what they mean.
const CODE_OF_UNPLACED_KEY = {
  Enter: 'Enter', Backspace: 'Backspace', Delete: 'Delete', Insert: 'Insert', Escape: 'Escape',
  ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight',
};

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
// Asked for as the page loads, beside the program.
const touchKeysLoading = fetch('touch_keys.json').then(response => response.json());

export function isTouchDevice() {
  return matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

// A point of the canvas (CSS pixels from its corner) on the 640 x 400 frame:
// the canvas is the frame, at whatever size the page gave it.
export function framePoint(cssX, cssY, box) {
  return [Math.floor(cssX * FRAME_WIDTH / box.width), Math.floor(cssY * FRAME_HEIGHT / box.height)];
}

// program(): the program's exports once it runs; pc98Key(scan, down, repeat):
// the page's key function; scanOf(code): the PC-98 key of a KeyboardEvent.code.
export function attachTouch({ program, pc98Key, scanOf, canvas, keys, bar, row }) {
  const touch = isTouchDevice();
  let table = null;
  let editingRow = 0;
  let strokes = Promise.resolve();

  const running = () => program() !== null;

  async function sendStroke(scan) {
    pc98Key(scan, true);
    await sleep(STROKE_GAP_MS);
    pc98Key(scan, false);
    await sleep(STROKE_GAP_MS);
  }

  // Strokes go one after another, whatever sent them.
  function queue(work) {
    strokes = strokes.then(work).catch(error => console.log('diary98: ' + error.message));
    return strokes;
  }
  const stroke = scan => queue(() => sendStroke(scan));

  // The phone's keyboard comes up only for a field that wants text, and only
  // from a touch: a RETURN that may open a cell lets it come.
  function offerKeyboard() {
    if (!touch) return;
    keys.inputMode = 'text';
    keys.focus({ preventScroll: true });
  }

  // The keyboard offered for a cell that did not open goes again, with the
  // field's focus (the page's keys come from the document meanwhile).
  function withdrawKeyboard() {
    if (!touch || editingRow !== 0 || document.activeElement !== keys) return;
    keys.blur();
  }

  // --- the touch row -------------------------------------------------------------

  function holdKey(button, scan) {
    let repeat = null;
    const release = () => {
      if (!button.classList.contains('held')) return;
      button.classList.remove('held');
      clearTimeout(repeat);
      clearInterval(repeat);
      pc98Key(scan, false);
    };
    // A key of the row never takes the focus: the field keeps the phone's
    // keyboard and the keyboard's keys.
    button.addEventListener('mousedown', event => event.preventDefault());
    button.addEventListener('pointerdown', event => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      if (button.dataset.code === 'Enter' && editingRow === 0) offerKeyboard();
      button.classList.add('held');
      pc98Key(scan, true);
      // As a held key of a keyboard repeats in a browser.
      repeat = setTimeout(() => {
        repeat = setInterval(() => pc98Key(scan, true, true), table.repeat.interval_ms);
      }, table.repeat.delay_ms);
    });
    for (const ending of ['pointerup', 'pointercancel', 'lostpointercapture'])
      button.addEventListener(ending, release);
  }

  function buildRow() {
    for (const key of table.keys) {
      const scan = scanOf(key.code);
      if (scan < 0) throw new Error(`touch key ${key.label}: no PC-98 key for ${key.code}`);
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = key.label;
      button.dataset.code = key.code;
      if (key.editor) button.classList.add('editor-key');
      holdKey(button, scan);
      row.append(button);
    }
  }

  function showRow(shown) {
    document.body.classList.toggle('touch-keys-shown', shown);
    toggle.setAttribute('aria-pressed', String(shown));
    window.dispatchEvent(new Event('resize'));  // the screen's box changed
  }

  const toggle = document.createElement('button');
  toggle.type = 'button';
  toggle.id = 'touch-toggle';
  toggle.textContent = 'タッチキー (touch keys)';
  // The choice is remembered; until one is made, touch screens show the row.
  toggle.addEventListener('click', () => {
    const shown = !document.body.classList.contains('touch-keys-shown');
    localStorage.setItem(HIDDEN_KEY, shown ? 'no' : 'yes');
    showRow(shown);
  });
  bar.prepend(toggle);

  // --- a tap on a cell -------------------------------------------------------------

  function keysForTap([frameX, frameY]) {
    const x = program();
    const answer = new Uint8Array(x.memory.buffer, x.web_keys_for_tap(frameX, frameY), 17);
    return Array.from(answer.subarray(1, 1 + answer[0]));
  }
  const opensCell = scans => scans.length === 1 && scans[0] === scanOf('Enter');

  // The point is taken where the finger was now; the keys are decided once
  // the strokes of earlier taps are in, on the screen they left. The phone's
  // keyboard can only be offered now, while the touch lasts: for a tap that
  // opens the cell, or may once the taps before it are done.
  let tapsWaiting = 0;
  function tapAt(cssX, cssY, box) {
    if (!running()) return;
    const point = framePoint(cssX, cssY, box);
    if (tapsWaiting > 0 || opensCell(keysForTap(point))) offerKeyboard();
    tapsWaiting++;
    queue(async () => {
      tapsWaiting--;
      const scans = keysForTap(point);
      if (!opensCell(scans)) withdrawKeyboard();
      for (const scan of scans) await sendStroke(scan);
    });
  }

  canvas.addEventListener('click', event => {
    const box = canvas.getBoundingClientRect();
    tapAt(event.clientX - box.left, event.clientY - box.top, box);
  });

  // --- the phone's keyboard ----------------------------------------------------------

  keys.addEventListener('keydown', event => {
    if (event.code !== '' || event.isComposing || !(event.key in CODE_OF_UNPLACED_KEY)) return;
    event.preventDefault();
    stroke(scanOf(CODE_OF_UNPLACED_KEY[event.key]));
  });

  // Once per frame shown: the editor's keys and the phone's keyboard follow
  // whether a cell is open.
  function screenChanged() {
    if (!running()) return;
    const edited = program().web_editing_a_cell();
    if (edited === editingRow) return;
    editingRow = edited;
    document.body.classList.toggle('editing', edited !== 0);
  }

  // The phone's keyboard covers the lower part of the page without making
  // the page smaller where the browser does not resize for it: the page then
  // takes the part above the keyboard, and the frame, with the edited row,
  // fits there.
  function followVisualViewport() {
    const view = window.visualViewport;
    const covered = window.innerHeight - view.height > 1;
    const height = covered ? `${view.height}px` : '';
    const shift = covered ? `translateY(${view.offsetTop}px)` : '';
    if (document.body.style.height === height && document.body.style.transform === shift) return;
    document.body.style.height = height;
    document.body.style.transform = shift;
    window.dispatchEvent(new Event('resize'));
  }
  if (window.visualViewport) {
    visualViewport.addEventListener('resize', followVisualViewport);
    visualViewport.addEventListener('scroll', followVisualViewport);
  }

  const ready = touchKeysLoading.then(loaded => {
    table = loaded;
    buildRow();
    const chosen = localStorage.getItem(HIDDEN_KEY);
    showRow(chosen === null ? touch : chosen === 'no');
  });

  // Where a point of the frame is on the page, in CSS pixels (for the tests'
  // taps).
  function clientPointOf(frameX, frameY) {
    const box = canvas.getBoundingClientRect();
    return [box.left + (frameX + 0.5) * box.width / FRAME_WIDTH,
            box.top + (frameY + 0.5) * box.height / FRAME_HEIGHT];
  }

  return { screenChanged, ready, clientPointOf };
}

// The site kept by its service worker, for loading with no network; a new
// version is taken at the next start (web/pwa/service-worker.js.in).
export function keepSiteOffline() {
  if (!('serviceWorker' in navigator)) return Promise.resolve(null);
  return navigator.serviceWorker.register('service-worker.js').catch(error => {
    console.log('diary98: the site cannot be kept offline: ' + error.message);
    return null;
  });
}
