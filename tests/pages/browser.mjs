// A written gallery served by Python's plain HTTP server, which sends no
// character set, and a headless Chromium driven through the DevTools
// protocol. Both end, with their helper processes, before the check reports.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import CDP from 'chrome-remote-interface';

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

// Each child leads a process group of its own, so the browser's helper
// processes end with it. Its profile can go once they have stopped writing;
// a profile that cannot be removed is left behind, not a failed check.
async function cleanUp(children, profile, name) {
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
    console.error(`${name}: left ${profile} behind: ${error.message}`);
  }
}

async function openBrowser(galleryDir, children, profile) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', galleryDir],
    { detached: true });
  children.push(server);
  const port = await firstMatch(server, 'stdout', /port (\d+)/, 'the HTTP server');

  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--hide-scrollbars', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = spawn(process.env.CHROMIUM || 'chromium', [...flags, 'about:blank'], { detached: true });
  children.push(browser);
  const socket = await firstMatch(browser, 'stderr', /DevTools listening on (ws:\/\/\S+)/, 'Chromium');
  const client = await CDP({ target: (targets) => targets.find((t) => t.type === 'page'), port: new URL(socket).port });
  return { client, base: `http://127.0.0.1:${port}/` };
}

// Runs check({ client, base }) against the served gallery; it returns the
// problems found. Prints them under name and ends the process: 0 when none.
export function runCheck(name, galleryDir, check) {
  const children = [];
  const profile = mkdtempSync(join(tmpdir(), 'kavel-chromium-'));
  const finish = async (problems) => {
    await cleanUp(children, profile, name);
    for (const problem of problems) console.error(`${name}: ${problem}`);
    process.exit(problems.length ? 1 : 0);
  };
  openBrowser(galleryDir, children, profile)
    .then(async (session) => {
      try {
        return await check(session);
      } finally {
        await session.client.Browser.close().catch(() => {});
        await session.client.close().catch(() => {});
      }
    })
    .then(finish, (error) => finish([error.message]));
}

// Navigates and waits for the load event.
export async function load(client, url) {
  const loaded = client.Page.loadEventFired();
  await client.Page.navigate({ url });
  await loaded;
}

// The value of a page expression; promises are awaited.
export async function evaluate(client, expression) {
  const { result, exceptionDetails } = await client.Runtime.evaluate({ expression, returnByValue: true,
    awaitPromise: true });
  if (exceptionDetails) throw new Error(`${expression.slice(0, 60)}…: ${exceptionDetails.exception?.description}`);
  return result.value;
}
