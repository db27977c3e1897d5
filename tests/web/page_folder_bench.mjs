// The page's time to read a game's folder against the one file that holds
// its set-up, in headless Chromium: bench/page_folder.sh runs it (it is no
// test: `node --test` takes only *.test.mjs). Each time runs in the page
// from the change event of its input (or the drop) to the 128 rows shown,
// the page's own mark "velqora-shown" ending it; each figure is the median
// of fresh pages, the page files served over HTTP or opened from file://.
//
//   node page_folder_bench.mjs [RUNS]   (5 fresh pages a figure by default)
//
// VELQORA_BENCH_WORK names a folder to keep the inputs in.
//
// The inputs are made with the dump builder in a temporary folder:
// - a folder shaped like The Legend of Kyrandia's: 231 files, 13 PAK
//   archives of 300 members in all, some 7 MB, the set-up in the XMIDI
//   member INTRO.XMI of one archive, songs that only point at timbres in
//   the others; against INTRO.XMI chosen alone;
// - a Sierra SCI0 game of 40 files, 2.4 MB, patch 1 LZW-packed in its
//   volume; against the same patch resource as PATCH.001.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {
  buildDump, checkSetUp, fileUrl, launchBrowser, root, startServer, tempDir,
} from './support.mjs';

const runs = Number(process.argv[2] || 5);

// The same bytes every run: a small linear congruential generator.
function noise(seed) {
  let state = seed >>> 0;
  return (size) => {
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i++) {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
      bytes[i] = state >>> 24;
    }
    return bytes;
  };
}

// The set-up as Kyrandia's INTRO.XMI holds it: a song of SysEx events.
const setupSong = fs.readFileSync(path.join(root, 'tests/golden/dumps/xmi_miles_setup.dump'),
                                  'utf8').split('\n').filter((l) => l && !l.startsWith('#'));

function kyrandiaScript() {
  const lines = ['folder'];
  const random = noise(28);
  let members = 0;
  for (let a = 0; a < 13; a++) {
    lines.push(`file ${['INTRO', 'KYRA1', 'KYRA2', 'KYRA3', 'KYRA4', 'KYRA5', 'SOUND',
      'MAIN15', 'ALCHEMY', 'FOREST', 'CAVE', 'CASTLE', 'TEXT'][a]}.PAK`, 'pak');
    const count = a === 0 ? 20 : a <= 4 ? 24 : 23;
    for (let m = 0; m < count; m++, members++) {
      if (a === 0 && m === 3) {
        lines.push('member INTRO.XMI', ...setupSong);
        continue;
      }
      if (m % 6 === 1) {
        lines.push(`member SONG${a}_${m}.XMI`, 'xmi xdir', 'song', `timb 01 00 0${m % 10} 00`,
                   'note 0 60 90 3C 64', 'end-of-track 10');
        continue;
      }
      // Pictures, shapes and voices: kilobytes each, tens for some.
      const size = 2000 + random(2).readUInt16LE() % 30000;
      const head = [...random(4)].map((b) => b.toString(16).padStart(2, '0')).join(' ');
      lines.push(`member ${['ROOM', 'SHAPE', 'VOICE'][m % 3]}${m}.${['CPS', 'SHP', 'VOC'][m % 3]}`,
                 `raw ${head} ${(m * 37 % 256).toString(16).padStart(2, '0')}*${size}`);
    }
  }
  assert.equal(members, 300);
  return lines.join('\n') + '\n';
}

function buildKyrandia(work) {
  fs.writeFileSync(path.join(work, 'kyrandia.dump'), kyrandiaScript());
  const folder = buildDump(path.join(work, 'kyrandia.dump'), work, 'KYRANDIA');
  // The loose files: rooms, shapes, texts, some kilobytes each.
  const random = noise(1992);
  for (let k = 0; k < 218; k++) {
    const size = 1000 + random(2).readUInt16LE() % 16000;
    fs.writeFileSync(path.join(folder, `ROOM${String(k).padStart(3, '0')}.${
      ['CPS', 'SHP', 'EMC', 'DAT'][k % 4]}`), random(size));
  }
  // The set-up file alone, as the user would choose it.
  const song = ['xmi xdir', ...setupSong.slice(1)].join('\n') + '\n';
  fs.writeFileSync(path.join(work, 'intro.dump'), song);
  const file = buildDump(path.join(work, 'intro.dump'), work, 'INTRO.XMI');
  return { folder, file };
}

function buildSierra(work) {
  const patch = fs.readFileSync(path.join(root, 'tests/golden/dumps/game_sci0_lzw.dump'), 'utf8')
    .split('\n');
  const content = patch.slice(patch.findIndex((l) => l.startsWith('# Patch 1:')));
  fs.writeFileSync(path.join(work, 'sci0.dump'),
                   ['game sci0', 'patch-method lzw', 'patch-volume 1', 'filler 30', ...content]
                     .join('\n') + '\n');
  const folder = buildDump(path.join(work, 'sci0.dump'), work, 'SCI0GAME');
  // The game's other volumes, its interpreter and drivers: 40 files and
  // 2.4 MB in all, which the reader never opens.
  const random = noise(1988);
  const others = ['SCIV.EXE', 'SIERRA.EXE', 'INSTALL.EXE', 'RESOURCE.CFG', 'VERSION',
    'ADL.DRV', 'STD.DRV', 'JR.DRV', 'CMS.DRV', 'IBMKBD.DRV', 'IBMJOY.DRV', 'EGA320.DRV',
    'CGA320C.DRV', 'HERCMONO.DRV', 'TANDY.DRV', 'PCJR.DRV', 'README.TXT', 'INSTALL.HLP',
    'SIERRA.BAT'];
  const present = () => fs.readdirSync(folder);
  for (let k = 0; present().length < 40; k++) {
    const name = k < others.length ? others[k] : `RESOURCE.${String(k - others.length + 2)
      .padStart(3, '0')}`;
    fs.writeFileSync(path.join(folder, name), random(name.startsWith('RESOURCE.0') ? 0 : 3000));
  }
  const total = () => present().reduce((s, f) => s + fs.statSync(path.join(folder, f)).size, 0);
  const volumes = present().filter((f) => /^RESOURCE\.0\d\d$/.test(f) && f !== 'RESOURCE.001');
  const missing = 2_400_000 - total();
  for (const v of volumes) {
    fs.appendFileSync(path.join(folder, v), random(Math.floor(missing / volumes.length)));
  }
  fs.writeFileSync(path.join(work, 'patch.dump'),
                   content.join('\n').replace('sierra no-header', 'sierra header') + '\n');
  const file = buildDump(path.join(work, 'patch.dump'), work, 'PATCH.001');
  return { folder, file, files: present().length, bytes: total() };
}

// Run in each page before its scripts: notes when the choice's change event
// (or a drop) reaches the document, before the page's own listeners.
function markChoice() {
  const mark = () => { window.velqoraChoice = performance.now(); };
  document.addEventListener('change', mark, true);
  document.addEventListener('drop', mark, true);
}

// Drops a file or folder of the disk onto the page as the browser's own
// drag and drop does.
async function drop(page, context, file) {
  const session = await context.newCDPSession(page);
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', {
      type, x: 50, y: 50, data: { items: [], files: [file], dragOperationsMask: 1 },
    });
  }
  await session.detach();
}

// One fresh page, one choice: the time in the page from the choice to the
// rows shown.
async function timeOnce(browser, url, act) {
  const page = await browser.context.newPage();
  await page.addInitScript(markChoice);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await act(page);
  await page.waitForFunction(() => window.velqoraChoice !== undefined &&
    ['written', 'refused', 'failed'].includes(document.body.dataset.state));
  // A page that fails (as earlier pages did with a folder dropped onto the
  // page opened from disk) counts as no time.
  if (await page.evaluate(() => document.body.dataset.state) !== 'written') {
    console.error(`failed: ${await page.textContent('#error')}`);
    await page.close();
    return NaN;
  }
  const ms = await page.evaluate(() => {
    const shown = performance.getEntriesByName('velqora-shown').at(-1);
    if (document.querySelectorAll('#patches tbody tr').length !== 128) return NaN;
    return shown.startTime + shown.duration - window.velqoraChoice;
  });
  assert.deepEqual(errors, []);
  await page.close();
  return ms;
}

// NaN when any page failed.
function median(values) {
  if (values.some((v) => !Number.isFinite(v))) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const shown = (ms) => (Number.isFinite(ms) ? `${ms.toFixed(1)} ms` : 'fails');
const ratio = (a, b) => (Number.isFinite(a) ? (a / b).toFixed(2) : '-');

checkSetUp();
// VELQORA_BENCH_WORK keeps the inputs in a folder of one's own, to look at.
const kept = process.env.VELQORA_BENCH_WORK;
const work = kept ? fs.mkdtempSync(path.join(kept, 'page-folder-')) : tempDir();
const server = await startServer();
const browser = await launchBrowser();
try {
  const kyrandia = buildKyrandia(work);
  const sierra = buildSierra(work);
  const count = (folder) => {
    let files = 0;
    let bytes = 0;
    const walk = (dir) => {
      for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
        if (e.isDirectory()) walk(path.join(dir, e.name));
        else { files++; bytes += fs.statSync(path.join(dir, e.name)).size; }
      }
    };
    walk(folder);
    return `${files} files, ${(bytes / 1e6).toFixed(1)} MB`;
  };
  const cases = [
    { name: `Kyrandia-shaped folder (${count(kyrandia.folder)}, 13 PAK archives)`,
      folder: (p) => p.setInputFiles('#folder-input', kyrandia.folder),
      drop: (p) => drop(p, browser.context, kyrandia.folder),
      fileName: 'INTRO.XMI', file: (p) => p.setInputFiles('#dump-input', kyrandia.file) },
    { name: `Sierra SCI0 folder (${count(sierra.folder)}, LZW-packed patch)`,
      folder: (p) => p.setInputFiles('#folder-input', sierra.folder),
      drop: (p) => drop(p, browser.context, sierra.folder),
      fileName: 'PATCH.001', file: (p) => p.setInputFiles('#dump-input', sierra.file) },
  ];
  console.log(`Median of ${runs} fresh pages, from the change event (or the drop) to ` +
              'the 128 rows, in the page:\n');
  console.log('| page from | input | folder chosen | folder dropped | its file chosen alone | ' +
              'chosen / file | dropped / file | goal |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const [where, url] of [['HTTP', server.url], ['file://', fileUrl()]]) {
    for (const c of cases) {
      const times = { folder: [], drop: [], file: [] };
      // Taking turns, so that a busy moment of the machine falls on all.
      for (let r = 0; r < runs; r++) {
        for (const what of ['folder', 'drop', 'file']) {
          times[what].push(await timeOnce(browser, url, c[what]));
        }
      }
      const [folder, drop, file] = ['folder', 'drop', 'file'].map((w) => median(times[w]));
      const met = folder <= 2 * file ? 'met' : 'missed';
      console.log(`| ${where} | ${c.name} | ${shown(folder)} | ${shown(drop)} | ` +
                  `${c.fileName} ${shown(file)} | ${ratio(folder, file)} | ` +
                  `${ratio(drop, file)} | <= 2 (${met}) |`);
    }
  }
} finally {
  await browser.close();
  await server.close();
  if (!kept) fs.rmSync(work, { recursive: true, force: true });
}
