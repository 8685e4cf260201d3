// Serves a written gallery with Python's plain HTTP server, which sends no
// character set, opens its index page in headless Chromium and checks that
// the browser reads the page as UTF-8: every thumbnail loads and the
// non-ASCII name given appears in an alt text exactly.
//   node served-names.mjs GALLERY-DIR NAME
import { evaluate, load, runCheck } from './browser.mjs';

const [galleryDir, expectedName] = process.argv.slice(2);
if (!galleryDir || !expectedName) {
  console.error('usage: node served-names.mjs GALLERY-DIR NAME');
  process.exit(2);
}

runCheck('served-names', galleryDir, async ({ client, base }) => {
  await client.Page.enable();
  await load(client, `${base}index.html`);
  // Thumbnails the page loads lazily are brought into view first.
  const page = await evaluate(client, `(async () => {
    for (const image of document.images) {
      image.scrollIntoView();
      if (!image.complete) await new Promise((resolve) => { image.onload = image.onerror = resolve; });
    }
    return { charset: document.characterSet,
             images: [...document.images].map((i) => ({ alt: i.alt, loaded: i.complete && i.naturalWidth > 0 })) };
  })()`);

  const problems = [];
  if (page.charset !== 'UTF-8') problems.push(`read as ${page.charset}`);
  if (page.images.length === 0) problems.push('no images');
  for (const image of page.images) if (!image.loaded) problems.push(`not loaded: ${image.alt}`);
  if (!page.images.some((image) => image.alt.includes(expectedName)))
    problems.push(`no alt text holds ${expectedName}: ${page.images.map((i) => i.alt).join(' | ')}`);
  return problems;
});
