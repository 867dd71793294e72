// Browsers let a page make sound only after a gesture: nothing plays before
// the first real tap, not even what the game asked for meanwhile, and after
// it every effect the game asks for is started.
import {assert, evaluate, openGame, phone, poll, withBrowser} from './lib/harness.mjs';
import {CLOCK, Player, run} from './lib/game.mjs';

const audio = (page) => evaluate(page, () => {
  const a = window.starfall.audio;
  return {contextState: a.contextState, played: [...a.played], music: a.music, musicTime: a.musicTime};
});

const sorted = (list) => [...list].sort();

async function soundAfterFirstTap({server}) {
  await withBrowser(phone, async (context) => {
    const {page} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    const player = await Player.start(page);
    await player.wait(2);
    let state = await player.dump();
    let heard = await audio(page);
    assert(heard.contextState !== 'running' && heard.played.length === 0 && heard.musicTime === 0,
      `before any tap: context ${heard.contextState}, played ${heard.played.join(', ')}, music at ${heard.musicTime} s`);

    // A scripted press is no gesture: the game may ask for its click, but
    // no sound starts, and none is kept back to burst out later.
    await run(page, 'press SignIn.sureClick');
    await run(page, 'wait 1');
    state = await player.dump();
    heard = await audio(page);
    assert(heard.contextState !== 'running' && heard.played.length === 0,
      `after a scripted press that asked for ${JSON.stringify(state.effects)}: context ${heard.contextState}, played ${heard.played.join(', ')}`);

    // The first real tap starts the sound.
    await player.press('GameLoginScene.newGameStart');
    await poll(async () => (await audio(page)).contextState === 'running', 'the audio context to run after a tap');
    await player.wait(3);
    state = await player.dump();
    heard = await audio(page);
    assert(heard.music === state.music, `music ${heard.music}, the game plays ${state.music}`);
    await poll(async () => (await audio(page)).musicTime > 0.5, 'the music to play after the first tap');

    // A page that goes away holds the music where it was, and coming back
    // goes on from there.
    await evaluate(page, () => window.dispatchEvent(new PageTransitionEvent('pagehide')));
    const held = (await audio(page)).musicTime;
    await new Promise((r) => setTimeout(r, 700));
    const still = (await audio(page)).musicTime;
    assert(still - held < 0.1, `the hidden page's music went on from ${held} s to ${still} s`);
    await evaluate(page, () => window.dispatchEvent(new PageTransitionEvent('pageshow')));
    await poll(async () => (await audio(page)).musicTime > still + 0.3, 'the music to go on when the page shows again');
    assert(JSON.stringify(sorted(heard.played)) === JSON.stringify(sorted(state.effects)),
      `since the tap the game asked for ${JSON.stringify(state.effects)}, the page started ${JSON.stringify(heard.played)}`);

    // A tap on a group: what the game asked for is what was started.
    let asked = false;
    for (let i = 0; i < 3; i++) {
      const before = heard.played.length;
      await player.tapGroup();
      await player.wait(0.5);
      state = await player.dump();
      heard = await audio(page);
      const started = heard.played.slice(before);
      assert(JSON.stringify(sorted(started)) === JSON.stringify(sorted(state.effects)),
        `the game asked for ${JSON.stringify(state.effects)}, the page started ${JSON.stringify(started)}`);
      asked ||= state.effects.length > 0;
    }
    assert(asked, 'three taps on groups asked for no sound effect');
  });
}

export const tests = [{name: 'silent until the first tap, then every effect asked for', run: soundAfterFirstTap}];
