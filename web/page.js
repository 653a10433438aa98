// The page side of the browser build: the canvas that fills the page, the frame loop on animation
// frames, taps from mouse, pen and touch, the text input that raises a phone's soft keyboard, and
// keeping the saved files in the browser, the online server's address, the frames of a hidden tab,
// the screen's safe area, the network's coming and going, and the service worker that keeps the
// site for offline play.
Module.ludoCanvas = {main: null, ctx: null, styles: new Map(), layer: null, layerCtx: null, sprites: [], outside: null, layersDrawn: 0,
                     face: '"DejaVu Sans", "Noto Sans", Roboto, "Helvetica Neue", Arial, sans-serif'};

Module.ludoPage = {
  start() {
    const canvas = document.getElementById('game');
    const field = document.getElementById('typing');
    const g = Module.ludoCanvas;
    g.main = canvas.getContext('2d', {alpha: false});
    g.ctx = g.main;

    // "?seed=N" fixes the game's draws (the dice) and "?speed=N" runs its time N times as fast, for
    // replaying a match; "?insets=L,T,R,B" gives the safe area's insets in points, as a phone with a
    // notch would (otherwise the browser's own safe-area insets count).
    const query = new URLSearchParams(window.location.search);
    const safe = document.getElementById('safe');
    const insets = () => {
      const given = (query.get('insets') || '').split(',').map(Number);
      if (given.length === 4 && given.every((v) => Number.isFinite(v) && v >= 0)) return given;
      if (!safe) return [0, 0, 0, 0];
      const s = getComputedStyle(safe);
      return [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map((v) => parseFloat(v) || 0);
    };
    // The canvas takes the whole page at the display's full pixel density; the game keeps its frame
    // inside the safe area and its backdrop goes on to the edges.
    const fit = () => {
      const ratio = window.devicePixelRatio || 1;
      const w = window.innerWidth, h = window.innerHeight;
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
      canvas.width = Math.max(1, Math.round(w * ratio));
      canvas.height = Math.max(1, Math.round(h * ratio));
      const [l, t, r, b] = insets().map((v) => v * canvas.width / w);
      Module._ludo_resize(canvas.width, canvas.height, l, t, r, b);
    };
    const number = (name, otherwise) => {
      const v = Number(query.get(name));
      return query.has(name) && Number.isFinite(v) && v >= 0 ? Math.floor(v * 1000) / 1000 : otherwise;
    };
    Module.ccall('ludo_start', null, ['number', 'number', 'number', 'number', 'string'],
                 [1, 1, Math.floor(number('seed', -1)), number('speed', 1) || 1, Module.ludoPage.serverAddress()]);
    // An invite ("?room=NAME") goes through the name panel straight into that room; a room made here
    // hands out this page's own address with "?room=NAME" (and the same "?server=", if one was asked).
    Module.ccall('ludo_invite', null, ['string', 'string'], [Module.ludoPage.inviteBase(), query.get('room') || '']);
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    // Online play needs the network; without one the connecting panel says so.
    const network = () => Module._ludo_network(navigator.onLine ? 1 : 0);
    network();
    window.addEventListener('online', network);
    window.addEventListener('offline', network);

    // The field keeps one sentinel character, so that a soft keyboard's delete always has something
    // to delete and shows up as an input event.
    const sentinel = '\u200b';
    const focusField = () => {
      field.value = sentinel;
      field.focus({preventScroll: true});
    };
    const tap = (e) => {
      const r = canvas.getBoundingClientRect();
      const x = (e.clientX - r.left) * canvas.width / r.width;
      const y = (e.clientY - r.top) * canvas.height / r.height;
      return Module._ludo_pointer_down(x, y) !== 0;
    };
    canvas.addEventListener('pointerdown', (e) => {
      if (!e.isPrimary) return;
      e.preventDefault();
      if (tap(e)) focusField();
      else if (document.activeElement === field) field.blur();
    });
    // Some phones raise the keyboard only for a focus made as the finger lifts.
    canvas.addEventListener('pointerup', () => {
      if (Module._ludo_wants_text() && document.activeElement !== field) focusField();
    });
    field.addEventListener('input', () => {
      const v = field.value;
      if (!v.startsWith(sentinel)) Module._ludo_backspace();
      const typed = v.split(sentinel).join('');
      if (typed) Module.ccall('ludo_type', null, ['string'], [typed]);
      field.value = sentinel;
    });
    field.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === 'Escape') {
        Module._ludo_end_typing(e.key === 'Enter' ? 1 : 0);
        field.blur();
      }
    });

    // The saved files go back to the browser's storage now and then, and whenever the page is hidden.
    const keep = () => FS.syncfs(false, (err) => { if (err) console.warn('ludo: saved files not kept', err); });
    setInterval(keep, 1000);
    document.addEventListener('visibilitychange', () => { if (document.hidden) keep(); });
    window.addEventListener('pagehide', keep);

    const frame = (now) => {
      Module._ludo_frame(now);
      if (!Module.ludoPage.firstFrameAt) Module.ludoPage.firstFrameAt = performance.now();
      if (!Module._ludo_wants_text() && document.activeElement === field) field.blur();
      window.requestAnimationFrame(frame);
    };
    window.requestAnimationFrame(frame);

    // A hidden tab gets no animation frames. The game still takes a frame now and then (as often as
    // the browser lets a hidden page's timer run), so what the server sends meanwhile is taken in
    // and the online session keeps up; and one frame comes at once when the tab is shown again,
    // before the next animation frame, so that a resume or a reconnection starts without waiting.
    const hiddenFrame = () => { if (document.hidden) Module._ludo_frame(performance.now()); };
    setInterval(hiddenFrame, 1000);
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) Module._ludo_frame(performance.now());
    });
    // For tests: the game's state as the page sees it (see ludoPage.state).
    window.ludoState = () => Module.ludoPage.state();
    window.ludoBuild = Module.ludoBuild || '';
    Module.ludoPage.keepForOffline();
    Module.ludoPage.started = true;
  },

  // Registers the service worker that keeps this build's files, so the game starts with no network.
  // A new build's worker takes over at once; the page goes on with the build it started with, and
  // the next visit runs the new one.
  keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('ludo: no offline play', e));
  },

  // The address an invite adds "room=NAME" to: this page, with the server it was asked to use.
  inviteBase() {
    const server = new URLSearchParams(window.location.search).get('server');
    const page = window.location.origin + window.location.pathname;
    return server ? page + '?server=' + encodeURIComponent(server) : page;
  },

  // The ludo-server of online play: the page's own host (over wss:// when the page came over https),
  // or the address in the page's "server" query parameter (?server=ws://HOST:PORT).
  serverAddress() {
    const asked = new URLSearchParams(window.location.search).get('server');
    if (asked) return asked;
    const secure = window.location.protocol === 'https:';
    if (!window.location.host) return 'ws://127.0.0.1:7357';
    const port = window.location.port ? '' : (secure ? ':443' : ':80');
    return (secure ? 'wss://' : 'ws://') + window.location.host + port + '/';
  },

  // Where the visible object at path is, in page coordinates ({x, y}), or null: for automation.
  locate(path) {
    const at = Module.ccall('ludo_locate', 'number', ['string'], [path]);
    if (!at) return null;
    const canvas = document.getElementById('game');
    const r = canvas.getBoundingClientRect();
    return {x: r.left + HEAPF32[at >> 2] * r.width / canvas.width,
            y: r.top + HEAPF32[(at >> 2) + 1] * r.height / canvas.height};
  },

  // Every control a tap would reach now, in page coordinates ([{name, x, y, w, h}]): for automation.
  tappables() {
    const canvas = document.getElementById('game');
    const r = canvas.getBoundingClientRect();
    const k = r.width / canvas.width;
    return JSON.parse(Module.ccall('ludo_tappables', 'string', [], []))
      .map((t) => ({name: t.name, x: r.left + t.x * k, y: r.top + t.y * k, w: t.w * k, h: t.h * k}));
  },

  // Where the vibration switch is, in page coordinates ({x, y}), or null when it is not shown.
  vibrationSwitch() {
    const at = Module._ludo_vibration_switch();
    if (!at) return null;
    const canvas = document.getElementById('game');
    const r = canvas.getBoundingClientRect();
    return {x: r.left + HEAPF32[at >> 2] * r.width / canvas.width,
            y: r.top + HEAPF32[(at >> 2) + 1] * r.height / canvas.height};
  },

  // True while the note that online play needs the network shows.
  networkNote() {
    return Module._ludo_network_note() !== 0;
  },

  // The text the object at path shows.
  textOf(path) {
    return Module.ccall('ludo_text_of', 'string', ['string'], [path]);
  },

  // The game's state, read without changing it: {scene, online, mine, turn, face, choosing, winners,
  // places, over, rows, board, blinking, digest}; for automation, which compares two devices' matches by it.
  state() {
    return JSON.parse(Module.ccall('ludo_state', 'string', [], []));
  },
};
