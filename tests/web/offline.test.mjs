// Once visited, the game starts and plays with no server at all, and a new
// build replaces the cached one.
import {execFile} from 'node:child_process';
import fsp from 'node:fs/promises';
import path from 'node:path';
import {promisify} from 'node:util';
import {assert, assertNoProblems, evaluate, launch, openGame, phone, poll, repo, siteDir, startServer, startServeWeb, tempDir, waitInPage, waitReady, watchProblems} from './lib/harness.mjs';
import {CLOCK, Player} from './lib/game.mjs';

const run = promisify(execFile);

async function controlled(page) {
  await evaluate(page, async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, {once: true}));
    }
  });
}

function workerBuild(text) {
  const match = /const BUILD = (\{.*?\});/.exec(text);
  assert(match, 'sw.js carries no file list');
  return JSON.parse(match[1]);
}

async function siteFiles(dir, prefix = '') {
  const out = [];
  for (const entry of await fsp.readdir(dir, {withFileTypes: true})) {
    if (entry.name.startsWith('.')) continue;
    const rel = prefix + entry.name;
    if (entry.isDirectory()) out.push(...await siteFiles(path.join(dir, entry.name), rel + '/'));
    else if (rel !== 'sw.js') out.push(rel);
  }
  return out.sort();
}

async function cacheState(page) {
  return evaluate(page, async () => {
    const names = await caches.keys();
    const cached = {};
    for (const name of names) cached[name] = (await (await caches.open(name)).keys()).map((r) => r.url);
    return cached;
  });
}

async function playsOffline() {
  const server = await startServer(siteDir);
  const profile = await tempDir('profile');
  const context = await launch(profile, phone);
  try {
    const requested = new Set();
    const page = context.pages()[0] || await context.newPage();
    // A blob: address (the music, played from the page's own copy) is no download.
    page.on('request', (request) => { if (!request.url().startsWith('blob:')) requested.add(request.url()); });
    await openGame(context, server.url(`?test&clock=${CLOCK}`), {page});
    await controlled(page);
    // The page fetches the rest of the content in the background; those
    // requests are the first visit's, and must be over before the network
    // goes, or their failures would look like the offline page's.
    const listed = Object.keys((await (await page.request.get(server.url('files.json'))).json()).files);
    await waitInPage(page, (names) => {
      const fetched = new Set(performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1)));
      return names.every((n) => fetched.has(n));
    }, listed);

    // The worker's list is the whole site, and it holds everything the
    // first visit asked for.
    const build = workerBuild(await (await page.request.get(server.url('sw.js'))).text());
    const onDisk = await siteFiles(siteDir);
    assert(JSON.stringify([...build.files].map(decodeURIComponent).sort()) === JSON.stringify(onDisk),
      `sw.js lists ${build.files.length} files, the site has ${onDisk.length}`);
    const caches = await cacheState(page);
    const cached = caches[`starfall-${build.version}`];
    assert(cached && Object.keys(caches).length === 1, `caches: ${Object.keys(caches).join(', ')}`);
    for (const url of requested) {
      const rel = url.startsWith(server.origin) ? new URL(url).pathname.slice(1) : url;
      if (rel === '' || rel === 'sw.js') continue;
      assert(cached.includes(`${server.origin}/${rel}`), `the page asked for ${url}, which is not cached`);
    }
    const cdp = await context.newCDPSession(page);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);

    // No network and no server: the page, the program and every file come
    // from the cache, and the game plays.
    await server.close();
    await context.setOffline(true);
    const problems = watchProblems(page);
    await page.reload({waitUntil: 'load'});
    await waitReady(page);
    const player = await Player.start(page);
    const board = await player.claimAndStart();
    assert(board.run, `offline the game did not start: scene ${board.scene}`);
    await player.tapGroup();
    await player.wait(0.5);
    const after = await player.dump();
    assert(after.run.score > 0, `offline the tap scored ${after.run.score}`);
    assertNoProblems(problems, 'offline');
  } finally {
    await context.close().catch(() => {});
    await server.close().catch(() => {});
    await fsp.rm(profile, {recursive: true, force: true});
  }
}

async function makeOffline(dir) {
  await run('python3', [path.join(repo, 'web/make-offline.py'), dir]);
  return fsp.readFile(path.join(dir, 'sw.js'), 'utf8');
}

async function newBuildReplacesOld() {
  const work = await tempDir('sites');
  const first = path.join(work, 'first');
  const second = path.join(work, 'second');
  await fsp.cp(siteDir, first, {recursive: true});
  // The same files give the same worker, so an unchanged site is no update.
  const original = await fsp.readFile(path.join(first, 'sw.js'), 'utf8');
  assert(await makeOffline(first) === original, 'make-offline.py gave a different sw.js for the same site');
  await fsp.cp(first, second, {recursive: true});
  const marker = `<!-- build ${Date.now()} -->`;
  await fsp.appendFile(path.join(second, 'index.html'), marker + '\n');
  const secondWorker = await makeOffline(second);
  const [a, b] = [workerBuild(original).version, workerBuild(secondWorker).version];
  assert(a !== b, 'a changed index.html kept the version');

  // Served by the committed server, whose headers must let the browser see
  // the new worker; the second build comes up on the same address.
  let server = await startServeWeb(first);
  const profile = await tempDir('profile');
  const context = await launch(profile, phone);
  try {
    const {page} = await openGame(context, server.url());
    await controlled(page);
    assert(Object.keys(await cacheState(page)).join() === `starfall-${a}`, 'the first build is not cached');

    await server.close();
    server = await startServeWeb(second, server.port);
    // A navigation makes the browser look for a new worker.
    await page.reload({waitUntil: 'load'});
    await poll(async () => Object.keys(await cacheState(page)).join() === `starfall-${b}`, 'the second build to replace the first');

    await server.close();
    await context.setOffline(true);
    await page.reload({waitUntil: 'load'});
    await waitReady(page);
    // The marker is a comment after </html>, which only the whole
    // document's serialisation keeps.
    const shown = await evaluate(page, () => new XMLSerializer().serializeToString(document));
    assert(shown.includes(marker), 'offline the page is still the first build');
  } finally {
    await context.close().catch(() => {});
    await server.close().catch(() => {});
    await fsp.rm(profile, {recursive: true, force: true});
    await fsp.rm(work, {recursive: true, force: true});
  }
}

export const tests = [
  {name: 'after one visit it starts and plays with no network', run: playsOffline},
  {name: 'a new build replaces the cached one', run: newBuildReplacesOld},
];
