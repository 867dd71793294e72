// Runs the browser build's tests: node tests/web/run.mjs [NAME-PART ...]
// One line per test, the total time at the end; the exit status is 1 when
// any test failed. The site must be built (tools/web-build.sh build-web).
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {siteDir, startServer, TIMEOUT} from './lib/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const filters = process.argv.slice(2);

function seconds(ms) {
  return `${(ms / 1000).toFixed(1)} s`;
}

async function main() {
  const started = Date.now();
  if (!fs.existsSync(path.join(siteDir, 'index.html'))) {
    console.error(`web tests: no site at ${siteDir}; build it with tools/web-build.sh build-web`);
    return 1;
  }
  const files = fs.readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort();
  const tests = [];
  for (const file of files) {
    const module = await import(pathToFileURL(path.join(here, file)).href);
    for (const test of module.tests) tests.push({...test, name: `${file.replace('.test.mjs', '')}: ${test.name}`});
  }
  const chosen = filters.length ? tests.filter((t) => filters.some((f) => t.name.includes(f))) : tests;
  if (chosen.length === 0) {
    console.error(`web tests: none matches ${filters.join(', ')}`);
    return 1;
  }

  const server = await startServer(siteDir);
  let failed = 0;
  try {
    for (const test of chosen) {
      const begun = Date.now();
      let timer;
      // A test gets a few of the harness's waits before it is given up.
      const limit = 3 * TIMEOUT;
      try {
        await Promise.race([
          test.run({server}),
          new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`took longer than ${seconds(limit)}`)), limit); }),
        ]);
        console.log(`ok    ${test.name}  (${seconds(Date.now() - begun)})`);
      } catch (error) {
        failed++;
        console.log(`FAIL  ${test.name}  (${seconds(Date.now() - begun)})`);
        console.log(String(error && error.stack ? error.stack : error).split('\n').map((l) => `      ${l}`).join('\n'));
      } finally {
        clearTimeout(timer);
      }
    }
  } finally {
    await server.close();
  }
  console.log(`${chosen.length - failed} of ${chosen.length} web tests passed in ${seconds(Date.now() - started)}`);
  return failed ? 1 : 0;
}

main().then((code) => process.exit(code), (error) => {
  console.error(error);
  process.exit(1);
});
