// The wallpaper maker's worker: renders image K of a seed with --quality on
// one thread, off the page's thread, and hands back the pixels. The page
// gives each render a worker of its own and ends a render by terminating it.
'use strict';

importScripts('velkflame-wallpaper.js');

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

function refusal(job, bytes, limitMib) {
  const mib = Math.ceil(bytes / 2 ** 20);
  return `A ${job.width}×${job.height} wallpaper needs about ${mib} MiB, more than the ${limitMib} MiB `
    + 'the browser gives this page: choose a smaller width and height.';
}

onmessage = async ({ data: job }) => {
  const module = await freshModule();
  const bytes = module._velk_wallpaper_bytes(job.width, job.height, job.quality);
  const limitMib = module._velk_memory_limit_mib();
  if (bytes > limitMib * 2 ** 20) {
    postMessage({ type: 'refused', text: refusal(job, bytes, limitMib) });
    return;
  }
  const start = performance.now();
  try {
    const at = module._velk_wallpaper(job.seed, job.image, job.width, job.height, job.quality);
    const pixels = module.HEAPU8.slice(at, at + job.width * job.height * 4).buffer;
    const ms = performance.now() - start;
    postMessage({ type: 'done', pixels, width: job.width, height: job.height, ms }, [pixels]);
  } catch (error) {
    // A C++ exception arrives as a bare number; here it is a failed allocation.
    const why = typeof error === 'number' ? 'the browser gave it no more memory' : error.message;
    postMessage({ type: 'failed', text: `The render stopped: ${why}. Try a smaller size.` });
  }
};
