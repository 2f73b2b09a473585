// The page around the game: the loading bar, the data folder in the
// browser's storage (IndexedDB), the first tap (fullscreen, sound, tilt
// permission), device orientation as tilt, the page hidden or shown, and
// the service worker that keeps the game playable offline.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const statusLine = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const DATA = '/save';  // the data folder, mounted on IndexedDB

  // What the game reads from the address: ?autopilot=demo|level:N|endless:MODE
  // (the autopilot rides), ?mute (no sound).
  const veloroadParams = {};
  if (params.has('autopilot')) veloroadParams.autopilot = params.get('autopilot') || 'demo';

  // Storage: one copy at a time to IndexedDB; a request while one runs
  // makes one more run after it, so the last commit always reaches it.
  let syncing = false, again = false, storageOk = true, idle = [];
  function persist() {
    if (!storageOk) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (!again || err) { idle.forEach((r) => r()); idle = []; }
      if (err) {
        storageOk = false;
        const why = 'the browser could not keep the progress (' + (err.message || err.name || err) + ')';
        Module.ccall('vr_web_storage_failed', null, ['string'], [why]);
        return;
      }
      if (again) { again = false; persist(); }
    });
  }

  function setProgress(done, total, text) {
    const p = total > 0 ? Math.min(100, Math.round(done * 100 / total)) : 0;
    fill.style.width = p + '%';
    loading.setAttribute('aria-valuenow', String(p));
    if (text) statusLine.textContent = text;
  }

  // ?bench=N: level N played headless by the autopilot inside the page, no
  // drawing, timed (how fast the WebAssembly core runs against the native one).
  const bench = params.get('bench');
  const benchArgs = ['--headless', '--seed', '1', '--autopilot', '--level', String(Number(bench) || 13),
                     '--data-dir', '/bench'];

  window.Module = {
    canvas,
    // The autopilot rides the same run every time.
    arguments: bench !== null ? benchArgs : ['--data-dir', DATA].concat(params.has('mute') ? ['--mute'] : [],
                                           params.has('autopilot') ? ['--seed', '1'] : []),
    veloroadParams,
    veloroadStorageRefused: false,
    veloroadPersist: persist,
    print: (s) => console.log(s),
    printErr: (s) => {
      // The game's own warnings go to stderr; only real failures are errors.
      console.warn(s);
    },
    setStatus: (s) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(s || '');
      if (m) setProgress(Number(m[1]), Number(m[2]), 'Loading…');
    },
    monitorRunDependencies: () => {},
    postRun: [() => {
      if (bench === null) return;
      window.veloroadBench = { ms: performance.now() - window.veloroadBenchStart };
      console.log('veloroad: bench took ' + window.veloroadBench.ms.toFixed(0) + ' ms');
    }],
    preRun: [() => {
      if (bench !== null) {
        window.veloroadBenchStart = performance.now();
        return;
      }
      const FS = Module.FS;
      FS.mkdir(DATA);
      FS.mount(Module.IDBFS, {}, DATA);
      Module.addRunDependency('veloroad-storage');
      let answered = false;
      const done = (err) => {
        if (answered) return;
        answered = true;
        if (err) {
          // Private mode, storage switched off or refused: play on in memory.
          Module.veloroadStorageRefused = true;
          storageOk = false;
          console.warn('storage: IndexedDB refused (' + (err.message || err.name || err) + '); playing in memory');
        }
        Module.removeRunDependency('veloroad-storage');
      };
      try {
        if (!window.indexedDB) throw new Error('no IndexedDB');
        FS.syncfs(true, done);
      } catch (e) { done(e); }
    }],
    veloroadFirstFrame: () => {
      const t = performance.now();
      window.veloroadFirstFrameMs = t;
      loading.classList.add('gone');
      setTimeout(() => { loading.style.display = 'none'; }, 400);
      console.log('veloroad: first frame drawn ' + t.toFixed(0) + ' ms after navigation');
    },
    veloroadAutopilotDone: (status) => {
      window.veloroadAutopilot = status === 0 ? 'completed' : 'failed';
      document.documentElement.dataset.autopilot = window.veloroadAutopilot;
      console.log('veloroad: autopilot ' + window.veloroadAutopilot);
    },
    veloroadFailed: (why) => {
      statusLine.textContent = 'This browser cannot run Veloroad: ' + why;
      console.error('veloroad: ' + why);
    },
    onAbort: (what) => {
      loading.classList.remove('gone');
      loading.style.display = '';
      statusLine.textContent = 'Veloroad stopped: ' + what;
    },
  };

  // For tests and measurements: where a named object is, in CSS pixels from
  // the top-left corner of the page, and the game's own answers.
  window.veloroad = {
    query: (q) => JSON.parse(Module.ccall('vr_web_query', 'string', ['string'], [q])),
    // Resolves once everything written so far is in the browser's storage.
    synced: () => new Promise((r) => { if (!syncing) r(); else idle.push(r); }),
    where: (name) => {
      const r = window.veloroad.query('rect ' + name);
      if (!r) return null;
      const box = canvas.getBoundingClientRect();
      const sx = box.width / canvas.width, sy = box.height / canvas.height;
      return { x: box.left + (r.x + r.width / 2) * sx, y: box.top + (canvas.height - r.y - r.height / 2) * sy,
               width: r.width * sx, height: r.height * sy };
    },
  };

  // The first tap: fullscreen (a phone's browser hides its bars), sound
  // (browsers start audio only after a gesture) and, where the browser asks
  // for it, permission to read the device's orientation.
  let firstTap = true;
  function onFirstGesture() {
    if (!firstTap) return;
    firstTap = false;
    const el = document.documentElement;
    const wantsFullscreen = matchMedia('(pointer: coarse)').matches && !params.has('nofullscreen');
    if (wantsFullscreen && el.requestFullscreen && !document.fullscreenElement)
      el.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume().catch(() => {});
    if (window.DeviceOrientationEvent && typeof DeviceOrientationEvent.requestPermission === 'function')
      DeviceOrientationEvent.requestPermission().then((s) => { if (s === 'granted') listenTilt(); }).catch(() => {});
  }
  for (const type of ['pointerdown', 'touchend', 'keydown'])
    window.addEventListener(type, onFirstGesture, { capture: true, passive: true });
  // Sound that started before the tap (a desktop browser) still needs it resumed.
  window.addEventListener('pointerup', () => {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume().catch(() => {});
  }, { passive: true });

  // Tilt: the sideways angle of the screen as the player holds it, 30
  // degrees to full lock; the axis follows the screen's rotation.
  let tiltListening = false;
  function listenTilt() {
    if (tiltListening) return;
    tiltListening = true;
    window.addEventListener('deviceorientation', (e) => {
      if (e.beta === null || e.gamma === null || !Module.calledRun) return;
      const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
      let side;
      switch ((angle + 360) % 360) {
        case 90: side = e.beta; break;
        case 270: side = -e.beta; break;
        case 180: side = -e.gamma; break;
        default: side = e.gamma;
      }
      Module._vr_web_tilt(Math.max(-1, Math.min(1, side / 30)));
    });
  }
  if (window.DeviceOrientationEvent && typeof DeviceOrientationEvent.requestPermission !== 'function') listenTilt();

  // Hidden (another tab, the home screen, the phone locked): the game
  // pauses and everything goes to storage, since the tab may never return.
  function visibility() {
    if (Module.calledRun) Module._vr_web_hidden(document.visibilityState === 'hidden' ? 1 : 0);
  }
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('pagehide', () => { if (Module.calledRun) Module._vr_web_hidden(1); });
  window.addEventListener('pageshow', visibility);

  // Offline: the service worker keeps this build's files.
  if ('serviceWorker' in navigator && !params.has('nosw'))
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e.message));
})();
