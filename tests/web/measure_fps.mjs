// Frames a second at 400 points, uncapped, in the page and in the native
// headless program: node measure_fps.mjs PAGE_DIR NATIVE_SPIRAL [FRAMES],
// with NODE_PATH naming the modules the page test installs
// (build/web-page/node/node_modules).
// A measurement, not a test: the figures go to standard output.
import { execFileSync } from 'node:child_process';
import { servePage } from '../../scripts/serve_page.mjs';
import { launchChromium } from './browser.mjs';

const [pageDir, nativeSpiral, framesArg] = process.argv.slice(2);
const frames = Number(framesArg || 100000);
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

async function pageFps() {
  const server = await servePage(pageDir, 0);
  const browser = await launchChromium();
  // When the program ends, on the page's clock from the start of the page.
  const endTime = async (n) => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 1024 } });
    await page.goto(`http://127.0.0.1:${server.address().port}/?keys=` +
      `${encodeURIComponent(keys)}&frames=${n}&fps=0`);
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null,
      { timeout: 600000 });
    const t = await page.evaluate(() => performance.now());
    await page.close();
    return t / 1000;
  };
  // The run less its start, as for the native program; the end is seen
  // within a few milliseconds, which the long run makes small.
  await endTime(1);  // warms the caches
  const start = await endTime(1);
  const whole = await endTime(frames);
  await browser.close();
  server.close();
  return (frames - 1) / (whole - start);
}

const web = await pageFps();
const native = nativeFps();
console.log(`400 points, uncapped, ${frames} frames`);
console.log(`native headless: ${native.toFixed(0)} frames/s`);
console.log(`web page:        ${web.toFixed(0)} frames/s (${(100 * web / native).toFixed(0)} % of native)`);
