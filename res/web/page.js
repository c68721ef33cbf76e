// The page around the screen saver: the start overlay, full screen, ?seed=N,
// ?smooth=1, ?view=saver, and the wallpaper panel. Every saver run gets a fresh module (and
// in the smooth mode a fresh worker), so each one starts as the program does:
// the preset first, then random flames. The page reports where it is in data
// attributes on <body> (state, image, pass, holding) and in window.velkStats
// (timings), for its tests and benchmark.
'use strict';

(() => {
  const kMaxSeed = 4294967295;
  const body = document.body;
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const hint = document.getElementById('hint');
  const modeLine = document.getElementById('mode');
  const message = document.getElementById('message');
  const context = canvas.getContext('2d', { alpha: false });

  // The one value of a query parameter, null if absent; error set if it is given more than once.
  function single(params, name, expected) {
    const values = params.getAll(name);
    if (values.length > 1)
      return { error: `"?${values.map((value) => `${name}=${value}`).join('&')}" ${expected}: give it once.` };
    return { text: values.length ? values[0] : null };
  }

  // ?seed=N: plain decimal digits, 0 to 4294967295; ?smooth=1 or 0; ?view=fit
  // or saver (the smooth flames' view). Every other value is refused with what
  // the parameter takes.
  function readQuery(params) {
    const seedTakes = `is not a seed: give a whole number from 0 to ${kMaxSeed}, as in ?seed=42`;
    const modeTakes = 'is not a mode: give ?smooth=1 for the smooth flames, or leave it out for the plain ones';
    const viewTakes = "is not a view: give ?view=saver for the plain saver's view, or leave it out for the fitted one";
    const seed = single(params, 'seed', seedTakes);
    const smooth = single(params, 'smooth', modeTakes);
    const view = single(params, 'view', viewTakes);
    if (seed.error || smooth.error || view.error) return { error: seed.error ?? smooth.error ?? view.error };
    if (seed.text !== null && (!/^[0-9]{1,10}$/.test(seed.text) || Number(seed.text) > kMaxSeed))
      return { error: `"?seed=${seed.text}" ${seedTakes}.` };
    if (smooth.text !== null && !/^[01]$/.test(smooth.text))
      return { error: `"?smooth=${smooth.text}" ${modeTakes}.` };
    if (view.text !== null && !/^(fit|saver)$/.test(view.text))
      return { error: `"?view=${view.text}" ${viewTakes}.` };
    return { seed: seed.text === null ? null : Number(seed.text), smooth: smooth.text === '1',
      saverView: view.text === 'saver' };
  }

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function setState(state) {
    body.dataset.state = state;
  }

  const query = readQuery(new URLSearchParams(location.search));
  const smooth = query.smooth === true; // the smooth flames, accumulated as they grow
  window.velkStats = { passMs: [], startedAt: 0, runAt: 0, firstPixelAt: 0, endedAt: 0, runs: 0 };

  // The smooth mode's worker for one run and the newest image it has handed over.
  function smoothWorker() {
    const run = { worker: new Worker('smooth-worker.js'), newest: null, failed: false };
    const fail = (text) => {
      if (run.failed) return;
      run.failed = true;
      showMessage(text);
    };
    run.worker.onmessage = ({ data }) => {
      if (data.type === 'image') run.newest = data;
      else fail(data.text);
    };
    run.worker.onerror = (event) => fail(`The smooth flames could not start: ${event.message || 'no worker'}.`);
    return run;
  }

  // The hooks a saver module calls (see src/shell/web/web_platform.cpp and smooth_view.cpp).
  function pageHooks(smoothRun) {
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
      smoothBegin(seed, width, height) {
        smoothRun.worker.postMessage({ type: 'begin', seed, width, height, saverView: query.saverView });
      },
      smoothGoOn() {
        smoothRun.worker.postMessage({ type: 'go-on' });
      },
      // The newest image's index, -1 if none has come since the last take, -2 if the worker failed.
      smoothWaiting() {
        if (smoothRun.failed) return -2;
        return smoothRun.newest ? smoothRun.newest.image : -1;
      },
      // Copies the newest image into the module's memory; true if it is complete.
      smoothTake(into) {
        const { pixels, complete } = smoothRun.newest;
        smoothRun.newest = null;
        into.set(new Uint32Array(pixels, 0, Math.min(into.length, pixels.byteLength / 4)));
        return complete;
      },
      ended() {
        velkStats.endedAt = performance.now();
        smoothRun?.worker.terminate();
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        canvas.style.cursor = '';
        overlay.hidden = false;
        prepare();
      },
    };
  }

  let ready = null; // the next run's module, made while the overlay shows

  function prepare() {
    ready = createVelkSaver({ velkPage: pageHooks(smooth ? smoothWorker() : null) });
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
    message.hidden = true;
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

  // The wallpaper panel: image K of a seed with --quality, rendered in a
  // worker. One render at a time: a new one, Cancel and Close end the one
  // before by terminating its worker, and only the render that is current
  // may touch the panel.
  const panel = document.getElementById('panel');
  const form = document.getElementById('wallpaper-form');
  const field = (id) => document.getElementById(id);
  const progress = field('wp-progress');
  const status = field('wp-status');
  const download = field('wp-download');
  const cancel = field('wp-cancel');
  const preview = field('wp-preview');
  let current = null; // { job, worker } of the render under way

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

  // Ends the current render, if any, leaving the panel's state to the caller.
  function stopRender() {
    if (!current) return false;
    current.worker.terminate();
    current = null;
    cancel.hidden = true;
    return true;
  }

  function cancelRender() {
    if (!stopRender()) return;
    progress.max = 1;
    progress.value = 0;
    wallpaperState('cancelled', 'Cancelled.');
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

  async function onDone(render, { pixels, width, height, ms }) {
    const full = document.createElement('canvas');
    full.width = width;
    full.height = height;
    full.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    const blob = await new Promise((resolve) => full.toBlob(resolve, 'image/png'));
    if (render !== current) return; // cancelled or replaced meanwhile
    stopRender();
    preview.height = Math.max(1, Math.round(preview.width * height / width));
    preview.getContext('2d').drawImage(full, 0, 0, preview.width, preview.height);
    if (download.href) URL.revokeObjectURL(download.href);
    download.href = URL.createObjectURL(blob);
    download.download = `velkflame-seed${render.job.seed}-image${render.job.image}-${width}x${height}.png`;
    download.hidden = false;
    progress.max = 1;
    progress.value = 1;
    velkStats.wallpaperMs = ms;
    wallpaperState('done', `Rendered ${width}×${height} in ${(ms / 1000).toFixed(1)} s.`);
  }

  function onWorker(render, data) {
    if (render !== current) return;
    if (data.type === 'progress') {
      onProgress(data);
    } else if (data.type === 'done') {
      onDone(render, data);
    } else { // refused, failed
      stopRender();
      wallpaperState(data.type, data.text);
    }
  }

  function startRender(event) {
    event.preventDefault();
    stopRender();
    const value = (id) => Number(field(id).value);
    const job = { seed: value('wp-seed'), image: value('wp-image'), width: value('wp-width'),
                  height: value('wp-height'), quality: value('wp-quality') };
    const render = { job, worker: new Worker('wallpaper-worker.js') };
    render.worker.onmessage = ({ data }) => onWorker(render, data);
    render.worker.onerror = (event) => onWorker(render, { type: 'failed', text: `The render could not start: ${event.message || 'no worker'}.` });
    current = render;
    download.hidden = true;
    cancel.hidden = false;
    preview.getContext('2d').clearRect(0, 0, preview.width, preview.height);
    progress.max = 1;
    progress.value = 0;
    wallpaperState('rendering', 'Starting…');
    render.worker.postMessage(job);
  }

  field('open-panel').addEventListener('click', openPanel);
  cancel.addEventListener('click', cancelRender);
  field('close-panel').addEventListener('click', () => {
    cancelRender();
    panel.hidden = true;
  });
  form.addEventListener('submit', startRender);

  if (query.error) {
    hint.hidden = true;
    showMessage(query.error);
    setState('error');
    return;
  }
  modeLine.textContent = smooth
    ? 'Smooth flames: each image grows as it accumulates, then holds.'
    : 'Plain flames, drawn in 25 passes each. Add ?smooth=1 for the smooth flames.';
  prepare();
})();
