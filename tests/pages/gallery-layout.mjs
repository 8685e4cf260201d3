// Opens a gallery written with the responsive profile in headless Chromium on
// a desktop screen and on a phone, and checks it with the browser's own
// layout: nothing scrolls sideways, the thumbnails stand side by side (at
// least five on the desktop, two on the phone), every image loads, every
// thumbnail's link finds its slide, the arrow keys walk the slides, and
// axe-core finds nothing serious or critical; the phone's dense screen
// takes the double-size thumbnails. Screenshots of the index and a
// slide in the light and the dark look go to OUT-DIR.
//   node gallery-layout.mjs GALLERY-DIR OUT-DIR
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { evaluate, load, runCheck } from './browser.mjs';

const [galleryDir, outDir] = process.argv.slice(2);
if (!galleryDir || !outDir) {
  console.error('usage: node gallery-layout.mjs GALLERY-DIR OUT-DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const screens = [
  { name: 'desktop', width: 1280, height: 800, deviceScaleFactor: 1, mobile: false, sideBySide: 5 },
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 3, mobile: true, sideBySide: 2 },
];

// Scrolls every image into view, so lazy ones load, and reports the page's
// width, the images and the thumbnails of the first row.
const layoutOfPage = `(async () => {
  for (const image of document.images) {
    image.scrollIntoView();
    if (!image.complete) await new Promise((resolve) => { image.onload = image.onerror = resolve; });
  }
  window.scrollTo(0, 0);
  const thumbnails = [...document.querySelectorAll('main figure img')];
  const firstTop = thumbnails.length ? thumbnails[0].getBoundingClientRect().top : 0;
  return {
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
    firstRow: thumbnails.filter((i) => Math.abs(i.getBoundingClientRect().top - firstTop) < 1).length,
    images: [...document.images].map((i) => ({ src: i.currentSrc || i.src, loaded: i.complete && i.naturalWidth > 0,
                                               width: i.getAttribute('width'), height: i.getAttribute('height') })),
  };
})()`;

const slideLinksResolve = `(async () => {
  const links = [...document.querySelectorAll('main figure a')].map((a) => a.href);
  const missing = [];
  for (const link of links) if (!(await fetch(link, { method: 'HEAD' })).ok) missing.push(link);
  return { links, missing };
})()`;

const axeViolations = `axe.run(document, { resultTypes: ['violations'] }).then((results) =>
  results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.map((n) => n.target.join(' ')).join(', ')))`;

async function screenshot(client, file) {
  const { data } = await client.Page.captureScreenshot({ format: 'png' });
  writeFileSync(join(outDir, file), Buffer.from(data, 'base64'));
}

async function pageProblems(client, what, screen) {
  const problems = [];
  const layout = await evaluate(client, layoutOfPage);
  if (layout.scrollWidth > layout.innerWidth)
    problems.push(`${what}: scrolls sideways, ${layout.scrollWidth} px in ${layout.innerWidth}`);
  for (const image of layout.images) {
    if (!image.loaded) problems.push(`${what}: not loaded: ${image.src}`);
    if (!image.width || !image.height) problems.push(`${what}: no width or height: ${image.src}`);
  }
  if (layout.images.length === 0) problems.push(`${what}: no images`);
  await evaluate(client, axeSource);
  for (const violation of await evaluate(client, axeViolations)) problems.push(`${what}: axe: ${violation}`);
  console.log(`${what}: ${layout.scrollWidth} of ${layout.innerWidth} px wide, ${layout.images.length} images`
    + (layout.firstRow ? `, ${layout.firstRow} in the first row` : ''));
  if (what.startsWith('index') && layout.firstRow < screen.sideBySide)
    problems.push(`${what}: ${layout.firstRow} thumbnails side by side, at least ${screen.sideBySide} wanted`);
  // A dense screen takes the double-size thumbnails, which every sample photo is large enough for.
  if (what.startsWith('index') && screen.deviceScaleFactor > 1)
    for (const image of layout.images)
      if (!decodeURIComponent(image.src).includes('_2x_')) problems.push(`${what}: ${image.src} is no double-size thumbnail`);
  return problems;
}

// Presses a key and waits for the page it leads to.
async function press(client, key, code) {
  const loaded = client.Page.loadEventFired();
  for (const type of ['keyDown', 'keyUp'])
    await client.Input.dispatchKeyEvent({ type, key, code, windowsVirtualKeyCode: code === 'ArrowLeft' ? 37 : 39 });
  await loaded;
  return evaluate(client, 'location.pathname');
}

runCheck('gallery-layout', galleryDir, async ({ client, base }) => {
  const { Page, Emulation } = client;
  await Page.enable();
  const problems = [];
  for (const screen of screens) {
    await Emulation.setDeviceMetricsOverride(screen);
    for (const look of ['light', 'dark']) {
      await Emulation.setEmulatedMedia({ features: [{ name: 'prefers-color-scheme', value: look }] });
      await load(client, `${base}index.html`);
      problems.push(...await pageProblems(client, `index ${screen.name} ${look}`, screen));
      await screenshot(client, `index-${screen.name}-${look}.png`);
      if (screen.mobile || look === 'dark') continue;
      const { links, missing } = await evaluate(client, slideLinksResolve);
      if (links.length === 0) problems.push('index: no thumbnail links to a slide');
      for (const link of missing) problems.push(`index: the slide ${link} is missing`);
    }
    for (const look of ['light', 'dark']) {
      await Emulation.setEmulatedMedia({ features: [{ name: 'prefers-color-scheme', value: look }] });
      await load(client, `${base}slide002.html`);
      problems.push(...await pageProblems(client, `slide ${screen.name} ${look}`, screen));
      await screenshot(client, `slide-${screen.name}-${look}.png`);
    }
  }
  const back = await evaluate(client, `document.querySelector('footer a').getAttribute('href')`);
  if (back !== 'index.html#image_2') problems.push(`slide 2 leads back to ${back}`);
  const next = await press(client, 'ArrowRight', 'ArrowRight');
  if (next !== '/slide003.html') problems.push(`→ on slide 2 went to ${next}`);
  const previous = await press(client, 'ArrowLeft', 'ArrowLeft');
  if (previous !== '/slide002.html') problems.push(`← on slide 3 went to ${previous}`);
  return problems;
});
