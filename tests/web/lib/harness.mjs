// What every browser test stands on: the site folder, a static server for it,
// Debian's chromium driven by playwright-core, and a page of the game that
// records everything that went wrong while it ran.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import {spawn} from 'node:child_process';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const siteDir = path.resolve(process.env.STARFALL_WEB_SITE || path.join(repo, 'build-web/site'));
// Shots and other pictures the tests leave for a person to look at.
export const artefactDir = path.resolve(process.env.STARFALL_WEB_ARTEFACTS || path.join(repo, 'build-web/test-shots'));

// A slow CI machine compiles the wasm and draws many times slower than a
// desktop: waits are for events, with room to spare.
export const TIMEOUT = Number(process.env.STARFALL_WEB_TIMEOUT_MS || 45000);

export const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
export const desktop = {viewport: {width: 1280, height: 800}, deviceScaleFactor: 1, isMobile: false, hasTouch: false};

export function findChromium() {
  const given = process.env.STARFALL_CHROMIUM;
  if (given) {
    if (!fs.existsSync(given)) throw new Error(`STARFALL_CHROMIUM=${given} does not exist`);
    return given;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (tools/setup.sh installs it; STARFALL_CHROMIUM names another)');
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ogg': 'audio/ogg', '.ttf': 'font/ttf', '.ttc': 'font/collection',
  '.otf': 'font/otf', '.plist': 'application/xml', '.txt': 'text/plain; charset=utf-8',
};

// A static server on a free loopback port. `root` may be changed while it
// runs (a new build appearing); `served` counts the requests it answered.
export async function startServer(root = siteDir) {
  const state = {root, served: 0};
  const server = http.createServer(async (request, response) => {
    state.served++;
    try {
      const url = new URL(request.url, 'http://x');
      let file = path.normalize(path.join(state.root, decodeURIComponent(url.pathname)));
      if (!file.startsWith(state.root)) throw Object.assign(new Error('outside'), {code: 'ENOENT'});
      if ((await fsp.stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const body = await fsp.readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      response.writeHead(error.code === 'ENOENT' || error.code === 'EISDIR' ? 404 : 500);
      response.end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  server.keepAliveTimeout = 1000;
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: (query = '') => `${origin}/${query}`,
    state,
    setRoot(dir) { state.root = path.resolve(dir); },
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

// The committed server (tools/serve-web.py) on a port of its choosing, or on
// a given one, so that a restart keeps the origin and its service worker.
export async function startServeWeb(dir, port = 0) {
  const child = spawn('python3', [path.join(repo, 'tools/serve-web.py'), dir, '--port', String(port), '--quiet'],
    {stdio: ['ignore', 'pipe', 'pipe']});
  let said = '';
  const origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`serve-web.py did not start: ${said}`)), TIMEOUT);
    const listen = (chunk) => {
      said += chunk;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
      if (found) { clearTimeout(timer); resolve(`http://127.0.0.1:${found[1]}`); }
    };
    child.stdout.setEncoding('utf8').on('data', listen);
    child.stderr.setEncoding('utf8').on('data', listen);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`serve-web.py exited ${code}: ${said}`)); });
  });
  return {
    origin,
    port: Number(new URL(origin).port),
    url: (query = '') => `${origin}/${query}`,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    }),
  };
}

export async function tempDir(prefix) {
  return fsp.mkdtemp(path.join(os.tmpdir(), `starfall-web-${prefix}-`));
}

// One browser with its own profile folder: a persistent context is what a
// real browser restart on the same profile needs.
export async function launch(userDataDir, device = phone, extra = {}) {
  const isRoot = process.getuid?.() === 0;
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: findChromium(),
    headless: true,
    // Playwright adds --no-sandbox unless the sandbox is asked for; only
    // root needs it off (chromium will not start as root with it).
    chromiumSandbox: !isRoot,
    args: [
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      // What a phone's browser does; an automated browser may let a page
      // play sound before any gesture.
      '--autoplay-policy=user-gesture-required',
    ],
    timeout: TIMEOUT,
    ...device,
    ...extra,
  });
}

// Opens the game and keeps a list of what went wrong: page errors, console
// errors, requests that failed or were answered with an error status.
export async function openGame(context, url, {waitReady = true, page: given} = {}) {
  const page = given || context.pages()[0] || await context.newPage();
  page.setDefaultTimeout(TIMEOUT);
  const problems = watchProblems(page);
  await page.goto(url, {waitUntil: 'load'});
  if (waitReady) await waitReadyFn(page);
  return {page, problems};
}

export function watchProblems(page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('requestfailed', (request) => {
    // A blob: address is the page's own memory (the music it plays), which
    // stopping the music cuts short on purpose; no download failed.
    if (request.url().startsWith('blob:')) return;
    problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  return problems;
}

// Playwright runs its evaluations as user gestures, which would let the
// page start sound without a tap and hide what a visitor sees. The game is
// read through DevTools instead, with no gesture.
const sessions = new WeakMap();
export async function evaluate(page, fn, ...args) {
  let session = sessions.get(page);
  if (!session) {
    session = await page.context().newCDPSession(page);
    sessions.set(page, session);
  }
  const {result, exceptionDetails} = await session.send('Runtime.evaluate', {
    expression: `(${fn})(...${JSON.stringify(args)})`,
    awaitPromise: true, returnByValue: true, userGesture: false,
  });
  if (exceptionDetails) {
    throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
  }
  return result.value;
}

async function waitReadyFn(page) {
  await evaluate(page, async (limit) => {
    const end = Date.now() + limit;
    while (!(window.starfall && window.starfall.ready)) {
      if (Date.now() > end) throw new Error('the page never offered window.starfall');
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    await window.starfall.ready;
  }, TIMEOUT);
}
export {waitReadyFn as waitReady};

// Until predicate(arg) is truthy in the page, asked every frame.
export async function waitInPage(page, predicate, arg) {
  return evaluate(page, async (source, value, limit) => {
    const check = (0, eval)(source);
    const end = Date.now() + limit;
    for (;;) {
      const answer = await check(value);
      if (answer) return answer;
      if (Date.now() > end) throw new Error(`gave up waiting for ${source}`);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  }, String(predicate), arg, TIMEOUT);
}

export async function withBrowser(device, body, {userDataDir, extra} = {}) {
  const dir = userDataDir || await tempDir('profile');
  const context = await launch(dir, device, extra);
  try {
    return await body(context, dir);
  } finally {
    await context.close().catch(() => {});
    if (!userDataDir) await fsp.rm(dir, {recursive: true, force: true}).catch(() => {});
  }
}

// Asks until the answer is truthy, for states no event announces.
export async function poll(check, what, interval = 100) {
  const end = Date.now() + TIMEOUT;
  for (;;) {
    const answer = await check();
    if (answer) return answer;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export function assertNoProblems(problems, when) {
  assert(problems.length === 0, `${when}:\n  ${problems.join('\n  ')}`);
}

// Where two JSON values first differ, as a path, or null.
export function firstDifference(a, b, where = '') {
  if (Object.is(a, b)) return null;
  if (typeof a !== typeof b || a === null || b === null || typeof a !== 'object' || Array.isArray(a) !== Array.isArray(b)) {
    return `${where || '(top)'}: ${JSON.stringify(a)?.slice(0, 200)} ≠ ${JSON.stringify(b)?.slice(0, 200)}`;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const found = firstDifference(a[key], b[key], Array.isArray(a) ? `${where}[${key}]` : `${where}.${key}`);
    if (found) return found;
  }
  return null;
}
