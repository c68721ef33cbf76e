// The wallpaper maker's worker: renders image K of a seed with --quality on
// one thread, off the page's thread, and hands back the pixels.
'use strict';

importScripts('velkflame-wallpaper.js');

// What the module may use: a 32-bit page addresses 2 GiB, less the module's
// own memory and some room to grow into.
const kLimitMiB = 1900;

// The engine's state is global and a sequence starts only from a fresh one, so
// every render gets a module of its own, instantiated from one compiled copy.
const compiled = WebAssembly.compileStreaming(fetch('velkflame-wallpaper.wasm'));

async function freshModule() {
  const code = await compiled;
  return createVelkWallpaper({
    velkProgress: (stage, done, total) => postMessage({ type: 'progress', stage, done, total }),
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code));
      return {};
    },
  });
}

function refusal(job, bytes) {
  const mib = Math.ceil(bytes / 2 ** 20);
  return `A ${job.width}×${job.height} wallpaper needs about ${mib} MiB, more than the ${kLimitMiB} MiB `
    + 'the browser gives this page: choose a smaller width and height.';
}

onmessage = async ({ data: job }) => {
  const module = await freshModule();
  const bytes = module._velk_wallpaper_bytes(job.width, job.height, job.quality);
  if (bytes > kLimitMiB * 2 ** 20) {
    postMessage({ type: 'refused', text: refusal(job, bytes) });
    return;
  }
  const start = performance.now();
  try {
    const at = module._velk_wallpaper(job.seed, job.image, job.width, job.height, job.quality);
    const pixels = module.HEAPU8.slice(at, at + job.width * job.height * 4).buffer;
    const ms = performance.now() - start;
    postMessage({ type: 'done', pixels, width: job.width, height: job.height, ms }, [pixels]);
  } catch (error) {
    postMessage({ type: 'failed', text: `The render stopped: ${error.message || error}. Try a smaller size.` });
  }
};
