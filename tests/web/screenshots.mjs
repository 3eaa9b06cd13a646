// The README's pictures of the page on a phone, standing (390 x 844) and
// lying (844 x 390), with a few days typed in through taps and the touch row:
//   node tests/web/screenshots.mjs FOLDER    (scripts/web --screenshots)
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { start, openPage, sleep } from './lib.mjs';
import { standing, lying, cellMiddle, tapFrame, tapKey } from './phone.mjs';

const folder = process.argv[2];
mkdirSync(folder, { recursive: true });
const temperatures = ['36.2', '36.3', '36.2', '36.4', '36.7', '36.8'];

const session = await start();
try {
  for (const [name, viewport] of [['phone-standing', standing], ['phone-lying', lying]]) {
    const context = await session.browser.createBrowserContext();
    const page = await openPage(context, session.url, { context, viewport });
    await page.waitForFunction(() => globalThis.diary98.touch !== null);
    await sleep(300);
    for (const [i, text] of temperatures.entries()) {
      await tapFrame(page, ...cellMiddle(0, 5 + i));
      await sleep(300);
      await tapFrame(page, ...cellMiddle(0, 5 + i));
      await sleep(450);
      await page.keyboard.sendCharacter(text);
      await sleep(100);
      await tapKey(page, 'RETURN');
      await sleep(250);
    }
    // Day 7's diary cell open, the editor's keys showing.
    await tapFrame(page, ...cellMiddle(2, 11));
    await sleep(300);
    await tapFrame(page, ...cellMiddle(2, 11));
    await sleep(450);
    await page.keyboard.sendCharacter('ねむい');
    await sleep(300);
    await page.screenshot({ path: join(folder, `${name}.png`) });
    await context.close();
  }
} finally {
  await session.close();
}
