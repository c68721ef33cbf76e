// The web page's figures, each beside its native counterpart:
//   - the preset's pass in chromium (the page at 1920x1080) against
//     velkflame_bench's BM_Preset (the same pass, 1920x1080, native);
//   - the time from the start click to the first flame pixel on the canvas;
//   - the wallpaper panel's 1920x1080 --quality 100 render against
//     velkflame-render --quality 100, on one thread and on every core, and
//     how close their pixels are;
//   - the plain saver's images from the page's module against
//     velkflame-render's at 640x480: the preset and 20 random images;
//   - the page's weight, gzip -9 (the saver, the wallpaper worker's part
//     that loads when the panel first renders, and the smooth mode's worker).
//
//   node bench/web_figures.mjs [RUNS]     (needs build/ and build-web/; see tests/web)
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { compare, nativePng } from '../tests/web/compare.mjs';
import { launch, openPage, renderTool, required, root, serve, webDir } from '../tests/web/harness.mjs';
import { median } from './median.mjs';

const runs = Number(process.argv[2] ?? 3);
const fixed = (value, digits = 1) => value.toFixed(digits);

async function saverRun(context, url) {
  const { page } = await openPage(context, `${url}?seed=1`);
  await page.waitForSelector('body[data-state="overlay"]', { timeout: 60_000 });
  await page.mouse.click(400, 300);
  await page.waitForSelector('body[data-image="0"][data-holding="true"]', { timeout: 120_000 });
  const stats = await page.evaluate(() => velkStats);
  await page.close();
  const passes = stats.passMs.filter((entry) => entry.image === 0 && entry.pass > 1).map((entry) => entry.ms);
  return { pass: median(passes), firstPixel: stats.firstPixelAt - stats.startedAt, run: stats.runAt - stats.startedAt };
}

function nativePass() {
  const bench = required(join(root, 'build/bench/velkflame_bench'), 'velkflame_bench (cmake --build build --target velkflame_bench)');
  const out = execFileSync(bench, ['--benchmark_filter=^BM_Preset$', '--benchmark_repetitions=3',
    '--benchmark_format=json'], { encoding: 'utf8' });
  const rows = JSON.parse(out).benchmarks.filter((row) => row.run_type === 'iteration');
  // milliseconds (the benchmark's unit): wall time, and the processor time within it
  return { wall: median(rows.map((row) => row.real_time)), cpu: median(rows.map((row) => row.cpu_time)) };
}

function timed(args) {
  const start = process.hrtime.bigint();
  const png = nativePng(args, 'flame-002.png');
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, png };
}

async function wallpaper(context, url) {
  const { page } = await openPage(context, url);
  await page.waitForSelector('body[data-state="overlay"]', { timeout: 60_000 });
  await page.click('#open-panel');
  for (const [name, value] of Object.entries({ seed: 7, image: 2, width: 1920, height: 1080, quality: 100 }))
    await page.fill(`#wp-${name}`, String(value));
  await page.click('#wp-render');
  await page.waitForSelector('#panel[data-wallpaper="done"]', { timeout: 1_800_000 });
  const ms = await page.evaluate(() => velkStats.wallpaperMs);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#wp-download')]);
  return { page, ms, png: readFileSync(await download.path()) };
}

// Image `image` of seed as the page's module draws it in its worker, shown on
// the saver's canvas for compare().
async function plainInPage(page, seed, image) {
  await page.evaluate(async (job) => {
    const worker = window.plainWorker ??= new Worker('wallpaper-worker.js');
    const done = await new Promise((resolve) => {
      worker.onmessage = ({ data }) => { if (data.type !== 'progress') resolve(data); };
      worker.postMessage(job);
    });
    const canvas = document.getElementById('canvas');
    canvas.width = done.width;
    canvas.height = done.height;
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(done.pixels), done.width, done.height), 0, 0);
  }, { seed, image, width: 640, height: 480, quality: 0 });
}

async function plainImages(context, url) {
  const { page } = await openPage(context, url);
  await page.waitForSelector('body[data-state="overlay"]', { timeout: 60_000 });
  const cases = [{ seed: 1, image: 0, name: 'preset' }];
  for (let seed = 1; seed <= 20; seed++) cases.push({ seed, image: 1, name: `seed ${seed} image 1` });
  const results = [];
  for (const { seed, image, name } of cases) {
    await plainInPage(page, seed, image);
    const native = nativePng(['--seed', String(seed), '--size', '640x480', '--images', String(image + 1)],
                             `flame-00${image}.png`);
    results.push({ name, ...(await compare(page, null, native)) });
  }
  await page.close();
  return results;
}

function weight(files) {
  return files.reduce((sum, file) => sum + gzipSync(readFileSync(join(webDir, file)), { level: 9 }).length, 0);
}

const server = await serve();
try {
  required(renderTool, 'velkflame-render');
  const big = await launch({ width: 1920, height: 1080 });
  const saver = [];
  for (let i = 0; i < runs; i++) saver.push(await saverRun(big.context, server.url));
  const web = median(saver.map((run) => run.pass));
  const native = nativePass();
  console.log(`preset pass at 1920x1080: chromium ${fixed(web, 2)} ms, native ${fixed(native.wall, 2)} ms (${fixed(native.cpu, 2)} ms of processor time), `
    + `ratio ${fixed(web / native.wall, 2)} (median of ${runs} runs' passes 2-25; wall times, load average ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
  console.log(`start click to first flame pixel at 1920x1080: ${fixed(median(saver.map((run) => run.firstPixel)))} ms (median of ${runs}: ${saver.map((run) => fixed(run.firstPixel)).join(', ')}), `
    + `of which entering full screen ${fixed(median(saver.map((run) => run.run)))} ms`);

  const panel = await wallpaper(big.context, server.url);
  const job = ['--seed', '7', '--size', '1920x1080', '--images', '3', '--first', '2', '--quality', '100'];
  const one = timed([...job, '--threads', '1']);
  const all = timed(job);
  const same = await compare(panel.page, panel.png, one.png);
  console.log(`wallpaper 1920x1080 --quality 100 (seed 7, image 2): chromium worker ${fixed(panel.ms / 1000, 2)} s; native ${fixed(one.ms / 1000, 2)} s on 1 thread, ${fixed(all.ms / 1000, 2)} s on every core (the native figures include writing the PNG)`);
  console.log(`  its pixels against native: ${fixed(100 * same.equal, 2)} % equal, lit-area overlap ${fixed(same.overlap, 4)}, in 8x8 blocks ${fixed(same.blockOverlap, 4)}`);
  await big.close();

  const small = await launch({ width: 640, height: 480 });
  const smallRuns = [];
  for (let i = 0; i < runs; i++) smallRuns.push(await saverRun(small.context, server.url));
  console.log(`start click to first flame pixel at 640x480: ${fixed(median(smallRuns.map((run) => run.firstPixel)))} ms (median of ${runs}: ${smallRuns.map((run) => fixed(run.firstPixel)).join(', ')})`);
  const plain = await plainImages(small.context, server.url);
  for (const row of plain)
    console.log(`  plain ${row.name}: ${fixed(100 * row.equal, 2)} % equal pixels, lit-area overlap ${fixed(row.overlap, 4)}, in 8x8 blocks ${fixed(row.blockOverlap, 4)}`);
  const random = plain.slice(1);
  console.log(`plain images at 640x480 against native: preset ${fixed(100 * plain[0].equal, 2)} % equal, overlap ${fixed(plain[0].overlap, 4)}; `
    + `20 random: median ${fixed(100 * median(random.map((r) => r.equal)), 2)} % equal (lowest ${fixed(100 * Math.min(...random.map((r) => r.equal)), 2)} %), `
    + `median overlap ${fixed(median(random.map((r) => r.overlap)), 4)} (lowest ${fixed(Math.min(...random.map((r) => r.overlap)), 4)}), `
    + `in 8x8 blocks median ${fixed(median(random.map((r) => r.blockOverlap)), 4)} (lowest ${fixed(Math.min(...random.map((r) => r.blockOverlap)), 4)}), `
    + `${random.filter((r) => r.equal === 1).length} of 20 identical`);
  await small.close();

  const saverBytes = weight(['velkflame.wasm', 'velkflame.js', 'page.js']);
  const workerBytes = weight(['velkflame-wallpaper.wasm', 'velkflame-wallpaper.js', 'wallpaper-worker.js']);
  const smoothBytes = weight(['velkflame-smooth.wasm', 'velkflame-smooth.js', 'smooth-worker.js']);
  console.log(`page weight, gzip -9: saver ${fixed(saverBytes / 1024)} KB (wasm + js), wallpaper worker ${fixed(workerBytes / 1024)} KB more, `
    + `smooth worker (?smooth=1) ${fixed(smoothBytes / 1024)} KB more, ${fixed((saverBytes + workerBytes + smoothBytes) / 1024)} KB in all`);
} finally {
  server.stop();
}
