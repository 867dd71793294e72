// What the page shows is, pixel for pixel, the frame the game drew: painted
// by a worker where the browser can hand it the canvases and the painter
// program, shown by it from the page's pixels where the painter cannot be
// had, drawn by the page itself where no canvas can be handed over, and
// again after the page turns to another shape.
import {assert, evaluate, openGame, phone, withBrowser} from './lib/harness.mjs';
import {CLOCK, Player, run} from './lib/game.mjs';
import {decodePng} from './lib/png.mjs';

const ways = [
  {name: 'painted by a worker', hide: false, painter: true},
  {name: 'shown by a worker', hide: false, painter: false},
  // As in a browser without OffscreenCanvas.
  {name: 'drawn by the page itself', hide: true, painter: false},
];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Pixels that differ between the page's screenshot and the game's own
// frame, and the first of them.
function compare(shown, drawn) {
  if (shown.width !== drawn.width || shown.height !== drawn.height) {
    return {count: Infinity, first: `size ${shown.width}×${shown.height}, frame ${drawn.width}×${drawn.height}`};
  }
  let count = 0, first = null;
  for (let i = 0; i < drawn.rgba.length; i += 4) {
    if (shown.rgba[i] === drawn.rgba[i] && shown.rgba[i + 1] === drawn.rgba[i + 1] && shown.rgba[i + 2] === drawn.rgba[i + 2]) continue;
    if (!first) {
      const p = i / 4;
      first = `(${p % drawn.width}, ${Math.floor(p / drawn.width)}) shows ${[...shown.rgba.subarray(i, i + 3)]}, frame ${[...drawn.rgba.subarray(i, i + 3)]}`;
    }
    count++;
  }
  return {count, first};
}

// The frame reaches the screen a moment after it is drawn (a worker's
// frame later still), and a resize reaches the game a moment after the
// page's: asked again until both agree, or for two seconds.
async function assertShowsFrame(page, when) {
  let result = null;
  for (let tries = 0; tries < 20; tries++) {
    const drawn = decodePng(Buffer.from(await evaluate(page, () => window.starfall.shot()), 'base64'));
    result = compare(decodePng(await page.screenshot({type: 'png'})), drawn);
    if (result.count === 0) return;
    await sleep(100);
  }
  assert(false, `${when}: ${result.count} pixels differ from the frame; first ${result.first}`);
}

async function showsTheFrame({server}, way) {
  await withBrowser(phone, async (context) => {
    const page = await context.newPage();
    if (way.hide) await page.addInitScript(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    if (!way.painter) await page.route('**/painter.wasm', (route) => route.fulfill({status: 404, body: ''}));
    const workerFrames = async () => (await evaluate(page, () => window.starfall.stats())).workerFrames;
    await openGame(context, server.url(`?test&clock=${CLOCK}`), {page});
    // Until the loading screen has faded away.
    await run(page, 'wait 2');
    await page.waitForFunction(() => !document.getElementById('loading'));
    const handed = await evaluate(page, () => [...document.querySelectorAll('canvas')].filter((c) => c.id !== 'canvas').filter((c) => {
      try {
        return !c.getContext('2d');
      } catch {
        return true;
      }
    }).length);
    assert(way.hide ? handed === 0 : handed > 0, `${handed} canvases handed to a worker`);
    await assertShowsFrame(page, 'the sign-in dialog');

    await run(page, 'press SignIn.sureClick');
    await run(page, 'wait 1');
    await run(page, 'press GameLoginScene.newGameStart');
    const before = await workerFrames();
    await run(page, 'wait 3');
    await assertShowsFrame(page, 'a new board');
    // Bursting stars repaint parts of the picture only.
    const player = await Player.start(page);
    await player.dump();
    await player.tapGroup();
    await run(page, 'wait 0.3');
    await assertShowsFrame(page, 'stars bursting after a tap');
    const painted = await workerFrames() - before;
    assert(way.painter ? painted >= 2 : painted === 0, `the worker painted ${painted} frames of the board and the tap`);

    // Turned: a landscape page letterboxes the frame, on new bands only.
    await page.setViewportSize({width: 844, height: 390});
    await run(page, 'wait 0.5');
    await assertShowsFrame(page, 'the board on a turned page');
    const stacked = await evaluate(page, () => document.querySelectorAll('canvas').length);
    const turned = await evaluate(page, () => [...document.querySelectorAll('canvas')].filter((c) => c.id !== 'canvas').map((c) => c.height)
      .reduce((sum, rows) => sum + rows, 0));
    const height = await evaluate(page, () => document.getElementById('canvas').height);
    assert(turned === height, `${stacked} canvases; the bands hold ${turned} rows for a picture of ${height}`);
  });
}

export const tests = ways.map((way) => ({name: `the page shows the frame drawn: ${way.name}`, run: (env) => showsTheFrame(env, way)}));
