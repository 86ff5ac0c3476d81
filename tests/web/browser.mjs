// Debian's Chromium, headless, as the web tests and measurements use it.
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, join } from 'node:path';

// The test's modules live in the build folder, which NODE_PATH names
// (tests/web/run.sh): require looks there, where import would not.
const { chromium } = createRequire(import.meta.url)('playwright-core');

// Chromium as the system has it: SPIRAL_CHROMIUM, or the first on PATH.
export function findChromium() {
  if (process.env.SPIRAL_CHROMIUM) return process.env.SPIRAL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      if (existsSync(path)) return path;
    }
  }
  throw new Error('no chromium on PATH (scripts/deps.sh --test installs it)');
}

// Headless (Playwright's default) and quiet: no background connections,
// which the test machines refuse.
const ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

export function launchChromium() {
  return chromium.launch({ executablePath: findChromium(), args: ARGS });
}

// The same with a profile of its own in profileDir, one browser context:
// a profile as a user has one, where a page can be installed, which the
// browser's other contexts (incognito ones) refuse.
export function launchChromiumProfile(profileDir, options = {}) {
  return chromium.launchPersistentContext(profileDir,
    { ...options, executablePath: findChromium(), args: ARGS });
}
