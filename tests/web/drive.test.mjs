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
    const {page} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    const size = await evaluate(page, () => window.starfall.stats());
    const player = await Player.start(page, input);
    const start = await player.claimAndStart();
    assert(start.scene === 'GameRunScene' && start.run, `after new game: scene ${start.scene}`);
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
