import { servePage } from '../../scripts/serve_page.mjs';
import { launchChromium } from './browser.mjs';
const server = await servePage(process.argv[2], 0);
const browser = await launchChromium();
const page = await browser.newPage();
const cdp = await page.context().newCDPSession(page);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
await cdp.send('Profiler.start');
await page.goto(`http://127.0.0.1:${server.address().port}/?keys=400%7BEnter%7D&frames=60000&fps=0`);
await page.waitForFunction(() => document.body.dataset.state === 'ended', null, { timeout: 600000 });
const { profile } = await cdp.send('Profiler.stop');
const self = new Map(); const total = profile.samples.length;
const byId = new Map(profile.nodes.map(n => [n.id, n]));
const counts = new Map(); for (const s of profile.samples) counts.set(s, (counts.get(s) || 0) + 1);
for (const [id, c] of counts) { const n = byId.get(id); const k = n.callFrame.functionName || '(anon)'; self.set(k, (self.get(k) || 0) + c); }
for (const [k, c] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log((100 * c / total).toFixed(1).padStart(5), k);
await browser.close(); server.close();
