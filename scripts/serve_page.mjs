// Serves a folder on 127.0.0.1 for the web page: node serve_page.mjs DIR [PORT]
// Port 0 picks a free one. Prints the address once it listens.
// Everything is served with the headers that make the page cross-origin
// isolated, which its program's worker needs; servePage(dir, port,
// { isolate: false }) serves as a plain static host does, without them.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

export function servePage(dir, port = 0, { isolate = true } = {}) {
  const root = resolve(dir);
  const inside = root.endsWith(sep) ? root : root + sep;
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
      // Inside the folder: below it, which a sibling whose name begins with
      // the folder's (page-old beside page) is not.
      if (!file.startsWith(inside)) throw new Error('outside');
      const data = await readFile(file);
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      };
      if (isolate) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      }
      response.writeHead(200, headers);
      response.end(data);
    } catch (e) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  const server = await servePage(dir || '.', Number(port || 8080));
  console.log(`spiral: http://127.0.0.1:${server.address().port}/`);
}
