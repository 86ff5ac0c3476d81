// The web page in headless Chromium against the native headless program.
//
//   node web_test.mjs PAGE_DIR NATIVE_SPIRAL
//
// Serves the built page on 127.0.0.1 and checks that
// - a count typed by the address (its key script, or its count), run for a
//   number of frames, leaves the canvas pixel for pixel as the native
//   program leaves its screen (the corner of the rate lines aside: the timer
//   runs on real time), with the program in its worker; a count outside its
//   grammar runs nothing, and a bad address says why in the stage;
// - under a tiny frame cap the first frame comes at once;
// - a start while a program runs ends it first;
// - "abc" and Enter typed on the page's keyboard give the native "Redo from
//   start" screen, with the line editor's cursor shown on the new prompt;
// - F10 while the animation runs ends the program at once, with status 0;
//   the frame cap control caps it and lets it go while it runs;
// - on a phone, a count typed in the page's number field reaches the
//   program's line editor as it would from a keyboard, a tap on the picture
//   types nothing, and the Pause and End buttons do what the keys do;
// - the picture fills its stage, crisp: whole device pixels per pixel, or
//   scaled without smoothing, at every size, turned and in fullscreen;
// - "Link to this" gives the count and the frame cap, and the link shows
//   the same picture;
// - the page installs, and a second visit without the network still runs
//   the program;
// - from a server without the headers that isolate the page, the service
//   worker's make it isolated after one reload, and where no service worker
//   can run, the page runs the program itself, with the same screens;
// - nothing on the page throws or logs an error.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { servePage } from '../../scripts/serve_page.mjs';
import { launchChromium, launchChromiumProfile } from './browser.mjs';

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

// The native program's screen at its end, as RGBA bytes; each run once.
const nativeRuns = new Map();
function nativeScreen(keys, frames) {
  const key = `${keys} ${frames}`;
  if (!nativeRuns.has(key)) nativeRuns.set(key, runNative(keys, frames));
  return nativeRuns.get(key);
}
async function runNative(keys, frames) {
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

// The canvas's pixels as RGBA bytes, by way of a PNG of them, which is
// exact and much smaller than the bytes themselves.
async function canvasPixels(page) {
  const url = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    if (canvas.width !== 640 || canvas.height !== 480) return null;
    return canvas.toDataURL('image/png');
  });
  if (!url) throw new Error('the canvas is not 640 x 480');
  return PNG.sync.read(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64')).data;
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
const visible = (page, selector) => page.locator(selector).isVisible();

const server = await servePage(pageDir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();

// A phone as the browser's device emulation has one.
const PHONE = {
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
};
const DESKTOP = { viewport: { width: 1280, height: 1024 } };

const failures = [];
async function check(name, body, contextOptions = DESKTOP) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  await watchPage(name, page, () => body(page, context));
  await context.close();
}
// Runs body on page: a failure, or an error the page throws or logs, fails
// the check.
async function watchPage(name, page, body) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
  });
  const t0 = Date.now();
  try {
    await body();
    if (errors.length) throw new Error(errors.join('\n'));
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}\n${e.stack || e}`);
    if (errors.length) console.log(errors.join('\n'));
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

// The page's address, run to its frame limit, leaves the native screen.
async function expectNativeEnd(page, keys, frames) {
  const native = await nativeScreen(keys, frames);
  await waitForState(page, 'ended', 60000);
  const s = await state(page);
  if (s.status !== '0') throw new Error(`status ${s.status}, not 0`);
  if (s.frames !== frames) throw new Error(`${s.frames} frames done, not ${frames}`);
  const diff = differences(await canvasPixels(page), native, inRateCorner);
  if (diff.length) throw new Error(`${diff.length} pixels differ:\n${diff.slice(0, 10).join('\n')}`);
}

// The address's key script or count, and its frame limit, against the
// native program's key script.
const RUNS = [
  { address: `keys=${encodeURIComponent('400{Enter}')}&frames=2000`, keys: '400{Enter}', frames: 2000 },
  { address: `keys=${encodeURIComponent('7{Enter}')}&frames=5000`, keys: '7{Enter}', frames: 5000 },
  { address: 'count=7&frames=500', keys: '7{Enter}', frames: 500 },
];
for (const { address, keys, frames } of RUNS) {
  await check(`?${address} matches the native screen of --keys '${keys}'`, async (page) => {
    await page.goto(`${base}?${address}&fps=0`);
    await expectNativeEnd(page, keys, frames);
    const runner = await page.evaluate(() => window.spiral.runner);
    if (runner !== 'worker') throw new Error(`the program ran in the ${runner}, not its worker`);
  });
}

// A count is typed as it is written, then Enter, before the address's key
// script; a count that is not written as a number can be is a bad address,
// which ends at once with status 2 and runs nothing, as a bad command line
// does.
await check('the address\'s count types itself; any other count runs nothing', async (page) => {
  await page.goto(`${base}?count=40&keys=${encodeURIComponent('{wait 300}{F10}')}&fps=0`);
  await waitForState(page, 'ended', 10000);
  let s = await state(page);
  if (s.status !== '0' || !(s.frames > 0)) {
    throw new Error(`count and keys: status ${s.status} after ${s.frames} frames`);
  }
  for (const count of ['7{F10}', '7%7BEnter%7D', '', '400;x', '1'.repeat(256)]) {
    await page.goto(`${base}?count=${count}&fps=0`);
    await waitForState(page, 'ended', 5000);
    s = await state(page);
    const detail = await page.textContent('#overlay-detail');
    if (s.status !== '2' || s.frames !== 0 || !detail.includes('count=')) {
      throw new Error(`count=${count}: status ${s.status}, ${s.frames} frames, "${detail}"`);
    }
  }
});

// Any other bad address says in one line what is wrong with it, in the
// address's terms, with what the address takes, and the note keeps its
// heading and its button inside the stage, in a tall window and a short
// one where what it says must scroll.
await check('a bad address says why in one line, and what the page takes, inside the stage',
  async (page) => {
    const BAD = [
      ['frames=abc', 'frames'], ['fps=fast', 'fps'], [`keys=${encodeURIComponent('{Nope}')}`, 'keys'],
      ['count=x', 'count=x'],
    ];
    for (const [width, height] of [[1280, 720], [1280, 240]]) {
      await page.setViewportSize({ width, height });
      for (const [address, names] of BAD) {
        const what = `?${address} at ${width} x ${height}`;
        await page.goto(`${base}?${address}`);
        await waitForState(page, 'ended', 10000);
        const s = await state(page);
        if (s.status !== '2' || s.frames !== 0) throw new Error(`${what}: status ${s.status}`);
        const detail = await page.textContent('#overlay-detail');
        if (!detail.startsWith(names) || /\n|--/.test(detail)) {
          throw new Error(`${what}: the reason is ${JSON.stringify(detail)}`);
        }
        if (!(await visible(page, '#overlay-help'))) throw new Error(`${what}: no word of what it takes`);
        const boxes = await page.evaluate(() => Object.fromEntries(
          ['stage', 'overlay-text', 'overlay-detail', 'restart'].map((id) => {
            const box = document.getElementById(id).getBoundingClientRect();
            return [id, { top: box.top, bottom: box.bottom }];
          })));
        for (const id of ['overlay-text', 'overlay-detail', 'restart']) {
          const box = boxes[id];
          if (box.top < Math.max(0, boxes.stage.top) || box.bottom > Math.min(height, boxes.stage.bottom)) {
            throw new Error(`${what}: #${id} lies outside the stage: ${JSON.stringify(boxes)}`);
          }
        }
      }
    }
  });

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

// The frame cap control, changed while the animation runs: 15 frames a
// second hold it to about that many, and no cap lets it go at once.
async function expectFrameCapControl(page) {
  await page.waitForFunction(() => window.spiral.frames > 100, null, { timeout: 10000 });
  await page.selectOption('#fps', '15');
  await page.waitForTimeout(300);
  const capped = (await state(page)).frames;
  await page.waitForTimeout(1000);
  const second = (await state(page)).frames - capped;
  if (second > 20) throw new Error(`${second} frames in a second at a cap of 15`);
  await page.selectOption('#fps', '0');
  await page.waitForFunction((n) => window.spiral.frames > n + 1000, capped + second,
    { timeout: 2000 });
}

await check('the frame cap control caps the animation and lets it go', async (page) => {
  await page.goto(`${base}?count=40&fps=0`);
  await expectFrameCapControl(page);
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

// A cap of a frame in decades draws the first frame at once, as the native
// program does, and a cap set by the control while the next frame waits
// its turn lets it go.
await check('under a tiny frame cap the first frame comes at once', async (page) => {
  const native = await nativeScreen('7{Enter}', 1);
  await page.goto(`${base}?count=7&fps=1e-9`);
  await waitForState(page, 'running', 10000);
  let diff = [];
  for (const until = Date.now() + 5000; Date.now() < until;) {
    diff = differences(await canvasPixels(page), native, inRateCorner);
    if (diff.length === 0) break;
    await page.waitForTimeout(50);
  }
  if (diff.length) throw new Error(`frame 1 differs:\n${diff.slice(0, 10).join('\n')}`);
  await page.selectOption('#fps', '30');
  await page.waitForFunction(() => window.spiral.frames > 10, null, { timeout: 5000 });
});

// One program at a time: a start while a program runs ends it first, so
// that once the new one has ended nothing draws on the canvas; a start
// while the one before is still starting too.
async function expectOneProgram(page, address) {
  await page.goto(address);
  await page.waitForFunction(() => window.spiral.frames > 100, null, { timeout: 30000 });
  await page.evaluate(() => {
    window.spiral.start();
    window.spiral.start();
  });
  await page.waitForFunction(() => window.spiral.frames > 100, null, { timeout: 30000 });
  await page.keyboard.press('F10');
  await waitForState(page, 'ended', 5000);
  const s = await state(page);
  if (s.status !== '0') throw new Error(`status ${s.status}, not 0`);
  const last = await canvasPixels(page);
  await page.waitForTimeout(300);
  const diff = differences(await canvasPixels(page), last);
  if (diff.length) throw new Error(`${diff.length} pixels changed after the end: a program runs on`);
}

await check('a start while the program runs ends it first', async (page) => {
  await expectOneProgram(page, `${base}?count=40&fps=0`);
});

// --- A phone ---------------------------------------------------------------

// A count typed in the number field as a phone's soft keyboard types, text
// without key presses, then its Enter: the line editor answers "Redo from
// start" to a line that is not a number, and takes the next. Taps on the
// picture at the prompt type nothing (any key would change the count).
await check('a phone types its count in the number field: the native screen', async (page) => {
  const frames = 500;
  await page.goto(`${base}?frames=${frames}&fps=0`);
  await waitForState(page, 'prompt', 30000);
  if (!(await visible(page, '#count'))) throw new Error('no count field at the prompt');
  const field = await page.evaluate(() => {
    const input = document.getElementById('count');
    return { type: input.type, inputMode: input.inputMode };
  });
  if (field.type !== 'text' || field.inputMode !== 'decimal') {
    throw new Error(`the field is ${JSON.stringify(field)}: no number keyboard for all a count is`);
  }
  await page.tap('#count');
  await page.keyboard.insertText('4x');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('count').value === '');
  for (let i = 0; i < 3; ++i) await page.tap('#screen');
  await page.waitForTimeout(200);
  if ((await state(page)).state !== 'prompt') throw new Error('"4x" was taken as a count');
  await page.tap('#count');
  await page.keyboard.insertText('40');
  await page.keyboard.press('Enter');
  await expectNativeEnd(page, '4x{Enter}40{Enter}', frames);
  if (await visible(page, '#count')) throw new Error('the count field stays after the prompt');
}, PHONE);

// Pause holds the animation and Go on lets it go; End ends it with status
// 0, also while paused, where the program takes the key that ends a pause
// with it.
for (const pausedAtEnd of [false, true]) {
  await check(`the phone's Pause and End buttons${pausedAtEnd ? ', End while paused' : ''}`,
    async (page) => {
      await page.goto(`${base}?count=400&fps=0`);
      await page.waitForFunction(() => window.spiral.frames > 50, null, { timeout: 30000 });
      if (await visible(page, '#count')) throw new Error('the count field shows while running');
      await page.tap('#screen');
      await page.tap('#pause');
      await page.waitForFunction(() => document.body.dataset.paused === 'yes', null,
        { timeout: 5000 });
      const held = (await state(page)).frames;
      await page.waitForTimeout(300);
      if ((await state(page)).frames !== held) throw new Error('frames went on while paused');
      if ((await page.textContent('#pause')) !== 'Go on') throw new Error('no "Go on" while paused');
      if (!pausedAtEnd) {
        await page.tap('#pause');
        await page.waitForFunction((n) => window.spiral.frames > n + 50, held, { timeout: 5000 });
      }
      await page.tap('#end');
      await waitForState(page, 'ended', 5000);
      const s = await state(page);
      if (s.status !== '0') throw new Error(`status ${s.status}, not 0`);
    }, PHONE);
}

// --- The picture's size -----------------------------------------------------

// How the canvas is shown: its size in CSS and device pixels, its stage's,
// and how it is scaled.
function canvasFit(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const stage = document.getElementById('stage');
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {
      x: box.x, y: box.y, width: box.width, height: box.height,
      deviceWidth: Math.round(box.width * ratio), deviceHeight: Math.round(box.height * ratio),
      stageWidth: stage.clientWidth, stageHeight: stage.clientHeight,
      viewportWidth: window.innerWidth, ratio,
      rendering: getComputedStyle(canvas).imageRendering,
    };
  });
}

// The canvas keeps 4:3 and fills its stage, and what is on the screen is
// the canvas's own pixels: at a whole scale each of them k x k times, at
// any other scale no colour the canvas does not have (smoothing would mix
// them). Returns the fit.
async function expectCrispFill(page, what) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const fit = await canvasFit(page);
  const scale = fit.deviceWidth / 640;
  if (Math.abs(fit.deviceWidth / fit.deviceHeight - 4 / 3) > 0.01) {
    throw new Error(`${what}: not 4:3: ${JSON.stringify(fit)}`);
  }
  const offGrid = [fit.x, fit.y].map((v) => Math.abs(v * fit.ratio - Math.round(v * fit.ratio)));
  // Layout places boxes in 64ths of a CSS pixel.
  if (Math.max(...offGrid) > fit.ratio / 64) throw new Error(`${what}: not on device pixels: ${JSON.stringify(fit)}`);
  const fill = fit.width / Math.min(fit.stageWidth, fit.stageHeight * 4 / 3);
  if (fill < 0.85 || fill > 1.001) throw new Error(`${what}: fills ${fill} of its stage: ${JSON.stringify(fit)}`);
  const canvas = await canvasPixels(page);
  // The screenshot from whole CSS pixels around the canvas, whose device
  // pixels start at (left, top) in it.
  const clip = { x: Math.floor(fit.x), y: Math.floor(fit.y) };
  clip.width = Math.ceil(fit.x + fit.width) - clip.x;
  clip.height = Math.ceil(fit.y + fit.height) - clip.y;
  const shot = PNG.sync.read(await page.screenshot({ clip }));
  const left = Math.round(fit.x * fit.ratio) - clip.x * fit.ratio;
  const top = Math.round(fit.y * fit.ratio) - clip.y * fit.ratio;
  const whole = Number.isInteger(scale) && fit.deviceHeight === 480 * scale;
  const palette = new Set();
  for (let i = 0; i < canvas.length; i += 4) palette.add((canvas[i] << 16) | (canvas[i + 1] << 8) | canvas[i + 2]);
  const wrong = [];
  for (let y = 0; y < fit.deviceHeight && wrong.length < 5; ++y) {
    for (let x = 0; x < fit.deviceWidth && wrong.length < 5; ++x) {
      const i = ((top + y) * shot.width + left + x) * 4;
      const rgb = (shot.data[i] << 16) | (shot.data[i + 1] << 8) | shot.data[i + 2];
      if (whole) {
        const j = (Math.floor(y / scale) * 640 + Math.floor(x / scale)) * 4;
        const want = (canvas[j] << 16) | (canvas[j + 1] << 8) | canvas[j + 2];
        if (rgb !== want) wrong.push(`(${x},${y}) ${rgb.toString(16)} not ${want.toString(16)}`);
      } else if (!palette.has(rgb)) {
        wrong.push(`(${x},${y}) ${rgb.toString(16)}, a colour the canvas does not have`);
      }
    }
  }
  if (!whole && fit.rendering !== 'pixelated') throw new Error(`${what}: scaled ${scale}, smoothed`);
  if (wrong.length) throw new Error(`${what}: at scale ${scale} the screen shows\n${wrong.join('\n')}`);
  return { ...fit, scale, whole };
}

// The last screen of a short run, with the end's note put away.
async function showLastScreen(page) {
  await page.goto(`${base}?count=400&frames=300&fps=0`);
  await waitForState(page, 'ended', 30000);
  await page.evaluate(() => { document.getElementById('overlay').hidden = true; });
}

await check('the phone\'s picture fills its width, crisp, and follows a turn', async (page) => {
  await showLastScreen(page);
  const upright = await expectCrispFill(page, 'upright');
  if (upright.width < 0.9 * upright.viewportWidth) {
    throw new Error(`the canvas is ${upright.width} of the viewport's ${upright.viewportWidth}`);
  }
  await page.setViewportSize({ width: 844, height: 390 });
  const turned = await expectCrispFill(page, 'turned');
  if (turned.height <= upright.height) throw new Error('the picture did not grow on its side');
}, PHONE);

await check('the desktop\'s picture is crisp at every size and in fullscreen', async (page) => {
  await page.setViewportSize({ width: 1920, height: 1080 });
  await showLastScreen(page);
  const wide = await expectCrispFill(page, '1920 x 1080');
  if (!wide.whole) throw new Error(`1920 x 1080 shows no whole scale: ${wide.scale}`);
  for (const [width, height] of [[1280, 800], [1024, 768], [700, 900]]) {
    await page.setViewportSize({ width, height });
    await expectCrispFill(page, `${width} x ${height}`);
  }
  await page.setViewportSize({ width: 1280, height: 800 });
  const windowed = await expectCrispFill(page, 'window');
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  const full = await expectCrispFill(page, 'fullscreen');
  if (full.height <= windowed.height) throw new Error('fullscreen did not enlarge the picture');
}, { viewport: { width: 1920, height: 1080 } });

// --- Link to this -----------------------------------------------------------

// The count the animation runs with (as the prompt read the line and
// limited it), and the frame cap.
await check('"Link to this" gives the count and the frame cap', async (page) => {
  const href = () => page.getAttribute('#link', 'href');
  await page.goto(base);
  await waitForState(page, 'prompt', 30000);
  if ((await href()) !== `${base}?fps=30`) throw new Error(`at the prompt: ${await href()}`);
  await page.keyboard.type('400');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.spiral.count !== null, null, { timeout: 10000 });
  if ((await href()) !== `${base}?count=400&fps=30`) throw new Error(`400: ${await href()}`);
  await page.selectOption('#fps', '60');
  if ((await href()) !== `${base}?count=400&fps=60`) throw new Error(`60: ${await href()}`);
  await page.selectOption('#fps', '0');
  if ((await href()) !== `${base}?count=400&fps=0`) throw new Error(`off: ${await href()}`);
  const LINES = [
    ['1000', '400'], ['7.5', '7.5'], [' 1 2', '12'], ['&H10', '16'], ['-3', '-3'], ['1e2', '100'],
    ['0.1', '0.1'], ['1E-30', '1e-30'], ['-1d30', '-1e%2B30'],
  ];
  for (const [line, count] of LINES) {
    await page.goto(`${base}?keys=${encodeURIComponent(line + '{Enter}')}&frames=1&fps=0`);
    await waitForState(page, 'ended', 10000);
    if ((await href()) !== `${base}?count=${count}&fps=0`) throw new Error(`"${line}": ${await href()}`);
  }
});

await check('the link shows the same picture', async (page) => {
  const frames = 300;
  await page.goto(`${base}?keys=${encodeURIComponent('7.5{Enter}')}&frames=${frames}&fps=0`);
  await waitForState(page, 'ended', 30000);
  const first = await canvasPixels(page);
  await page.goto(`${await page.getAttribute('#link', 'href')}&frames=${frames}`);
  await waitForState(page, 'ended', 30000);
  const diff = differences(await canvasPixels(page), first, inRateCorner);
  if (diff.length) throw new Error(`${diff.length} pixels differ:\n${diff.slice(0, 10).join('\n')}`);
});

// --- Installed and offline ----------------------------------------------------

// In a profile of its own, as installing needs; on a server of its own,
// which then stops. Chromium reads the manifest without a complaint and
// finds the page installable; the service worker keeps the page, and
// without the network a second visit, and a start again, still run the
// program.
{
  const name = 'the page installs, and a second visit runs without the network';
  const offlineServer = await servePage(pageDir, 0);
  const origin = `http://127.0.0.1:${offlineServer.address().port}/`;
  const context = await launchChromiumProfile(join(work, 'profile'));
  const page = context.pages()[0] || await context.newPage();
  await watchPage(name, page, async () => {
    await page.goto(origin);
    await waitForState(page, 'prompt', 30000);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 10000 });
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    if (manifest.errors.length) throw new Error(`manifest: ${JSON.stringify(manifest.errors)}`);
    const m = manifest.manifest || {};
    if (m.name !== 'spiral' || m.startUrl !== origin || !(m.icons || []).length) {
      throw new Error(`the manifest as read: ${JSON.stringify(m)}`);
    }
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length) throw new Error(`not installable: ${JSON.stringify(installabilityErrors)}`);
    const icons = await page.evaluate(() => Promise.all(
      Array.from(document.querySelectorAll('link[rel="icon"]'), async (link) => {
        const response = await fetch(link.href);
        return `${link.getAttribute('href')} ${response.status} ${response.headers.get('content-type')}`;
      })));
    if (icons.length === 0 || icons.some((icon) => !/ 200 image\//.test(icon))) {
      throw new Error(`favicons: ${icons.join(', ')}`);
    }
    await new Promise((done) => {
      offlineServer.close(done);
      offlineServer.closeAllConnections();
    });
    await context.setOffline(true);
    await page.goto(`${origin}?count=7&frames=500&fps=0`);
    await expectNativeEnd(page, '7{Enter}', 500);
    await page.click('#restart');
    await expectNativeEnd(page, '7{Enter}', 500);
  });
  await context.close();
}

// --- Without the isolating headers -------------------------------------------

// Where the page is isolated and where the program runs, once the page has
// settled on it (a reload may come first).
async function whereItRuns(page) {
  for (const until = Date.now() + 20000; ;) {
    try {
      const where = await page.evaluate(() =>
        ({ isolated: window.crossOriginIsolated, runner: window.spiral && window.spiral.runner }));
      if (where.runner) return where;
    } catch (e) {
      // The page was reloading.
    }
    if (Date.now() > until) throw new Error('the page never started the program');
    await page.waitForTimeout(50);
  }
}

{
  const plainServer = await servePage(pageDir, 0, { isolate: false });
  const plain = `http://127.0.0.1:${plainServer.address().port}/`;
  await check('without the isolating headers the service worker\'s isolate the page after one reload',
    async (page) => {
      let loads = 0;
      page.on('framenavigated', (frame) => {
        if (frame === page.mainFrame()) ++loads;
      });
      await page.goto(`${plain}?count=7&frames=500&fps=0`);
      const where = await whereItRuns(page);
      if (!where.isolated || where.runner !== 'worker') throw new Error(JSON.stringify(where));
      await expectNativeEnd(page, '7{Enter}', 500);
      if (loads !== 2) throw new Error(`the page loaded ${loads} times, not twice`);
    });
  // No service worker: the program runs in the page, between the page's
  // turns: the same screen, and F10 and Pause as quick.
  await check('where nothing isolates the page, the page runs the program itself', async (page) => {
    await page.goto(`${plain}?count=7&frames=500&fps=0`);
    const where = await whereItRuns(page);
    if (where.isolated || where.runner !== 'page') throw new Error(JSON.stringify(where));
    await expectNativeEnd(page, '7{Enter}', 500);
    await page.goto(`${plain}?count=400&fps=0`);
    await expectFrameCapControl(page);
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => document.body.dataset.paused === 'yes', null, { timeout: 1000 });
    const held = (await state(page)).frames;
    await page.waitForTimeout(300);
    if ((await state(page)).frames !== held) throw new Error('frames went on while paused');
    await page.keyboard.press('a');
    await page.waitForFunction((n) => window.spiral.frames > n + 100, held, { timeout: 5000 });
    await page.keyboard.press('F10');
    await waitForState(page, 'ended', 1000);
    const s = await state(page);
    if (s.status !== '0') throw new Error(`status ${s.status}, not 0`);
    await expectOneProgram(page, `${plain}?count=40&fps=0`);
  }, { ...DESKTOP, serviceWorkers: 'block' });
  plainServer.close();
}

await browser.close();
server.close();
await rm(work, { recursive: true, force: true });
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('all passed');
