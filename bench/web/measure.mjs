// Figures of the browser build: download sizes, cold start to the menu,
// the busiest moment of play and idle cost. A benchmark, not a test: it
// prints what it measured next to the goal and fails on nothing.
//
//   node bench/web/measure.mjs [--runs N] [--cpu SLOWDOWN] [--only sizes,start,busy,idle] [--menu-rest SECONDS]
//
// --menu-rest: seconds the busiest moment's player looks at the menu (at the
// slowdown already) before tapping "new game"; 0, the default, taps at once.
//
// The site is served the way a host would serve it: each file compressed
// with brotli when the browser accepts it (gzip otherwise), revalidated on
// every visit. Each cold start is a new browser context: no HTTP cache, no
// service worker. The slow case is DevTools' 4× CPU slowdown with a
// 9 Mbit/s, 40 ms network.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {chromium} from 'playwright-core';
import {findChromium, phone, siteDir} from '../../tests/web/lib/harness.mjs';
import {biggestGroup, buttonCentre, CLOCK} from '../../tests/web/lib/game.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 && args[at + 1] ? args[at + 1] : fallback;
};
const RUNS = Number(option('runs', 5));
const ONLY = new Set(option('only', 'sizes,start,busy,idle').split(','));
const CPU_SLOWDOWN = Number(option('cpu', 4));
const MENU_REST = Number(option('menu-rest', 0));
const SLOW_NETWORK = {offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8};

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.ogg': 'audio/ogg', '.ttf': 'font/ttf', '.ttc': 'font/collection', '.otf': 'font/otf', '.plist': 'application/xml',
};
// Pictures and sounds are compressed already; a host would not spend time on them.
const COMPRESSIBLE = new Set(['.html', '.js', '.json', '.wasm', '.webmanifest', '.ttf', '.ttc', '.otf', '.plist', '.txt', '.atlas', '.spine', '']);

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;
const ms = (value) => `${value.toFixed(0)} ms`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (ok) => (ok ? 'meets' : 'MISSES');

function listSite(dir, prefix = '') {
  const out = [];
  for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
    const rel = prefix + entry.name;
    if (entry.isDirectory()) out.push(...listSite(path.join(dir, entry.name), rel + '/'));
    else out.push(rel);
  }
  return out;
}

const compressed = new Map();
function packed(rel) {
  if (!compressed.has(rel)) {
    const raw = fs.readFileSync(path.join(siteDir, rel));
    const worth = COMPRESSIBLE.has(path.extname(rel));
    compressed.set(rel, {
      raw,
      gzip: worth ? zlib.gzipSync(raw, {level: 9}) : raw,
      br: worth ? zlib.brotliCompressSync(raw, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length}}) : raw,
      worth,
    });
  }
  return compressed.get(rel);
}

async function startServer() {
  const server = http.createServer((request, response) => {
    const rel = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(siteDir, rel);
    if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const entry = packed(rel);
    const accepts = String(request.headers['accept-encoding'] || '');
    const encoding = entry.worth ? (accepts.includes('br') ? 'br' : accepts.includes('gzip') ? 'gzip' : null) : null;
    const body = encoding ? entry[encoding] : entry.raw;
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(rel)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
      ...(encoding ? {'Content-Encoding': encoding, Vary: 'Accept-Encoding'} : {}),
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {origin: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); })};
}

async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

// A fresh context and page with the slowdowns applied before the first
// request; the CDP session stays for touches and metrics.
async function freshPage(browser, {cpu = 1, network = null} = {}) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.setDefaultTimeout(120000);
  const cdp = await context.newCDPSession(page);
  if (cpu !== 1) await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
  if (network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', network);
  }
  await cdp.send('Performance.enable');
  return {context, page, cdp};
}

// Milliseconds from the start of navigation to the game's first frame, and
// the site files fetched before it.
async function coldStart(browser, origin, conditions) {
  const {context, page} = await freshPage(browser, conditions);
  await page.goto(`${origin}/`, {waitUntil: 'commit'});
  const {elapsed, urls} = await page.evaluate(async () => {
    while (!(window.starfall && window.starfall.ready)) await new Promise((r) => setTimeout(r, 5));
    await window.starfall.ready;
    const now = performance.now();
    const fetched = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= now).map((e) => e.name);
    return {elapsed: now, urls: [location.href, ...fetched]};
  });
  await context.close();
  const files = urls.filter((u) => u.startsWith(origin)).map((u) => decodeURIComponent(new URL(u).pathname.slice(1)) || 'index.html');
  return {elapsed, files: [...new Set(files)]};
}

async function sizes(origin, browser) {
  console.log('\n== Download sizes (gzip -9 / brotli 11) ==');
  const program = listSite(siteDir).filter((f) => /\.(wasm|js)$/.test(f) && f !== 'sw.js');
  let gz = 0, br = 0, raw = 0;
  for (const f of program) {
    const e = packed(f);
    raw += e.raw.length; gz += e.gzip.length; br += e.br.length;
    console.log(`  ${f.padEnd(28)} ${kb(e.raw.length).padStart(9)} ${kb(e.gzip.length).padStart(9)} ${kb(e.br.length).padStart(9)}`);
  }
  console.log(`  wasm + JS: ${kb(raw)} raw, ${kb(gz)} gzip, ${kb(br)} brotli — goal ≤ 800 KB: ${verdict(Math.min(gz, br) <= 800 * 1024)} (brotli)`);
  const {files} = await coldStart(browser, origin, {});
  let mg = 0, mb = 0, mr = 0;
  for (const f of files) {
    if (!fs.existsSync(path.join(siteDir, f))) continue;
    const e = packed(f);
    mr += e.raw.length; mg += e.gzip.length; mb += e.br.length;
  }
  console.log(`  before the menu's first frame: ${files.length} files, ${kb(mr)} raw, ${kb(mg)} gzip, ${kb(mb)} brotli — goal ≤ 1.5 MB: ${verdict(mb <= 1.5 * 1024 * 1024)} (brotli)`);
}

async function startTimes(origin, browser) {
  console.log(`\n== Cold start to the menu's first frame (${RUNS} runs, median / worst) ==`);
  for (const [label, conditions, goal] of [
    ['local', {}, 600],
    [`${CPU_SLOWDOWN}× CPU, 9 Mbit/s, 40 ms`, {cpu: CPU_SLOWDOWN, network: SLOW_NETWORK}, 3000],
  ]) {
    const times = [];
    for (let i = 0; i < RUNS; i++) times.push((await coldStart(browser, origin, conditions)).elapsed);
    console.log(`  ${label.padEnd(28)} ${ms(median(times))} / ${ms(Math.max(...times))} — goal ≤ ${goal} ms: ${verdict(median(times) <= goal)}`);
  }
}

// A real touch at a design point, as a finger gives it.
async function touch(page, cdp, x, y) {
  const p = await page.evaluate(([dx, dy]) => window.starfall.designToClient(dx, dy), [x, y]);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: p.x, y: p.y, id: 1}]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

const dump = async (page) => JSON.parse(await page.evaluate(() => window.starfall.command('dump')));
const taskSeconds = async (cdp) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
const sleep = (t) => new Promise((r) => setTimeout(r, t));

// Waits (real time) until the named scene shows, with the given dialogs.
async function until(page, what, check, limit = 60000) {
  const end = Date.now() + limit;
  for (;;) {
    const state = await dump(page);
    if (check(state)) return state;
    if (Date.now() > end) throw new Error(`no ${what}: scene ${state.scene}, dialogs ${state.dialogs}`);
    await sleep(100);
  }
}

async function openMenu(browser, origin) {
  const session = await freshPage(browser);
  // A fixed wall clock: the same board every run, in real time.
  await session.page.goto(`${origin}/?clock=${CLOCK}`);
  await session.page.evaluate(async () => {
    while (!(window.starfall && window.starfall.ready)) await new Promise((r) => setTimeout(r, 5));
    await window.starfall.ready;
  });
  const signIn = await until(session.page, 'sign-in dialog', (s) => s.buttons.some((b) => b.name === 'SignIn.sureClick'));
  const c = buttonCentre(signIn, 'SignIn.sureClick');
  await touch(session.page, session.cdp, c.x, c.y);
  await until(session.page, 'menu', (s) => s.scene === 'GameLoginScene' && s.dialogs.length === 0);
  return session;
}

// Main-thread tasks and animation frames from a DevTools trace.
async function traced(cdp, body) {
  const chunks = [];
  cdp.on('Tracing.dataCollected', ({value}) => chunks.push(...value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel']},
  });
  const started = performance.now();
  await body();
  const wall = performance.now() - started;
  await cdp.send('Tracing.end');
  await done;
  const main = chunks.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' &&
    chunks.some((f) => f.pid === e.pid && f.name === 'FireAnimationFrame'));
  const onMain = chunks.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === 'X');
  // Tasks nest (a task event inside the scheduler's own): the main thread is
  // busy for the union of their spans.
  const spans = onMain.filter((e) => e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask')
    .map((e) => [e.ts, e.ts + e.dur]).sort((a, b) => a[0] - b[0]);
  const tasks = [];
  for (const [from, to] of spans) {
    const last = tasks[tasks.length - 1];
    if (last && from <= last[1]) last[1] = Math.max(last[1], to);
    else tasks.push([from, to]);
  }
  const frames = onMain.filter((e) => e.name === 'FireAnimationFrame');
  const busy = tasks.reduce((sum, [from, to]) => sum + (to - from), 0) / 1000;
  const durations = frames.map((e) => e.dur / 1000).sort((a, b) => a - b);
  const at = (q) => durations.length ? durations[Math.min(durations.length - 1, Math.floor(q * durations.length))] : 0;
  const origin = Math.min(...onMain.map((e) => e.ts));
  const worst = [...frames].sort((a, b) => b.dur - a.dur).slice(0, 5)
    .map((e) => `${(e.dur / 1000).toFixed(0)} ms at ${((e.ts - origin) / 1e6).toFixed(2)} s`);
  return {
    median: at(0.5), p95: at(0.95), worst,
    wall, busyShare: busy / wall, frames: frames.length,
    longestFrame: Math.max(0, ...frames.map((e) => e.dur / 1000)),
    longestTask: Math.max(0, ...tasks.map(([from, to]) => (to - from) / 1000)),
    over20: frames.filter((e) => e.dur > 20000).length,
  };
}

async function busiest(origin, browser) {
  console.log(`\n== Busiest moment: a stage's board dropping in, taps, bursts, praise (${CPU_SLOWDOWN}× CPU, 5 s` +
    `${MENU_REST ? `, after ${MENU_REST} s on the menu` : ''}) ==`);
  const {context, page, cdp} = await openMenu(browser, origin);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: CPU_SLOWDOWN});
  await sleep(MENU_REST * 1000);
  const menu = await dump(page);
  let probing = 0;
  const statsBefore = await page.evaluate(() => window.starfall.stats());
  const result = await traced(cdp, async () => {
    const start = buttonCentre(menu, 'GameLoginScene.newGameStart');
    await touch(page, cdp, start.x, start.y);
    const end = Date.now() + 5000;
    // A tap on the biggest group whenever the board takes one. Reading the
    // board is the bench's own work, timed in the page and taken off.
    while (Date.now() < end) {
      const {text, took} = await page.evaluate(() => {
        const from = performance.now();
        const out = window.starfall.command('dump');
        return {text: out, took: performance.now() - from};
      });
      probing += took;
      const state = JSON.parse(text);
      const group = state.run && state.run.touchEnabled && biggestGroup(state.run.board);
      if (group) await touch(page, cdp, 64 * group.column + 32, 64 * group.row + 32);
      await sleep(400);
    }
  });
  const after = await dump(page);
  const statsAfter = await page.evaluate(() => window.starfall.stats());
  const presented = statsAfter.framesPresented - statsBefore.framesPresented;
  const repainted = (statsAfter.pixelsPainted - statsBefore.pixelsPainted) / Math.max(presented, 1);
  const inWorker = statsAfter.workerFrames - statsBefore.workerFrames;
  console.log(`  ${result.frames} frames in ${ms(result.wall)}, score ${after.run ? after.run.score : '?'}; ` +
    `${presented} changed the picture, ${(repainted / 1000).toFixed(0)} thousand pixels repainted each, ` +
    `${inWorker} of them painted by the worker`);
  console.log(`  frame script median ${ms(result.median)}, 95th percentile ${ms(result.p95)}; longest: ${result.worst.join(', ')}`);
  console.log(`  longest frame ${ms(result.longestFrame)} (longest task ${ms(result.longestTask)}), ${result.over20} frames over 20 ms — goal none: ${verdict(result.over20 === 0)}`);
  const share = result.busyShare - probing / result.wall;
  console.log(`  main thread busy ${(share * 100).toFixed(1)} % (reading the board took another ${(probing / result.wall * 100).toFixed(1)} %) — goal ≤ 50 %: ${verdict(share <= 0.5)}`);
  await context.close();
}

async function idleWindow(page, cdp, seconds = 5) {
  const paintedBefore = (await page.evaluate(() => window.starfall.stats())).pixelsPainted;
  const framesBefore = (await page.evaluate(() => window.starfall.stats())).framesPresented;
  const taskBefore = await taskSeconds(cdp);
  const started = performance.now();
  await sleep(seconds * 1000);
  const wall = (performance.now() - started) / 1000;
  const stats = await page.evaluate(() => window.starfall.stats());
  return {busy: (await taskSeconds(cdp) - taskBefore) / wall, painted: stats.pixelsPainted - paintedBefore, frames: stats.framesPresented - framesBefore};
}

// Until nothing has been painted for a second.
async function settle(page, limit = 30000) {
  const end = Date.now() + limit;
  let last = -1, since = Date.now();
  while (Date.now() < end) {
    const painted = (await page.evaluate(() => window.starfall.stats())).pixelsPainted;
    if (painted !== last) { last = painted; since = Date.now(); }
    if (Date.now() - since >= 1000) return true;
    await sleep(100);
  }
  return false;
}

async function idle(origin, browser) {
  console.log('\n== Idle (5 s, no slowdown) ==');
  const {context, page, cdp} = await openMenu(browser, origin);
  const report = (label, settled, r) => console.log(`  ${label.padEnd(24)} busy ${(r.busy * 100).toFixed(2)} % — goal ≤ 2 %: ${verdict(r.busy <= 0.02)}; ` +
    `${r.painted} pixels painted, ${r.frames} frames — goal none: ${verdict(r.painted === 0)}${settled ? '' : ' (never settled)'}`);
  report('menu', await settle(page), await idleWindow(page, cdp));
  const menu = await dump(page);
  const start = buttonCentre(menu, 'GameLoginScene.newGameStart');
  await touch(page, cdp, start.x, start.y);
  await until(page, 'board taking taps', (s) => s.run && s.run.touchEnabled);
  report('board waiting for a tap', await settle(page), await idleWindow(page, cdp));
  await context.close();
}

async function main() {
  if (!fs.existsSync(path.join(siteDir, 'starfall.wasm'))) {
    console.error(`no site at ${siteDir}; build it with tools/web-build.sh build-web`);
    process.exit(1);
  }
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    if (ONLY.has('sizes')) await sizes(server.origin, browser);
    if (ONLY.has('start')) await startTimes(server.origin, browser);
    if (ONLY.has('busy')) await busiest(server.origin, browser);
    if (ONLY.has('idle')) await idle(server.origin, browser);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
