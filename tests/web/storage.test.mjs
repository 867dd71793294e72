// A browser that will not keep anything (storage switched off, a private
// window, a full quota) still plays the game, and says once that progress
// will not be kept.
import {assert, evaluate, openGame, phone, waitReady, withBrowser} from './lib/harness.mjs';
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

// A visit that ended inside a transaction left its journal: the next start
// completes the whole batch before the game reads anything, and a journal
// this store did not write is dropped without applying any of it.
const journals = [
  {name: 'a whole journal is completed', journal: JSON.stringify({Sound: 'false', 'starfall-test-entry': 'kept'}),
   expect: {Sound: 'false', 'starfall-test-entry': 'kept'}, soundOn: false},
  {name: 'a damaged journal is dropped', journal: '{"Sound": "false", "starfall-test-entry": ',
   // (the game then stores its own default for the switch, as on a fresh start)
   expect: {'starfall-test-entry': null}, soundOn: true},
];

async function journalAtStart({server}, c) {
  await withBrowser(phone, async (context) => {
    const {page} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    // Leave the journal as a visit cut short would, then come back.
    await page.evaluate((journal) => {
      localStorage.clear();
      localStorage.setItem('starfall.journal', journal);
    }, c.journal);
    await page.reload({waitUntil: 'load'});
    await waitReady(page);
    const player = await Player.start(page);
    await player.wait(1);
    const state = await player.dump();
    const stored = await page.evaluate(() => ({
      Sound: localStorage.getItem('Sound'),
      'starfall-test-entry': localStorage.getItem('starfall-test-entry'),
      journal: localStorage.getItem('starfall.journal'),
    }));
    for (const [key, value] of Object.entries(c.expect))
      assert(stored[key] === value, `${key} is ${JSON.stringify(stored[key])}, not ${JSON.stringify(value)}`);
    assert(stored.journal === null, `the journal is still there: ${stored.journal}`);
    assert(state.store.Sound === c.soundOn, `the game reads the sound switch as ${state.store.Sound}`);
  });
}

export const tests = [
  ...refusals.map((r) => ({name: `plays and says so once with ${r.name}`, run: (env) => playsWithoutStorage(env, r)})),
  ...journals.map((c) => ({name: `at start, ${c.name}`, run: (env) => journalAtStart(env, c)})),
];
