// A phone's screen for the browser tests and the README's pictures: its two
// viewports with touch, and taps on the frame's cells and on the touch row.

export const standing = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
export const lying = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
                       isLandscape: true };

// The middle of a table cell on the frame: column 0 temperature, 1 SEX, 2 diary.
export const CELL_X = [80, 128, 296], CELL_WIDTH = [40, 24, 336];
export const cellMiddle = (column, row) => [CELL_X[column] + CELL_WIDTH[column] / 2, (row - 1) * 16 + 8];

export async function tapFrame(page, frameX, frameY) {
  const [x, y] = await page.evaluate((fx, fy) => globalThis.diary98.touch.clientPointOf(fx, fy),
                                     frameX, frameY);
  await page.touchscreen.tap(x, y);
}

export async function keyBox(page, label) {
  const box = await page.evaluate(text => {
    const button = [...document.querySelectorAll('#touch-row button')].find(b => b.textContent === text);
    const r = button.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, label);
  return { ...box, middle: [box.x + box.width / 2, box.y + box.height / 2] };
}

export async function tapKey(page, label) {
  const [x, y] = (await keyBox(page, label)).middle;
  await page.touchscreen.tap(x, y);
}

