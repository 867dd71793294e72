// The profile outlives the page: what the player earned is there after a
// reload or a browser restart, even one that comes straight after the tap
// that earned it. The native runner, run again on the same data folder after
// each break, says what must be there.
import fsp from 'node:fs/promises';
import {assert, evaluate, launch, openGame, phone, tempDir, waitReady} from './lib/harness.mjs';
import {CLOCK, Player} from './lib/game.mjs';
import {compareWithNative} from './lib/native.mjs';

const breaks = [
  {name: 'reload', apply: async (session) => { await session.page.reload({waitUntil: 'load'}); return session; }},
  {name: 'browser restart', apply: async (session) => {
    await session.context.close();
    const context = await launch(session.profile, phone);
    return {...session, context, page: null};
  }},
];

async function survives({server}, brk) {
  const profile = await tempDir('profile');
  const nativeRoot = await tempDir('native');
  const nativeData = `${nativeRoot}/data`;
  const url = server.url(`?test&clock=${CLOCK}`);
  let session = {profile, context: await launch(profile, phone), page: null};
  const open = async () => {
    if (!session.page) session.page = (await openGame(session.context, url, {waitReady: false})).page;
    await waitReady(session.page);
    const size = await evaluate(session.page, () => window.starfall.stats());
    return {player: await Player.start(session.page), size: {width: size.backingWidth, height: size.backingHeight}};
  };
  try {
    // First visit: claim the sign-in reward and break off at once.
    let {player, size} = await open();
    await player.wait(2);
    const fresh = await player.dump();
    assert(fresh.dialogs.includes('SignIn') && fresh.store.Diamond === null, `a fresh profile: ${JSON.stringify(fresh.store)}`);
    await player.press('SignIn.sureClick');
    await compareWithNative(player, size, {dataDir: nativeData});
    session = await brk.apply(session);

    // Second visit: the reward is kept and today's sign-in is done; start a
    // game and break off straight after the first tap on a group.
    ({player, size} = await open());
    await player.wait(2);
    const back = await player.dump();
    assert(back.store.Diamond > 0 && !back.dialogs.includes('SignIn'),
      `after the ${brk.name}: diamonds ${back.store.Diamond}, dialogs ${back.dialogs.join(', ')}`);
    await player.press('GameLoginScene.newGameStart');
    await player.wait(3);
    await player.dump();
    await player.tapGroup();
    await compareWithNative(player, size, {dataDir: nativeData});
    session = await brk.apply(session);

    // Third visit: whatever the game keeps of the game in progress is kept.
    ({player, size} = await open());
    await player.wait(2);
    await player.dump();
    await compareWithNative(player, size, {dataDir: nativeData});
  } finally {
    await session.context.close().catch(() => {});
    await fsp.rm(profile, {recursive: true, force: true});
    await fsp.rm(nativeRoot, {recursive: true, force: true});
  }
}

export const tests = breaks.map((b) => ({name: `profile survives a ${b.name} straight after a tap`, run: (env) => survives(env, b)}));
