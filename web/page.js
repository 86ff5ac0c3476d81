// The page around the spiral: starts the program (spiral.js, built with
// emscripten) with the options of the page's address, gives it the canvas,
// the keys and the sound, lets the page run between its steps, and shows
// its state.
//
// Address options, with the command line's grammar:
//   keys=SCRIPT  typed from the moment the prompt first waits
//   frames=N     ends when frame N is done
//   fps=N        at most N frames a second; fps=0 runs uncapped
//
// For tests and embedding: document.body.dataset.state is "loading",
// "starting", "prompt", "running" or "ended", document.body.dataset.status
// the exit status once ended, window.spiral.frames the frames done.
'use strict';

(function () {
  const WIDTH = 640;
  const HEIGHT = 480;
  // Capped unless the address says otherwise: uncapped, the colour ramps
  // can swap many times a second, which flashes.
  const DEFAULT_FPS = 30;
  const FPS_CHOICES = [0, 15, 30, 60, 120, 240];

  const body = document.body;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const stage = document.getElementById('stage');
  const overlay = document.getElementById('overlay');
  const overlayText = document.getElementById('overlay-text');
  const overlayDetail = document.getElementById('overlay-detail');
  const fpsSelect = document.getElementById('fps');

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
    get state() { return body.dataset.state; },
    get status() { return body.dataset.status; },
    start: start,
  };
  window.spiral = spiral;

  function setState(state) {
    if (body.dataset.state !== state) body.dataset.state = state;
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
  let pendingFps = -1;
  fpsSelect.addEventListener('change', () => {
    fps = Number(fpsSelect.value);
    pendingFps = fps;
    body.dataset.capped = fps > 0 ? 'yes' : 'no';
    canvas.focus();
  });

  // Square pixels, as large as fit: a whole number of device pixels per
  // pixel where the screen is large enough, and a smaller fit otherwise.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = stage.clientHeight * ratio;
    let scale = Math.min(width / WIDTH, height / HEIGHT);
    if (scale >= 1) scale = Math.floor(scale);
    if (!(scale > 0)) scale = 1;
    canvas.style.width = (WIDTH * scale / ratio) + 'px';
    canvas.style.height = (HEIGHT * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // The beep: a short square tone. Browsers allow sound only after the
  // user has done something on the page, and a key press counts.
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

  // The program in the page: one run of spiral.js. Keys wait in a queue
  // until the program takes them; its sleeps end early when one comes.
  let run = null;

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
    // Keys that work the frame cap control are the control's own.
    if (e.target === fpsSelect) return;
    if (takesKey(e)) e.preventDefault();
    wakeAudio();
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.repeat ? 8 : 0);
    run.keys.push({ code: e.code, key: e.key, mods: mods });
    run.wake();
  });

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

  function programArguments() {
    const args = [];
    if (query.has('keys')) args.push('--keys', query.get('keys'));
    if (query.has('frames')) args.push('--frames', query.get('frames'));
    if (fpsArgument !== null) {
      args.push('--fps', fpsArgument);
      fpsArgument = null;  // a new start takes the control's value
    } else if (fps > 0) {
      args.push('--fps', String(fps));
    }
    return args;
  }

  function showEnd(status, messages) {
    overlayText.textContent = status === 0
      ? 'The program has ended.'
      : 'The program has ended with status ' + status + '.';
    overlayDetail.textContent = messages.join('\n');
    overlay.hidden = false;
  }

  function start() {
    overlay.hidden = true;
    delete body.dataset.status;
    spiral.frames = 0;
    setState('loading');
    const messages = [];
    const thisRun = {
      keys: [],
      ended: false,
      wakeSleep: null,
      wake() {
        if (this.wakeSleep) this.wakeSleep();
      },
    };
    run = thisRun;
    const page = {
      open() {
        return canvas.width === WIDTH && canvas.height === HEIGHT;
      },
      present(pixels) {
        image.data.set(pixels);
        context.putImageData(image, 0, 0);
      },
      close() {},
      beep: beep,
      nextKey() {
        return thisRun.keys.shift() || null;
      },
      status(framesBegun, waited) {
        spiral.frames = Math.max(0, framesBegun - 1);
        setState(framesBegun > 0 ? 'running' : (waited ? 'prompt' : 'starting'));
      },
      ended(status, framesDone) {
        thisRun.ended = true;
        spiral.frames = framesDone;
        body.dataset.status = String(status);
        setState('ended');
        showEnd(status, messages);
      },
      takeFps() {
        const value = pendingFps;
        pendingFps = -1;
        return value;
      },
      yieldToPage: yieldToPage,
      sleep(ms) {
        return new Promise((resolve) => {
          const done = () => {
            clearTimeout(timer);
            thisRun.wakeSleep = null;
            resolve();
          };
          const timer = setTimeout(done, ms);
          thisRun.wakeSleep = done;
        });
      },
    };
    setState('starting');
    createSpiral({
      arguments: programArguments(),
      page: page,
      print: (text) => console.log(text),
      printErr: (text) => {
        messages.push(text);
        console.warn(text);
      },
      onAbort: (what) => {
        if (thisRun.ended) return;
        thisRun.ended = true;
        body.dataset.status = 'abort';
        setState('ended');
        showEnd('abort', messages.concat([String(what)]));
      },
    });
    canvas.focus();
  }

  document.getElementById('restart').addEventListener('click', start);
  start();
})();
