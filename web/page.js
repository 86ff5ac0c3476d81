// The page around the spiral: starts the program (spiral.js, built with
// emscripten) with the options of the page's address in a worker of its own
// (worker.js), gives it the canvas, the keys and the sound, and shows its
// state. On a touch screen a count field and buttons stand in for the
// keyboard; the page keeps itself for offline visits (sw.js).
//
// The worker shares memory with the page, which browsers allow only to a
// cross-origin isolated page: the server's headers make it so, or else the
// service worker's, which take effect after one reload. Where the page
// cannot be isolated (no service worker: a file, or plain http from
// another machine), it runs the program itself, built to yield to the page
// between its steps (spiral-async.js), which takes longer over each frame.
//
// Address options, with the command line's grammar:
//   count=N      types N and Enter at the prompt, before any keys; N is
//                written with what a number can be (COUNT_PATTERN)
//   keys=SCRIPT  typed from the moment the prompt first waits
//   frames=N     ends when frame N is done
//   fps=N        at most N frames a second; fps=0 runs uncapped
// An address the page cannot take runs nothing and says why.
//
// One program runs at a time: window.spiral.start() (and "Start again")
// stops the run under way, if any, before it starts the next.
//
// For tests and embedding: document.body.dataset.state is "loading",
// "starting", "prompt", "running" or "ended", document.body.dataset.status
// the exit status once ended, document.body.dataset.paused "yes" while
// Pause holds the program; window.spiral.frames is the frames done,
// window.spiral.count the count the animation runs with as a link writes
// it, null until the prompt is answered; window.spiral.runner is "worker"
// or "page", where the program runs.
'use strict';

(function () {
  const WIDTH = 640;
  const HEIGHT = 480;
  // Capped unless the address says otherwise: uncapped, the colour ramps
  // can swap many times a second, which flashes.
  const DEFAULT_FPS = 30;
  const FPS_CHOICES = [0, 15, 30, 60, 120, 240];
  // A count in the address: up to a line's 255 characters of those a
  // number can be written with (digits, signs, the point, the exponent
  // letters E and D, &H and &O constants with their hexadecimal digits,
  // the type characters ! # % & and blanks). No brace, so it can only ever
  // type itself.
  const COUNT_PATTERN = /^[0-9A-Fa-fHhOo+\-.!#%& ]{1,255}$/;
  // A whole number of device pixels per screen pixel, if that fills at
  // least this much of what the fit to the stage would.
  const WHOLE_SCALE_FILL = 0.85;
  // The memory the page shares with the worker (worker.js reads it so):
  // 32-bit words at the start, the frame cap the control asks for at byte
  // fpsValue, and from byte keys a ring of keySlots key presses, each
  // keyWords words: its Shift, Ctrl, Alt and auto-repeat bits, then code
  // and key, each a length and up to keyText UTF-16 units.
  const SHARED = {
    wakes: 0,        // counts the page's wake-ups of the program's sleep
    keysWritten: 1,  // key presses the page has put in the ring
    keysRead: 2,     // key presses the program has taken from it
    fpsChanges: 3,   // counts changes of the frame cap control
    frameFull: 4,    // 1 while the frame slot holds a frame the page has not shown
    fpsValue: 24,
    keys: 64,
    keySlots: 1024,
    keyText: 31,
    keyWords: 2 * 32 + 1,
  };
  const SHARED_BYTES = SHARED.keys + SHARED.keySlots * SHARED.keyWords * 4;
  // One reload at most to come back isolated by the service worker.
  const RELOAD_MARK = 'spiral-isolating-reload';

  const body = document.body;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const player = document.getElementById('player');
  const stage = document.getElementById('stage');
  const overlay = document.getElementById('overlay');
  const overlayText = document.getElementById('overlay-text');
  const overlayDetail = document.getElementById('overlay-detail');
  const overlayHelp = document.getElementById('overlay-help');
  const fpsSelect = document.getElementById('fps');
  const countForm = document.getElementById('count-form');
  const countInput = document.getElementById('count');
  const pauseButton = document.getElementById('pause');
  const endButton = document.getElementById('end');
  const link = document.getElementById('link');
  const linkNote = document.getElementById('link-note');

  // A touch screen gets the count field and the buttons' larger targets.
  const touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  body.classList.toggle('touch', touch);

  // The address's options. '+' stays a plus, as key scripts need it.
  function queryOptions() {
    const options = new Map();
    for (const part of location.search.replace(/^\?/, '').split('&')) {
      if (part === '') continue;
      const eq = part.indexOf('=');
      const name = eq < 0 ? part : part.slice(0, eq);
      const raw = eq < 0 ? '' : part.slice(eq + 1);
      let value = raw;
      try {
        value = decodeURIComponent(raw);
      } catch (e) {
        // Left as written.
      }
      options.set(name, value);
    }
    return options;
  }
  const query = queryOptions();

  const spiral = {
    frames: 0,
    count: null,
    runner: null,
    get state() { return body.dataset.state; },
    get status() { return body.dataset.status; },
    start: start,
  };
  window.spiral = spiral;

  // The state and what follows it: the field and the buttons (page.css
  // shows them by state), the keyboard closed once the prompt is answered.
  function setState(state) {
    if (body.dataset.state === state) return;
    body.dataset.state = state;
    if (state !== 'prompt' && document.activeElement === countInput) countInput.blur();
  }
  function setPaused(paused) {
    const value = paused ? 'yes' : 'no';
    if (body.dataset.paused === value) return;
    body.dataset.paused = value;
    pauseButton.textContent = paused ? 'Go on' : 'Pause';
  }

  // The frame cap control. The address's fps, if any, is where it starts.
  let fpsArgument = null;  // as written in the address, for the command line
  let fps = DEFAULT_FPS;
  if (query.has('fps')) {
    const written = query.get('fps');
    fps = Number(written);
    if (written.trim() !== '' && fps === 0) {
      fps = 0;
    } else {
      fpsArgument = written;  // the program judges it, as the command line would
      if (!(fps > 0)) fps = DEFAULT_FPS;
    }
  }
  function fillFpsChoices() {
    const choices = FPS_CHOICES.includes(fps) ? FPS_CHOICES : FPS_CHOICES.concat([fps]);
    fpsSelect.textContent = '';
    for (const n of choices.sort((a, b) => a - b)) {
      const option = document.createElement('option');
      option.value = String(n);
      option.textContent = n === 0 ? 'off (as fast as it goes)' : n + ' frames a second';
      option.selected = n === fps;
      fpsSelect.appendChild(option);
    }
    body.dataset.capped = fps > 0 ? 'yes' : 'no';
  }
  fillFpsChoices();
  fpsSelect.addEventListener('change', () => {
    fps = Number(fpsSelect.value);
    if (run && !run.ended) run.setFps(fps);
    body.dataset.capped = fps > 0 ? 'yes' : 'no';
    updateLink();
    canvas.focus();
  });

  // "Link to this": the page's address with the count the animation runs
  // with, once there is one, and the frame cap.
  function linkAddress() {
    const options = [];
    if (spiral.count !== null) options.push('count=' + encodeURIComponent(spiral.count));
    options.push('fps=' + fps);
    const address = new URL(location.href);
    address.search = '?' + options.join('&');
    address.hash = '';
    return address.href;
  }
  function updateLink() {
    link.href = linkAddress();
    linkNote.textContent = '';
  }
  updateLink();
  // A plain click or tap shares the address where the system can, or
  // copies it; the link itself can be copied, bookmarked or opened.
  link.addEventListener('click', (e) => {
    if (e.button !== 0 || e.ctrlKey || e.shiftKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    const address = link.href;
    const shown = () => { linkNote.textContent = address; };
    if (touch && navigator.share) {
      navigator.share({ title: document.title, url: address }).catch(shown);
    } else if (navigator.clipboard) {
      navigator.clipboard.writeText(address)
        .then(() => { linkNote.textContent = 'Copied: ' + address; }, shown);
    } else {
      shown();
    }
    if (!touch) canvas.focus();
  });

  // Square pixels, as large as fit: a whole number of device pixels per
  // pixel where that fills the stage well, and otherwise the fit itself,
  // which page.css scales without smoothing. The canvas is centred on the
  // stage with its edges on device pixels, so that it covers just the
  // device pixels it is given, and at a whole scale each pixel covers whole
  // device pixels, all alike.
  //
  // Layout places boxes in 64ths of a CSS pixel, which are not whole device
  // pixels on every screen: at 3 device pixels a CSS pixel only multiples of
  // 3 device pixels are. Sizes and places are multiples of that step.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const step = layoutStep(ratio);
    const box = stage.getBoundingClientRect();
    const exact = Math.min(box.width * ratio / WIDTH, box.height * ratio / HEIGHT);
    if (!(exact > 0)) return;
    const whole = Math.floor(exact);
    let width, height;
    if (whole >= 1 && whole >= WHOLE_SCALE_FILL * exact && (WIDTH * whole) % step === 0 &&
        (HEIGHT * whole) % step === 0) {
      width = WIDTH * whole;
      height = HEIGHT * whole;
    } else {
      const down = (n) => Math.max(step, Math.floor(n / step) * step);
      width = down(WIDTH * exact);
      height = down(HEIGHT * exact);
    }
    // In the document, whose scroll is in whole device pixels.
    const x = box.left + window.scrollX;
    const y = box.top + window.scrollY;
    const place = (start, room, size) =>
      Math.round((start * ratio + (room * ratio - size) / 2) / step) * step;
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.style.left = place(x, box.width, width) / ratio - x + 'px';
    canvas.style.top = place(y, box.height, height) / ratio - y + 'px';
  }
  // The fewest device pixels that are a whole number of layout's units.
  function layoutStep(ratio) {
    for (let n = 1; n < 64; ++n) {
      const units = n * 64 / ratio;
      if (Math.abs(units - Math.round(units)) < 1e-6) return n;
    }
    return 1;
  }
  // The stage changes with the window, a rotation, fullscreen and the text
  // around it; the device pixels per CSS pixel with the zoom or another
  // screen.
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);
  function watchPixelRatio() {
    window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => {
        fit();
        watchPixelRatio();
      }, { once: true });
  }
  watchPixelRatio();
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (player.requestFullscreen) {
      player.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // The beep: a short square tone. Browsers allow sound only after the
  // user has done something on the page, and a key press or a tap counts.
  let audio = null;
  function wakeAudio() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
  }
  function beep(hz, ms) {
    if (!audio || audio.state !== 'running') return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = 0.05;
    oscillator.connect(gain).connect(audio.destination);
    const now = audio.currentTime;
    oscillator.start(now);
    oscillator.stop(now + ms / 1000);
  }

  // The program: one run of spiral.js in its worker, or of spiral-async.js
  // in the page (startWorker, startInPage). Keys wait until the program
  // takes them; its sleeps end early when one comes.
  let run = null;

  // A key press for the program, as the keyboard's are: code and key as
  // the browser names them, Shift, Ctrl, Alt and an auto-repeat as 1, 2, 4
  // and 8.
  function press(code, key, mods = 0) {
    if (!run || run.ended) return;
    run.press(code, key, mods);
  }

  // Keys that the line editor acts on with Ctrl held; the browser's own
  // shortcuts on other keys (Ctrl+L, Ctrl+T, Ctrl+W, ...) are left alone.
  const EDITOR_CTRL_KEYS = new Set(['KeyC', 'KeyR', 'KeyK', 'KeyN', 'KeyB', 'KeyF', 'KeyE',
    'KeyU', 'ArrowLeft', 'ArrowRight', 'End', 'Home', 'Enter', 'NumpadEnter', 'Pause']);
  const BROWSER_FUNCTION_KEYS = new Set(['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',
    'F12']);
  // Whether the browser should not act on a key as well: F10 and Pause
  // always, and at the prompt every key of the line editor.
  function takesKey(e) {
    if (e.code === 'F10' || e.code === 'Pause' || e.key === 'Pause' || e.key === 'Cancel')
      return true;
    if (body.dataset.state !== 'prompt') return false;
    if (e.altKey) return false;
    if (e.ctrlKey) return EDITOR_CTRL_KEYS.has(e.code);
    return !BROWSER_FUNCTION_KEYS.has(e.code);
  }

  document.addEventListener('keydown', (e) => {
    if (e.metaKey || e.isComposing) return;
    if (e.code === 'F11' && !e.ctrlKey && !e.altKey && !e.shiftKey) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (!run || run.ended) return;
    // Keys that work the frame cap control or the count field are theirs.
    if (e.target === fpsSelect || countForm.contains(e.target)) return;
    if (takesKey(e)) e.preventDefault();
    wakeAudio();
    press(e.code, e.key, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.repeat ? 8 : 0));
  });

  // The count field: its line goes to the program's own line editor as key
  // presses, a character at a time and then Enter, so that the prompt reads
  // it by its own rules ("Redo from start" included) whatever keyboard
  // typed it.
  countForm.addEventListener('submit', (e) => {
    e.preventDefault();
    if (body.dataset.state !== 'prompt') return;
    wakeAudio();
    for (const ch of countInput.value) press('', ch);
    press('Enter', 'Enter');
    countInput.value = '';
  });

  // The buttons. While Pause holds the program the key that ends the pause
  // is taken with it: "Go on" presses one that the program has no use for,
  // and End presses F10 twice, the first to end the pause.
  pauseButton.addEventListener('click', () => {
    wakeAudio();
    if (body.dataset.paused === 'yes') {
      press('', 'Unidentified');
    } else {
      press('Pause', 'Pause');
    }
    if (!touch) canvas.focus();
  });
  endButton.addEventListener('click', () => {
    if (body.dataset.paused === 'yes') press('F10', 'F10');
    press('F10', 'F10');
  });

  // A tap or click on the picture types nothing; it lets the sound start,
  // and at the prompt of a touch screen it opens the count field.
  canvas.addEventListener('click', () => {
    wakeAudio();
    if (touch && body.dataset.state === 'prompt') countInput.focus();
  });

  // The command line of a run, or a string saying what is wrong with the
  // address.
  function programArguments() {
    const args = [];
    if (query.has('count') || query.has('keys')) {
      let script = '';
      if (query.has('count')) {
        const count = query.get('count');
        if (!COUNT_PATTERN.test(count)) {
          return `count=${count}: not a count (at most 255 of the digits, letters A to F, ` +
            'H and O, blanks and + - . ! # % &)';
        }
        script = count + '{Enter}';
      }
      if (query.has('keys')) script += query.get('keys');
      args.push('--keys', script);
    }
    if (query.has('frames')) args.push('--frames', query.get('frames'));
    if (fpsArgument !== null) {
      args.push('--fps', fpsArgument);
      fpsArgument = null;  // a new start takes the control's value
    } else if (fps > 0) {
      args.push('--fps', String(fps));
    }
    return args;
  }

  // The note at the end: how the program ended and what it said. An
  // address the page cannot take (status 2, as a bad command line) says
  // the one thing wrong in the address's own terms, and what it takes.
  function showEnd(status, messages) {
    const badAddress = status === 2;
    overlayText.textContent = badAddress
      ? 'The page cannot run this address (status 2).'
      : status === 0
        ? 'The program has ended.'
        : 'The program has ended with status ' + status + '.';
    overlayDetail.textContent = badAddress
      ? addressReason(messages[0] || '')
      : messages.join('\n');
    overlayHelp.hidden = !badAddress;
    overlay.hidden = false;
  }
  // The program's reason for a bad command line ("spiral: --frames needs
  // ..."), for the address: its option as the address names it. The
  // program's pointer to its command-line help is of no use here.
  function addressReason(message) {
    return message.replace(/^spiral: /, '').replace(/^--(count|keys|frames|fps)\b/, '$1');
  }

  // Where the program runs: "worker" where the page is cross-origin
  // isolated, "page" otherwise (boot decides).
  let runner = null;
  // The worker's program, compiled once for all runs while the page and the
  // worker start.
  let compiled = null;

  function start() {
    if (runner === null) return;  // boot starts the first run
    if (run && !run.ended) run.stop();
    overlay.hidden = true;
    delete body.dataset.status;
    spiral.frames = 0;
    spiral.count = null;
    updateLink();
    setPaused(false);
    setState('loading');
    const messages = [];
    const args = programArguments();
    if (typeof args === 'string') {
      // As a bad command line ends: status 2, before anything runs.
      run = { ended: true };
      body.dataset.status = '2';
      setState('ended');
      showEnd(2, [args]);
      return;
    }
    // What the program tells the page, wherever it runs.
    // A run that has been stopped (a new start) tells the page nothing more.
    const events = {
      beep(hz, ms) {
        if (!thisRun.ended) beep(hz, ms);
      },
      status(framesBegun, waited, paused) {
        if (thisRun.ended) return;
        spiral.frames = Math.max(0, framesBegun - 1);
        setState(framesBegun > 0 ? 'running' : (waited ? 'prompt' : 'starting'));
        setPaused(paused);
      },
      count(text) {
        if (thisRun.ended) return;
        spiral.count = text;
        updateLink();
      },
      ended(status, framesDone) {
        if (thisRun.ended) return;
        thisRun.ended = true;
        spiral.frames = framesDone;
        body.dataset.status = String(status);
        setPaused(false);
        setState('ended');
        showEnd(status, messages);
        thisRun.stop();
      },
      print: (text) => console.log(text),
      printErr(text) {
        if (thisRun.ended) return;
        messages.push(text);
        console.warn(text);
      },
      abort(what) {
        if (thisRun.ended) return;
        thisRun.ended = true;
        body.dataset.status = 'abort';
        setState('ended');
        showEnd('abort', messages.concat([String(what)]));
        thisRun.stop();
      },
    };
    setState('starting');
    spiral.runner = runner;
    const thisRun = runner === 'worker' ? startWorker(args, events) : startInPage(args, events);
    run = thisRun;
    if (!touch) canvas.focus();
  }

  // The program in its worker, which shares with the page the SHARED
  // memory and the frame slot.
  function startWorker(args, events) {
    const shared = new SharedArrayBuffer(SHARED_BYTES);
    const frame = new SharedArrayBuffer(WIDTH * HEIGHT * 4);
    const control = new Int32Array(shared);
    const keyWords = new Int32Array(shared, SHARED.keys, SHARED.keySlots * SHARED.keyWords);
    const fpsValue = new Float64Array(shared, SHARED.fpsValue, 1);
    const pixels = new Uint8Array(frame);
    const worker = new Worker('worker.js');
    const wake = () => {
      Atomics.add(control, SHARED.wakes, 1);
      Atomics.notify(control, SHARED.wakes);
    };
    const thisRun = {
      ended: false,
      press(code, key, mods) {
        const written = Atomics.load(control, SHARED.keysWritten);
        // A full ring drops the key, as a full keyboard buffer does.
        if (written - Atomics.load(control, SHARED.keysRead) >= SHARED.keySlots) return;
        const at = (written % SHARED.keySlots) * SHARED.keyWords;
        const put = (offset, text) => {
          const length = Math.min(text.length, SHARED.keyText);
          keyWords[at + offset] = length;
          for (let i = 0; i < length; ++i) keyWords[at + offset + 1 + i] = text.charCodeAt(i);
        };
        keyWords[at] = mods;
        put(1, code);
        put(2 + SHARED.keyText, key);
        Atomics.store(control, SHARED.keysWritten, written + 1);
        wake();
      },
      setFps(value) {
        fpsValue[0] = value;
        Atomics.add(control, SHARED.fpsChanges, 1);
        wake();
      },
      stop() {
        thisRun.ended = true;
        worker.terminate();
      },
    };
    worker.onmessage = (e) => {
      // What a stopped worker sent before it stopped stays unseen.
      if (thisRun.ended) return;
      const m = e.data;
      switch (m.type) {
        case 'frame':
          image.data.set(pixels);
          Atomics.store(control, SHARED.frameFull, 0);
          Atomics.notify(control, SHARED.frameFull);
          context.putImageData(image, 0, 0);
          break;
        case 'status': events.status(m.framesBegun, m.waited, m.paused); break;
        case 'count': events.count(m.text); break;
        case 'beep': events.beep(m.hz, m.ms); break;
        case 'print': events.print(m.text); break;
        case 'printErr': events.printErr(m.text); break;
        case 'ended': events.ended(m.status, m.framesDone); break;
        case 'abort': events.abort(m.what); break;
      }
    };
    worker.onerror = (e) => {
      e.preventDefault();
      events.abort(e.message || 'the program\'s worker failed');
    };
    const begin = (module) => worker.postMessage({
      type: 'start', args: args, canvas: canvasReady(), layout: SHARED, control: shared,
      frame: frame, module: module,
    });
    compiled.then(begin, () => begin(null));
    return thisRun;
  }

  // The program in the page itself: spiral-async.js, loaded at its first
  // run, which yields to the page between its steps. Stopped, it stays
  // where it is: the turn it waits for never comes, so it runs no further
  // and touches nothing of the page's, and it goes with its last reference.
  function startInPage(args, events) {
    const keys = [];
    let wakeSleep = null;
    let pendingFps = -1;
    const never = new Promise(() => {});
    const turn = (promise) => promise.then(() => (thisRun.ended ? never : undefined));
    const thisRun = {
      ended: false,
      press(code, key, mods) {
        keys.push({ code: code, key: key, mods: mods });
        if (wakeSleep) wakeSleep();
      },
      setFps(value) {
        pendingFps = value;
      },
      stop() {
        thisRun.ended = true;
      },
    };
    const page = {
      open: canvasReady,
      present(pixels) {
        image.data.set(pixels);
        context.putImageData(image, 0, 0);
        return true;
      },
      close() {},
      beep: events.beep,
      nextKey() {
        return keys.shift() || null;
      },
      status: events.status,
      count: events.count,
      ended: events.ended,
      takeFps() {
        const value = pendingFps;
        pendingFps = -1;
        return value;
      },
      yieldToPage: () => turn(yieldToPage()),
      sleep(ms) {
        return turn(new Promise((resolve) => {
          const done = () => {
            clearTimeout(timer);
            wakeSleep = null;
            resolve();
          };
          const timer = setTimeout(done, ms);
          wakeSleep = done;
        }));
      },
    };
    inPageProgram().then(() => {
      if (thisRun.ended) return;
      createSpiral({
        arguments: args,
        page: page,
        print: events.print,
        printErr: events.printErr,
        onAbort: events.abort,
      });
    }, () => events.abort('spiral-async.js did not load'));
    return thisRun;
  }

  function canvasReady() {
    return canvas.width === WIDTH && canvas.height === HEIGHT;
  }

  // The in-page program's script, loaded once.
  let inPageScript = null;
  function inPageProgram() {
    if (!inPageScript) {
      inPageScript = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'spiral-async.js';
        script.onload = resolve;
        script.onerror = reject;
        document.head.appendChild(script);
      });
    }
    return inPageScript;
  }

  // A turn for the page: a message to ourselves comes back once the page
  // has handled what was waiting, without the clamping timers have.
  const channel = new MessageChannel();
  const yields = [];
  channel.port1.onmessage = () => {
    const resolve = yields.shift();
    if (resolve) resolve();
  };
  function yieldToPage() {
    return new Promise((resolve) => {
      yields.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  document.getElementById('restart').addEventListener('click', start);

  // The page, its script and the program are kept for visits without the
  // network (sw.js), which also makes the page cross-origin isolated where
  // its server does not; a page opened from a file has no service worker.
  const serviceWorkers = 'serviceWorker' in navigator && window.isSecureContext;
  const registration = serviceWorkers
    ? navigator.serviceWorker.register('sw.js').catch((e) => {
      console.warn('spiral: ' + e);
      return null;
    })
    : Promise.resolve(null);

  // Once the service worker controls the page, a reload comes back
  // isolated; true if one is under way.
  async function reloadIsolated() {
    try {
      if (sessionStorage.getItem(RELOAD_MARK)) return false;  // tried already
      const worker = await registration;
      if (!worker) return false;
      const timeout = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
      const takeover = (ms) => Promise.race([timeout(ms), new Promise((resolve) =>
        navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }))]);
      if (!(await Promise.race([navigator.serviceWorker.ready, timeout(10000)]))) return false;
      // A new build's service worker takes the page over from an older one
      // once it has kept the new build's files; an active one serves the
      // reload, whether or not it controls this load (a reload that passed
      // it by).
      if (worker.installing || worker.waiting) await takeover(10000);
      sessionStorage.setItem(RELOAD_MARK, '1');
      location.reload();
      return true;
    } catch (e) {
      return false;
    }
  }

  async function boot() {
    if (window.crossOriginIsolated && typeof SharedArrayBuffer === 'function') {
      try {
        sessionStorage.removeItem(RELOAD_MARK);
      } catch (e) {
        // Nothing kept.
      }
      runner = 'worker';
      compiled = (WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch('spiral.wasm'))
        : fetch('spiral.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
    } else {
      if (await reloadIsolated()) return;
      try {
        sessionStorage.removeItem(RELOAD_MARK);
      } catch (e) {
        // Nothing kept.
      }
      runner = 'page';
    }
    start();
  }

  boot();
})();
