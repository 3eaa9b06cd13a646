// The diary's page in Debian's chromium, against the script host's frames
// and files made in the same run (tests/web/reference). Every frame compared
// is taken with the blink held at its visible phase by the page's test hook.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { start, openPage, frameOf, pixelsDiffering, reference, replay, scenario, sleep }
  from './lib.mjs';

const SCAN_RETURN = 0x1c, SCAN_ROLL_UP = 0x36, SCAN_RIGHT = 0x3c, SCAN_ESC = 0x00;
let session;
before(async () => { session = await start(); });
after(async () => { await session.close(); });

const referenceFrame = name => readFileSync(join(reference, name));

async function assertFrame(page, name) {
  await page.waitForFunction(() => true);  // the page's handlers have run
  const differing = pixelsDiffering(await frameOf(page), referenceFrame(name));
  assert.equal(differing, 0, `${differing} of 256000 pixels differ from ${name}`);
}

// Time for the program to take what it was given, then for it to be asleep
// again: its saves and what it drew are done.
async function settle(page, ms = 300) {
  await sleep(ms);
  await page.waitForFunction(() => globalThis.diary98.sleeping, { timeout: 5000 });
}

// A person's keystroke through the page's key function.
async function stroke(page, scan) {
  await page.evaluate(async s => {
    globalThis.diary98.pc98Key(s, true);
    await new Promise(r => setTimeout(r, 40));
    globalThis.diary98.pc98Key(s, false);
  }, scan);
  await sleep(40);
}

async function newContext() {
  return session.browser.createBrowserContext();
}

async function download(page) {
  const folder = mkdtempSync(join(tmpdir(), 'diary98-download-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder,
                                                  browserContextId: page.browserContext().id });
  await page.click('#download');
  for (let i = 0; i < 100; i++) {
    const done = readdirSync(folder).filter(n => !n.endsWith('.crdownload'));
    if (done.length) {
      const bytes = readFileSync(join(folder, done[0]));
      rmSync(folder, { recursive: true });
      return { name: done[0], bytes };
    }
    await sleep(50);
  }
  rmSync(folder, { recursive: true });
  throw new Error('no download');
}

test('the first frame is the script host\'s, pixel for pixel', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url);
  await settle(page, 200);
  await assertFrame(page, 'first-frame.rgba');
  await context.close();
});

// The frame as the browser put it on the screen: a screenshot of the canvas,
// one pixel taken from the middle of each dot.
async function frameOnScreen(page) {
  const box = await page.$eval('#canvas', canvas => {
    const r = canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  const png = await page.screenshot({ clip: box, encoding: 'base64' });
  const dots = await page.evaluate(async data => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const frame = new Uint8Array(640 * 400 * 4);
    for (let y = 0; y < 400; y++)
      for (let x = 0; x < 640; x++) {
        const from = (Math.floor((y + 0.5) * bitmap.height / 400) * bitmap.width +
                      Math.floor((x + 0.5) * bitmap.width / 640)) * 4;
        frame.set(pixels.subarray(from, from + 4), (y * 640 + x) * 4);
      }
    let text = '';
    for (let i = 0; i < frame.length; i += 0x8000) text += String.fromCharCode(...frame.subarray(i, i + 0x8000));
    return btoa(text);
  }, png);
  return Buffer.from(dots, 'base64');
}

test('the screen shows the frame dot for dot, and a changed part redrawn in place', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url);
  await settle(page, 200);
  assert.equal(await page.$eval('#canvas', canvas => canvas.style.imageRendering), 'pixelated',
               'a whole multiple of the frame');
  for (const scan of [null, SCAN_RIGHT]) {
    if (scan !== null) await stroke(page, scan);
    await settle(page, 200);
    const differing = pixelsDiffering(await frameOnScreen(page), await frameOf(page));
    assert.equal(differing, 0, `${differing} of 256000 dots on the screen differ from the frame`);
  }
  await context.close();
});

test('the README\'s month typed in shows as the snapshot, saves the desktop\'s 1736 bytes, ' +
     'survives a reload, and goes out and back in as that file', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url);
  await replay(page, scenario().events, async () => {
    await settle(page, 100);
    await assertFrame(page, 'filled-month.rgba');
  });
  await page.waitForFunction(() => globalThis.diary98.ended !== null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => globalThis.diary98.ended), 0);
  const desktop = referenceFrame('nore12612.dat');
  const saved = await download(page);
  assert.equal(saved.name, 'nore12612.dat');
  assert.equal(saved.bytes.length, 1736);
  assert.ok(saved.bytes.equals(desktop), 'the download is the desktop\'s month file');

  await page.reload();
  await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.presents > 0);
  await settle(page, 200);
  await assertFrame(page, 'reopened.rgba');
  await context.close();

  // Into another browser profile's page as a file from the desktop.
  const other = await newContext();
  const fresh = await openPage(other, session.url);
  const input = await fresh.$('#open');
  const navigated = fresh.waitForNavigation();
  await input.uploadFile(join(reference, 'nore12612.dat'));
  await navigated;
  await fresh.waitForFunction(() => globalThis.diary98 && globalThis.diary98.presents > 0);
  await settle(fresh, 200);
  assert.match(fresh.url(), /\?month=2026-12$/);
  await assertFrame(fresh, 'reopened.rgba');
  const again = await download(fresh);
  assert.ok(again.bytes.equals(desktop), 'uploaded and downloaded, the same bytes');
  await other.close();
});

test('an accepted edit left unsaved is offered after a reload, and 復元する takes it', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url);
  const recovery = JSON.parse(readFileSync(join(reference, 'recovery.json'), 'utf8'));
  await replay(page, recovery.events);
  await settle(page, 200);
  await page.reload();
  await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.presents > 0);
  await settle(page, 200);
  await assertFrame(page, 'offer.rgba');
  await page.evaluate(s => { globalThis.diary98.pc98Key(s, true); globalThis.diary98.pc98Key(s, false); },
                      SCAN_RETURN);
  await settle(page, 300);
  await assertFrame(page, 'restored.rgba');
  await context.close();
});

test('a second tab on the month says ERROR CODE 5, the first keeps it', async () => {
  const context = await newContext();
  const first = await openPage(context, session.url);
  const second = await openPage(context, session.url);
  await second.waitForFunction(() => globalThis.diary98.ended !== null, { timeout: 5000 });
  assert.notEqual(await second.evaluate(() => globalThis.diary98.ended), 0);
  await assertFrame(second, 'second-copy.rgba');
  assert.equal(await first.evaluate(() => globalThis.diary98.ended), null);
  await assertFrame(first, 'first-frame.rgba');
  // Once the first tab is gone, the month opens in a new one.
  await first.close();
  await sleep(200);
  const third = await openPage(context, session.url);
  await settle(third, 200);
  await assertFrame(third, 'first-frame.rgba');
  await context.close();
});

test('the address names the month, and ROLL UP steps on to the next and says so there', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url + '?month=2026-11');
  await settle(page, 200);
  await assertFrame(page, 'november.rgba');
  await stroke(page, SCAN_ROLL_UP);
  await settle(page, 300);
  await assertFrame(page, 'rolled-up.rgba');
  assert.match(page.url(), /\?month=2026-12$/);
  await context.close();
});

test('the input method composes over the cell, its commit is typed, and so is a paste without ' +
     'its line end', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url);
  await stroke(page, SCAN_RIGHT);
  await stroke(page, SCAN_RIGHT);
  await stroke(page, SCAN_RETURN);
  await settle(page, 400);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys',
               'the open cell gives the input method its field');
  const before = await frameOf(page);
  const cdp = await page.createCDPSession();
  await cdp.send('Input.imeSetComposition', { text: 'にっき', selectionStart: 3, selectionEnd: 3 });
  await settle(page, 200);
  assert.ok(pixelsDiffering(await frameOf(page), before) > 0, 'the composition is shown');
  await cdp.send('Input.insertText', { text: '日記' });
  await settle(page, 200);
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', '晴れ\n');
    document.getElementById('keys').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await settle(page, 200);
  await stroke(page, SCAN_RETURN);
  await settle(page, 200);
  await stroke(page, SCAN_ESC);
  await stroke(page, SCAN_RETURN);
  await page.waitForFunction(() => globalThis.diary98.ended !== null, { timeout: 5000 });
  const month = Buffer.from(await page.evaluate(() => globalThis.diary98.monthFile('nore12612.dat')), 'base64');
  // Day 1's diary text (after the date, the temperature and SEX), in Shift JIS.
  assert.equal(month.subarray(13, 22).toString('hex'), '93fa8b4c90b082ea00');
  await context.close();
});

test('the keyboard reaches the diary screen with no field focused; an open cell takes the focus ' +
     'and gives it back as it closes', async () => {
  const context = await newContext();
  const page = await openPage(context, session.url);
  await settle(page, 200);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  assert.equal(await focused(), 'BODY');
  await page.keyboard.press('ArrowRight');
  await settle(page, 200);
  assert.ok(pixelsDiffering(await frameOf(page), referenceFrame('first-frame.rgba')) > 0,
            'the highlight moved right');
  await page.keyboard.press('ArrowLeft');
  await settle(page, 200);
  await assertFrame(page, 'first-frame.rgba');

  // After the page's own button had the focus, a click on the screen (on no
  // cell) takes the keys back.
  await page.focus('#download');
  const [x, y] = await page.evaluate(() => globalThis.diary98.touch.clientPointOf(2, 2));
  await page.mouse.click(x, y);
  assert.equal(await focused(), 'BODY');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'keys', { timeout: 2000 });
  await settle(page, 300);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.activeElement === document.body, { timeout: 2000 });
  await context.close();
});

test('on the diary screen the program sleeps: at most 3 wake-ups a second, none with the blink held',
     async () => {
  const context = await newContext();
  const page = await openPage(context, session.url, { holdBlink: false });
  await sleep(500);
  const before = await page.evaluate(() => globalThis.diary98.wakeUps);
  await sleep(3000);
  const woken = await page.evaluate(() => globalThis.diary98.wakeUps) - before;
  assert.ok(woken <= 9, `${woken} wake-ups in 3 s`);
  assert.ok(woken >= 2, `the cell blinks: ${woken} wake-ups in 3 s`);

  // The hook stops the blink at its visible phase: no wake-up, the reference frame.
  await page.evaluate(() => globalThis.diary98.holdBlink(true));
  await sleep(200);
  const held = await page.evaluate(() => globalThis.diary98.wakeUps);
  await sleep(1500);
  assert.equal(await page.evaluate(() => globalThis.diary98.wakeUps), held);
  await assertFrame(page, 'first-frame.rgba');
  await context.close();
});
