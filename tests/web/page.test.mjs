// Velk Flame's page in headless chromium: the start overlay, the saver's run
// and its end, ?seed=N and ?smooth=1, and the wallpaper panel, each against
// native velkflame-render where there is an image to compare.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { compare, nativePalettes, nativePng, offPalette, pngSize } from './compare.mjs';
import { launch, openPage, recordFrames, serve, trackWorkers } from './harness.mjs';

// Outer limits only: every wait is for a state the page reports.
const kLoad = 30_000;
const kRun = 60_000;
const kRender = 300_000;

let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.stop();
});

async function open(query = '', init = trackWorkers, on = browser) {
  const opened = await openPage(on.context, server.url + query, init);
  await opened.page.waitForSelector('body[data-state="overlay"], body[data-state="error"]', { timeout: kLoad });
  return opened;
}

const cycle = () => document.body.dataset;

// Where the saver's cycle is: image and pass as numbers, and the hold.
async function position(page) {
  const data = await page.evaluate(cycle);
  return { image: Number(data.image), pass: Number(data.pass), holding: data.holding === 'true', state: data.state };
}

// Waits until the cycle has run a pass after the one it is at now.
async function nextPass(page) {
  const now = await position(page);
  await page.waitForFunction(([image, pass]) => {
    const data = document.body.dataset;
    return data.state !== 'running' || Number(data.image) > image || Number(data.pass) > pass;
  }, [now.image, now.pass], { timeout: kRun });
}

async function startWithKey(page) {
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.body.dataset.state === 'running'
    && Number(document.body.dataset.pass) >= 1, null, { timeout: kRun });
}

describe('the saver', () => {
  test('loads without a console error and starts on a click in full screen with the preset in palette 0', async () => {
    const { page, errors } = await open('?seed=1');
    assert.equal(await page.isVisible('text=Click or press a key to start'), true);
    await page.mouse.click(320, 200);
    await page.waitForFunction(() => velkStats.firstPixelAt > 0, null, { timeout: kRun });
    assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
    const shown = await offPalette(page, nativePalettes(), 0);
    assert.ok(shown.lit > 0, 'the first pass shows flame pixels');
    assert.equal(shown.off, 0, 'every lit pixel has a colour of palette 0');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the preset's finished image matches velkflame-render's, then the next image follows the hold", async () => {
    const { page, errors } = await open('?seed=1');
    await page.mouse.click(320, 200);
    await page.waitForSelector('body[data-image="0"][data-holding="true"]', { timeout: kRun });
    const held = await page.evaluate(() => performance.now());
    const preset = await compare(page, null, nativePng(['--seed', '1', '--size', '640x480'], 'flame-000.png'));
    assert.ok(preset.overlap >= 0.95, `lit-area overlap ${preset.overlap}, equal pixels ${preset.equal}`);
    await page.waitForSelector('body[data-image="1"]', { timeout: kRun });
    const begun = await page.evaluate(() => performance.now());
    assert.ok(begun - held >= 4900, `image 1 began ${begun - held} ms after the hold began`);
    assert.ok((await position(page)).pass <= 25);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Each case starts a run, gives it one input and waits for the pass after
  // it: the run then has either ended or carried on.
  const inputs = [
    { name: 'Enter', ends: false, act: (page) => page.keyboard.press('Enter') },
    { name: 'a key', ends: true, act: (page) => page.keyboard.press('KeyA') },
    { name: 'Alt', ends: false, act: (page) => page.keyboard.press('Alt') },
    { name: 'a click', ends: true, act: (page) => page.mouse.click(200, 200) },
    { name: 'a right click', ends: true, act: (page) => page.mouse.click(200, 200, { button: 'right' }) },
    { name: 'a move of 5 pixels', ends: false, act: (page) => page.mouse.move(205, 195) },
    { name: 'a move of 6 pixels', ends: true, act: (page) => page.mouse.move(206, 200) },
  ];
  for (const input of inputs) {
    test(`${input.name} in full screen ${input.ends ? 'ends the run and shows the overlay' : 'changes nothing'}`, async () => {
      const { page, errors } = await open('?seed=3');
      await page.mouse.move(200, 200); // the pointer rests here as the run starts
      await startWithKey(page);
      await input.act(page);
      await nextPass(page);
      if (input.ends) {
        await page.waitForSelector('body[data-state="overlay"]', { timeout: kRun });
        assert.equal(await page.isVisible('#overlay'), true);
        await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: kRun });
      } else {
        assert.equal((await position(page)).state, 'running');
        assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('starts again after an end with the preset', async () => {
    const { page } = await open('?seed=1');
    await startWithKey(page);
    await page.keyboard.press('KeyQ');
    await page.waitForSelector('body[data-state="overlay"]', { timeout: kRun });
    await startWithKey(page);
    assert.equal((await position(page)).image, 0);
    await page.waitForSelector('body[data-image="0"][data-holding="true"]', { timeout: kRun });
    const preset = await compare(page, null, nativePng(['--seed', '1', '--size', '640x480'], 'flame-000.png'));
    assert.ok(preset.overlap >= 0.95, `lit-area overlap ${preset.overlap}`);
    await page.close();
  });

  const modes = [
    { query: '?seed=1', says: /^Plain flames, drawn in 25 passes each\. Add \?smooth=1 for the smooth flames\.$/ },
    { query: '?smooth=0', says: /^Plain flames/ },
    { query: '?seed=1&smooth=1', says: /^Smooth flames: each image grows as it accumulates/ },
  ];
  for (const { query, says } of modes) {
    test(`${query}: the overlay says which flames will run`, async () => {
      const { page, errors } = await open(query);
      assert.equal(await page.isVisible('#mode'), true);
      assert.match(await page.textContent('#mode'), says);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // The image grows in a worker: the page's frames go on between two of its
  // updates, where a step sampled on the page's thread would hold them all.
  test("?smooth=1 grows the preset's --quality image in a worker while frames go on, and a key in the hold ends the run and its worker", async () => {
    const { page, errors } = await open('?seed=1&smooth=1');
    await page.evaluate(recordFrames);
    await startWithKey(page);
    await page.waitForSelector('body[data-holding="true"]', { timeout: kRender });
    const smooth = await compare(page, null,
                                 nativePng(['--seed', '1', '--size', '640x480', '--quality', '100'], 'flame-000.png'));
    // The smooth path does its own math: the browser's image is native's, pixel for pixel.
    assert.equal(smooth.equal, 1, `equal pixels ${smooth.equal}, lit-area overlap ${smooth.overlap}`);
    const { frames, draws } = await page.evaluate(() => ({ frames: frameTimes, draws: drawTimes }));
    const between = draws.slice(1).map((time, i) => frames.filter((frame) => frame > draws[i] && frame < time).length);
    assert.ok(between.length >= 2, `the image was shown ${draws.length} times as it grew`);
    const median = [...between].sort((a, b) => a - b)[Math.floor(between.length / 2)];
    assert.ok(median >= 3, `frames between two updates of the growing image: ${between.join(', ')}`);
    // A key in the hold (5 s) ends the run at once, as the program's smooth mode does.
    await page.evaluate(() => window.addEventListener('keydown', (event) => { window.keyAt = event.timeStamp; }));
    await page.keyboard.press('KeyA');
    await page.waitForSelector('body[data-state="overlay"]', { timeout: kRender });
    const ended = await page.evaluate(() => velkStats.endedAt - keyAt);
    assert.ok(ended < 2000, `the run ended ${ended} ms after the key, in a hold of 5000 ms`);
    const workers = await page.evaluate(() => velkWorkers);
    assert.equal(workers.filter((worker) => worker.url.endsWith('smooth-worker.js')).length, 2, 'the run\'s, and the next one\'s');
    assert.equal(workers[0].terminated, true, 'the ended run\'s worker is terminated');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("?view=saver grows the preset's --quality --view saver image", async () => {
    const { page, errors } = await open('?seed=1&smooth=1&view=saver');
    await startWithKey(page);
    await page.waitForSelector('body[data-holding="true"]', { timeout: kRender });
    const smooth = await compare(page, null, nativePng(['--seed', '1', '--size', '640x480', '--quality', '100',
                                                        '--view', 'saver'], 'flame-000.png'));
    assert.equal(smooth.equal, 1, `equal pixels ${smooth.equal}, lit-area overlap ${smooth.overlap}`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Each bad query is refused with what the parameter takes, as a bad seed is.
  const seedTakes = /is not a seed: give a whole number from 0 to 4294967295/;
  const modeTakes = /is not a mode: give \?smooth=1 for the smooth flames, or leave it out for the plain ones/;
  const viewTakes = /is not a view: give \?view=saver for the plain saver's view, or leave it out for the fitted one/;
  const badQueries = [
    ...['abc', '-1', '4294967296', '1.5', ''].map((seed) => ({ query: `?seed=${seed}`, says: seedTakes })),
    { query: '?seed=1&seed=2', says: /^"\?seed=1&seed=2" is not a seed: .*give it once\.$/ },
    ...['2', 'abc', '', 'true'].map((mode) => ({ query: `?smooth=${mode}`, says: modeTakes })),
    { query: '?smooth=1&smooth=1', says: /^"\?smooth=1&smooth=1" is not a mode: .*give it once\.$/ },
    ...['plain', 'Saver', ''].map((view) => ({ query: `?smooth=1&view=${view}`, says: viewTakes })),
  ];
  for (const { query, says } of badQueries) {
    test(`${query} shows what the parameter takes instead of running`, async () => {
      const { page, errors } = await open(query);
      assert.equal((await position(page)).state, 'error');
      assert.match(await page.textContent('#message'), says);
      assert.equal(await page.isVisible('#message'), true);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// A canvas of 7680x4320 device pixels: the smooth flames would need more
// memory than a page has, and say so, as the wallpaper panel does.
describe('the smooth mode on a very large canvas', () => {
  let large;
  before(async () => { large = await launch({ width: 1920, height: 1080, scale: 4 }); });
  after(async () => { await large?.close(); });

  test('refuses with a message and ends the run, leaving the page ready to start again', async () => {
    const { page, errors } = await open('?seed=1&smooth=1', trackWorkers, large);
    await page.keyboard.press('Space');
    await page.waitForSelector('body[data-state="overlay"] #message:not([hidden])', { timeout: kRun });
    assert.match(await page.textContent('#message'),
                 /^The smooth flames at 7680×4320 need about \d+ MiB, more than the 1900 MiB the browser gives this page/);
    assert.equal(await page.isVisible('#overlay'), true);
    assert.equal((await page.evaluate(() => velkWorkers))[0].terminated, true);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the wallpaper panel', () => {
  async function startWallpaper(page, job) {
    if (await page.isHidden('#panel')) await page.click('#open-panel');
    for (const [name, value] of Object.entries(job))
      await page.fill(`#wp-${name}`, String(value));
    await page.click('#wp-render');
  }

  async function renderWallpaper(page, job) {
    await startWallpaper(page, job);
    await page.waitForSelector('#panel[data-wallpaper="done"], #panel[data-wallpaper="refused"], #panel[data-wallpaper="failed"]',
                               { timeout: kRender });
    return page.getAttribute('#panel', 'data-wallpaper');
  }

  // One after the other in the same panel: each render starts its sequence afresh.
  test("downloads PNGs of the chosen sizes with velkflame-render's --quality images", async () => {
    const { page, errors } = await open();
    const jobs = [{ seed: 7, image: 2, width: 320, height: 200, quality: 20 },
                  { seed: 3, image: 1, width: 240, height: 180, quality: 10 }];
    for (const job of jobs) {
      assert.equal(await renderWallpaper(page, job), 'done');
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#wp-download')]);
      const png = readFileSync(await download.path());
      assert.deepEqual(pngSize(png), { width: job.width, height: job.height });
      const native = nativePng(['--seed', `${job.seed}`, '--size', `${job.width}x${job.height}`, '--images',
                                `${job.image + 1}`, '--first', `${job.image}`, '--quality', `${job.quality}`],
                               `flame-00${job.image}.png`);
      const same = await compare(page, png, native);
      assert.ok(same.lit > 0);
      assert.equal(same.equal, 1, `seed ${job.seed} image ${job.image}: equal pixels ${same.equal}, lit-area overlap ${same.overlap}`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('refuses a size that would not fit the browser’s memory, with a message', async () => {
    const { page, errors } = await open();
    assert.equal(await renderWallpaper(page, { width: 12000, height: 9000 }), 'refused');
    assert.match(await page.textContent('#wp-status'), /12000×9000 wallpaper needs about \d+ MiB, more than the \d+ MiB/);
    assert.equal(await page.isVisible('#wp-download'), false);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A second render while one is under way replaces it: the panel's status,
  // preview and PNG are the second's, and the first's worker is stopped.
  test("a render started during another replaces it, and the panel shows and names only the new one's image", async () => {
    const { page, errors } = await open();
    await startWallpaper(page, { seed: 7, image: 3, width: 1280, height: 720, quality: 40 });
    await page.waitForSelector('#panel[data-wallpaper="rendering"]', { timeout: kLoad });
    assert.equal(await renderWallpaper(page, { seed: 11, image: 0, width: 64, height: 48, quality: 10 }), 'done');
    assert.match(await page.textContent('#wp-status'), /^Rendered 64×48 in /);
    assert.equal(await page.evaluate(() => document.getElementById('wp-preview').height), 320 * 48 / 64);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#wp-download')]);
    assert.equal(download.suggestedFilename(), 'velkflame-seed11-image0-64x48.png');
    assert.deepEqual(pngSize(readFileSync(await download.path())), { width: 64, height: 48 });
    const workers = await page.evaluate(() => velkWorkers);
    assert.equal(workers.length, 2, 'a worker for each render');
    assert.equal(workers[0].terminated, true, "the first render's worker is terminated");
    assert.deepEqual(errors, []);
    await page.close();
  });

  const stops = [
    { button: 'Cancel', selector: '#wp-cancel', panelShown: true },
    { button: 'Close', selector: '#close-panel', panelShown: false },
  ];
  for (const { button, selector, panelShown } of stops) {
    test(`${button} during a render stops its worker and says so`, async () => {
      const { page, errors } = await open();
      await startWallpaper(page, { seed: 7, image: 0, width: 1920, height: 1080, quality: 1000 });
      await page.waitForSelector('#panel[data-wallpaper="rendering"]', { timeout: kLoad });
      assert.equal(await page.isVisible('#wp-cancel'), true);
      await page.click(selector);
      assert.equal(await page.getAttribute('#panel', 'data-wallpaper'), 'cancelled');
      assert.equal(await page.textContent('#wp-status'), 'Cancelled.');
      assert.equal(await page.isVisible('#panel'), panelShown);
      assert.equal(await page.isVisible('#wp-cancel'), false);
      assert.deepEqual(await page.evaluate(() => velkWorkers.map((worker) => worker.terminated)), [true]);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
