// SDL2 2.26's sound calls a helper newer emscriptens provide: start the
// audio context at the page's first gesture (browsers keep it suspended
// until one).
var autoResumeAudioContext = function (ctx) {
  var resume = function () {
    if (ctx.state === 'suspended') ctx.resume();
    if (ctx.state !== 'suspended') {
      ['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerup'].forEach(function (e) {
        document.removeEventListener(e, resume, true);
      });
    }
  };
  ['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerup'].forEach(function (e) {
    document.addEventListener(e, resume, true);
  });
};

// Its sound callbacks also call dynCall, which this emscripten leaves out
// unless asked: the function table holds the callback.
var dynCall = function (sig, ptr, args) {
  return wasmTable.get(ptr).apply(null, args || []);
};
