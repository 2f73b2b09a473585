// The browser game in Debian's chromium, headless, as a phone would hold it
// (412 x 915 CSS pixels at device scale 2.625, touch): it loads and draws,
// a tap on the menu's Play button opens the level choice, the autopilot
// completes level 1, the coin balance survives a reload, and no console
// error or uncaught exception happens on the way.
//
// Usage: node tests/web/browser_test.mjs --site build-web/site [--out DIR]
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { decodePng, launchChromium, sleep } from './cdp.mjs';

const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
const site = resolve(opt('--site', 'build-web/site'));
const out = resolve(opt('--out', join(site, '..', 'browser-test')));
mkdirSync(out, { recursive: true });

export const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, mobile: true };

// The project's own server, on a free port of 127.0.0.1.
export async function startServer(root) {
  const here = new URL('.', import.meta.url).pathname;
  const proc = spawn('python3', [join(here, '../../scripts/web_serve.py'), '--root', root, '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolveAddr, reject) => {
    let text = '';
    proc.stdout.on('data', (d) => {
      text += d;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolveAddr(m[1]);
    });
    proc.on('exit', (c) => reject(new Error(`the server exited (${c})`)));
  });
  return { address, stop: () => proc.kill() };
}

// A page with the viewport, touch and console watch set up; errors collects
// every console error and uncaught exception.
const pages = [];
export async function phonePage(browser, metrics = PHONE) {
  const page = await browser.newPage();
  pages.push(page);
  page.errors = [];
  page.lines = [];
  page.on((msg) => {
    if (msg.method === 'Runtime.consoleAPICalled') {
      const text = msg.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      page.lines.push(text);
      if (msg.params.type === 'error' || msg.params.type === 'assert') page.errors.push(`console.error: ${text}`);
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      page.errors.push(`uncaught: ${d.exception?.description || d.text}`);
    } else if (msg.method === 'Log.entryAdded' && msg.params.entry.level === 'error') {
      page.errors.push(`browser: ${msg.params.entry.text} ${msg.params.entry.url || ''}`);
    }
  });
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Emulation.setDeviceMetricsOverride', metrics);
  if (metrics.mobile) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return page;
}

export async function waitForGame(page, timeoutMs = Number(process.env.VELOROAD_LOAD_TIMEOUT || 120000)) {
  return page.until('window.veloroadFirstFrameMs', timeoutMs, 'the first drawn frame');
}

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log(`ok: ${what}`);
}

// How much of a screenshot is not one flat colour.
function drawnShare(png) {
  const { width, height, channels, pixels } = decodePng(png);
  const colours = new Map();
  for (let y = 0; y < height; y += 4)
    for (let x = 0; x < width; x += 4) {
      const i = (y * width + x) * channels;
      const key = (pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3);
      colours.set(key, (colours.get(key) || 0) + 1);
    }
  const total = [...colours.values()].reduce((a, b) => a + b, 0);
  const top = Math.max(...colours.values());
  return { distinct: colours.size, flatShare: top / total };
}

async function main() {
  const server = await startServer(site);
  const browser = await launchChromium();
  let failed = false;
  try {
    // The watch itself: an error in a page is seen.
    const probe = await phonePage(browser);
    await probe.eval('console.error("probe"); 1');
    await sleep(200);
    check(probe.errors.length === 1, 'a console error in the page is caught by the test');

    const page = await phonePage(browser);
    // ?nosw: the service worker is tested on its own below; here every load is the server's.
    const url = server.address + '?nosw';
    await page.navigate(url);
    const firstFrame = await waitForGame(page);
    console.log(`first frame ${Math.round(firstFrame)} ms after navigation`);
    const scene = await page.until('(s => s.index >= 0 && s)(veloroad.query("scene"))', 30000, 'a scene');
    check(Math.abs(scene.width - 412 * 2.625) < 1 && Math.abs(scene.height - 915 * 2.625) < 1,
          `the canvas has the phone's pixels (${scene.width}x${scene.height})`);

    // The splash, then the menu.
    await page.until('veloroad.query("scene").index === 5', 30000, 'the main menu');
    await page.until('veloroad.where("PlayButton")', 10000, 'the Play button');
    await sleep(1000);
    const shot = await page.screenshot();
    writeFileSync(join(out, 'menu.png'), shot);
    const share = drawnShare(shot);
    check(share.distinct > 20 && share.flatShare < 0.9,
          `the menu is drawn (${share.distinct} colours, largest flat area ${(share.flatShare * 100).toFixed(0)} %)`);

    const play = await page.eval('veloroad.where("PlayButton")');
    await page.tap(play.x, play.y);
    await page.until('!veloroad.where("PlayButton")', 10000, 'the Play button to give way to the next panel');
    check(true, 'a tap on the Play button opens the next panel');
    writeFileSync(join(out, 'after-play.png'), await page.screenshot());

    // Level 1 by the autopilot, riding through the same controls as a player.
    await page.navigate(server.address + '?nosw&autopilot=level:1');
    await waitForGame(page);
    const before = await page.eval('veloroad.query("scene").coins');
    const result = await page.until('window.veloroadAutopilot', 600000, 'the autopilot to finish level 1');
    writeFileSync(join(out, 'level1-end.png'), await page.screenshot());
    check(result === 'completed', `the autopilot completed level 1 (${result})`);
    const coins = await page.eval('veloroad.query("scene").coins');
    check(coins > before, `level 1 earned coins (${before} -> ${coins})`);
    await page.eval('veloroad.synced()');

    // Closed and opened again: the balance comes back from the browser's storage.
    await page.navigate(server.address + '?nosw');
    await waitForGame(page);
    const after = await page.eval('veloroad.query("scene").coins');
    check(after === coins, `the coin balance survives a reload (${after})`);

    // Level 1 again: its best run, kept with the save, rides along as the
    // ghost, drawn by WebGL's own build of its shaders.
    await page.navigate(server.address + '?nosw&autopilot=level:1');
    await waitForGame(page);
    const ghosts = await page.until('(s => s.ghosts > 0 && s.ghosts)(veloroad.query("scene"))', 120000,
                                    'the ghost of the best run');
    writeFileSync(join(out, 'level1-ghost.png'), await page.screenshot());
    check(ghosts === 1, `the best run of level 1 rides along as a ghost (${ghosts} drawn)`);

    // Storage refused (a private window, storage switched off): the game
    // plays on from memory and says so once.
    const priv = await phonePage(browser);
    await priv.send('Page.addScriptToEvaluateOnNewDocument', {
      source: 'Object.defineProperty(window, "indexedDB", { get: () => undefined });' });
    await priv.navigate(server.address + '?nosw');
    await waitForGame(priv);
    const refused = await priv.until('(s => s.notice && s)(veloroad.query("scene"))', 10000, 'the save notice');
    check(/cannot be saved/.test(refused.notice) && refused.notices === 1,
          `without storage the game plays on and says so once ("${refused.notice}")`);
    priv.errors = priv.errors.filter((e) => !/IndexedDB refused/.test(e));

    // Installed and offline: the service worker serves the game with the server gone.
    const sw = await phonePage(browser);
    await sw.navigate(server.address);
    await waitForGame(sw);
    await sw.until('navigator.serviceWorker.controller || navigator.serviceWorker.ready.then(() => true)', 30000,
                   'the service worker');
    await sw.eval('navigator.serviceWorker.ready.then(() => caches.keys()).then(k => k.length)');
    await sw.send('Network.enable');
    await sw.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await sw.navigate(server.address);
    await waitForGame(sw);
    check(true, 'the game starts offline from the service worker');
    // What offline costs on purpose (the refused fetches) is not the game's error.
    sw.errors = sw.errors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e));

    for (const p of [page, priv, sw]) {
      if (p.errors.length) throw new Error(`errors in the page:\n  ${p.errors.join('\n  ')}`);
      // The game's device log is a file here, not the console: its error count stands in.
      const logged = await p.eval('veloroad.query("scene").errors');
      if (logged !== 0) throw new Error(`${logged} error line(s) in the game's device log`);
    }
    check(true, "no console error, no uncaught exception and no error in the game's log");
  } catch (e) {
    failed = true;
    console.error(`FAILED: ${e.message}`);
    for (const p of pages.slice(1)) {
      console.error('the page said (last lines):\n  ' + p.lines.slice(-30).join('\n  '));
      if (p.errors.length) console.error('errors:\n  ' + p.errors.join('\n  '));
    }
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(failed ? 'browser test: failed' : 'browser test: passed');
  process.exit(failed ? 1 : 0);
}

if (import.meta.url === `file://${process.argv[1]}`) main();
