// The browser draws what the native runner draws: the menu, a fresh board and
// a board in the middle of a burst, pixel for pixel within a small tolerance.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import {artefactDir, assert, desktop, evaluate, openGame, phone, withBrowser} from './lib/harness.mjs';
import {CLOCK, Player} from './lib/game.mjs';
import {compareWithNative} from './lib/native.mjs';
import {comparePictures, decodePng, encodePng} from './lib/png.mjs';

const LEVELS = 8;
const SHARE = 0.995;

const cases = [
  {name: 'phone', device: phone},
  {name: 'desktop', device: desktop},
];

async function drawsLikeNative({server}, {name, device}) {
  await fsp.mkdir(artefactDir, {recursive: true});
  await withBrowser(device, async (context) => {
    const {page} = await openGame(context, server.url(`?test&clock=${CLOCK}`));
    const stats = await evaluate(page, () => window.starfall.stats());
    const player = await Player.start(page, device.hasTouch ? 'touch' : 'mouse');
    const shots = [];
    const shoot = async (moment) => {
      const base = path.join(artefactDir, `${name}-${moment}`);
      shots.push({moment, base});
      await player.shot(`${base}-browser.png`, `${base}-native.png`);
    };
    await player.wait(2);
    await shoot('menu');
    await player.claimAndStart();
    await shoot('board');
    await player.tapGroup();
    await player.wait(0.25);
    await shoot('burst');
    await compareWithNative(player, {width: stats.backingWidth, height: stats.backingHeight}, {offscreen: true});

    const failures = [];
    for (const {moment, base} of shots) {
      const browser = decodePng(fs.readFileSync(`${base}-browser.png`));
      const native = decodePng(fs.readFileSync(`${base}-native.png`));
      assert(browser.width === stats.backingWidth && browser.height === stats.backingHeight,
        `the ${moment} shot is ${browser.width}×${browser.height}, the backing store ${stats.backingWidth}×${stats.backingHeight}`);
      const {share, worst, marks} = comparePictures(browser, native, LEVELS);
      if (share < SHARE) {
        fs.writeFileSync(`${base}-difference.png`, encodePng(marks));
        failures.push(`${moment}: ${(share * 100).toFixed(2)} % of pixels within ${LEVELS} levels (worst ${worst}); see ${base}-difference.png`);
      }
    }
    assert(failures.length === 0, failures.join('\n'));
  });
}

export const tests = cases.map((c) => ({name: `shots match native: ${c.name}`, run: (env) => drawsLikeNative(env, c)}));
