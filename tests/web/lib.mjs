// What the browser tests share: the site served on 127.0.0.1, Debian's
// chromium driven by puppeteer-core (installed under the build folder by
// scripts/web --test), and the reference the script host made in the same run.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { serve } from '../../web/serve.mjs';

const require = createRequire(process.env.DIARY98_WEB_MODULES + '/');
const puppeteer = require('puppeteer-core');

export const site = process.env.DIARY98_WEB_SITE;
export const reference = process.env.DIARY98_WEB_REFERENCE;
export const scenario = () => JSON.parse(readFileSync(`${reference}/scenario.json`, 'utf8'));

export async function start() {
  const server = await serve(site, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.DIARY98_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Chromium refuses to start as root with its sandbox; CI runs as root.
    // /dev/shm is small in containers: Chromium's shared memory goes to /tmp.
    args: ['--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-dev-shm-usage'],
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser, url,
    async close() { await browser.close(); server.close(); },
  };
}

// A tab on the page with the test hooks set before it loads: today fixed
// and the blink held at its visible phase.
export async function openPage(browser, url, { today, holdBlink = true, context, viewport, beforeLoad } = {}) {
  const page = await (context || browser).newPage();
  await page.setViewport(viewport || { width: 1280, height: 860 });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const messages = [];
  page.on('console', m => messages.push(m.text()));
  page.on('pageerror', e => messages.push('page error: ' + (e.stack || e.message)));
  page.messages = messages;
  await page.evaluateOnNewDocument(hooks => { globalThis.diary98Test = hooks; },
                                   { today: today || scenario().today, holdBlink });
  await page.goto(url);
  try {
    await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.presents > 0, { timeout: 10000 });
  } catch (error) {
    throw new Error(`no frame: ${error.message}\n${messages.join('\n')}`);
  }
  return page;
}

// The frame the page last showed, RGBA.
export async function frameOf(page) {
  return Buffer.from(await page.evaluate(() => globalThis.diary98.frame()), 'base64');
}

// How many of the 640 x 400 pixels differ.
export function pixelsDiffering(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count++;
  return count;
}

export const sleep = ms => new Promise(r => setTimeout(r, ms));

// The timeline of the reference scenario, replayed at its own times through
// the page's one key function and its text input; each check waits for the
// page to have drawn and calls onCheck.
export async function replay(page, events, onCheck = async () => {}) {
  const started = Date.now();
  for (const e of events) {
    const due = started + e.at_us / 1000;
    if (due > Date.now()) await sleep(due - Date.now());
    if ('press' in e) await page.evaluate(s => globalThis.diary98.pc98Key(s, true), e.press);
    else if ('release' in e) await page.evaluate(s => globalThis.diary98.pc98Key(s, false), e.release);
    else if ('type' in e) await page.evaluate(t => globalThis.diary98.typeText(t), e.type);
    else if ('check' in e) await onCheck();
  }
}
