// Image comparisons for the page's tests and benchmark, done inside the page:
// PNGs decoded by the browser, pixels read from the saver's canvas.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { renderTool, required } from './harness.mjs';

// Runs velkflame-render with args into a fresh folder; returns the named PNG's bytes.
export function nativePng(args, file) {
  required(renderTool, 'velkflame-render (cmake --build build --target velkflame-render)');
  const out = mkdtempSync(join(tmpdir(), 'velk-native-'));
  try {
    execFileSync(renderTool, [...args, '--out', out], { stdio: ['ignore', 'ignore', 'pipe'] });
    return readFileSync(join(out, file));
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// The palette table as velkflame-render writes it: 12 rows of 256 colours.
export function nativePalettes() {
  required(renderTool, 'velkflame-render (cmake --build build --target velkflame-render)');
  const out = mkdtempSync(join(tmpdir(), 'velk-palettes-'));
  try {
    execFileSync(renderTool, ['--palettes', join(out, 'palettes.png')], { stdio: 'ignore' });
    return readFileSync(join(out, 'palettes.png'));
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// Width and height from a PNG's header, or null if the bytes are no PNG.
export function pngSize(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 24 || signature.some((b, i) => bytes[i] !== b) || bytes.toString('latin1', 12, 16) !== 'IHDR')
    return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// In the page: RGBA bytes of a PNG (base64) or, for null, of the saver's canvas.
const decodeInPage = `async (png) => {
  if (png === null) {
    const canvas = document.getElementById('canvas');
    return { width: canvas.width, height: canvas.height,
             data: canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data };
  }
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                         { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  return { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
}`;

// Compares two images in the page (a PNG Buffer, or null for the saver's
// canvas): the share of pixels with equal RGB; the lit-area overlap, the
// pixels lit in both over those lit in either; and the same overlap over 8×8
// blocks (a block is lit if any of its pixels is), which sees the same flame
// in two sparse images whose single points fall apart.
export async function compare(page, first, second) {
  return page.evaluate(async ([decodeSource, a, b]) => {
    const decode = eval(decodeSource);
    const [x, y] = [await decode(a), await decode(b)];
    if (x.width !== y.width || x.height !== y.height)
      return { sizes: [`${x.width}x${x.height}`, `${y.width}x${y.height}`] };
    const columns = Math.ceil(x.width / 8);
    const blocksX = new Uint8Array(columns * Math.ceil(x.height / 8));
    const blocksY = new Uint8Array(blocksX.length);
    let equal = 0, both = 0, either = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      const litX = x.data[i] | x.data[i + 1] | x.data[i + 2];
      const litY = y.data[i] | y.data[i + 1] | y.data[i + 2];
      if (x.data[i] === y.data[i] && x.data[i + 1] === y.data[i + 1] && x.data[i + 2] === y.data[i + 2]) equal++;
      if (litX && litY) both++;
      if (litX || litY) either++;
      const pixel = i / 4;
      const block = Math.floor(pixel / x.width / 8) * columns + Math.floor((pixel % x.width) / 8);
      if (litX) blocksX[block] = 1;
      if (litY) blocksY[block] = 1;
    }
    let blocksBoth = 0, blocksEither = 0;
    for (let i = 0; i < blocksX.length; i++) {
      blocksBoth += blocksX[i] & blocksY[i];
      blocksEither += blocksX[i] | blocksY[i];
    }
    return { equal: equal / (x.data.length / 4), overlap: either ? both / either : 1, lit: either,
             blockOverlap: blocksEither ? blocksBoth / blocksEither : 1 };
  }, [decodeInPage, first && first.toString('base64'), second && second.toString('base64')]);
}

// In the page: the canvas's lit pixels that are no colour of palette `index`
// (the palette table as a PNG), and how many pixels are lit.
export async function offPalette(page, palettesPng, index) {
  return page.evaluate(async ([decodeSource, png, row]) => {
    const decode = eval(decodeSource);
    const table = await decode(png);
    const colours = new Set();
    for (let entry = 0; entry < 256; entry++) {
      const i = (row * table.width + entry) * 4;
      colours.add((table.data[i] << 16) | (table.data[i + 1] << 8) | table.data[i + 2]);
    }
    const shown = await decode(null);
    let lit = 0, off = 0;
    for (let i = 0; i < shown.data.length; i += 4) {
      const colour = (shown.data[i] << 16) | (shown.data[i + 1] << 8) | shown.data[i + 2];
      if (colour === 0) continue;
      lit++;
      if (!colours.has(colour)) off++;
    }
    return { lit, off };
  }, [decodeInPage, palettesPng.toString('base64'), index]);
}
