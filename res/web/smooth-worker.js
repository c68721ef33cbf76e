// The smooth mode's worker: grows the saver's images with the smooth cycle
// (src/shell/web/smooth_worker.cpp) off the page's thread and hands the page
// each step's image; after a complete one it waits until the page's hold is
// over. One run per worker: the page ends a run by terminating it.
'use strict';

importScripts('velkflame-smooth.js');

const ready = createVelkSmooth();
let module = null;
let pixelCount = 0;

function refusal(width, height, bytes) {
  const limit = module._velk_memory_limit_mib();
  return `The smooth flames at ${width}×${height} need about ${Math.ceil(bytes / 2 ** 20)} MiB, more than the `
    + `${limit} MiB the browser gives this page: use a smaller window, or leave out ?smooth=1 for the plain flames.`;
}

async function begin({ seed, width, height, saverView }) {
  module = await ready;
  const bytes = module._velk_smooth_bytes(width, height);
  if (bytes > module._velk_memory_limit_mib() * 2 ** 20) {
    postMessage({ type: 'failed', text: refusal(width, height, bytes) });
    return false;
  }
  module._velk_smooth_begin(seed, width, height, saverView ? 1 : 0);
  pixelCount = width * height;
  return true;
}

// Steps the cycle until the current image is complete, handing over each step's image.
function grow() {
  for (;;) {
    const complete = module._velk_smooth_step() !== 0;
    const at = module._velk_smooth_pixels() >> 2;
    const pixels = module.HEAPU32.slice(at, at + pixelCount).buffer;
    postMessage({ type: 'image', image: module._velk_smooth_image(), complete, pixels }, [pixels]);
    if (complete) return;
  }
}

onmessage = async ({ data }) => {
  try {
    if (data.type === 'begin' && !(await begin(data))) return;
    grow();
  } catch (error) {
    // A C++ exception arrives as a bare number; here it is a failed allocation.
    const why = typeof error === 'number' ? 'the browser gave it no more memory' : error.message;
    postMessage({ type: 'failed', text: `The smooth flames stopped: ${why}. Try a smaller window.` });
  }
};
