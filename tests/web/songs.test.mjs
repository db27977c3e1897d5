// The songs of the input on the page: listed as `velqora --songs` writes
// them, each .mid and the .zip of them all byte for byte the command
// line's files, and each played through the chosen output, the set-up
// first: into the recording stand-in for the emulator (what is sent, and
// when), into the build's stand-in module (heard at the page's output, and
// silenced by Stop), and to a Web MIDI device (the set-up paced, then the
// song at its times).
//
// The fixtures are game folders made by the dump builder: a Westwood-style
// one, whose INTRO.XMI carries the set-up (two memory timbres that sound,
// and a DT1 without data, which no output may be sent) and MUSIC.XMI three
// songs, the last without notes; and a Sierra SCI0 game's (the golden case
// of --songs, with 30 filler songs more), whose sound resources the page
// reads from its volume in parts; and, without a set-up, a Standard MIDI
// File of music alone and a folder of XMIDI songs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { level, tapTheOutput } from './audio_tap.mjs';
import { standInRoms } from './emulator_node.mjs';
import { fakeEmulatorScript, fakeRom } from './fake_emulator.mjs';
import { installFakeMidi, midiSysexEvents } from './fake_midi.mjs';
import {
  axeViolations, binary, buildDump, chooseFolder, choose, download, emulatorFile, engineName, recordReads,
  root, sharedFixtures, tempDir,
} from './support.mjs';

const folderScript = `folder
file INTRO.XMI
xmi xdir
song
sysex-dt1 0 20 00 00 "Quest of Songs"/20
sysex-dt1 1 08 00 00 voice:pad:Warm_Pad
sysex-dt1 1 08 02 00 voice:keys:Glass_Keys
sysex-dt1 1 05 00 00 patch:2:0:24 patch:2:1:24
sysex-dt1 0 10 00 01
note 12 120 91 3C 64
end-of-track 0
file MUSIC.XMI
xmi xdir
song
delta 0 C1 01
note 0 360 91 3C 64
delta 60 C2 00
note 0 240 92 40 64
end-of-track 0
song
delta 0 C1 00
note 0 120 91 43 64
end-of-track 0
song
delta 0 B1 07 64
end-of-track 10
file README.TXT
raw "Thanks for playing" 0D 0A
`;

// A Standard MIDI File of music alone, no MT-32 data set: part 1's channel
// (2 on the MT-32 as it powers on), a program and a note half a second
// long.
const musicOnlyScript = `smf 1 96
track
delta 0 C1 30
delta 0 91 3C 64
delta 96 81 3C 00
end-of-track 0
`;

// A folder of XMIDI songs and no set-up.
const tunesScript = `folder
file MUSIC.XMI
xmi xdir
song
delta 0 C1 01
note 0 360 91 3C 64
end-of-track 0
song
delta 0 C1 00
note 0 120 91 43 64
end-of-track 0
`;

const songPath = path.join(root, 'examples/song.mid');
const standInPath = process.env.VELQORA_EMULATOR_STAND_IN ||
  path.join(root, 'build-web/emulator/mt32emu_stand_in.js');

const shared = sharedFixtures(before, after);
let folder;
let sciFolder;
let cliFolder;
let cliSci;
let cliSong;
let musicOnly;
let cliMusicOnly;
let tunes;
let cliTunes;

// `velqora --songs <input> <out>` beside the input: the files it writes,
// by name, in the order of their names.
function commandLineSongs(input) {
  const out = tempDir();
  try {
    const run = spawnSync(binary, ['--songs', path.basename(input), path.join(out, 'songs')],
                          { cwd: path.dirname(input), encoding: 'latin1' });
    assert.equal(run.status, 0, `velqora --songs ${input}: ${run.stdout}${run.stderr}`);
    const written = path.join(out, 'songs');
    return new Map(fs.readdirSync(written).sort().map(
      (name) => [name, fs.readFileSync(path.join(written, name))]));
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

before(() => {
  const script = path.join(shared.work, 'quest.dump');
  fs.writeFileSync(script, folderScript);
  folder = buildDump(script, shared.work, 'Quest');
  cliFolder = commandLineSongs(folder);
  const sciScript = path.join(shared.work, 'sci.dump');
  fs.writeFileSync(sciScript, fs.readFileSync(
    path.join(root, 'tests/golden/dumps/songs_sci_folder.dump'), 'utf8') + 'sounds 30\n');
  sciFolder = buildDump(sciScript, shared.work, 'SQ0');
  cliSci = commandLineSongs(sciFolder);
  // Beside a copy of the example, where the command line's log goes.
  const songFolder = path.join(shared.work, 'song');
  fs.mkdirSync(songFolder);
  fs.copyFileSync(songPath, path.join(songFolder, 'song.mid'));
  cliSong = commandLineSongs(path.join(songFolder, 'song.mid'));
  const musicFolder = path.join(shared.work, 'music');
  fs.mkdirSync(musicFolder);
  const musicScript = path.join(shared.work, 'harbour.dump');
  fs.writeFileSync(musicScript, musicOnlyScript);
  musicOnly = buildDump(musicScript, musicFolder, 'harbour.mid');
  cliMusicOnly = commandLineSongs(musicOnly);
  const tunesDump = path.join(shared.work, 'tunes.dump');
  fs.writeFileSync(tunesDump, tunesScript);
  tunes = buildDump(tunesDump, shared.work, 'Tunes');
  cliTunes = commandLineSongs(tunes);
});

// The CRC-32 of zip files.
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// The files of a zip of stored files, by name in the archive's order, each
// checked against its CRC and its local header.
function unzip(zip) {
  const end = zip.length - 22;
  assert.equal(zip.readUInt32LE(end), 0x06054B50, 'the end record');
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const files = new Map();
  for (let k = 0; k < count; k++) {
    assert.equal(zip.readUInt32LE(at), 0x02014B50, `directory entry ${k}`);
    const method = zip.readUInt16LE(at + 10);
    const crc = zip.readUInt32LE(at + 16);
    const size = zip.readUInt32LE(at + 24);
    const nameSize = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.subarray(at + 46, at + 46 + nameSize).toString('utf8');
    at += 46 + nameSize + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
    assert.equal(method, 0, `${name} is stored`);
    assert.equal(zip.readUInt32LE(local), 0x04034B50, `${name}: its local header`);
    const data = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const bytes = zip.subarray(data, data + size);
    assert.equal(crc32(bytes), crc, `${name}: its CRC`);
    files.set(name, Buffer.from(bytes));
  }
  return files;
}

// A page over http, its emulator the recording stand-in (or `module`'s
// text), with `midi` the fake Web MIDI's outputs, the output tapped with
// `tap` and the reads of files recorded with `reads`; nothing chosen yet.
async function openPage({ module = fakeEmulatorScript, midi = null, tap = false,
  reads = false } = {}) {
  const page = await shared.browser.context.newPage();
  if (midi) await page.addInitScript(installFakeMidi, midi);
  if (tap) await page.addInitScript(tapTheOutput);
  if (reads) await page.addInitScript(recordReads);
  await page.route(`**/${emulatorFile}`, (route) => route.fulfill({
    contentType: 'text/javascript', body: module }));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(shared.server.url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return { page, errors };
}

// Waits for the songs' list of the result shown.
async function listed(page) {
  await page.waitForFunction(() => {
    const state = document.getElementById('songs-area').dataset.state;
    return state === 'listed' || state === 'failed';
  }, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.getElementById('songs-area').dataset.state),
               'listed', await page.textContent('#songs-status'));
}

async function openFolder(options, chosen = folder) {
  const opened = await openPage(options);
  assert.equal(await chooseFolder(opened.page, chosen), 'written');
  await listed(opened.page);
  return opened;
}

// The rows of #songs: the texts of their first three cells, the songs their
// buttons name, and the text of the last cell where there are none.
function songRows(page) {
  return page.$$eval('#songs tbody tr', (rows) => rows.map((r) => ({
    file: r.cells[0].textContent,
    length: r.cells[1].textContent,
    source: r.cells[2].textContent,
    play: r.querySelector('button.song-play')?.dataset.song ?? null,
    download: r.querySelector('button.song-download')?.dataset.song ?? null,
    note: r.querySelector('button') ? '' : r.cells[3].textContent,
  })));
}

// Starts the emulator's module on ROMs it takes.
async function startEmulator(page, roms) {
  for (const [slot, name, bytes] of [['control', 'MT32_CONTROL.ROM', roms.control],
    ['pcm', 'MT32_PCM.ROM', roms.pcm]]) {
    await page.setInputFiles(`#emu-${slot}-rom`, { name, mimeType: 'application/octet-stream',
                                                   buffer: Buffer.from(bytes) });
  }
  await page.waitForFunction(() => /^The emulator runs on /.test(
    document.getElementById('emu-status').textContent), null, { timeout: 60000 });
}

const fakeRoms = () => ({ control: fakeRom('control', 65536), pcm: fakeRom('pcm', 524288) });
const recorded = (page) => page.evaluate(() => window.fakeEmulator.messages);
const sounding = (page) => page.$$eval('#patches tbody tr.sounding',
                                       (rows) => rows.map((r) => Number(r.cells[0].textContent)));

// The messages of a .syx, each F0 to F7.
function syxMessages(syx) {
  const messages = [];
  for (let at = 0; at < syx.length;) {
    const end = syx.indexOf(0xF7, at);
    messages.push([...syx.subarray(at, end + 1)]);
    at = end + 1;
  }
  return messages;
}

// A DT1 to the MT-32 with an address and no data.
const dataLess = (m) => m.length <= 10 && m[0] === 0xF0 && m[1] === 0x41 && m[3] === 0x16 &&
  m[4] === 0x12;

describe(`the songs in ${engineName}`, () => {
  test('listed as --songs names them, the unwritten with their outcome', async () => {
    const { page, errors } = await openFolder();
    const rows = await songRows(page);
    assert.deepEqual(rows.map((r) => r.file),
                     ['INTRO 00.mid', 'MUSIC 00.mid', 'MUSIC 01.mid', 'MUSIC 02.mid']);
    const written = rows.filter((r) => r.play !== null);
    assert.deepEqual(written.map((r) => r.file).sort(), [...cliFolder.keys()]);
    for (const row of written) assert.equal(row.download, row.file);
    assert.deepEqual(rows.map((r) => r.length), ['0:01', '0:03', '0:01', '']);
    assert.deepEqual(rows[3], { file: 'MUSIC 02.mid', length: '', source: rows[3].source,
                                play: null, download: null, note: 'nothing for the MT-32' });
    assert.match(rows[1].source, /MUSIC\.XMI/);
    assert.equal(await page.textContent('#songs-status'),
                 '4 songs, 3 written as MIDI files (.mid, the set-up in front).');
    // Without an output the play buttons wait for one, and say so.
    assert.equal(await page.isEnabled('button.song-play[data-song="MUSIC 00.mid"]'), false);
    assert.equal(await page.isVisible('#songs-hint'), true);
    assert.deepEqual(await axeViolations(page), []);
    // A dump holds no songs: no section for them.
    assert.equal(await choose(page, path.join(root, 'examples/demo.syx')), 'written');
    await listed(page);
    assert.equal(await page.isVisible('#songs-area'), false);
    assert.equal(await page.$$eval('#songs tbody tr', (r) => r.length), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('each .mid, and the .zip of them all, are the command line\'s files', async () => {
    const { page } = await openFolder();
    for (const [name, bytes] of cliFolder) {
      const file = await download(page, `button.song-download[data-song="${name}"]`);
      assert.equal(file.name, name);
      assert.ok(file.bytes.equals(bytes), `${name} differs from --songs' file`);
    }
    const zip = await download(page, '#songs-zip');
    assert.equal(zip.name, 'Quest songs.zip');
    const held = unzip(zip.bytes);
    assert.deepEqual([...held.keys()], ['INTRO 00.mid', 'MUSIC 00.mid', 'MUSIC 01.mid']);
    for (const [name, bytes] of cliFolder) {
      assert.ok(held.get(name).equals(bytes), `${name} in the .zip differs from --songs' file`);
    }
    await page.close();
  });

  test('a Sierra game\'s sounds, read in parts: listed, and each .mid and the .zip the ' +
       'command line\'s', async () => {
    const { page, errors } = await openFolder({ reads: true }, sciFolder);
    // The volume in parts, never whole.
    const volume = fs.statSync(path.join(sciFolder, 'RESOURCE.001')).size;
    const reads = await page.evaluate(() => window.velqoraReads
      .filter((r) => r.name === 'RESOURCE.001').map((r) => [r.start, r.end]));
    assert.ok(reads.length > 1 && reads.every(([start, end]) => end - start < volume),
              `the volume's reads: ${JSON.stringify(reads)} of ${volume} bytes`);
    const rows = await songRows(page);
    assert.equal(rows.length, 34);
    assert.deepEqual(rows.slice(0, 4).map((r) => [r.file, r.length, r.source, r.note]), [
      ['sound 001.mid', '0:05', 'sound 1 in RESOURCE.001 (LZW)', ''],
      ['sound 002.mid', '', 'sound 2 in RESOURCE.001 (LZW)', 'a digital sound'],
      ['sound 003.mid', '', 'sound 3 in RESOURCE.001 (LZW)', 'nothing for the MT-32'],
      ['sound 010.mid', '0:01', 'sound 10 in RESOURCE.001', ''],
    ]);
    assert.deepEqual(rows.filter((r) => r.play !== null).map((r) => r.file).sort(),
                     [...cliSci.keys()]);
    for (const name of ['sound 001.mid', 'sound 010.mid', [...cliSci.keys()].at(-1)]) {
      const file = await download(page, `button.song-download[data-song="${name}"]`);
      assert.ok(file.bytes.equals(cliSci.get(name)), `${name} differs from --songs' file`);
    }
    const zip = await download(page, '#songs-zip');
    assert.equal(zip.name, 'SQ0 songs.zip');
    const held = unzip(zip.bytes);
    assert.deepEqual([...held.keys()].sort(), [...cliSci.keys()]);
    for (const [name, bytes] of cliSci) assert.ok(held.get(name).equals(bytes), name);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a song file chosen alone: its song, as --songs writes it', async () => {
    const { page } = await openPage();
    assert.equal(await choose(page, songPath), 'written');
    await listed(page);
    const rows = await songRows(page);
    assert.deepEqual(rows.map((r) => r.file), [...cliSong.keys()]);
    const [name, bytes] = [...cliSong][0];
    assert.ok((await download(page, `button.song-download[data-song="${name}"]`)).bytes
      .equals(bytes));
    const zip = unzip((await download(page, '#songs-zip')).bytes);
    assert.ok(zip.get(name).equals(bytes));
    assert.equal((await download(page, '#songs-zip')).name, 'song songs.zip');
    await page.close();
  });

  test('an input without a set-up: refused, and its songs still given and played on the ' +
       'MT-32 as it powers on, as --songs writes them', async () => {
    const { page, errors } = await openPage();
    assert.equal(await choose(page, musicOnly), 'refused');
    assert.equal(await page.textContent('#error'),
                 'harbour.mid: No MT-32 data set found in this Standard MIDI File.');
    await listed(page);
    const rows = await songRows(page);
    assert.deepEqual(rows.map((r) => [r.file, r.source, r.download]),
                     [['harbour.mid', 'harbour.mid', 'harbour.mid']]);
    assert.deepEqual([...cliMusicOnly.keys()], ['harbour.mid']);
    assert.ok((await download(page, 'button.song-download[data-song="harbour.mid"]')).bytes
      .equals(cliMusicOnly.get('harbour.mid')), 'the .mid differs from --songs\' file');
    assert.ok(unzip((await download(page, '#songs-zip')).bytes).get('harbour.mid')
      .equals(cliMusicOnly.get('harbour.mid')));
    // The Songs section and the outputs alone: no bank, no set-up to send.
    assert.equal(await page.isVisible('#patches'), false);
    assert.equal(await page.isVisible('#setup-buttons button'), false);
    assert.match(await page.textContent('#songs-status'), /without a set-up/);
    await startEmulator(page, fakeRoms());
    await page.click('button.song-play[data-song="harbour.mid"]');
    await page.waitForFunction(() => /^Played harbour\.mid/.test(
      document.getElementById('songs-status').textContent), null, { timeout: 10000 });
    assert.deepEqual(await recorded(page), [[0xC1, 0x30], [0x91, 60, 100], [0x81, 60, 0]]);
    assert.deepEqual(await axeViolations(page), []);
    // A file with a set-up after it shows its whole result again.
    assert.equal(await choose(page, path.join(root, 'examples/demo.syx')), 'written');
    assert.equal(await page.isVisible('#patches'), true);
    // A folder without a set-up, as a file: its songs the command line's.
    assert.equal(await chooseFolder(page, tunes), 'refused');
    await listed(page);
    assert.deepEqual((await songRows(page)).map((r) => r.download), [...cliTunes.keys()]);
    const held = unzip((await download(page, '#songs-zip')).bytes);
    assert.deepEqual([...held.keys()], [...cliTunes.keys()]);
    for (const [name, bytes] of cliTunes) assert.ok(held.get(name).equals(bytes), name);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('played into the emulator: the set-up first, the programs marked, Stop', async () => {
    const { page, errors } = await openFolder();
    await startEmulator(page, fakeRoms());
    const syx = syxMessages((await download(page, '#download-syx')).bytes);
    await page.click('button.song-play[data-song="MUSIC 00.mid"]');
    // Half a second in, both parts play: program 1 on part 1 (channel 2)
    // and program 0 on part 2 (channel 3).
    await page.waitForFunction(() => document.querySelectorAll('#patches tr.sounding').length === 2,
                               null, { timeout: 10000 });
    assert.deepEqual(await sounding(page), [0, 1]);
    assert.match(await page.textContent('#song-position'), /^0:0[0-2] \/ 0:03$/);
    const sent = await recorded(page);
    assert.deepEqual(sent.slice(0, syx.length), syx, 'the set-up, whole, goes first');
    assert.deepEqual(sent.slice(syx.length, syx.length + 4),
                     [[0xC1, 1], [0x91, 60, 100], [0xC2, 0], [0x92, 64, 100]]);
    await page.click('#song-stop');
    assert.deepEqual(await sounding(page), []);
    assert.equal(await page.textContent('#song-position'), '');
    const stopped = (await recorded(page)).slice(syx.length + 4);
    for (const message of [[0x81, 60, 0], [0x82, 64, 0], [0xB1, 123, 0], [0xB2, 123, 0]]) {
      assert.ok(stopped.some((m) => m.join() === message.join()),
                `Stop sent no ${message.map((b) => b.toString(16)).join(' ')}`);
    }
    await page.waitForTimeout(300);
    const after = (await recorded(page)).length;

    // The set-up is in the emulator now: the next song goes at once, to its
    // end, its SysEx without the DT1 that has no data.
    await page.click('button.song-play[data-song="INTRO 00.mid"]');
    await page.waitForFunction(() => /^Played INTRO 00\.mid/.test(
      document.getElementById('songs-status').textContent), null, { timeout: 10000 });
    const intro = (await recorded(page)).slice(after);
    assert.equal(intro.filter((m) => m[0] === 0xF0).length, 4, 'the song\'s own DT1s alone');
    assert.deepEqual(intro.find((m) => m[0] !== 0xF0), [0x91, 60, 100]);
    assert.ok(!(await recorded(page)).some(dataLess), 'a DT1 without data reached the emulator');
    assert.deepEqual(await sounding(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('heard in the emulator\'s stand-in module, and silenced by Stop', {
    skip: fs.existsSync(standInPath) ? false : `no ${standInPath}: run scripts/build-web.sh first`,
  }, async () => {
    const { page } = await openFolder({ module: fs.readFileSync(standInPath, 'utf8'), tap: true });
    await startEmulator(page, standInRoms());
    assert.ok(await level(page, 300) < silent, 'nothing sounds before the song');
    await page.click('button.song-play[data-song="MUSIC 00.mid"]');
    let playing = 0;
    for (const end = Date.now() + 2500; Date.now() < end && !(playing > heard);) {
      playing = await level(page, 50);
    }
    assert.ok(playing > heard, `the song is not heard: ${playing}`);
    assert.ok((await sounding(page)).includes(1));
    await page.click('#song-stop');
    let now = Infinity;
    for (const end = Date.now() + 4000; Date.now() < end && now >= faded;) {
      now = await level(page, 100);
    }
    assert.ok(now < faded, `${now} after Stop, from ${playing}`);
    assert.deepEqual(await sounding(page), []);
    await page.close();
  });

  test('to a Web MIDI device: the set-up paced first, then the song at its times', async () => {
    const { page, errors } = await openFolder({ midi: { outputs: ['Fake MT-32'] } });
    await page.click('#midi-connect');
    await page.waitForFunction(() => document.getElementById('midi-output').options.length > 0);
    const mid = midiSysexEvents((await download(page, '#download-mid')).bytes);
    await page.click('button.song-play[data-song="MUSIC 01.mid"]');
    await page.waitForFunction(() => /^Played MUSIC 01\.mid/.test(
      document.getElementById('songs-status').textContent), null, { timeout: 30000 });
    const sends = await page.evaluate(() => window.fakeMidi.sends);
    const setup = sends.slice(0, mid.events.length);
    assert.deepEqual(setup.map((s) => s.data), mid.events.map((e) => e.data));
    setup.forEach((s, k) => assert.ok(Math.abs((s.timestamp - setup[0].timestamp) -
      (mid.events[k].time - mid.events[0].time)) <= 1, `set-up message ${k + 1} off its time`));
    const song = sends.slice(mid.events.length);
    assert.deepEqual(song.map((s) => s.data), [[0xC1, 0], [0x91, 67, 100], [0x81, 67, 0]]);
    // After the set-up's last gap; the note a second long, at 120 ticks a
    // second.
    const start = song[0].timestamp || song[0].at;
    assert.ok(start >= setup[0].timestamp + mid.endTime - mid.events[0].time - 1);
    assert.ok(Math.abs((song[2].timestamp || song[2].at) - start - 1000) <= 2,
              `the note lasts ${(song[2].timestamp || song[2].at) - start} ms`);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// Levels of the page's output (RMS of its samples), as the emulator's own
// heard test measures them.
const heard = 1e-3;
const faded = 3e-4;
const silent = 1e-4;

