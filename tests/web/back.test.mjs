// The browser's back gesture and Escape are the phone's back key: on a board
// they pause the game as natively; on the menu, where the phone would quit,
// the page stays and says how to leave.
import {assert, evaluate, openGame, phone, waitInPage, withBrowser} from './lib/harness.mjs';
import {CLOCK, Player} from './lib/game.mjs';
import {compareWithNative} from './lib/native.mjs';

const LEAVE = '请关闭浏览器标签页退出游戏';
const ways = [{name: 'back gesture', how: 'history'}, {name: 'Escape', how: 'escape'}];

async function pausesBoard({server}, how) {
  await withBrowser(phone, async (context) => {
    const {page} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    const stats = await evaluate(page, () => window.starfall.stats());
    const player = await Player.start(page);
    await player.claimAndStart();
    await player.back(how);
    const paused = await player.dump();
    assert(paused.dialogs.includes('PauseLayer'), `after back the dialogs are ${paused.dialogs.join(', ') || 'none'}`);
    // A second back goes to the dialog, as natively.
    await player.back(how);
    await player.wait(0.5);
    await player.dump();
    await compareWithNative(player, {width: stats.backingWidth, height: stats.backingHeight});
  });
}

async function staysOnMenu({server}, how) {
  await withBrowser(phone, async (context) => {
    const {page, problems} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    const player = await Player.start(page);
    await player.wait(2);
    await player.dump();
    await player.press('SignIn.sureClick');
    await player.wait(1);
    const menu = await player.dump();
    // From here on: the sign-in's own toast has come and gone.
    await evaluate(page, () => {
      window.__toasts = [];
      window.addEventListener('starfall-toast', (event) => window.__toasts.push(event.detail.text));
    });
    // Twice: the page must offer the gesture again after the first one.
    for (let n = 1; n <= 2; n++) {
      await player.back(how);
      await waitInPage(page, (count) => window.__toasts.length >= count, n);
      await player.wait(1);
      const after = await player.dump();
      assert(after.scene === 'GameLoginScene' && after.time > menu.time, `after back ${n}: scene ${after.scene}, time ${after.time}`);
    }
    const toasts = await evaluate(page, () => window.__toasts);
    assert(toasts.length === 2 && toasts.every((t) => t === LEAVE), `toasts: ${JSON.stringify(toasts)}`);
    assert(problems.length === 0, problems.join('\n'));
  });
}

export const tests = [
  ...ways.map((w) => ({name: `${w.name} on a board pauses it as natively`, run: (env) => pausesBoard(env, w.how)})),
  ...ways.map((w) => ({name: `${w.name} on the menu keeps the game and tells how to leave`, run: (env) => staysOnMenu(env, w.how)})),
];
