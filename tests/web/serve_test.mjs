// The page's server (scripts/serve_page.mjs) serves its folder and nothing
// beside it: not a sibling folder whose name begins with the folder's, nor
// anything above, however the path is written.
//
//   node serve_test.mjs
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { servePage } from '../../scripts/serve_page.mjs';

const work = await mkdtemp(join(tmpdir(), 'spiral-serve-'));
await mkdir(join(work, 'page', 'icons'), { recursive: true });
await mkdir(join(work, 'page-secret'));
await writeFile(join(work, 'page', 'index.html'), 'the page\n');
await writeFile(join(work, 'page', 'icons', '48.png'), 'an icon\n');
await writeFile(join(work, 'page-secret', 'key.txt'), 'secret\n');
await writeFile(join(work, 'secret.txt'), 'secret\n');

// The path as sent, byte for byte: a client's URL parser would tidy it.
const CASES = [
  ['/', 200],
  ['/index.html', 200],
  ['/icons/48.png', 200],
  ['/icons/../index.html', 200],
  ['/..%2fpage-secret/key.txt', 404],
  ['/%2e%2e%2fpage-secret%2fkey.txt', 404],
  ['/icons/..%2f..%2fpage-secret/key.txt', 404],
  ['/..%2fsecret.txt', 404],
  ['/..%2f', 404],
  ['/../page-secret/key.txt', 404],
  ['/nothing.html', 404],
];

function get(port, path) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => done({ status: response.statusCode, body }));
    });
    req.on('error', fail);
    req.end();
  });
}

const server = await servePage(join(work, 'page'), 0);
const { port } = server.address();
const failures = [];
for (const [path, status] of CASES) {
  const got = await get(port, path);
  if (got.status !== status || (status !== 200 && got.body.includes('secret'))) {
    failures.push(`${path}: ${got.status} ${JSON.stringify(got.body)}, not ${status}`);
  }
}
server.close();
await rm(work, { recursive: true, force: true });
if (failures.length) {
  console.log(`FAIL\n${failures.join('\n')}`);
  process.exit(1);
}
console.log('every path answered as it should');
