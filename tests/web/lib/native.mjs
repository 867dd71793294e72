// The native runner, for what the browser build must match.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import {assert, firstDifference, repo, tempDir, TIMEOUT} from './harness.mjs';
import {CLOCK, withoutTime} from './game.mjs';

export const nativeBinary = path.resolve(process.env.STARFALL_NATIVE || path.join(repo, 'build/desktop/starfall'));

// Runs a script; `offscreen` draws (for shots), otherwise headless. Returns
// the dumps it printed, in order.
export async function runNative({script, width, height, clock, dataDir, offscreen = false}) {
  if (!fs.existsSync(nativeBinary)) {
    throw new Error(`no native runner at ${nativeBinary} (build it, or name it in STARFALL_NATIVE)`);
  }
  const args = [offscreen ? '--offscreen' : '--headless', '--script', '-', '--clock', String(clock),
    '--screen', `${width}x${height}`, '--data-dir', dataDir];
  if (process.env.STARFALL_NATIVE_RESOURCES) args.push('--resources', process.env.STARFALL_NATIVE_RESOURCES);
  const child = spawn(nativeBinary, args, {stdio: ['pipe', 'pipe', 'pipe']});
  let stdout = '';
  let stderr = '';
  child.stdout.setEncoding('utf8').on('data', (d) => { stdout += d; });
  child.stderr.setEncoding('utf8').on('data', (d) => { stderr += d; });
  child.stdin.end(script.join('\n') + '\n');
  const status = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error('the native runner did not finish')); }, TIMEOUT);
    child.on('error', reject);
    child.on('close', (code) => { clearTimeout(timer); resolve(code); });
  });
  if (status !== 0) throw new Error(`native runner exited ${status}: ${stderr.trim()}\nscript:\n${script.join('\n')}`);
  return stdout.split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
}

// Runs what a Player did natively on a screen of the browser's backing-store
// size and a fresh data folder (unless given one), and checks every dump.
export async function compareWithNative(player, size, {offscreen = false, dataDir} = {}) {
  const own = dataDir ? null : await tempDir('native');
  let native;
  try {
    native = await runNative({
      script: player.script, width: size.width, height: size.height, clock: CLOCK,
      dataDir: dataDir || `${own}/data`, offscreen,
    });
  } finally {
    if (own) await fsp.rm(own, {recursive: true, force: true});
  }
  assert(native.length === player.dumps.length, `native printed ${native.length} dumps, the browser ${player.dumps.length}`);
  player.dumps.forEach((state, i) => {
    const difference = firstDifference(withoutTime(state), withoutTime(native[i]));
    assert(!difference, `dump ${i + 1} (after: ${nthDumpContext(player.script, i)}) differs from native: ${difference}`);
  });
  return native;
}

function nthDumpContext(script, n) {
  let seen = -1;
  for (let i = 0; i < script.length; i++) {
    if (script[i] === 'dump' && ++seen === n) return script.slice(Math.max(0, i - 3), i).join('; ');
  }
  return '?';
}
