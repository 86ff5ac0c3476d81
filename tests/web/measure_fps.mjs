// Frames a second at 400 points, uncapped, in the page and in the native
// headless program: node measure_fps.mjs PAGE_DIR NATIVE_SPIRAL [FRAMES
// [ROUNDS]], with NODE_PATH naming the modules the page test installs
// (build/web-page/node/node_modules). The page and the native program take
// turns, ROUNDS times (3 unless given), and the median of each is shown,
// which a machine busy with other work disturbs less than one run; so is
// the page's start: from its address to the end of a run of one frame.
// A measurement, not a test: the figures go to standard output.
import { execFileSync } from 'node:child_process';
import { servePage } from '../../scripts/serve_page.mjs';
import { launchChromium } from './browser.mjs';

const [pageDir, nativeSpiral, framesArg, roundsArg] = process.argv.slice(2);
const frames = Number(framesArg || 100000);
const rounds = Number(roundsArg || 3);
const keys = '400{Enter}';

function nativeFps() {
  // The run less its start: the same run with one frame.
  const time = (n) => {
    const t0 = process.hrtime.bigint();
    execFileSync(nativeSpiral, ['--headless', '--keys', keys, '--frames', String(n)]);
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const start = time(1);
  return (frames - 1) / (time(frames) - start);
}

const server = await servePage(pageDir, 0);
const browser = await launchChromium();

// The run of n frames: when the program ends, on the page's clock from the
// start of the page.
async function pageEndTime(n) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1024 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/?keys=` +
    `${encodeURIComponent(keys)}&frames=${n}&fps=0`);
  await page.waitForFunction(() => document.body.dataset.state === 'ended', null,
    { timeout: 600000 });
  const t = await page.evaluate(() => performance.now());
  await page.close();
  return t / 1000;
}

// The run less its start, as for the native program; the end is seen
// within a few milliseconds, which the long run makes small.
async function pageFps() {
  const start = await pageEndTime(1);
  const whole = await pageEndTime(frames);
  return { fps: (frames - 1) / (whole - start), start: start };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

await pageEndTime(1);  // warms the caches
const web = [];
const native = [];
const starts = [];
for (let round = 0; round < rounds; ++round) {
  const page = await pageFps();
  web.push(page.fps);
  starts.push(page.start);
  native.push(nativeFps());
}
await browser.close();
server.close();
const list = (values) => values.map((v) => v.toFixed(0)).join(' ');
console.log(`400 points, uncapped, ${frames} frames, median of ${rounds} rounds`);
console.log(`native headless: ${median(native).toFixed(0)} frames/s (${list(native)})`);
console.log(`web page:        ${median(web).toFixed(0)} frames/s (${list(web)}), ` +
  `${(100 * median(web) / median(native)).toFixed(0)} % of native`);
console.log(`page start:      ${(1000 * median(starts)).toFixed(0)} ms to the end of one frame ` +
  `(${starts.map((v) => (1000 * v).toFixed(0)).join(' ')})`);
