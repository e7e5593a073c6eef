// The pictures of the cross-promotion lists: an app icon and a full-screen
// notice picture per app, drawn in the app's colour on first request and kept.
// Only names made here are served; a request never reaches the file system.
import { encodePng } from './png.js';

export const ICON_SIZE = 128;
export const NOTICE_WIDTH = 720;
export const NOTICE_HEIGHT = 1200;

function parseColor(hex) {
  const m = /^#([0-9a-f]{6})$/i.exec(hex ?? '');
  const v = m ? parseInt(m[1], 16) : 0x4a90d9;
  return [(v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff];
}

const mix = (a, b, t) => Math.round(a + (b - a) * t);
const mixColor = (c1, c2, t) => c1.map((v, i) => mix(v, c2[i], t));
const WHITE = [255, 255, 255];

function canvas(width, height) {
  const pixels = Buffer.alloc(width * height * 4);
  return {
    width,
    height,
    pixels,
    set(x, y, [r, g, b], a = 255) {
      const i = (y * width + x) * 4;
      pixels[i] = r;
      pixels[i + 1] = g;
      pixels[i + 2] = b;
      pixels[i + 3] = a;
    },
  };
}

// Inside a rectangle with rounded corners of radius r?
function inRoundedRect(x, y, left, top, right, bottom, r) {
  if (x < left || x >= right || y < top || y >= bottom) return false;
  const cx = Math.min(Math.max(x, left + r), right - r - 1);
  const cy = Math.min(Math.max(y, top + r), bottom - r - 1);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

export function drawIcon(hex) {
  const base = parseColor(hex);
  const c = canvas(ICON_SIZE, ICON_SIZE);
  const mid = ICON_SIZE / 2;
  for (let y = 0; y < ICON_SIZE; y++) {
    for (let x = 0; x < ICON_SIZE; x++) {
      if (!inRoundedRect(x, y, 0, 0, ICON_SIZE, ICON_SIZE, 24)) continue; // transparent corner
      const d = Math.hypot(x - mid, y - mid);
      if (d < 30) c.set(x, y, WHITE);
      else if (d < 40) c.set(x, y, mixColor(base, WHITE, 0.5));
      else c.set(x, y, mixColor(base, [0, 0, 0], (y / ICON_SIZE) * 0.25));
    }
  }
  return encodePng(c.width, c.height, c.pixels);
}

export function drawNotice(hex) {
  const base = parseColor(hex);
  const c = canvas(NOTICE_WIDTH, NOTICE_HEIGHT);
  for (let y = 0; y < NOTICE_HEIGHT; y++) {
    const row = mixColor(base, WHITE, (y / NOTICE_HEIGHT) * 0.6);
    for (let x = 0; x < NOTICE_WIDTH; x++) {
      if (inRoundedRect(x, y, 80, 300, 640, 900, 40)) {
        // a white card with three bars in the app's colour
        const bar = [380, 500, 620].some((top) => y >= top && y < top + 60 && x >= 140 && x < 580);
        c.set(x, y, bar ? base : WHITE);
      } else {
        c.set(x, y, row);
      }
    }
  }
  return encodePng(c.width, c.height, c.pixels);
}

/** A registry of named pictures, drawn lazily. */
export function createPictureShelf() {
  const recipes = new Map();
  const drawn = new Map();
  return {
    addIcon: (name, hex) => recipes.set(name, () => drawIcon(hex)),
    addNotice: (name, hex) => recipes.set(name, () => drawNotice(hex)),
    has: (name) => recipes.has(name),
    get(name) {
      if (!recipes.has(name)) return null;
      if (!drawn.has(name)) drawn.set(name, recipes.get(name)());
      return drawn.get(name);
    },
  };
}
