// On the real clock the page stops asking for frames while nothing is due,
// as the desktop runner sleeps: a touch must still reach the game at once,
// and the game's clock must not lose the time it rested.
import {assert, evaluate, openGame, phone, poll, withBrowser} from './lib/harness.mjs';
import {buttonCentre, CLOCK} from './lib/game.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The frame callbacks the page has asked for so far.
function countFrames() {
  window.__frames = 0;
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    window.__frames++;
    return ask(callback);
  };
}

async function dump(page) {
  return JSON.parse(await evaluate(page, () => window.starfall.command('dump')));
}

// The game's time after a frame has run: a command wakes a resting page,
// and the frame it asks for follows shortly.
async function settledTime(page) {
  await dump(page);
  await sleep(200);
  const state = await dump(page);
  const now = await evaluate(page, () => performance.now());
  return {game: state.time, real: now / 1000};
}

async function touch(page, x, y) {
  const p = await evaluate(page, ([dx, dy]) => window.starfall.designToClient(dx, dy), [x, y]);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: p.x, y: p.y, id: 1}]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

async function restsAndWakes({server}) {
  await withBrowser(phone, async (context) => {
    await context.addInitScript(countFrames);
    const {page, problems} = await openGame(context, server.url(`?clock=${CLOCK}`));
    let signIn;
    await poll(async () => {
      signIn = await dump(page);
      return signIn.buttons.some((b) => b.name === 'SignIn.sureClick');
    }, 'the sign-in dialog');
    const sure = buttonCentre(signIn, 'SignIn.sureClick');
    await touch(page, sure.x, sure.y);
    await poll(async () => {
      const state = await dump(page);
      return state.scene === 'GameLoginScene' && state.dialogs.length === 0;
    }, 'the menu after the touch');

    // The menu still: until nothing has been painted for a second.
    let last = -1;
    let still = 0;
    await poll(async () => {
      const painted = (await evaluate(page, () => window.starfall.stats())).pixelsPainted;
      still = painted === last ? still + 1 : 0;
      last = painted;
      return still >= 10;
    }, 'a still menu');

    const before = await settledTime(page);
    const framesBefore = await evaluate(page, () => window.__frames);
    await sleep(3000);
    const framesAfter = await evaluate(page, () => window.__frames);
    const after = await settledTime(page);

    // 60 a second if the page never rested; a few where something is due.
    const asked = framesAfter - framesBefore;
    assert(asked < 60, `the still menu asked for ${asked} frames in 3 s`);
    const real = after.real - before.real;
    const game = after.game - before.game;
    // Room for a slow machine's stall (a frame longer than 0.1 s counts as
    // 0.1 s); a page that rests past what is due loses whole seconds.
    assert(Math.abs(game - real) < 1.2, `the game's clock moved ${game.toFixed(3)} s in ${real.toFixed(3)} s`);

    // A touch wakes it: the start button leaves the menu for a board.
    const menu = await dump(page);
    const start = buttonCentre(menu, 'GameLoginScene.newGameStart');
    await touch(page, start.x, start.y);
    await poll(async () => (await dump(page)).scene !== 'GameLoginScene', 'a board after the start button');
    assert(problems.length === 0, problems.join('\n'));
  });
}

export const tests = [{name: 'the real-clock page rests while still, wakes on a touch and keeps its time', run: restsAndWakes}];
