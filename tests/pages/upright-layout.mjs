// Opens a gallery written with --upright in headless Chromium and checks with
// the browser's layout that every thumbnail's picture has the proportions its
// width and height attributes give it, so no portrait photo is squashed into
// a landscape box or shown on its side. A screenshot of the index goes to
// OUT-DIR.
//   node upright-layout.mjs GALLERY-DIR OUT-DIR
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { evaluate, load, runCheck } from './browser.mjs';

const [galleryDir, outDir] = process.argv.slice(2);
if (!galleryDir || !outDir) {
  console.error('usage: node upright-layout.mjs GALLERY-DIR OUT-DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const thumbnails = `(async () => {
  for (const image of document.images) {
    image.scrollIntoView();
    if (!image.complete) await new Promise((resolve) => { image.onload = image.onerror = resolve; });
  }
  window.scrollTo(0, 0);
  return [...document.querySelectorAll('main figure img')].map((i) => ({
    src: i.getAttribute('src'), naturalWidth: i.naturalWidth, naturalHeight: i.naturalHeight,
    width: Number(i.getAttribute('width')), height: Number(i.getAttribute('height')) }));
})()`;

runCheck('upright-layout', galleryDir, async ({ client, base }) => {
  const problems = [];
  await client.Page.enable();
  await client.Emulation.setDeviceMetricsOverride({ width: 1280, height: 800, deviceScaleFactor: 1, mobile: false });
  await load(client, `${base}index.html`);
  const images = await evaluate(client, thumbnails);
  let portraits = 0;
  for (const image of images) {
    if (!image.naturalWidth) {
      problems.push(`${image.src} does not load`);
      continue;
    }
    if (image.height > image.width) portraits += 1;
    const natural = image.naturalWidth / image.naturalHeight;
    const stated = image.width / image.height;
    if (Math.abs(natural - stated) > 0.02 * stated)
      problems.push(`${image.src}: shown ${image.naturalWidth}x${image.naturalHeight}, stated ${image.width}x${image.height}`);
  }
  if (portraits < 2) problems.push(`only ${portraits} portrait thumbnails, expected the two phone photos`);
  const { data } = await client.Page.captureScreenshot({ format: 'png' });
  writeFileSync(join(outDir, 'upright-index.png'), Buffer.from(data, 'base64'));
  return problems;
});
