// Serves a written gallery with Python's plain HTTP server, which sends no
// character set, opens its index page in headless Chromium and checks that
// the browser reads the page as UTF-8: every thumbnail loads and the
// non-ASCII name given appears in an alt text exactly.
//   node served-names.mjs GALLERY-DIR NAME
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import CDP from 'chrome-remote-interface';

const [galleryDir, expectedName] = process.argv.slice(2);
if (!galleryDir || !expectedName) {
  console.error('usage: node served-names.mjs GALLERY-DIR NAME');
  process.exit(2);
}

// Resolves with the first match of pattern in what the child writes.
function firstMatch(child, stream, pattern, what) {
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${seen}`)), 30000);
    child[stream].on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(pattern);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`${what} ended with ${code}: ${seen}`)));
  });
}

const children = [];
const profile = mkdtempSync(join(tmpdir(), 'kavel-chromium-'));
// Each child leads a process group of its own, so the browser's helper
// processes end with it. Its profile can go once they have stopped writing;
// a profile that cannot be removed is left behind, not a failed check.
async function cleanUp() {
  await Promise.all(children.map((child) => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.on('exit', resolve);
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      child.kill('SIGKILL');
    }
  })));
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch (error) {
    console.error(`served-names: left ${profile} behind: ${error.message}`);
  }
}

async function main() {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', galleryDir],
    { detached: true });
  children.push(server);
  const port = await firstMatch(server, 'stdout', /port (\d+)/, 'the HTTP server');

  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--remote-debugging-port=0', `--user-data-dir=${profile}`];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = spawn(process.env.CHROMIUM || 'chromium', [...flags, 'about:blank'], { detached: true });
  children.push(browser);
  const socket = await firstMatch(browser, 'stderr', /DevTools listening on (ws:\/\/\S+)/, 'Chromium');

  const client = await CDP({ target: (targets) => targets.find((t) => t.type === 'page'), port: new URL(socket).port });
  const { Page, Runtime } = client;
  await Page.enable();
  const loaded = Page.loadEventFired();
  await Page.navigate({ url: `http://127.0.0.1:${port}/index.html` });
  await loaded;
  const { result } = await Runtime.evaluate({
    returnByValue: true,
    expression: `({ charset: document.characterSet,
                    images: [...document.images].map((i) => ({ alt: i.alt, loaded: i.complete && i.naturalWidth > 0 })) })`,
  });
  await client.Browser.close();
  await client.close();

  const page = result.value;
  const problems = [];
  if (page.charset !== 'UTF-8') problems.push(`read as ${page.charset}`);
  if (page.images.length === 0) problems.push('no images');
  for (const image of page.images) if (!image.loaded) problems.push(`not loaded: ${image.alt}`);
  if (!page.images.some((image) => image.alt.includes(expectedName)))
    problems.push(`no alt text holds ${expectedName}: ${page.images.map((i) => i.alt).join(' | ')}`);
  return problems;
}

main().then(async (problems) => {
  await cleanUp();
  for (const problem of problems) console.error(`served-names: ${problem}`);
  process.exit(problems.length ? 1 : 0);
}, async (error) => {
  await cleanUp();
  console.error(`served-names: ${error.message}`);
  process.exit(1);
});
