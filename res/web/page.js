// The page around the screen saver: the start overlay, full screen, ?seed=N,
// and the wallpaper panel. Every saver run gets a fresh module, so each one
// starts as the program does: the preset first, then random flames. The page
// reports where it is in data attributes on <body> (state, image, pass,
// holding) and in window.velkStats (timings), for its tests and benchmark.
'use strict';

(() => {
  const kMaxSeed = 4294967295;
  const body = document.body;
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const hint = document.getElementById('hint');
  const message = document.getElementById('message');
  const context = canvas.getContext('2d', { alpha: false });

  // ?seed=N: plain decimal digits, 0 to 4294967295; null if absent.
  function seedFromQuery(params) {
    const text = params.get('seed');
    if (text === null) return { seed: null };
    if (!/^[0-9]{1,10}$/.test(text) || Number(text) > kMaxSeed)
      return { error: `"?seed=${text}" is not a seed: give a whole number from 0 to ${kMaxSeed}, as in ?seed=42.` };
    return { seed: Number(text) };
  }

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function setState(state) {
    body.dataset.state = state;
  }

  const params = new URLSearchParams(location.search);
  const query = seedFromQuery(params);
  const smooth = params.get('smooth') === '1'; // the smooth flames, accumulated as they grow
  window.velkStats = { passMs: [], startedAt: 0, runAt: 0, firstPixelAt: 0, runs: 0 };

  // The hooks a saver module calls (see src/shell/web/web_platform.cpp).
  function pageHooks() {
    return {
      deviceWidth: () => Math.max(1, Math.round(canvas.clientWidth * devicePixelRatio)),
      deviceHeight: () => Math.max(1, Math.round(canvas.clientHeight * devicePixelRatio)),
      present(bytes, width, height, lit) {
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
        }
        const view = new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length);
        context.putImageData(new ImageData(view, width, height), 0, 0);
        if (lit && !velkStats.firstPixelAt) velkStats.firstPixelAt = performance.now();
      },
      publish(image, pass, holding, passMs) {
        body.dataset.image = image;
        body.dataset.pass = pass;
        body.dataset.holding = holding;
        if (passMs > 0) velkStats.passMs.push({ image, pass, ms: passMs });
      },
      showCursor(show) {
        canvas.style.cursor = show ? '' : 'none';
      },
      messageBox(text, caption) {
        showMessage(`${caption}: ${text}`);
      },
      ended() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        canvas.style.cursor = '';
        overlay.hidden = false;
        prepare();
      },
    };
  }

  let ready = null; // the next run's module, made while the overlay shows

  function prepare() {
    ready = createVelkSaver({ velkPage: pageHooks() });
    ready.then(() => setState('overlay'));
  }

  // Full screen needs the gesture, so it is asked for first; where it is
  // refused the saver draws in the window.
  async function start() {
    if (body.dataset.state !== 'overlay' || !panel.hidden) return;
    setState('starting');
    velkStats.startedAt = performance.now();
    velkStats.firstPixelAt = 0;
    velkStats.passMs = [];
    velkStats.runs++;
    overlay.hidden = true;
    try {
      await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
    } catch (refused) {
      // drawn in the window instead
    }
    const module = await ready;
    velkStats.runAt = performance.now();
    setState('running');
    module._velk_run(query.seed === null ? 0 : 1, query.seed ?? 0, pointer.x, pointer.y, smooth ? 1 : 0);
  }

  // Where the pointer rests as a run starts: the saver measures moves from there.
  const pointer = { x: -1, y: -1 };
  window.addEventListener('pointermove', (event) => {
    pointer.x = Math.round(event.clientX);
    pointer.y = Math.round(event.clientY);
  });

  overlay.addEventListener('click', (event) => {
    if (event.target.closest('button')) return;
    start();
  });
  window.addEventListener('keydown', (event) => {
    if (event.repeat || event.target.closest?.('#panel')) return;
    if (body.dataset.state === 'overlay') start();
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // The wallpaper panel: image K of a seed with --quality, rendered in a worker.
  const panel = document.getElementById('panel');
  const form = document.getElementById('wallpaper-form');
  const field = (id) => document.getElementById(id);
  const progress = field('wp-progress');
  const status = field('wp-status');
  const download = field('wp-download');
  const preview = field('wp-preview');
  let worker = null;
  let started = 0;

  function openPanel() {
    if (!field('wp-width').value) field('wp-width').value = Math.round(screen.width * devicePixelRatio);
    if (!field('wp-height').value) field('wp-height').value = Math.round(screen.height * devicePixelRatio);
    if (query.seed !== null && query.seed !== undefined) field('wp-seed').value = query.seed;
    panel.hidden = false;
  }

  function wallpaperState(state, text) {
    panel.dataset.wallpaper = state;
    status.textContent = text;
  }

  function onProgress({ stage, done, total }) {
    if (stage === 'sequence') {
      progress.max = total;
      progress.value = done;
      wallpaperState('rendering', `Running the sequence: image ${done} of ${total}…`);
    } else if (stage === 'quality') {
      progress.max = total;
      progress.value = done;
      wallpaperState('rendering', `Accumulating the flame: ${Math.floor(100 * done / total)} %…`);
    } else if (stage === 'develop') {
      progress.removeAttribute('value');
      wallpaperState('rendering', 'Tone mapping and filtering…');
    }
  }

  async function onDone({ pixels, width, height, ms }) {
    const full = document.createElement('canvas');
    full.width = width;
    full.height = height;
    full.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    preview.height = Math.max(1, Math.round(preview.width * height / width));
    preview.getContext('2d').drawImage(full, 0, 0, preview.width, preview.height);
    const blob = await new Promise((resolve) => full.toBlob(resolve, 'image/png'));
    if (download.href) URL.revokeObjectURL(download.href);
    download.href = URL.createObjectURL(blob);
    download.download = `velkflame-seed${form.dataset.seed}-image${form.dataset.image}-${width}x${height}.png`;
    download.hidden = false;
    progress.max = 1;
    progress.value = 1;
    velkStats.wallpaperMs = ms;
    wallpaperState('done', `Rendered ${width}×${height} in ${(ms / 1000).toFixed(1)} s.`);
  }

  function onWorker({ data }) {
    if (data.type === 'progress') onProgress(data);
    else if (data.type === 'done') onDone(data);
    else wallpaperState(data.type, data.text); // refused, failed
  }

  function render(event) {
    event.preventDefault();
    const value = (id) => Number(field(id).value);
    const job = { seed: value('wp-seed'), image: value('wp-image'), width: value('wp-width'),
                  height: value('wp-height'), quality: value('wp-quality') };
    form.dataset.seed = job.seed;
    form.dataset.image = job.image;
    if (!worker) {
      worker = new Worker('wallpaper-worker.js');
      worker.onmessage = onWorker;
    }
    download.hidden = true;
    progress.max = 1;
    progress.value = 0;
    started = performance.now();
    wallpaperState('rendering', 'Starting…');
    worker.postMessage(job);
  }

  field('open-panel').addEventListener('click', openPanel);
  field('close-panel').addEventListener('click', () => { panel.hidden = true; });
  form.addEventListener('submit', render);

  if (query.error) {
    hint.hidden = true;
    showMessage(query.error);
    setState('error');
    return;
  }
  prepare();
})();
