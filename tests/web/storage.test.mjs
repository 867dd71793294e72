// A browser that will not keep anything (storage switched off, a private
// window, a full quota) still plays the game, and says once that progress
// will not be kept.
import {assert, evaluate, openGame, phone, withBrowser} from './lib/harness.mjs';
import {CLOCK, Player} from './lib/game.mjs';

const NOT_KEPT = '浏览器不允许保存，进度不会保留';

// Each runs in the page before any of its scripts.
const refusals = [
  {name: 'every write over the quota', install: () => {
    Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }},
  {name: 'storage switched off', install: () => {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
    });
  }},
];

function recordToasts() {
  window.__toasts = [];
  window.addEventListener('starfall-toast', (event) => window.__toasts.push(event.detail.text));
}

async function playsWithoutStorage({server}, refusal) {
  await withBrowser(phone, async (context) => {
    await context.addInitScript(refusal.install);
    await context.addInitScript(recordToasts);
    const {page, problems} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    const player = await Player.start(page);
    const board = await player.claimAndStart();
    assert(board.scene === 'GameRunScene' && board.run, `no board: scene ${board.scene}`);
    // Claimed in memory: the reward shows although nothing could be written.
    assert(board.store.Diamond > 0, `the claimed reward is not there: ${JSON.stringify(board.store)}`);
    await player.tapGroup();
    await player.wait(2);
    const after = await player.dump();
    assert(after.run.score > 0, `a tap on a group scored ${after.run.score}`);
    const toasts = await evaluate(page, () => window.__toasts);
    const told = toasts.filter((text) => text === NOT_KEPT).length;
    assert(told === 1, `told ${told} times that progress is not kept (toasts: ${JSON.stringify(toasts)})`);
    const errors = problems.filter((p) => p.startsWith('page error') || p.startsWith('request failed'));
    assert(errors.length === 0, errors.join('\n'));
  });
}

export const tests = refusals.map((r) => ({name: `plays and says so once with ${r.name}`, run: (env) => playsWithoutStorage(env, r)}));
