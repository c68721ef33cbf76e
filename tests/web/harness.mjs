// The browser and the server the page's tests and benchmark share: Debian's
// chromium, headless, in a fresh profile, driven by playwright-core, and the
// built page served on 127.0.0.1 by scripts/web_serve.py on a free port.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.VELK_WEB_DIR ?? join(root, 'build-web/web');
export const renderTool = process.env.VELK_RENDER ?? join(root, 'build/src/tools/velkflame-render');
const browserPath = process.env.VELK_CHROMIUM ?? '/usr/bin/chromium';

// Stops with a clear reason when something the tests need is missing.
export function required(path, what) {
  if (!existsSync(path)) throw new Error(`${what} is missing: ${path}`);
  return path;
}

// Serves the page; resolves to { url, stop } once the server has printed its address.
export function serve(folder = webDir) {
  required(join(folder, 'index.html'), 'the built page (emcmake cmake -S . -B build-web && cmake --build build-web)');
  // The server reads its standard input to its end: it ends with this process.
  const server = spawn('python3', [join(root, 'scripts/web_serve.py'), folder, '0', '--with-parent'],
                       { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolveUrl, reject) => {
    let text = '';
    server.on('exit', (code) => reject(new Error(`the page's server ended (${code})`)));
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolveUrl({ url: found[0], stop: () => server.kill() });
    });
  });
}

// A headless chromium of our own, with a profile that is thrown away; its
// window is width × height CSS pixels at `scale` device pixels each way.
export async function launch({ width = 640, height = 480, scale = 1 } = {}) {
  required(browserPath, 'chromium (bash scripts/deps.sh --web)');
  const profile = mkdtempSync(join(tmpdir(), 'velk-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width, height },
    deviceScaleFactor: scale,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page, with init run before the page's own scripts if given, and
// collects its console errors and uncaught exceptions.
export async function openPage(context, url, init = null) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (entry) => { if (entry.type() === 'error') errors.push(entry.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  if (init) await page.addInitScript(init);
  await page.goto(url);
  return { page, errors };
}

// In the page, before its scripts: window.velkWorkers lists every Worker the
// page makes as { url, terminated }.
export function trackWorkers() {
  const NativeWorker = window.Worker;
  window.velkWorkers = [];
  window.Worker = class extends NativeWorker {
    constructor(url, options) {
      super(url, options);
      this.record = { url: String(url), terminated: false };
      window.velkWorkers.push(this.record);
    }

    terminate() {
      this.record.terminated = true;
      super.terminate();
    }
  };
}

// In the page: from now on, window.frameTimes holds the time of every
// requestAnimationFrame callback and window.drawTimes every drawing of
// pixels on a canvas.
export function recordFrames() {
  window.frameTimes = [];
  window.drawTimes = [];
  const tick = (now) => {
    window.frameTimes.push(now);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const draw = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function putImageData(...args) {
    window.drawTimes.push(performance.now());
    return draw.apply(this, args);
  };
}
