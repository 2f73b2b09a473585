// Figures of the browser build for the README: the compressed download,
// navigation to the first drawn frame on loopback, the work per frame of the
// busiest level and an endless run at a desktop and a phone viewport, and
// the headless level speed of the WebAssembly core against the native one.
// Not a test: nothing here fails on a figure.
//
// Usage: node tests/web/measure.mjs --site build-web/site --native build/veloroad [--seconds N]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchChromium, sleep } from './cdp.mjs';
import { PHONE, phonePage, startServer, waitForGame } from './browser_test.mjs';

const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
const site = resolve(opt('--site', 'build-web/site'));
const native = resolve(opt('--native', 'build/veloroad'));
const seconds = Number(opt('--seconds', 20));
const benchLevel = Number(opt('--level', 13));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const size = (f) => statSync(join(site, f)).size;
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const gz = ['veloroad.wasm', 'veloroad.data', 'veloroad.js'].map((f) => size(f + '.gz'));
const raw = ['veloroad.wasm', 'veloroad.data', 'veloroad.js'].map(size);
console.log(`download: wasm ${mb(gz[0])}, data ${mb(gz[1])}, js ${mb(gz[2])} gzip; ` +
            `${mb(gz[0] + gz[1] + gz[2])} in all (${mb(raw[0] + raw[1] + raw[2])} uncompressed)`);

const server = await startServer(site);
const browser = await launchChromium();
try {
  // Navigation to the first frame: a fresh page each time, files from the server.
  const firsts = [];
  for (let i = 0; i < 5; i++) {
    const page = await phonePage(browser);
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    await page.navigate(server.address + '?nosw');
    firsts.push(await waitForGame(page));
    await page.browser.send('Target.closeTarget', { targetId: page.targetId });
  }
  console.log(`first frame: median ${median(firsts).toFixed(0)} ms after navigation (${firsts.map((f) => f.toFixed(0)).join(', ')})`);

  const viewports = [
    { name: '1280x720', metrics: { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false } },
    { name: '412x915 @2.625', metrics: PHONE },
  ];
  for (const v of viewports) {
    for (const plan of ['level:20', 'endless:TwoWay']) {
      const page = await phonePage(browser, v.metrics);
      await page.navigate(server.address + '?nosw&mute&autopilot=' + plan);
      await waitForGame(page);
      await sleep(4000);
      await page.eval('veloroad.query("frames reset")');
      const t0 = await page.eval('performance.now()');
      await sleep(seconds * 1000);
      const f = await page.eval('veloroad.query("frames")');
      const t1 = await page.eval('performance.now()');
      const ms = (x) => (x / 1000).toFixed(2);
      console.log(`${v.name} ${plan}: game frame mean ${ms(f.game.mean)} ms (median ${ms(f.game.median)}, p95 ` +
                  `${ms(f.game.p95)}); drawing mean ${ms(f.draw.mean)} ms (median ${ms(f.draw.median)}, p95 ` +
                  `${ms(f.draw.p95)}); ${(f.draw.count * 1000 / (t1 - t0)).toFixed(1)} pictures a second`);
      await page.browser.send('Target.closeTarget', { targetId: page.targetId });
    }
  }

  // The same level, headless, by the autopilot: in the page and natively.
  const page = await phonePage(browser);
  await page.navigate(server.address + `?nosw&bench=${benchLevel}`);
  const wasm = await page.until('window.veloroadBench', 600000, 'the headless level');
  const played = Number([...page.lines].reverse().map((l) => /^autopilot \[([0-9.]+)s\]/.exec(l)).find(Boolean)?.[1]);
  const data = mkdtempSync(join(tmpdir(), 'veloroad-measure-'));
  const t0 = process.hrtime.bigint();
  const run = spawnSync(native, ['--headless', '--seed', '1', '--autopilot', '--level', String(benchLevel), '--data-dir', data],
                        { encoding: 'utf8' });
  const nativeMs = Number(process.hrtime.bigint() - t0) / 1e6;
  rmSync(data, { recursive: true, force: true });
  const nativePlayed = Number([...run.stdout.split('\n')].reverse().map((l) => /^autopilot \[([0-9.]+)s\]/.exec(l)).find(Boolean)?.[1]);
  console.log(`headless level ${benchLevel}: wasm ${wasm.ms.toFixed(0)} ms for ${played} s of play ` +
              `(${(played * 1000 / wasm.ms).toFixed(0)}x real time), native ${nativeMs.toFixed(0)} ms for ${nativePlayed} s ` +
              `(${(nativePlayed * 1000 / nativeMs).toFixed(0)}x); wasm takes ${(wasm.ms / nativeMs).toFixed(2)}x the native time`);
} finally {
  await browser.close();
  server.stop();
}
