// The diary on a phone-sized touch screen in Debian's chromium, with touch
// emulated: taps on cells, the touch row, the phone keyboard's text, the
// layout standing and lying, the manifest and its icons, and the site used
// with the network cut after one visit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../../web/serve.mjs';
import { start, openPage, frameOf, pixelsDiffering, site, sleep } from './lib.mjs';
import { standing, lying, CELL_X, CELL_WIDTH, cellMiddle, tapFrame, keyBox, tapKey } from './phone.mjs';

const MONTH = 'nore12612.dat';
const RECORD_SIZE = 56, SEX_TEXT = 10;  // where a day's SEX text lies in its record
const SCAN_DOWN = 0x3d, SCAN_ESC = 0x00, SCAN_RETURN = 0x1c;

let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

async function phonePage(viewport = standing, beforeLoad = undefined) {
  const context = await session.browser.createBrowserContext();
  const page = await openPage(context, session.url, { context, viewport, beforeLoad });
  await page.waitForFunction(() => globalThis.diary98.touch !== null);
  await sleep(200);
  return { context, page };
}

// The share of a cell's pixels in the colour of a marked blank cell: the
// highlight's yellow.
function markedShare(frame, column, row) {
  let marked = 0, all = 0;
  for (let y = (row - 1) * 16; y < row * 16; y++) {
    for (let x = CELL_X[column]; x < CELL_X[column] + CELL_WIDTH[column]; x++) {
      const i = (y * 640 + x) * 4;
      marked += frame[i] > 200 && frame[i + 1] > 200 && frame[i + 2] < 60;
      all++;
    }
  }
  return marked / all;
}

async function monthRecord(page, day) {
  const file = await page.evaluate(name => globalThis.diary98.monthFile(name), MONTH);
  assert.ok(file, 'the month is saved');
  const bytes = Buffer.from(file, 'base64');
  return bytes.subarray((day - 1) * RECORD_SIZE, day * RECORD_SIZE);
}

async function saveAndQuit(page) {
  await tapKey(page, 'ESC');
  await sleep(200);
  await tapKey(page, 'RETURN');  // 保存して終了する, the menu's first choice
  await page.waitForFunction(() => globalThis.diary98.ended !== null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => globalThis.diary98.ended), 0);
}

test('a tap on day 3\'s SEX cell moves the highlight there; a second tap opens it, the phone ' +
     'keyboard\'s text and RETURN store it in the month', async () => {
  const { context, page } = await phonePage();
  let frame = await frameOf(page);
  assert.ok(markedShare(frame, 0, 5) > 0.9, 'day 1\'s temperature is highlighted at start');

  await tapFrame(page, ...cellMiddle(1, 7));
  await sleep(300);
  frame = await frameOf(page);
  assert.ok(markedShare(frame, 1, 7) > 0.9, 'day 3\'s SEX cell is highlighted');
  assert.ok(markedShare(frame, 0, 5) < 0.1, 'day 1\'s temperature is not');

  await tapFrame(page, ...cellMiddle(1, 7));
  await page.waitForFunction(() => document.body.classList.contains('editing'), { timeout: 2000 });
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
                   ['keys', 'text'], 'the phone\'s keyboard types into the focused field');
  assert.equal(await page.evaluate(() => getComputedStyle(
    [...document.querySelectorAll('#touch-row button')].find(b => b.textContent === 'BS')).visibility),
  'visible', 'the editor\'s keys are shown');
  await sleep(400);  // the editor settles
  await page.keyboard.sendCharacter('23');
  await sleep(100);
  await tapKey(page, 'BS');
  await sleep(100);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys',
               'a touch key leaves the phone\'s keyboard where it was');
  // A phone keyboard's Backspace names no place on a board.
  await page.keyboard.sendCharacter('4');
  await sleep(100);
  await page.evaluate(() => document.getElementById('keys').dispatchEvent(
    new KeyboardEvent('keydown', { key: 'Backspace', code: '', bubbles: true, cancelable: true })));
  await sleep(150);
  await tapKey(page, 'RETURN');
  await page.waitForFunction(() => !document.body.classList.contains('editing'), { timeout: 2000 });
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'keys',
                  'the phone\'s keyboard goes with the editor, and the field\'s focus');
  await sleep(200);
  await saveAndQuit(page);
  const day3 = await monthRecord(page, 3);
  assert.deepEqual([...day3.subarray(SEX_TEXT, SEX_TEXT + 2)], [0x32, 0]);
  await context.close();
});

test('a held touch ↓ repeats as a held key: one step for a tap, the month\'s end for a long hold, ' +
     'and nothing more once let go', async () => {
  const { context, page } = await phonePage();
  const { context: keyContext, page: keyPage } = await phonePage();
  const framesAfterDowns = async count => {
    for (let i = 0; i < count; i++) {
      await keyPage.evaluate(s => globalThis.diary98.pc98Key(s, true), SCAN_DOWN);
      await sleep(20);
      await keyPage.evaluate(s => globalThis.diary98.pc98Key(s, false), SCAN_DOWN);
      await sleep(20);
    }
    await sleep(200);
    return frameOf(keyPage);
  };

  await tapKey(page, '↓');
  await sleep(300);
  const oneDown = await framesAfterDowns(1);
  assert.equal(pixelsDiffering(await frameOf(page), oneDown), 0, 'a tap is one step');

  const [x, y] = (await keyBox(page, '↓')).middle;
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(2000);  // half a second, then 30 a second: past the month's 31 days
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(300);
  const held = await frameOf(page);
  assert.equal(pixelsDiffering(held, await framesAfterDowns(29)), 0,
               'the hold went on to day 31, the window scrolled to days 17 to 31');
  await sleep(500);
  assert.equal(pixelsDiffering(await frameOf(page), held), 0, 'no step after the release');
  await keyContext.close();
  await context.close();
});

test('standing, the row is below the frame; lying, beside it; it never covers the frame, its ' +
     'keys are a thumb wide, it can be hidden, and a double tap does not zoom', async () => {
  for (const viewport of [standing, lying]) {
    const { context, page } = await phonePage(viewport);
    const layout = await page.evaluate(() => {
      const x = globalThis.diary98;
      const canvas = document.getElementById('canvas');
      const [left, top] = x.touch.clientPointOf(0, 0), [right, bottom] = x.touch.clientPointOf(639, 399);
      const row = document.getElementById('touch-row').getBoundingClientRect();
      const keys = [...document.querySelectorAll('#touch-row button')].map(b => b.getBoundingClientRect());
      return { frame: { left, top, right, bottom }, row: { left: row.left, top: row.top },
               smallest: Math.min(...keys.map(k => Math.min(k.width, k.height))),
               screen: document.getElementById('screen').getBoundingClientRect().toJSON() };
    });
    const name = viewport === standing ? 'standing' : 'lying';
    assert.ok(layout.smallest >= 44, `${name}: the smallest key is ${layout.smallest} px`);
    if (viewport === standing) {
      assert.ok(layout.row.top >= layout.frame.bottom, `${name}: the row is below the frame`);
      // The window's rule scales by sixteenths: within one (40 x 25 device pixels) of the room.
      assert.ok(viewport.width - (layout.frame.right - layout.frame.left) < 40 / viewport.deviceScaleFactor,
                `${name}: the frame is the phone's width`);
    } else {
      assert.ok(layout.row.left >= layout.frame.right, `${name}: the row is beside the frame`);
      assert.ok(layout.screen.height - (layout.frame.bottom - layout.frame.top) < 25 / viewport.deviceScaleFactor,
                `${name}: the frame is the screen's height`);
    }

    await page.click('#touch-toggle');
    await sleep(100);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('touch-row')).display),
                 'none', `${name}: hidden`);
    await page.click('#touch-toggle');
    await sleep(100);

    const [x, y] = await page.evaluate(() => globalThis.diary98.touch.clientPointOf(200, 40));
    await page.touchscreen.tap(x, y);
    await sleep(50);
    await page.touchscreen.tap(x, y);
    await sleep(500);
    assert.equal(await page.evaluate(() => visualViewport.scale), 1, `${name}: no zoom`);
    await context.close();
  }
});

// Headless chromium has no phone keyboard: the visual viewport stands in for
// one that covers the lower part of the page, as a browser that does not
// resize the page for its keyboard reports it.
test('lying, with the phone\'s keyboard up, the edited row of the last day shown and the row\'s ' +
     'RETURN stay above it', async () => {
  const { context, page } = await phonePage(lying, () => {
    const view = new EventTarget();
    view.covered = 0;
    Object.defineProperties(view, {
      width: { get: () => innerWidth }, height: { get: () => innerHeight - view.covered },
      offsetTop: { get: () => 0 }, offsetLeft: { get: () => 0 }, scale: { get: () => 1 },
    });
    Object.defineProperty(window, 'visualViewport', { value: view, configurable: true });
  });
  await tapFrame(page, ...cellMiddle(2, 19));
  await sleep(500);
  await tapFrame(page, ...cellMiddle(2, 19));
  await page.waitForFunction(() => document.body.classList.contains('editing'));
  const keyboardTop = 390 - 200;
  await page.evaluate(covered => {
    visualViewport.covered = covered;
    visualViewport.dispatchEvent(new Event('resize'));
  }, 200);
  await sleep(300);
  const [, rowBottom] = await page.evaluate(() => globalThis.diary98.touch.clientPointOf(400, 19 * 16 - 1));
  assert.ok(rowBottom <= keyboardTop, `the edited row ends at ${rowBottom}, the keyboard starts at ${keyboardTop}`);
  const key = await keyBox(page, 'RETURN');
  assert.ok(key.y + key.height <= keyboardTop, 'RETURN is above the keyboard');

  await page.evaluate(() => {
    visualViewport.covered = 0;
    visualViewport.dispatchEvent(new Event('resize'));
  });
  await sleep(300);
  const [, bottom] = await page.evaluate(() => globalThis.diary98.touch.clientPointOf(639, 399));
  assert.ok(bottom > 340, 'the keyboard gone, the frame takes the height again');
  await context.close();
});

test('the manifest installs the diary standalone with its icons', async () => {
  const { context, page } = await phonePage();
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  assert.ok(manifest.url.endsWith('/manifest.webmanifest'));
  const fields = JSON.parse(manifest.data);
  assert.equal(fields.name, '育児日記＆基礎体温');
  assert.equal(fields.display, 'standalone');
  assert.ok(fields.icons.some(icon => icon.sizes === '192x192') && fields.icons.some(icon => icon.sizes === '512x512'));
  const drawn = await page.evaluate(async icons => Promise.all(icons.map(async icon => {
    const response = await fetch(icon.src);
    const bitmap = await createImageBitmap(await response.blob());
    return [icon.sizes, `${bitmap.width}x${bitmap.height}`, response.headers.get('content-type')];
  })), fields.icons);
  for (const [sizes, size, type] of drawn) {
    assert.equal(size, sizes);
    assert.equal(type, 'image/png');
  }
  await context.close();
});

test('after one visit the page loads and saves with the network cut', async () => {
  const { context, page } = await phonePage();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  assert.equal(await page.evaluate(() => fetch('not-the-site').then(() => 'reached', () => 'offline')),
               'offline', 'the network is cut');
  await page.reload();
  await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.presents > 0, { timeout: 10000 });
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true,
               'the site came from its service worker');
  await page.waitForFunction(() => globalThis.diary98.touch !== null);
  await sleep(200);
  await tapFrame(page, ...cellMiddle(1, 5));
  await sleep(300);
  await tapFrame(page, ...cellMiddle(1, 5));
  await sleep(500);
  await page.keyboard.sendCharacter('1');
  await sleep(100);
  await tapKey(page, 'RETURN');
  await sleep(300);
  await saveAndQuit(page);
  const day1 = await monthRecord(page, 1);
  assert.deepEqual([...day1.subarray(SEX_TEXT, SEX_TEXT + 2)], [0x31, 0]);
  await page.setOfflineMode(false);
  await context.close();
});

test('a new version of the site waits while a cell is being edited and is taken at the next start',
     async () => {
  // A copy of the site of the test's own, to change under the open page.
  const folder = mkdtempSync(join(tmpdir(), 'diary98-site-'));
  cpSync(site, folder, { recursive: true });
  const server = await serve(folder, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await session.browser.createBrowserContext();
  try {
    let page = await openPage(context, url, { context, viewport: standing });
    await page.evaluate(() => navigator.serviceWorker.ready);
    const first = await page.evaluate(() => caches.keys());
    assert.equal(first.length, 1);
    await page.reload();
    await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.touch !== null);
    await sleep(200);
    await tapFrame(page, ...cellMiddle(2, 5));
    await sleep(300);
    await tapFrame(page, ...cellMiddle(2, 5));
    await page.waitForFunction(() => document.body.classList.contains('editing'));

    const worker = join(folder, 'service-worker.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/SITE_VERSION = "\w+"/, 'SITE_VERSION = "next"'));
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null,
                               { timeout: 5000 });
    // No page of the old version may be open when the new one takes over.
    assert.equal(await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return navigator.serviceWorker.controller.state === 'activated' && registration.active.state === 'activated' &&
        registration.waiting.state === 'installed';
    }), true, 'the new version is installed and waits; the open page keeps its own');
    assert.equal(await page.evaluate(() => document.body.classList.contains('editing')), true,
                 'the edit goes on');

    await page.close();
    page = await openPage(context, url, { context, viewport: standing });
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration.waiting === null && (await caches.keys()).includes('diary98-site-next');
    }, { timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['diary98-site-next'],
                     'the next start runs the new version, the old one\'s files gone');
  } finally {
    await context.close();
    server.close();
    rmSync(folder, { recursive: true });
  }
});
