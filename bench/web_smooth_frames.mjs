// The page's frame rate while the smooth mode grows an image: the gaps
// between requestAnimationFrame callbacks in headless chromium, from the
// start key until the first image is complete (or SECONDS have passed), with
// the plain saver's for comparison, and how many times the canvas changed.
//
//   node bench/web_smooth_frames.mjs [WIDTH HEIGHT [SECONDS]]   (default 1920 1080 20; needs build-web/)
import { readFileSync } from 'node:fs';
import { launch, openPage, recordFrames, serve } from '../tests/web/harness.mjs';
import { median } from './median.mjs';

const [width, height, seconds] = [Number(process.argv[2] ?? 1920), Number(process.argv[3] ?? 1080),
  Number(process.argv[4] ?? 20)];
const sorted = (values) => [...values].sort((a, b) => a - b);
const at = (values, share) => sorted(values)[Math.min(values.length - 1, Math.floor(share * values.length))];

async function measure(context, url, query) {
  const { page } = await openPage(context, url + query);
  await page.waitForSelector('body[data-state="overlay"]', { timeout: 60_000 });
  await page.evaluate(recordFrames);
  const start = await page.evaluate(() => performance.now());
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.body.dataset.holding === 'true', null, { timeout: seconds * 1000 })
    .catch(() => {});
  const { frames, draws } = await page.evaluate(() => ({ frames: frameTimes, draws: drawTimes }));
  await page.close();
  const run = frames.filter((time) => time >= start);
  const gaps = run.slice(1).map((time, i) => time - run[i]);
  const fixed = (value) => value.toFixed(1);
  console.log(`${query} at ${width}x${height}: ${gaps.length} rAF gaps over ${fixed((run.at(-1) - run[0]) / 1000)} s: `
    + `median ${fixed(median(gaps))} ms, p95 ${fixed(at(gaps, 0.95))} ms, max ${fixed(Math.max(...gaps))} ms; `
    + `${draws.filter((time) => time >= start).length} canvas updates `
    + `(load average ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
}

const server = await serve();
const browser = await launch({ width, height });
try {
  await measure(browser.context, server.url, '?seed=1&smooth=1');
  await measure(browser.context, server.url, '?seed=1');
} finally {
  await browser.close();
  server.stop();
}
