// The web page in headless Chromium against the native headless program.
//
//   node web_test.mjs PAGE_DIR NATIVE_SPIRAL
//
// Serves the built page on 127.0.0.1 and checks that
// - a count typed by the address's key script, run for a number of frames,
//   leaves the canvas pixel for pixel as the native program leaves its
//   screen (the corner of the rate lines aside: the timer runs on real time);
// - "abc" and Enter typed on the page's keyboard give the native "Redo from
//   start" screen, with the line editor's cursor shown on the new prompt;
// - F10 while the animation runs ends the program at once, with status 0;
// - nothing on the page throws or logs an error.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { servePage } from '../../scripts/serve_page.mjs';
import { launchChromium } from './browser.mjs';

// From NODE_PATH, as browser.mjs loads its module.
const { PNG } = createRequire(import.meta.url)('pngjs');
const WIDTH = 640;
const HEIGHT = 480;
// The rate lines: text rows 1 and 2, as wide as their longest figures.
const RATE_CORNER = { width: 20 * 8, height: 2 * 16 };

const [pageDir, nativeSpiral] = process.argv.slice(2);
if (!pageDir || !nativeSpiral) {
  console.error('usage: node web_test.mjs PAGE_DIR NATIVE_SPIRAL');
  process.exit(2);
}

const work = await mkdtemp(join(tmpdir(), 'spiral-web-'));

// The native program's screen at its end, as RGBA bytes.
async function nativeScreen(keys, frames) {
  const file = join(work, `native-${Math.random().toString(36).slice(2)}.png`);
  const args = ['--headless', '--keys', keys, '--screenshot', file];
  if (frames !== undefined) args.push('--frames', String(frames));
  try {
    await promisify(execFile)(nativeSpiral, args, { timeout: 120000 });
  } catch (e) {
    // A script that ends at the prompt stops the headless program with
    // status 3, after the screenshot.
    if (e.code !== 3) throw e;
  }
  const png = PNG.sync.read(await readFile(file));
  if (png.width !== WIDTH || png.height !== HEIGHT) throw new Error('native screenshot size');
  return png.data;
}

async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    if (canvas.width !== 640 || canvas.height !== 480) return null;
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 640, 480).data);
  });
  if (!data) throw new Error('the canvas is not 640 x 480');
  return Uint8Array.from(data);
}

// The pixels where two screens differ, outside the skipped areas.
function differences(page, native, skip = () => false) {
  const out = [];
  for (let y = 0; y < HEIGHT; ++y) {
    for (let x = 0; x < WIDTH; ++x) {
      if (skip(x, y)) continue;
      const i = (y * WIDTH + x) * 4;
      for (let c = 0; c < 4; ++c) {
        if (page[i + c] !== native[i + c]) {
          out.push(`(${x},${y}) page ${page.slice(i, i + 4).join(',')} native ` +
            native.slice(i, i + 4).join(','));
          break;
        }
      }
    }
  }
  return out;
}

const inRateCorner = (x, y) => x < RATE_CORNER.width && y < RATE_CORNER.height;

const server = await servePage(pageDir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();

const failures = [];
async function check(name, body) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1024 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
  });
  try {
    await body(page);
    if (errors.length) throw new Error(errors.join('\n'));
    console.log(`ok   ${name}`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}\n${e.stack || e}`);
    if (errors.length) console.log(errors.join('\n'));
  } finally {
    await context.close();
  }
}

const state = (page) => page.evaluate(() => ({
  state: document.body.dataset.state,
  status: document.body.dataset.status,
  frames: window.spiral.frames,
}));

function waitForState(page, wanted, timeout) {
  return page.waitForFunction((s) => document.body.dataset.state === s, wanted, { timeout });
}

// The address's key script and frame limit against the native program.
const RUNS = [
  { count: 400, frames: 2000 },
  { count: 7, frames: 5000 },
];
for (const { count, frames } of RUNS) {
  await check(`${count} points for ${frames} frames match the native screen`, async (page) => {
    const keys = `${count}{Enter}`;
    const native = await nativeScreen(keys, frames);
    await page.goto(`${base}?keys=${encodeURIComponent(keys)}&frames=${frames}&fps=0`);
    await waitForState(page, 'ended', 60000);
    const s = await state(page);
    if (s.status !== '0') throw new Error(`status ${s.status}, not 0`);
    if (s.frames !== frames) throw new Error(`${s.frames} frames done, not ${frames}`);
    const diff = differences(await canvasPixels(page), native, inRateCorner);
    if (diff.length) throw new Error(`${diff.length} pixels differ:\n${diff.slice(0, 10).join('\n')}`);
  });
}

await check('"abc" and Enter on the keyboard give the native "Redo from start"', async (page) => {
  const native = await nativeScreen('abc{Enter}');
  await page.goto(base);
  await waitForState(page, 'prompt', 30000);
  await page.keyboard.type('abc');
  await page.keyboard.press('Enter');
  // The cursor of the line editor, shown on the new prompt: row 4, column 29.
  const cursor = (x, y) => x >= 28 * 8 && x < 29 * 8 && y >= 3 * 16 && y < 4 * 16;
  let diff = [];
  for (const until = Date.now() + 10000; Date.now() < until;) {
    const pixels = await canvasPixels(page);
    diff = differences(pixels, native, cursor);
    const shown = differences(pixels.map((v, i) => (i % 4 === 3 ? v : 255 - v)), native,
      (x, y) => !cursor(x, y));
    if (diff.length === 0 && shown.length === 0) break;
    if (diff.length === 0) diff = ['the cursor cell is not inverted:'].concat(shown.slice(0, 5));
    await page.waitForTimeout(50);
  }
  if (diff.length) throw new Error(`the screens differ:\n${diff.slice(0, 10).join('\n')}`);
  const s = await state(page);
  if (s.state !== 'prompt') throw new Error(`state ${s.state}, not prompt`);
});

// Ctrl+C at the prompt is a fatal error: a page is no redirected terminal,
// so the program waits for a key before it ends, with status 1.
await check('Ctrl+C at the prompt waits for a key, then ends with status 1', async (page) => {
  await page.goto(base);
  await waitForState(page, 'prompt', 30000);
  await page.keyboard.type('12');
  await page.keyboard.press('Control+c');
  await page.waitForTimeout(1000);
  let s = await state(page);
  if (s.state === 'ended') throw new Error('ended without waiting for a key');
  await page.keyboard.press('x');
  await waitForState(page, 'ended', 5000);
  s = await state(page);
  if (s.status !== '1') throw new Error(`status ${s.status}, not 1`);
});

// Pause holds the animation until another key; the page goes on meanwhile.
await check('Pause holds the animation until another key', async (page) => {
  await page.goto(`${base}?keys=${encodeURIComponent('40{Enter}')}&fps=0`);
  await page.waitForFunction(() => window.spiral.frames > 100, null, { timeout: 10000 });
  await page.keyboard.press('Pause');
  await page.waitForTimeout(200);
  const held = (await state(page)).frames;
  await page.waitForTimeout(500);
  const still = (await state(page)).frames;
  if (still !== held) throw new Error(`frames went on from ${held} to ${still} while paused`);
  await page.keyboard.press('Shift');  // does not end a pause
  await page.waitForTimeout(200);
  if ((await state(page)).frames !== held) throw new Error('Shift ended the pause');
  await page.keyboard.press('a');
  await page.waitForFunction((n) => window.spiral.frames > n + 100, held, { timeout: 5000 });
});

// F10 in the animation: with many points, and with none, where frames are
// shortest and the page's turns are counted over the most frames.
for (const count of [400, 0]) {
  await check(`F10 ends the animation of ${count} points at once with status 0`, async (page) => {
    await page.goto(`${base}?fps=0`);
    await waitForState(page, 'prompt', 30000);
    await page.keyboard.type(String(count));
    await page.keyboard.press('Enter');
    await waitForState(page, 'running', 10000);
    await page.waitForFunction(() => window.spiral.frames > 100, null, { timeout: 10000 });
    await page.keyboard.press('F10');
    await waitForState(page, 'ended', 1000);
    const s = await state(page);
    if (s.status !== '0') throw new Error(`status ${s.status}, not 0`);
  });
}

await browser.close();
server.close();
await rm(work, { recursive: true, force: true });
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('all passed');
