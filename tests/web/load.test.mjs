// The page starts cleanly on phones and desktops, its canvas holds a device
// pixel per device pixel, and the manifest and icons it links are sound.
import {assert, assertNoProblems, desktop, evaluate, openGame, phone, waitInPage, withBrowser} from './lib/harness.mjs';
import {decodePng} from './lib/png.mjs';

const devices = [
  {name: 'phone, 3 pixels a point', device: phone},
  {name: 'desktop, 1 pixel a point', device: desktop},
  // Many phones have a ratio whose products are not whole numbers.
  {name: 'phone, 2.625 pixels a point', device: {...phone, viewport: {width: 412, height: 915}, deviceScaleFactor: 2.625}},
];

async function loadsCleanly({server}, device) {
  await withBrowser(device, async (context) => {
    const {page, problems} = await openGame(context, server.url());
    const seen = await evaluate(page, () => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      const bands = [...document.querySelectorAll('canvas')].filter((c) => c !== canvas).map((c) => {
        const b = c.getBoundingClientRect();
        return {width: c.width, height: c.height, left: b.left, top: b.top, cssWidth: b.width, cssHeight: b.height};
      });
      return {bands,
        width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
        ratio: window.devicePixelRatio, viewport: {width: innerWidth, height: innerHeight},
        stats: window.starfall.stats(), canvases: document.querySelectorAll('canvas').length,
      };
    });
    // The picture is either the page's canvas (WebGL) or bands stacked exactly over it.
    let row = 0;
    for (const band of seen.bands) {
      assert(band.width === seen.width && band.left === 0 && Math.abs(band.cssWidth - seen.cssWidth) < 0.01,
        `band of ${band.width} pixels, ${band.cssWidth} CSS pixels wide at ${band.left}, for ${seen.width} and ${seen.cssWidth}`);
      const top = row * seen.cssHeight / seen.height;
      assert(Math.abs(band.top - top) < 0.01 && Math.abs(band.cssHeight - band.height * seen.cssHeight / seen.height) < 0.01,
        `band of rows ${row}–${row + band.height} at ${band.top}, ${band.cssHeight} CSS pixels tall`);
      row += band.height;
    }
    assert(seen.bands.length === 0 || row === seen.height, `bands of ${row} rows for ${seen.height}`);
    assert(seen.canvases === 1 + seen.bands.length, `${seen.canvases} canvases`);
    assert(seen.ratio === device.deviceScaleFactor, `devicePixelRatio ${seen.ratio}`);
    // The game fills the page.
    assert(Math.abs(seen.cssWidth - seen.viewport.width) < 1 && Math.abs(seen.cssHeight - seen.viewport.height) < 1,
      `canvas of ${seen.cssWidth}×${seen.cssHeight} CSS pixels in a ${seen.viewport.width}×${seen.viewport.height} page`);
    for (const [axis, backing, css] of [['width', seen.width, seen.cssWidth], ['height', seen.height, seen.cssHeight]]) {
      assert(Math.abs(backing - css * seen.ratio) < 1, `backing ${axis} ${backing} for ${css} CSS pixels × ${seen.ratio}`);
    }
    assert(seen.stats.backingWidth === seen.width && seen.stats.backingHeight === seen.height,
      `stats() says ${seen.stats.backingWidth}×${seen.stats.backingHeight}, the canvas is ${seen.width}×${seen.height}`);
    assert(seen.stats.framesPresented >= 1, `ready with ${seen.stats.framesPresented} frames presented`);

    // Real time runs without commands: frames keep coming on their own.
    await waitInPage(page, (before) => window.starfall.stats().framesPresented > before, seen.stats.framesPresented);
    const state = JSON.parse(await evaluate(page, () => window.starfall.command('dump')));
    assert(state.scene === 'GameLoginScene', `first scene ${state.scene}`);
    assertNoProblems(problems, 'while loading');
  });
}

// What the browser itself makes of the manifest, and the icons it names
// fetched and decoded at the sizes it claims.
async function installable({server}) {
  await withBrowser(phone, async (context) => {
    const {page, problems} = await openGame(context, server.url());
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert(manifest.url.endsWith('/manifest.webmanifest'), `the page links ${manifest.url || 'no manifest'}`);
    assert(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
    const parsed = JSON.parse(manifest.data);
    assert(parsed.display === 'standalone' && parsed.orientation === 'portrait', `display ${parsed.display}, orientation ${parsed.orientation}`);
    const purposes = new Set();
    for (const icon of parsed.icons) {
      const response = await page.request.get(new URL(icon.src, manifest.url).href);
      assert(response.ok(), `icon ${icon.src}: HTTP ${response.status()}`);
      const picture = decodePng(await response.body());
      assert(`${picture.width}x${picture.height}` === icon.sizes, `icon ${icon.src} is ${picture.width}×${picture.height}, claims ${icon.sizes}`);
      // A maskable icon is cut to a circle or a squircle: its corners must be
      // painted, not transparent.
      if (icon.purpose === 'maskable') assert(picture.rgba[3] === 255, `maskable icon ${icon.src} has a transparent corner`);
      for (const purpose of (icon.purpose || 'any').split(' ')) purposes.add(`${purpose} ${icon.sizes}`);
    }
    for (const needed of ['any 192x192', 'any 512x512']) assert(purposes.has(needed), `no ${needed} icon`);
    assertNoProblems(problems, 'while loading');
  });
}

export const tests = [
  ...devices.map(({name, device}) => ({name: `loads with no error: ${name}`, run: (env) => loadsCleanly(env, device)})),
  {name: 'manifest parses and its icons are what they claim', run: installable},
];
