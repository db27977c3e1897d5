// What the browser tests share: where the page and the programs are, the
// browser of the engine the run is for, a static server on the loopback
// address, and the command line run on the same file for comparison.
//
// Environment:
//   VELQORA_WEB_PAGE  the built page's folder (default: build-web-out/ at
//                     the top of the clone, as .ci/run builds it)
//   VELQORA_BINARY    the native velqora program (default: build/velqora)
//   VELQORA_MKDUMP    the dump builder (default: velqora_mkdump beside it)
//   VELQORA_WEB_ENGINE  chromium (the default), firefox or webkit
//   VELQORA_CHROMIUM, VELQORA_FIREFOX, VELQORA_MINIBROWSER  each engine's
//                     browser (default: Debian's /usr/bin/chromium,
//                     /usr/lib/firefox-esr/firefox-esr and WebKitGTK's
//                     MiniBrowser)
//   VELQORA_EMULATOR_STAND_IN  the build's mt32emu_stand_in.js, for
//                     emulator_sound.test.mjs (default: the one in
//                     build-web/emulator/, as scripts/build-web.sh leaves it)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { cannot, engineName, launch } from './engines/engine.mjs';

export { cannot, engineName };

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const pageDir = path.resolve(
  process.env.VELQORA_WEB_PAGE || path.join(root, 'build-web-out'));
export const binary = path.resolve(
  process.env.VELQORA_BINARY || path.join(root, 'build/velqora'));
export const mkdump = path.resolve(
  process.env.VELQORA_MKDUMP || path.join(path.dirname(binary), 'velqora_mkdump'));

// The page's files: all that it requests when it loads.
export const pageFiles = ['index.html', 'page.js', 'velqora.js'];
// The emulator, which it requests only when asked.
export const emulatorFile = 'mt32emu.js';

export function checkSetUp() {
  for (const f of pageFiles) {
    if (!fs.existsSync(path.join(pageDir, f))) {
      throw new Error(`no ${f} in ${pageDir}: run scripts/build-web.sh first ` +
                      '(or set VELQORA_WEB_PAGE)');
    }
  }
  for (const p of [binary, mkdump]) {
    if (!fs.existsSync(p)) {
      throw new Error(`${p} not found: build the native program first ` +
                      '(or set VELQORA_BINARY / VELQORA_MKDUMP)');
    }
  }
}

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'velqora-web-'));
}

// A browser of its own for each test file, of the engine the run is for
// (engines/engine.mjs), with a fresh profile that is removed afterwards:
// launchBrowser(options) gives {context, close()}.
export { launch as launchBrowser };

// Serves the page's folder on 127.0.0.1 and notes every path asked for.
export async function startServer() {
  const asked = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    asked.push(url.pathname);
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    if (!pageFiles.includes(name) && name !== emulatorFile) {
      response.writeHead(404).end();
      return;
    }
    const type = name.endsWith('.html') ? 'text/html; charset=utf-8'
                                        : 'text/javascript; charset=utf-8';
    response.writeHead(200, { 'content-type': type });
    response.end(fs.readFileSync(path.join(pageDir, name)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    asked,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// For a test file: before its tests, a work folder, the page's server and a
// browser, in `shared`; after them, all three gone.
export function sharedFixtures(before, after) {
  const shared = {};
  before(async () => {
    checkSetUp();
    shared.work = tempDir();
    shared.server = await startServer();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
    if (shared.work) fs.rmSync(shared.work, { recursive: true, force: true });
  });
  return shared;
}

// The URL of the page opened as a local file.
export function fileUrl() {
  return 'file://' + path.join(pageDir, 'index.html');
}

// Compiles a dump script of the project's dump builder into `folder/name`: a
// file, or a game's folder for a game script.
export function buildDump(script, folder, name) {
  const out = path.join(folder, name);
  const run = spawnSync(mkdump, [script, out], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`velqora_mkdump ${script}: ${run.stderr}`);
  return out;
}

// `velqora --device-names <name> <stem>` in a fresh folder holding only the
// dump as `name`: what the command line prints and writes for that file,
// its .INS named as the page's is, by what the device plays.
export function runCommandLine(dumpBytes, name, stem) {
  const folder = tempDir();
  try {
    fs.writeFileSync(path.join(folder, name), dumpBytes);
    const run = spawnSync(binary, ['--device-names', name, stem], { cwd: folder });
    const insPath = path.join(folder, stem + '.INS');
    return {
      status: run.status,
      stdout: run.stdout.toString('latin1'),
      stderr: run.stderr.toString('latin1'),
      ins: fs.existsSync(insPath) ? fs.readFileSync(insPath) : null,
    };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// `velqora ...args <name> <output>` in a fresh folder holding only the dump
// as `name`: the bytes of the file it writes, or null.
export function commandLineFile(dumpBytes, name, args, output) {
  const folder = tempDir();
  try {
    fs.writeFileSync(path.join(folder, name), dumpBytes);
    spawnSync(binary, [...args, name, output], { cwd: folder });
    const written = path.join(folder, output);
    return fs.existsSync(written) ? fs.readFileSync(written) : null;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The command line's table of formats as its help lists them: each format's
// name and the programs that read it ("Cakewalk, SONAR, ...").
export function commandLineFormats() {
  const lines = spawnSync(binary, ['--help'], { encoding: 'utf8' }).stdout.split('\n');
  const formats = [];
  for (let i = lines.indexOf('Formats:') + 2; /^ +for /.test(lines[i + 1] ?? ''); i += 2) {
    formats.push({ name: lines[i].trim().split(/ +/)[0],
                   readers: lines[i + 1].trim().slice('for '.length) });
  }
  return formats;
}

// The patch names of a definition, from its lines "k=name".
export function insPatchNames(ins) {
  const lines = ins.toString('latin1').split('\r\n');
  const start = lines.indexOf('.Patch Names');
  const names = [];
  for (const line of lines.slice(start)) {
    const prefix = `${names.length}=`;
    if (names.length < 128 && line.startsWith(prefix)) {
      names.push(line.slice(prefix.length));
    }
  }
  return names;
}

// The names of #patches rows as a --drums .INS writes them: a blank name
// of a memory timbre shows as "(M12 empty)".
export function namesAsDrumsIns(rows) {
  return rows.map(([, name, source]) => (name.trim() === '' && /^memory \d+$/.test(source)
    ? `(M${source.slice('memory '.length)} empty)` : name));
}

// `velqora ...args <folder's name> <output>` run beside the game's folder,
// the output written into a fresh folder: what it prints, and the bytes of
// the file it writes, or null.
export function commandLineOnFolder(folder, args, output) {
  const out = tempDir();
  try {
    const run = spawnSync(binary, [...args, path.basename(folder), path.join(out, output)],
                          { cwd: path.dirname(folder) });
    const written = path.join(out, output);
    return {
      status: run.status,
      stdout: run.stdout.toString('latin1'),
      stderr: run.stderr.toString('latin1'),
      file: fs.existsSync(written) ? fs.readFileSync(written) : null,
    };
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

// Does `act` and waits until the page has shown the result of the choice
// it makes (its measure "velqora-shown" is taken once per choice); gives the
// page's state then.
async function shownAfter(page, act) {
  const shown = () => performance.getEntriesByName('velqora-shown').length;
  const before = await page.evaluate(shown);
  await act();
  await page.waitForFunction(
    ([count]) => performance.getEntriesByName('velqora-shown').length > count,
    [before]);
  return page.evaluate(() => document.body.dataset.state);
}

// Chooses a file on the page (a path, or {name, buffer}); gives the page's
// state once its result is shown.
export function choose(page, file) {
  const payload = typeof file === 'string'
    ? file
    : { name: file.name, mimeType: 'application/octet-stream', buffer: file.buffer };
  return shownAfter(page, () => page.setInputFiles('#dump-input', payload));
}

// Chooses a folder with the page's directory picker.
export function chooseFolder(page, folder) {
  return shownAfter(page, () => page.setInputFiles('#folder-input', folder));
}

// Drops a file or folder of the disk onto the page as the browser's own drag
// and drop does (a folder arrives as a directory entry).
// Only Chromium's driver can (cannot.dropFromDisk).
export function dropPath(page, context, file) {
  if (cannot.dropFromDisk) throw new Error(`${engineName}: ${cannot.dropFromDisk}`);
  return shownAfter(page, async () => {
    const session = await context.newCDPSession(page);
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await session.send('Input.dispatchDragEvent', {
        type, x: 50, y: 50,
        data: { items: [], files: [file], dragOperationsMask: 1 },
      });
    }
    await session.detach();
  });
}

// Run in a page before its scripts: notes in window.velqoraReads every read
// the page starts of a chosen file's bytes, as {name, start, end}: the
// slices it takes, or the whole file.
export function recordReads() {
  window.velqoraReads = [];
  const note = (file, start, end) => window.velqoraReads.push(
    { name: file.name, start, end });
  const slice = Blob.prototype.slice;
  Blob.prototype.slice = function (start = 0, end = this.size, type) {
    if (this instanceof File) note(this, start, Math.min(end, this.size));
    return slice.call(this, start, end, type);
  };
  for (const method of ['arrayBuffer', 'bytes', 'stream', 'text']) {
    const whole = Blob.prototype[method];
    if (!whole) continue;
    Blob.prototype[method] = function (...args) {
      if (this instanceof File) note(this, 0, this.size);
      return whole.apply(this, args);
    };
  }
}

// The glue called directly in the page, as page.js calls it: the parsed JSON
// result for the dump's bytes and a file name (a text, or bytes that no
// browser file name can hold).
export function coreResult(page, dumpBytes, name) {
  return page.evaluate(async ({ dump, name }) => {
    const bytes = typeof name === 'string' ? [...new TextEncoder().encode(name)] : name;
    const m = await createVelqora();
    const d = m._malloc(Math.max(dump.length, 1));
    const n = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(dump, d);
    m.HEAPU8.set(bytes, n);
    const p = m._velqora_web_convert(d, dump.length, n, bytes.length, 0);
    const text = m.UTF8ToString(p);
    m._velqora_web_free(p);
    m._free(d);
    m._free(n);
    return JSON.parse(text);
  }, { dump: [...dumpBytes], name });
}

// The programs of "Your sequencer" as the table gives them: each reader of a
// format once, in the table's order.
export function tablePrograms(formats) {
  return [...new Set(formats.filter((f) => !f.setup)
    .flatMap((f) => f.readers.split(', ')))];
}

// The rows of #patches as [number, name, source] texts.
export function patchRows(page) {
  return page.$$eval('#patches tbody tr', (rows) =>
    rows.map((r) => Array.from(r.cells, (c) => c.textContent)));
}

// What the page says about its input, in the order of the command line's
// standard error: the notes about the dump.
export function pageNotes(page) {
  return page.evaluate(() => [...document.querySelectorAll('#notes li')]
    .map((li) => li.textContent));
}

// Chromium stops a page's downloads when many start close together (some
// ten within a second): each page's downloads are kept this far apart.
const downloadSpacingMs = 250;
const lastDownload = new WeakMap();

// The WCAG violations axe-core finds in the page, one line each.
export async function axeViolations(page) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  return page.evaluate(async () => (await window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
  })).violations.map((v) => `${v.id}: ${v.nodes.length} (${v.nodes[0].target})`));
}

// Clicks (or presses Enter on) a download button; gives the file's name
// and bytes.
export async function download(page, selector, { keyboard = false } = {}) {
  const wait = (lastDownload.get(page) ?? -Infinity) + downloadSpacingMs -
               performance.now();
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
  lastDownload.set(page, performance.now());
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    keyboard ? page.keyboard.press('Enter') : page.click(selector),
  ]);
  const chunks = [];
  for await (const chunk of await file.createReadStream()) chunks.push(chunk);
  return { name: file.suggestedFilename(), bytes: Buffer.concat(chunks) };
}
