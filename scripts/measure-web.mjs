// The page's figures for the README (scripts/measure-web): what it loads,
// raw and gzip; load to the first frame; a key to the canvas updated; and
// Chromium's CPU while the diary screen sits idle, beside a blank page.
import { createRequire } from 'node:module';
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { serve } from '../web/serve.mjs';

const [site, modules, runsText = '15', roundsText = '3'] = process.argv.slice(2);
const runs = Number(runsText), rounds = Number(roundsText);
const puppeteer = createRequire(modules + '/')('puppeteer-core');
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const sleep = ms => new Promise(r => setTimeout(r, ms));

function launch() {
  // Chromium refuses to start as root with its sandbox.
  return puppeteer.launch({ executablePath: process.env.DIARY98_CHROMIUM || '/usr/bin/chromium',
                            headless: true, args: ['--no-sandbox', '--no-first-run', '--disable-dev-shm-usage'] });
}

// CPU seconds of the browser's processes (the browser and its children).
function cpuSeconds(rootPid) {
  const ticks = 100;
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(name), { ppid: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  const inTree = pid => { for (let p = pid; p > 1; p = stats.get(p)?.ppid ?? 0) if (p === rootPid) return true; return false; };
  let total = 0;
  for (const [pid, s] of stats) if (inTree(pid)) total += s.cpu;
  return total / ticks;
}

async function idleShare(url, seconds) {
  const browser = await launch();
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 860 });
  await page.goto(url);
  await sleep(2000);
  const pid = browser.process().pid;
  const before = cpuSeconds(pid);
  await sleep(seconds * 1000);
  const share = (cpuSeconds(pid) - before) / seconds;
  await browser.close();
  return share;
}

const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;

// The files beside the page; the icons' folder is the home screen's.
const files = readdirSync(site, { withFileTypes: true }).filter(entry => entry.isFile())
  .map(entry => entry.name).sort().map(name => {
  const bytes = readFileSync(`${site}/${name}`);
  return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
});

// Load and key figures (0 loads: the idle figure alone).
async function loadAndKeys() {
  const browser = await launch();
  const loads = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.firstFrameMs !== null);
    loads.push(await page.evaluate(() => globalThis.diary98.firstFrameMs));
    await context.close();
  }

  // A key as the browser hands it over (a keydown on the diary screen, where
  // no field has the focus) to the canvas drawn: the cursor moving right and
  // left along a day's row.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => globalThis.diary98 && globalThis.diary98.presents > 0);
  await sleep(500);
  const keys = await page.evaluate(async count => {
    const body = document.body;
    const times = [];
    for (let i = 0; i < count; i++) {
      const code = i % 2 ? 'ArrowLeft' : 'ArrowRight';
      const shown = globalThis.diary98.presents;
      const start = performance.now();
      body.dispatchEvent(new KeyboardEvent('keydown', { code, key: code, bubbles: true }));
      while (globalThis.diary98.presents === shown) await new Promise(r => setTimeout(r, 0));
      times.push(globalThis.diary98.lastPresentMs - start);
      body.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true }));
      await new Promise(r => setTimeout(r, 60));
    }
    return times;
  }, 200);
  await browser.close();
  return { loads, keys };
}
const { loads, keys } = runs > 0 ? await loadAndKeys() : { loads: [], keys: [] };

// The machine is shared: blank and diary taken in turns, so that what others
// run weighs on both alike.
const idleSeconds = 10;
const idle = [];
for (let i = 0; i < rounds; i++)
  idle.push({ blank: await idleShare('about:blank', idleSeconds), diary: await idleShare(url, idleSeconds) });
server.close();

const total = files.reduce((t, f) => ({ raw: t.raw + f.raw, gzip: t.gzip + f.gzip }), { raw: 0, gzip: 0 });
const kb = n => (n / 1000).toFixed(1);
for (const f of files) console.log(`${f.name}: ${kb(f.raw)} KB raw, ${kb(f.gzip)} KB gzip`);
console.log(`everything the page loads: ${kb(total.raw)} KB raw, ${kb(total.gzip)} KB gzip`);
if (runs > 0) {
  console.log(`load to first frame: median ${median(loads).toFixed(1)} ms, slowest ${Math.max(...loads).toFixed(1)} ms of ${runs} loads from 127.0.0.1`);
  console.log(`key to canvas: median ${median(keys).toFixed(2)} ms, 99th ${percentile(keys, 0.99).toFixed(2)} ms of ${keys.length} keys`);
}
const percent = share => (share * 100).toFixed(2);
for (const { blank, diary } of idle)
  console.log(`idle CPU over ${idleSeconds} s, all of Chromium: diary screen ${percent(diary)} % of a core, ` +
              `blank page ${percent(blank)} %, ${(diary / blank).toFixed(1)}x`);
const spread = key => `${percent(Math.min(...idle.map(r => r[key])))}–${percent(Math.max(...idle.map(r => r[key])))} %`;
if (idle.length > 1) console.log(`idle over ${idle.length} rounds: diary screen ${spread('diary')}, blank page ${spread('blank')}`);
