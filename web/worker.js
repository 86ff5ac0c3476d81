// The program's own thread: web/page.js starts this worker for each run of
// spiral.js, which here blocks as a program does anywhere else, for as long
// as it runs, and never comes back to the worker's event loop. What the
// page and the program tell each other while it runs goes through memory
// they share (the layout is page.js's SHARED), and from the program to the
// page by messages, which the page handles while the program goes on:
//   page -> program: key presses, the frame cap control, a wake-up for a
//                    sleep, the frame shown (the frame's slot free again)
//   program -> page: frames (in the shared frame slot), beeps, its state,
//                    the count, what it prints and its end.
'use strict';

importScripts('spiral.js');

self.onmessage = (event) => {
  const start = event.data;
  if (start.type !== 'start') return;
  self.onmessage = null;
  run(start);
};

function run(start) {
  const layout = start.layout;
  const control = new Int32Array(start.control);
  const fpsValue = new Float64Array(start.control, layout.fpsValue, 1);
  const keyWords = new Int32Array(start.control, layout.keys, layout.keySlots * layout.keyWords);
  const frameSlot = new Uint8Array(start.frame);
  const post = (message) => self.postMessage(message);

  let keysRead = 0;
  let fpsSeen = 0;
  // True if the page has something new for the program: a key, a frame cap.
  const pending = () => Atomics.load(control, layout.keysWritten) !== keysRead ||
    Atomics.load(control, layout.fpsChanges) !== fpsSeen;

  const page = {
    open() {
      return start.canvas;
    },
    // Into the frame slot once the page has shown the one before; false if
    // it has not yet, unless the frame must go (the last one), which waits
    // for it.
    present(pixels, force) {
      while (Atomics.load(control, layout.frameFull) !== 0) {
        if (!force) return false;
        if (Atomics.wait(control, layout.frameFull, 1, 1000) === 'timed-out') return false;
      }
      frameSlot.set(pixels);
      Atomics.store(control, layout.frameFull, 1);
      post({ type: 'frame' });
      return true;
    },
    close() {},
    beep(hz, ms) {
      post({ type: 'beep', hz: hz, ms: ms });
    },
    nextKey() {
      if (Atomics.load(control, layout.keysWritten) === keysRead) return null;
      const at = (keysRead % layout.keySlots) * layout.keyWords;
      const text = (offset) => {
        const length = keyWords[at + offset];
        let s = '';
        for (let i = 0; i < length; ++i) s += String.fromCharCode(keyWords[at + offset + 1 + i]);
        return s;
      };
      const key = { mods: keyWords[at], code: text(1), key: text(2 + layout.keyText) };
      ++keysRead;
      Atomics.store(control, layout.keysRead, keysRead);
      return key;
    },
    status(framesBegun, waited, paused) {
      post({ type: 'status', framesBegun: framesBegun, waited: waited, paused: paused });
    },
    count(text) {
      post({ type: 'count', text: text });
    },
    ended(status, framesDone) {
      post({ type: 'ended', status: status, framesDone: framesDone });
    },
    takeFps() {
      const changes = Atomics.load(control, layout.fpsChanges);
      if (changes === fpsSeen) return -1;
      fpsSeen = changes;
      return fpsValue[0];
    },
    // Blocks the worker until ms have passed or the page wakes it.
    sleep(ms) {
      const wakes = Atomics.load(control, layout.wakes);
      if (pending()) return;
      Atomics.wait(control, layout.wakes, wakes, ms);
    },
  };

  const options = {
    arguments: start.args,
    page: page,
    print: (text) => post({ type: 'print', text: text }),
    printErr: (text) => post({ type: 'printErr', text: text }),
    onAbort: (what) => post({ type: 'abort', what: String(what) }),
  };
  // The page has compiled the program already, once for all its runs.
  if (start.module) {
    options.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(start.module, imports)
        .then((instance) => receive(instance, start.module),
          (e) => post({ type: 'abort', what: String(e) }));
      return {};
    };
  }
  createSpiral(options);
}
