// Played in the browser with real input on the virtual clock, the game is the
// native runner's game: every dump equal but for its time.
import {assert, desktop, evaluate, openGame, phone, withBrowser} from './lib/harness.mjs';
import {CLOCK, Player} from './lib/game.mjs';
import {compareWithNative} from './lib/native.mjs';

const cases = [
  {name: 'phone, touches', device: phone, input: 'touch'},
  // Wider than tall: the game fits the height instead of the width.
  {name: 'desktop, mouse', device: desktop, input: 'mouse'},
];

const TAPS = 6;

async function playsLikeNative({server}, {device, input}) {
  await withBrowser(device, async (context) => {
    const page = await context.newPage();
    // The game's analytics events reach the console and the page's listeners, in order.
    const logged = [];
    page.on('console', (message) => {
      const m = /^starfall event: (.*)$/.exec(message.text());
      if (m) logged.push(m[1]);
    });
    await page.addInitScript(() => {
      window.__events = [];
      window.addEventListener('starfall-event', (event) => window.__events.push(event.detail.name));
    });
    await openGame(context, server.url(`?test&clock=${CLOCK}`), {page});
    const size = await evaluate(page, () => window.starfall.stats());
    const player = await Player.start(page, input);
    const start = await player.claimAndStart();
    assert(start.scene === 'GameRunScene' && start.run, `after new game: scene ${start.scene}`);
    const heard = await evaluate(page, async () => {
      while (!window.__events.includes('main_new')) await new Promise((r) => setTimeout(r, 10));
      return window.__events;
    });
    assert(JSON.stringify(heard) === JSON.stringify(['main_enter', 'main_new']), `the page heard ${JSON.stringify(heard)}`);
    assert(JSON.stringify(logged) === JSON.stringify(heard), `the console said ${JSON.stringify(logged)}`);
    for (let i = 0; i < TAPS; i++) {
      await player.tapGroup();
      await player.wait(0.5);
      await player.dump();
    }
    // The taps scored, so the comparison covers a game that moved.
    assert(player.last.run.score > start.run.score, `score stayed ${player.last.run.score}`);
    await compareWithNative(player, {width: size.backingWidth, height: size.backingHeight});
  });
}

export const tests = cases.map((c) => ({name: `same game as native: ${c.name}`, run: (env) => playsLikeNative(env, c)}));
