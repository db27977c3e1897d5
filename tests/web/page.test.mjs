// The web page in the engine of the run (engines/engine.mjs), against the
// command-line program run on the same files: the page must show and give
// exactly what `velqora` writes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  binary, buildDump, checkSetUp, choose, chooseFolder, commandLineFile, commandLineFormats,
  commandLineOnFolder, coreResult, download, dropPath, fileUrl, insPatchNames, namesAsDrumsIns,
  pageNotes,
  launchBrowser, pageDir, pageFiles, patchRows, recordReads, root, runCommandLine,
  startServer, tablePrograms, tempDir, cannot, engineName,
} from './support.mjs';

const demoPath = path.join(root, 'examples/demo.syx');
const demoBytes = fs.readFileSync(demoPath);
const dumpsDir = path.join(root, 'tests/golden/dumps');

let browser;
let server;
let work;

before(async () => {
  checkSetUp();
  work = tempDir();
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// A page served over HTTP that records every request it makes (and with
// `reads`, every read of a chosen file: see recordReads).
async function openPage(url = server.url, { reads = false } = {}) {
  const page = await browser.context.newPage();
  if (reads) await page.addInitScript(recordReads);
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return { page, requests, errors };
}

// Requests outside the page's own files (blob: URLs are the downloads, made
// in the page).
function foreignRequests(requests, base) {
  const own = new Set(pageFiles.map((f) => new URL(f, base).href));
  own.add(new URL('.', base).href);
  return requests.filter((u) => !own.has(u) && !u.startsWith('blob:'));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

describe('a typical dump (examples/demo.syx)', () => {
  test('shows the 128 names, and the .INS is the command line\'s, byte for byte', async (t) => {
    const cli = runCommandLine(demoBytes, 'demo.syx', 'demo');
    assert.equal(cli.status, 0);
    const { page, requests, errors } = await openPage();

    const start = performance.now();
    assert.equal(await choose(page, demoPath), 'written');
    await page.waitForFunction(
      () => document.querySelectorAll('#patches tbody tr').length === 128);
    const firstMs = performance.now() - start;

    // The names of what the device plays, as the command line's --drums
    // .INS has them, and its --device-names .INS; its classic .INS alone
    // names otherwise.
    const rows = await patchRows(page);
    assert.deepEqual(rows.map((r) => r[0]),
                     Array.from({ length: 128 }, (_, k) => String(k)));
    const played = insPatchNames(
      commandLineFile(demoBytes, 'demo.syx', ['--drums'], 'played.INS'));
    assert.deepEqual(namesAsDrumsIns(rows), played);
    assert.deepEqual(insPatchNames(cli.ins), rows.map((r) => r[1]));
    const classic = commandLineFile(demoBytes, 'demo.syx', [], 'classic.INS');
    assert.notDeepEqual(insPatchNames(classic), insPatchNames(cli.ins));
    assert.equal(await page.textContent('#title'), 'My Title Text    ');
    // Where each name comes from: patch 0 plays memory timbre 1 ("Warm Pad"),
    // patch 1 built-in timbre B 4, patch 3 rhythm timbre R1, which the
    // classic reading leaves "ElecPiano1".
    assert.deepEqual(rows[0], ['0', 'Warm Pad  ', 'memory 1']);
    assert.deepEqual(rows[1], ['1', 'Elec Bass2', 'built-in B 4']);
    assert.deepEqual(rows[3], ['3', 'Acou BD', 'rhythm R1']);
    assert.equal(insPatchNames(classic)[3], 'ElecPiano1');
    assert.ok(rows.every((r) => /^(built-in [AB] |memory |rhythm R)\d+$/.test(r[2])));
    // A clean dump has no notes about it, and the page has no classic
    // reading to note: nothing beside the downloads, with the rhythm keys
    // or without.
    assert.equal(await page.isVisible('#notes-area'), false);
    assert.equal(await page.$$eval('#notes li', (l) => l.length), 0);
    assert.equal(cli.stderr, '');
    assert.equal(await page.$('#ins-note'), null);
    assert.doesNotMatch(await page.innerText('body'), /classic reading|--device-names|--drums/);

    const ins = await download(page, '#download-ins');
    assert.equal(ins.name, 'demo.INS');
    assert.ok(ins.bytes.equals(cli.ins), 'the .INS differs from the command line\'s');
    // Both .INS downloads carry the device's names; the plain one keeps the
    // plain layout.
    assert.deepEqual(insPatchNames(ins.bytes), played);
    await page.check('#with-rhythm');
    const withKeys = await download(page, '#download-ins');
    assert.ok(withKeys.bytes.equals(
      commandLineFile(demoBytes, 'demo.syx', ['--drums'], 'demo.INS')));
    await page.uncheck('#with-rhythm');

    // The same dump chosen again under other names (a choice of the same
    // file is no change), measured a few more times. The page's
    // own measure runs from its change event to the rows in place; the
    // driver's adds the round trips of the test.
    const again = [];
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      assert.equal(await choose(page, { name: `demo${i}.syx`, buffer: demoBytes }),
                   'written');
      again.push(performance.now() - t0);
    }
    const inPage = await page.evaluate(() => performance
      .getEntriesByName('velqora-shown').map((e) => e.duration));
    assert.equal(inPage.length, 6);
    t.diagnostic(`time from choosing demo.syx to the 128 names shown, as the ` +
                 `test driver sees it: ${firstMs.toFixed(1)} ms first, ` +
                 `${median(again).toFixed(1)} ms median of 5 more; in the page: ` +
                 `${inPage[0].toFixed(1)} ms first, ` +
                 `${median(inPage.slice(1)).toFixed(1)} ms median of 5 more`);
    assert.deepEqual(foreignRequests(requests, server.url), []);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('a game upload (tests/golden/dumps/game_upload.dump)', () => {
  test('its notes are shown and the .INS is the command line\'s', async () => {
    const game = buildDump(path.join(dumpsDir, 'game_upload.dump'), work, 'game.syx');
    const cli = runCommandLine(fs.readFileSync(game), 'game.syx', 'game');
    assert.equal(cli.status, 0);
    assert.notEqual(cli.stderr, '');
    const { page } = await openPage();

    assert.equal(await choose(page, game), 'written');
    const notes = await pageNotes(page);
    assert.deepEqual(notes, cli.stderr.split('\n').filter((line) => line !== ''));
    assert.equal(await page.isVisible('#notes-area'), true);
    assert.equal(await page.textContent('#title'), 'Loading MT-32 sounds');
    const rows = await patchRows(page);
    assert.deepEqual(rows.map((r) => r[1]), insPatchNames(cli.ins));

    const ins = await download(page, '#download-ins');
    assert.equal(ins.name, 'game.INS');
    assert.ok(ins.bytes.equals(cli.ins));
    await page.close();
  });
});

describe('a game folder', () => {
  // Patch 1 at the end of a volume that 1000 views fill, in the GM layout
  // without display text, so that the title is the folder's name. Reading
  // the volume whole would show in the reads; a loose patch in a sub-folder
  // would show in the names, as the command line reads no sub-folder.
  const script = [
    'game sci0', 'patch-method lzw', 'patch-volume 2', 'filler 1000', 'layout gm',
    'stream-dt1 08 00 00 timbre:Castle', 'stream-dt1 05 00 00 patch:2:0:24 patch:1:10:24',
  ].join('\n');
  let game;
  before(() => {
    fs.writeFileSync(path.join(work, 'large_game.dump'), script);
    game = buildDump(path.join(work, 'large_game.dump'), work, 'Large Game');
    const loose = buildDump(path.join(dumpsDir, 'game_external_1pat.dump'), work, 'loose');
    fs.mkdirSync(path.join(game, 'SAVES'));
    fs.copyFileSync(path.join(loose, '1.pat'), path.join(game, 'SAVES', '1.pat'));
  });

  test('chosen: the command line\'s names and files, from a few parts of its files', async (t) => {
    const cli = commandLineOnFolder(game, [], 'Large Game.INS');
    assert.equal(cli.status, 0);
    const { page, errors } = await openPage(server.url, { reads: true });
    assert.equal(await chooseFolder(page, game), 'written');

    assert.equal(await page.textContent('#status'), 'Large Game: 128 patch names.');
    assert.equal(await page.textContent('#title'), 'Large Game');
    const rows = await patchRows(page);
    assert.deepEqual(rows.map((r) => r[1]), insPatchNames(cli.file));
    assert.deepEqual(rows[0], ['0', 'Castle    ', 'memory 1']);
    const notes = await pageNotes(page);
    assert.deepEqual(notes, cli.stderr.split('\n').filter((line) => line !== ''));

    const { formats } = await coreResult(page, demoBytes, 'demo.syx');
    for (const format of formats) {
      for (const rhythm of format.drums ? [false, true] : [false]) {
        const args = ['--device-names', '--format', format.name,
                    ...(rhythm ? ['--drums'] : [])];
        // The set-up's buttons stand apart, whatever the sequencer.
        if (!format.setup) {
          await page.selectOption('#sequencer', format.readers.split(', ')[0]);
        }
        if (format.drums) await page.setChecked('#with-rhythm', rhythm);
        const output = `Large Game${format.extension}`;
        const file = await download(page, `#download-${format.name}`);
        assert.equal(file.name, output);
        assert.ok(file.bytes.equals(commandLineOnFolder(game, args, output).file),
                  `${args.join(' ')}: ${output} differs from the command line's`);
      }
    }

    // The map whole, then a few parts of the one volume that holds patch 1;
    // for the songs, the head of each other file, which could be XMIDI.
    const reads = await page.evaluate(() => window.velqoraReads);
    const size = (name) => fs.statSync(path.join(game, name)).size;
    assert.deepEqual([...new Set(reads.map((r) => r.name))].sort(),
                     ['1.pat', 'RESOURCE.001', 'RESOURCE.002', 'RESOURCE.MAP']);
    for (const r of reads.filter((x) => ['1.pat', 'RESOURCE.001'].includes(x.name))) {
      assert.ok(r.start === 0 && r.end <= 4096, `${r.name} ${r.start}-${r.end}: more than a head`);
    }
    const volumeReads = reads.filter((r) => r.name === 'RESOURCE.002');
    const volumeBytes = volumeReads.reduce((sum, r) => sum + r.end - r.start, 0);
    assert.ok(volumeBytes * 10 < size('RESOURCE.002'),
              `${volumeBytes} bytes read of RESOURCE.002`);
    t.diagnostic(`reads: ${reads.map((r) => `${r.name} ${r.start}-${r.end}`).join(', ')}; ` +
                 `${volumeBytes} of the volume's ${size('RESOURCE.002')} bytes`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('dropped onto the page: the same names and .INS, named after the folder', {
    skip: cannot.dropFromDisk && `${engineName}: ${cannot.dropFromDisk}`,
  }, async () => {
    const cli = commandLineOnFolder(game, [], 'Large Game.INS');
    const { page } = await openPage();
    assert.equal(await dropPath(page, browser.context, game), 'written');
    assert.equal(await page.textContent('#status'), 'Large Game: 128 patch names.');
    assert.deepEqual((await patchRows(page)).map((r) => r[1]), insPatchNames(cli.file));
    const ins = await download(page, '#download-ins');
    assert.equal(ins.name, 'Large Game.INS');
    assert.ok(ins.bytes.equals(cli.file));
    // A file dropped after it is a file again.
    assert.equal(await dropPath(page, browser.context, demoPath), 'written');
    assert.equal((await download(page, '#download-ins')).name, 'demo.INS');
    await page.close();
  });

  test('a folder without a game is refused with the command line\'s reason', async () => {
    const folder = path.join(work, 'Letters');
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, 'README.TXT'), 'no game here\n');
    const cli = commandLineOnFolder(folder, [], 'Letters.INS');
    assert.equal(cli.status, 1);
    const { page } = await openPage();
    assert.equal(await chooseFolder(page, folder), 'refused');
    assert.equal(await page.textContent('#error'), `Letters: ${cli.stdout.split('\n')[2]}`);
    await page.close();
  });
});

describe('songs, Sierra resources and every other container', () => {
  // The bundled examples, and a file of each container built from its
  // golden case's script, under the name that case gives it.
  const inputs = [
    ...['song.mid', 'PATCH.001'].map((name) => ({
      name, bytes: () => fs.readFileSync(path.join(root, 'examples', name)),
    })),
    ...[['xmi_miles_setup', 'INTRO.XMI'], ['rmi_song', 'tune.rmi'],
      ['wrk_sysex_banks', 'project.wrk'], ['capture_unfinished', 'capture.mid']]
      .map(([script, name]) => ({
        name,
        bytes: () => fs.readFileSync(buildDump(path.join(dumpsDir, `${script}.dump`),
          fs.mkdtempSync(path.join(work, 'container-')), name)),
      })),
  ];
  for (const input of inputs) {
    test(`${input.name}: the names, notes and .INS of the command line`, async () => {
      const bytes = input.bytes();
      const stem = input.name.slice(0, input.name.lastIndexOf('.'));
      const cli = runCommandLine(bytes, input.name, stem);
      assert.equal(cli.status, 0);
      const { page } = await openPage();
      assert.equal(await choose(page, { name: input.name, buffer: bytes }), 'written');
      const rows = await patchRows(page);
      assert.deepEqual(rows.map((r) => r[1]), insPatchNames(cli.ins));
      const notes = await pageNotes(page);
      assert.deepEqual(notes, cli.stderr.split('\n').filter((line) => line !== ''));
      assert.ok((await download(page, '#download-ins')).bytes.equals(cli.ins));
      await page.close();
    });
  }
});

describe('a refused file', () => {
  test('shows why, and the previous result is gone', async () => {
    const text = Buffer.from('these are not MIDI bytes\n');
    const cli = runCommandLine(text, 'notes.txt', 'bank');
    assert.equal(cli.status, 1);
    assert.equal(cli.ins, null);
    // The command line's refusal: the line after its banner.
    const refusal = cli.stdout.split('\n')[2];
    assert.equal(refusal, 'Not a valid MT-32 SysEx file.');
    const { page } = await openPage();

    assert.equal(await choose(page, demoPath), 'written');
    assert.equal(await page.isVisible('#error'), false);
    assert.equal(await choose(page, { name: 'notes.txt', buffer: text }), 'refused');

    assert.equal(await page.isVisible('#error'), true);
    assert.equal(await page.textContent('#error'), `notes.txt: ${refusal}`);
    assert.equal(await page.$$eval('#patches tbody tr', (r) => r.length), 0);
    assert.equal(await page.textContent('#title'), '');
    assert.equal(await page.isVisible('#result'), false);
    assert.equal(await page.isVisible('#download-ins'), false);

    // A good file after it takes the error away again.
    assert.equal(await choose(page, demoPath), 'written');
    assert.equal(await page.isVisible('#error'), false);
    assert.equal(await page.$$eval('#patches tbody tr', (r) => r.length), 128);
    await page.close();
  });

  test('an empty file is refused as the command line refuses it', async () => {
    const cli = runCommandLine(Buffer.alloc(0), 'empty.syx', 'bank');
    const { page } = await openPage();
    assert.equal(await choose(page, { name: 'empty.syx', buffer: Buffer.alloc(0) }),
                 'refused');
    assert.equal(await page.textContent('#error'),
                 `empty.syx: ${cli.stdout.split('\n')[2]}`);
    await page.close();
  });
});

describe('the set-up for the MT-32', () => {
  test('both files are the command line\'s, and the page says how long the set-up takes to send', async () => {
    const { page } = await openPage();
    await choose(page, { name: 'demo.syx', buffer: demoBytes });
    assert.deepEqual(await page.$$eval('#setup-buttons button', (l) => l.map((b) => b.textContent)),
                     ['Download the set-up (.syx)', 'Download the set-up (.mid)']);
    // Not among the names files of "Your sequencer".
    assert.equal(await page.$('#download-buttons #download-syx'), null);
    const notes = await page.$$eval('#setup-notes li', (l) => l.map((li) => li.textContent));
    for (const [format, extension] of [['syx', '.syx'], ['mid', '.mid']]) {
      const file = await download(page, `#download-${format}`);
      assert.equal(file.name, `demo${extension}`);
      const folder = tempDir();
      try {
        fs.writeFileSync(path.join(folder, 'demo.syx'), demoBytes);
        const run = spawnSync(binary, ['demo.syx', `out${extension}`], { cwd: folder, encoding: 'latin1' });
        assert.ok(file.bytes.equals(fs.readFileSync(path.join(folder, `out${extension}`))), extension);
        const said = run.stdout.split('\n').find((line) => line.startsWith('The set-up: '));
        assert.ok(notes.includes(`${extension}: ${said}`), `${notes} lacks ${said}`);
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    }
    await page.close();
  });
});

describe('"Your sequencer" and the download buttons', () => {
  test('.INS by mouse and by keyboard', async () => {
    const { page } = await openPage();
    // Before any file: nothing to download.
    assert.equal(await page.isVisible('#download-ins'), false);
    await choose(page, { name: 'PATCH.001', buffer: demoBytes });

    const byMouse = await download(page, '#download-ins');
    assert.equal(byMouse.name, 'PATCH.INS');
    // Reached with Tab from the folder input past the chooser, pressed with
    // Enter.
    await page.focus('#folder-input');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'sequencer');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'download-ins');
    const byKeyboard = await download(page, '#download-ins', { keyboard: true });
    assert.ok(byKeyboard.bytes.equals(byMouse.bytes));
    assert.ok(byMouse.bytes.equals(runCommandLine(demoBytes, 'PATCH.001', 'PATCH').ins));
    await page.close();
  });

  test('the chooser offers each program of the table once, with every file it reads', async () => {
    const { page } = await openPage();
    await choose(page, { name: 'demo.syx', buffer: demoBytes });
    const { formats } = await coreResult(page, demoBytes, 'demo.syx');
    // The page's table is the command line's.
    assert.deepEqual(formats.map(({ name, readers }) => ({ name, readers })),
                     commandLineFormats());
    const programs = tablePrograms(formats);
    const options = await page.$$eval('#sequencer option',
      (list) => list.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options.map(([value]) => value), programs);
    assert.equal(await page.inputValue('#sequencer'), programs[0]);
    assert.deepEqual(options.find(([value]) => value === 'scripts'),
                     ['scripts', 'Scripts (.json)']);

    for (const program of programs) {
      await page.selectOption('#sequencer', program);
      const reads = formats.filter((f) => f.readers.split(', ').includes(program));
      const buttons = await page.$$eval('#download-buttons button',
        (list) => list.map((b) => [b.id, b.textContent]));
      assert.deepEqual(buttons.map(([id]) => id), reads.map((f) => `download-${f.name}`),
                       program);
      reads.forEach((f, k) => {
        assert.ok(buttons[k][1].startsWith(`Download demo${f.extension} (`), buttons[k][1]);
        assert.ok(buttons[k][1].includes(f.description.split(';')[0]), buttons[k][1]);
      });
      assert.equal(await page.isVisible('#with-rhythm'), reads.some((f) => f.drums),
                   program);
    }
    // A program that reads two formats is one choice offering both.
    await page.selectOption('#sequencer', 'REAPER');
    assert.deepEqual(await page.$$eval('#download-buttons button', (l) => l.map((b) => b.id)),
                     ['download-reabank', 'download-reaper-notes']);

    // The choice stays for the next file, its buttons named after that file.
    await choose(page, { name: 'PATCH.001', buffer: demoBytes });
    assert.equal(await page.inputValue('#sequencer'), 'REAPER');
    assert.equal((await download(page, '#download-reabank')).name, 'PATCH.reabank');
    await page.close();
  });

  test('every format, each the command line\'s file byte for byte', async (t) => {
    const { page } = await openPage();
    await choose(page, { name: 'demo.syx', buffer: demoBytes });
    const { formats } = await coreResult(page, demoBytes, 'demo.syx');
    // Each format through the first program that reads it, and a --drums
    // file with the rhythm box ticked: every file as the command line
    // writes it with the device's names.
    const cases = formats.filter((f) => !f.setup)
      .flatMap((format) => [false, ...(format.drums ? [true] : [])]
        .map((rhythm) => ({ format, rhythm })));
    assert.ok(formats.find((f) => f.name === 'ins').drums);
    for (const { format, rhythm } of cases) {
      const args = ['--device-names', '--format', format.name,
                    ...(rhythm ? ['--drums'] : [])];
      await t.test(args.join(' '), async () => {
        await page.selectOption('#sequencer', format.readers.split(', ')[0]);
        if (format.drums) await page.setChecked('#with-rhythm', rhythm);
        const output = `demo${format.extension}`;
        const file = await download(page, `#download-${format.name}`);
        assert.equal(file.name, output);
        const cli = commandLineFile(demoBytes, 'demo.syx', args, output);
        assert.ok(cli, `velqora ${args.join(' ')} wrote no ${output}`);
        assert.ok(file.bytes.equals(cli), `${output} differs from the command line's`);
      });
    }
    // The power-on rhythm keys: 34 from 35 (Acou BD) to 75 (Claves).
    const keys = await page.$$eval('#rhythm tbody tr',
      (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
    assert.equal(keys.length, 34);
    assert.deepEqual(keys[0].slice(0, 2), ['35', 'Acou BD']);
    await page.close();
  });

  test('a name without a stem gives bank.INS', async () => {
    const { page } = await openPage();
    await choose(page, { name: '.syx', buffer: demoBytes });
    assert.equal((await download(page, '#download-ins')).name, 'bank.INS');
    await page.close();
  });
});

describe('every dump the end-to-end cases use', () => {
  // Each dump script of tests/golden/dumps/, as <script name>.syx, and each
  // game script as a folder <script name> chosen with the directory picker:
  // the page and the command line must agree on the refusal, the title, the
  // names, the notes and the .INS.
  const scripts = fs.readdirSync(dumpsDir).filter((f) => f.endsWith('.dump')).sort();
  for (const script of scripts) {
    test(script, async () => {
      const stem = script.slice(0, -'.dump'.length);
      const built = buildDump(path.join(dumpsDir, script), fs.mkdtempSync(path.join(work, 'all-')),
                              stem);
      const folder = fs.statSync(built).isDirectory();
      const bytes = folder ? null : fs.readFileSync(built);
      const name = folder ? stem : `${stem}.syx`;
      const cli = folder
        ? commandLineOnFolder(built, [], `${stem}.INS`)
        : runCommandLine(bytes, name, stem);
      cli.ins ??= cli.file;
      const { page } = await openPage();

      const state = folder ? await chooseFolder(page, built)
                           : await choose(page, { name, buffer: bytes });
      assert.equal(state, cli.status === 0 ? 'written' : 'refused');
      if (cli.status !== 0) {
        // The refusal's lines, up to "Aborting...".
        const refusal = cli.stdout.split('\n').slice(2);
        assert.equal(await page.textContent('#error'),
                     `${name}: ${refusal.slice(0, refusal.indexOf('Aborting...')).join('\n')}`);
      } else {
        // The table names what the device plays, as --drums does, and so
        // does the plain .INS, as --device-names writes it.
        const played = folder
          ? commandLineOnFolder(built, ['--drums'], `${stem}.INS`).file
          : commandLineFile(bytes, name, ['--drums'], `${stem}.INS`);
        assert.deepEqual(namesAsDrumsIns(await patchRows(page)), insPatchNames(played));
        const notes = await pageNotes(page);
        assert.deepEqual(notes, cli.stderr.split('\n').filter((line) => line !== ''));
        const ins = await download(page, '#download-ins');
        assert.ok(ins.bytes.equals(cli.ins), `${script}: the .INS differs`);
        await checkSetupDownloads(page, { built, folder, bytes, name, stem });
      }
      await page.close();
    });
  }
});

// The set-up files: each download the command line's file byte for byte,
// each note its console line; none, and the command line's reason, where
// it writes none.
async function checkSetupDownloads(page, { built, folder, bytes, name, stem }) {
  for (const [format, extension] of [['syx', '.syx'], ['mid', '.mid']]) {
    const output = `setup${extension}`;
    const cli = folder
      ? commandLineOnFolder(built, ['--format', format], output)
      : { file: commandLineFile(bytes, name, ['--format', format], output) };
    const id = `#download-${format}`;
    if (!cli.file) {
      assert.equal(await page.$(id), null, `${name}: ${format}`);
      assert.deepEqual(await page.$$eval('#setup-notes li', (l) => l.map((li) => li.textContent)),
                       ['The input writes nothing the MT-32 keeps: there is no set-up to write.']);
      continue;
    }
    assert.equal(await page.textContent(id), `Download the set-up (${extension})`);
    const file = await download(page, id);
    assert.equal(file.name, `${folder ? stem : name.slice(0, -'.syx'.length)}${extension}`);
    assert.ok(file.bytes.equals(cli.file), `${name}: the ${extension} differs`);
  }
}

describe('the page opened from file://', () => {
  test('converts the example dump and asks for nothing but its own files', async (t) => {
    const { page, requests, errors } = await openPage(fileUrl());
    assert.equal(await choose(page, demoPath), 'written');
    assert.equal(await page.$$eval('#patches tbody tr', (r) => r.length), 128);
    const ins = await download(page, '#download-ins');
    assert.ok(ins.bytes.equals(runCommandLine(demoBytes, 'demo.syx', 'demo').ins));
    assert.deepEqual(foreignRequests(requests, fileUrl()), []);
    assert.deepEqual(errors, []);

    const sizes = pageFiles.map((f) => fs.statSync(path.join(pageDir, f)).size);
    t.diagnostic(`page files: ${pageFiles.map((f, i) => `${f} ${sizes[i]} B`).join(', ')}; ` +
                 `total ${sizes.reduce((a, b) => a + b, 0)} bytes`);
    await page.close();
  });
});

describe('served by a static server', () => {
  test('the server is asked for the page\'s own files only', async () => {
    const before = server.asked.length;
    const { page } = await openPage();
    await choose(page, demoPath);
    await download(page, '#download-ins');
    const asked = server.asked.slice(before);
    assert.deepEqual([...new Set(asked)].sort(), ['/', '/page.js', '/velqora.js']);
    await page.close();
  });
});

describe('drag and drop, labels, narrow screens', () => {
  test('a file dropped onto the page is converted', async () => {
    const { page } = await openPage();
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.syx'));
      document.body.dispatchEvent(new DragEvent('drop', {
        dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [...demoBytes]);
    await page.waitForFunction(() => document.body.dataset.state === 'written');
    assert.equal(await page.$$eval('#patches tbody tr', (r) => r.length), 128);
    assert.equal((await download(page, '#download-ins')).name, 'dropped.INS');
    await page.close();
  });

  test('the controls are labelled', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    assert.equal(await page.getByLabel('Choose a dump').getAttribute('id'), 'dump-input');
    assert.equal(await page.getByLabel('Choose a game folder').getAttribute('id'),
                 'folder-input');
    assert.equal(await page.getByLabel('Include rhythm key names').getAttribute('id'),
                 'with-rhythm');
    assert.equal(await page.getByLabel('Your sequencer').getAttribute('id'), 'sequencer');
    assert.equal(await page.getByRole('button', { name: /^Download demo\.INS / })
                   .getAttribute('id'), 'download-ins');
    assert.match(await page.textContent('body'), /Nothing is uploaded/);
    await page.close();
  });

  test('at 360 px wide nothing runs off the side', async () => {
    const { page } = await openPage();
    await page.setViewportSize({ width: 360, height: 740 });
    const width = () => page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth,
      client: document.documentElement.clientWidth,
    }));
    // The example with its notes-free table, then a game upload's notes and
    // a title taken whole from a long file name.
    await choose(page, demoPath);
    let { scroll, client } = await width();
    assert.ok(scroll <= client, `page is ${scroll} px wide in a ${client} px window`);
    const noDisplay = fs.readFileSync(
      buildDump(path.join(dumpsDir, 'no_display.dump'), work, 'narrow.syx'));
    const longName = 'kings-quest-iv-the-perils-of-rosella-intro-setup-backup.syx';
    assert.equal(await choose(page, { name: longName, buffer: noDisplay }), 'written');
    assert.equal(await page.textContent('#title'), longName.slice(0, -4));
    ({ scroll, client } = await width());
    assert.ok(scroll <= client, `page is ${scroll} px wide in a ${client} px window`);
    await page.close();
  });
});

describe('titles from file names', () => {
  let noDisplay;
  const noDisplayDump = () => (noDisplay ??= fs.readFileSync(
    buildDump(path.join(dumpsDir, 'no_display.dump'), work, 'no-display.syx')));

  // A dump without display text takes its title from the file name, as the
  // command line takes it from its first argument.
  test('non-ASCII letters, quotes and a backslash: shown, and the .INS is the command line\'s', async () => {
    const dump = noDisplayDump();
    const name = 'Süße "Töne" \\ 1.syx';
    const cli = runCommandLine(dump, name, 'bank');
    assert.equal(cli.status, 0);
    const { page } = await openPage();
    assert.equal(await choose(page, { name, buffer: dump }), 'written');
    assert.equal(await page.textContent('#title'), 'Süße "Töne" \\ 1');
    const ins = await download(page, '#download-ins');
    // The browser itself replaces the characters a file name may not hold.
    assert.match(ins.name, /^Süße .Töne. . 1\.INS$/);
    assert.ok(ins.bytes.equals(cli.ins));
    assert.ok(ins.bytes.includes(Buffer.from('[Süße "Töne" \\ 1 Patch Bank]\r\n')));
    await page.close();
  });

  test('bytes that are no UTF-8 read as Windows-1252 in the JSON, raw in the .INS', async () => {
    const dump = noDisplayDump();
    const { page } = await openPage();
    // The glue called directly, with a name no browser file name can have:
    // 0x93 and 0x94 are curly quotes in Windows-1252, 0x81 is nothing there,
    // 0xE9 alone is é, C3 A9 is é in UTF-8, 0x01 a control character.
    const name = [0x93, 0x48, 0x69, 0x94, 0x20, 0x63, 0x61, 0x66, 0xE9, 0x20,
                  0xC3, 0xA9, 0x20, 0x81, 0x01, 0x2E, 0x73, 0x79, 0x78];
    const json = await coreResult(page, dump, name);
    const ins = Buffer.from(json.files.ins, 'base64');
    assert.equal(json.status, 'written');
    assert.equal(json.title, '\u201CHi\u201D caf\u00E9 \u00E9 \uFFFD\u0001');
    const bankLine = Buffer.concat([Buffer.from('['), Buffer.from(name.slice(0, -4)),
                                    Buffer.from(' Patch Bank]\r\n')]);
    assert.ok(ins.includes(bankLine), 'the .INS lost the raw bytes');
    await page.close();
  });
});

describe('a folder of many files', () => {
  // 1,500 files in the folder and its sub-folders, the set-up in a loose
  // XMIDI song two levels down; a second set-up three levels down, which
  // the command line does not look at, and so neither must the page.
  let folder;
  let listedFiles = 0;
  before(() => {
    folder = path.join(work, 'Many Files');
    const song = buildDump(path.join(dumpsDir, 'xmi_miles_setup.dump'), work, 'many.xmi');
    const deepest = path.join(folder, 'A', 'B', 'C');
    fs.mkdirSync(deepest, { recursive: true });
    fs.copyFileSync(song, path.join(folder, 'A', 'B', 'INTRO.XMI'));
    fs.copyFileSync(demoPath, path.join(deepest, 'OTHER.SYX'));
    listedFiles = 1;
    for (let k = 0; k < 1500 - 2; k++) {
      const where = [folder, path.join(folder, 'A'), path.join(folder, 'A', 'B')][k % 3];
      fs.writeFileSync(path.join(where, `FILE${k}.DAT`),
                       Buffer.alloc(100 + (k % 7) * 700, k % 251));
      listedFiles++;
    }
  });

  // Notes every text of the status line, in a page opened from `url`.
  async function watchedPage(url) {
    const opened = await openPage(url);
    await opened.page.evaluate(() => {
      window.velqoraStatuses = [];
      const status = document.getElementById('status');
      new MutationObserver(() => window.velqoraStatuses.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
    });
    return opened;
  }

  test('says how many files it reads, and finds the command line\'s set-up, chosen or dropped', async (t) => {
    const cli = commandLineOnFolder(folder, [], 'Many Files.INS');
    assert.equal(cli.status, 0);
    for (const [url, act] of [[server.url, 'choose'], [server.url, 'drop'], [fileUrl(), 'drop']]) {
      if (act === 'drop' && cannot.dropFromDisk) {
        t.diagnostic(`dropped from ${url}: left out, ${engineName}: ${cannot.dropFromDisk}`);
        continue;
      }
      const { page, errors } = await watchedPage(url);
      const state = act === 'choose' ? await chooseFolder(page, folder)
                                     : await dropPath(page, browser.context, folder);
      assert.equal(state, 'written', `${act} from ${url}: ${await page.textContent('#error')}`);
      assert.ok((await page.evaluate(() => window.velqoraStatuses))
        .includes(`Reading ${listedFiles} files…`), `${act} from ${url}`);
      assert.deepEqual((await patchRows(page)).map((r) => r[1]), insPatchNames(cli.file));
      const notes = await pageNotes(page);
      assert.deepEqual(notes, cli.stderr.split('\n').filter((line) => line !== ''));
      assert.ok((await download(page, '#download-ins')).bytes.equals(cli.file));
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

  test('a file chosen while the folder is read is the only result shown', async () => {
    const { page, errors } = await watchedPage(server.url);
    // The folder's reads (of its files, whole or in parts) wait until the
    // file is chosen, so that its reading is under way then however slow
    // the machine; the chosen file's own read goes at once.
    await page.evaluate(() => {
      const gate = new Promise((resolve) => { window.releaseFolderReads = resolve; });
      const read = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = async function () {
        if (!(this instanceof File) || this.webkitRelativePath !== '') await gate;
        return read.call(this);
      };
    });
    await page.setInputFiles('#folder-input', folder);
    await page.waitForFunction((text) => window.velqoraStatuses.includes(text),
                               `Reading ${listedFiles} files…`);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'working');
    assert.equal(await choose(page, demoPath), 'written');
    await page.evaluate(() => window.releaseFolderReads());
    // Long enough for the folder's reading to have ended, had it gone on.
    await page.waitForTimeout(5000);
    assert.deepEqual(await page.evaluate(() => window.velqoraStatuses),
                     ['Reading Many Files…', `Reading ${listedFiles} files…`,
                      'Reading demo.syx…', 'demo.syx: 128 patch names.']);
    assert.equal(await page.evaluate(() => performance.getEntriesByName('velqora-shown').length),
                 1);
    assert.equal(await page.textContent('#title'), 'My Title Text    ');
    assert.deepEqual(namesAsDrumsIns(await patchRows(page)),
                     insPatchNames(commandLineFile(demoBytes, 'demo.syx', ['--drums'],
                                                   'demo.INS')));
    assert.equal((await download(page, '#download-ins')).name, 'demo.INS');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
