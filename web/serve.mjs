// Serves a folder (the built site) on 127.0.0.1 for local use and for the
// browser tests: static files only, as any web server would serve them.
//   node web/serve.mjs FOLDER [PORT]     (PORT 0: any free one, printed)
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
                '.wasm': 'application/wasm', '.bin': 'application/octet-stream',
                '.json': 'application/json', '.webmanifest': 'application/manifest+json',
                '.png': 'image/png' };

export function serve(folder, port = 0) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = normalize(join(folder, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(folder))) { response.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '8098'] = process.argv.slice(2);
  const server = await serve(folder, Number(port));
  console.log(`diary98: serving ${folder} on http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
}
