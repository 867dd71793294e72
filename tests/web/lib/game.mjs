// Plays the game in the page the way a person does (real touches, mouse
// presses, keys) on the page's virtual clock, and writes down the native
// runner's script for the same play, so both can be compared.
import fsp from 'node:fs/promises';
import {assert, evaluate} from './harness.mjs';

// One frame of the virtual clock: a native `tap` is a touch that begins in
// one frame and ends in the next.
const FRAME = String(1 / 60);

export const CLOCK = 1767000000;

export function command(page, line) {
  return evaluate(page, (l) => window.starfall.command(l), line);
}

// Commands that must succeed; the page answers a bad one with an error line.
export async function run(page, line) {
  const out = await command(page, line);
  assert(!String(out).startsWith('error:'), `command '${line}' answered: ${out}`);
  return out;
}

export async function dump(page) {
  const out = await run(page, 'dump');
  try {
    return JSON.parse(out);
  } catch {
    throw new Error(`dump is not JSON: ${String(out).slice(0, 200)}`);
  }
}

// The biggest group of two or more touching stars of one colour, or null.
// Ties go to the lowest row, then the leftmost column, so the choice is the
// same for the same board.
export function biggestGroup(board) {
  const rows = board.length;
  const seen = board.map((row) => row.map(() => false));
  let best = null;
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < board[r].length; c++) {
      const colour = board[r][c];
      if (!colour || seen[r][c]) continue;
      const stack = [[c, r]];
      seen[r][c] = true;
      let size = 0;
      while (stack.length) {
        const [x, y] = stack.pop();
        size++;
        for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
          const nx = x + dx, ny = y + dy;
          if (ny < 0 || ny >= rows || nx < 0 || nx >= board[ny].length) continue;
          if (seen[ny][nx] || board[ny][nx] !== colour) continue;
          seen[ny][nx] = true;
          stack.push([nx, ny]);
        }
      }
      if (size >= 2 && (!best || size > best.size)) best = {column: c, row: r, size, colour};
    }
  }
  return best;
}

export function buttonCentre(state, name, index = 1) {
  const matches = state.buttons.filter((b) => b.name === name);
  assert(matches.length >= index, `no visible button ${name} (${index}) among ${state.buttons.map((b) => b.name).join(', ')}`);
  const b = matches[index - 1];
  return {x: b.x + b.w / 2, y: b.y + b.h / 2};
}

export class Player {
  // input: 'touch' (CDP touch events), 'mouse' (mouse presses).
  constructor(page, cdp, input = 'touch') {
    this.page = page;
    this.cdp = cdp;
    this.input = input;
    this.script = [];
    this.dumps = [];
    this.last = null;
  }

  static async start(page, input = 'touch') {
    const cdp = input === 'touch' ? await page.context().newCDPSession(page) : null;
    return new Player(page, cdp, input);
  }

  async wait(seconds) {
    await run(this.page, `wait ${seconds}`);
    this.script.push(`wait ${seconds}`);
  }

  async dump() {
    const state = await dump(this.page);
    this.script.push('dump');
    this.dumps.push(state);
    this.last = state;
    return state;
  }

  async client(x, y) {
    const point = await evaluate(this.page, (dx, dy) => window.starfall.designToClient(dx, dy), x, y);
    assert(point && Number.isFinite(point.x) && Number.isFinite(point.y), `designToClient(${x}, ${y}) gave ${JSON.stringify(point)}`);
    return point;
  }

  // A real touch (or mouse press) at a design point, begun and ended one
  // frame apart as the native runner's tap is; the line is what the native
  // script does for it.
  async tapDesign(x, y, line = `tap ${x} ${y}`) {
    const p = await this.client(x, y);
    if (this.input === 'touch') {
      await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: p.x, y: p.y, id: 1}]});
    } else {
      await this.page.mouse.move(p.x, p.y);
      await this.page.mouse.down();
    }
    await run(this.page, `wait ${FRAME}`);
    if (this.input === 'touch') await this.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    else await this.page.mouse.up();
    await run(this.page, `wait ${FRAME}`);
    this.script.push(line);
  }

  async cell(column, row) {
    await this.tapDesign(64 * column + 32, 64 * row + 32, `cell ${column} ${row}`);
  }

  // Presses a button where the last dump saw it; the native script finds the
  // button itself, so a button drawn elsewhere in one of them shows.
  async press(name, index = 1) {
    assert(this.last, 'press needs a dump first');
    const {x, y} = buttonCentre(this.last, name, index);
    await this.tapDesign(x, y, index === 1 ? `press ${name}` : `press ${name} ${index}`);
  }

  // Taps the biggest group of the last dump's board.
  async tapGroup() {
    assert(this.last && this.last.run, `no board to tap: scene ${this.last?.scene}`);
    const group = biggestGroup(this.last.run.board);
    assert(group, 'no group of two left on the board');
    await this.cell(group.column, group.row);
    return group;
  }

  // The browser's picture of the whole backing store, written to
  // browserFile; the native script writes its own to nativeFile.
  async shot(browserFile, nativeFile) {
    const data = await evaluate(this.page, () => window.starfall.shot());
    await fsp.writeFile(browserFile, Buffer.from(data, 'base64'));
    this.script.push(`shot ${nativeFile}`);
  }

  // The key the browser's back gesture or Escape gives; natively `key back`.
  async back(how) {
    if (how === 'escape') {
      await this.page.keyboard.press('Escape');
    } else {
      // The browser's own back, as its button or gesture gives it; the
      // game's history entry turns it into a popstate on the same page.
      const before = this.page.url();
      await evaluate(this.page, () => {
        window.__popped = new Promise((resolve) => {
          window.addEventListener('popstate', () => setTimeout(resolve, 0), {once: true});
        });
      });
      await this.page.goBack({waitUntil: 'commit'});
      assert(this.page.url() === before, `back left the page: ${before} → ${this.page.url()}`);
      await evaluate(this.page, () => window.__popped);
    }
    await run(this.page, `wait ${FRAME}`);
    this.script.push('key back');
  }

  // Sign-in claim, a new game, the board filled.
  async claimAndStart() {
    await this.wait(2);
    await this.dump();
    await this.press('SignIn.sureClick');
    await this.wait(1);
    await this.dump();
    await this.press('GameLoginScene.newGameStart');
    await this.wait(3);
    return this.dump();
  }
}

export function withoutTime(state) {
  const {time, ...rest} = state;
  return rest;
}
