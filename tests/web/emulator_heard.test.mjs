// The emulator in the page, heard: the build's mt32emu_stand_in.js (the
// real module, taking stand-in images as the MT-32's ROMs: see
// emulator_node.mjs) serves as the page's mt32emu.js, and what the page's
// audio graph renders is measured at its output. The example's set-up is
// played into it through the page's own panel; then each memory timbre that
// one of its programs plays must sound through the play buttons, Stop must
// silence it, the volume slider must set the level, and a placeholder
// timbre must stay silent. Built-in and rhythm
// timbres are silent with these ROMs, so only the set-up's sounds are heard.
// The same in every engine: the level is read from an AnalyserNode put on
// the page's output.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { level, peak, tapTheOutput } from './audio_tap.mjs';
import { standInRoms } from './emulator_node.mjs';
import {
  buildDump, choose, emulatorFile, engineName, patchRows, root, sharedFixtures,
} from './support.mjs';

const standInPath = process.env.VELQORA_EMULATOR_STAND_IN ||
  path.join(root, 'build-web/emulator/mt32emu_stand_in.js');
const skip = fs.existsSync(standInPath) ? false
  : `no ${standInPath}: run scripts/build-web.sh first (or set VELQORA_EMULATOR_STAND_IN)`;

// Levels (RMS of the output's samples): a sound is far above `heard`
// (the example's are 1e-2 and more); one has died away below `faded`;
// silence is below `silent`, above the faint tail (1e-5) that the
// emulator's reverb leaves for seconds after a sound.
const heard = 1e-3;
const faded = 3e-4;
const silent = 1e-4;

const shared = sharedFixtures(before, after);

// Waits up to `ms` for the output to fall below `below`; gives its level.
async function fallsWithin(page, ms, below) {
  let now = Infinity;
  for (const end = Date.now() + ms; Date.now() < end && now >= below;) now = await level(page, 100);
  return now;
}

// Presses `program`'s play button and waits for its sound (the first note
// after a start may come late, while the audio wakes); gives its level and
// how long it took to come.
async function play(page, program) {
  const start = Date.now();
  await page.click(`#patches button.play[data-program="${program}"]`);
  let playing = 0;
  for (const end = start + 2500; Date.now() < end && !(playing > heard);) {
    playing = await level(page, 50);
  }
  return { playing, after: Date.now() - start };
}

// A page over http whose emulator is the stand-in module, started on the
// stand-in ROMs, with `file` chosen and its set-up played into it.
async function openEmulator(file) {
  const page = await shared.browser.context.newPage();
  await page.addInitScript(tapTheOutput);
  await page.route(`**/${emulatorFile}`, (route) => route.fulfill({
    contentType: 'text/javascript', body: fs.readFileSync(standInPath, 'utf8') }));
  await page.goto(shared.server.url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  assert.equal(await choose(page, file), 'written');
  const roms = standInRoms();
  for (const [slot, name, bytes] of [['control', 'MT32_CONTROL.ROM', roms.control],
    ['pcm', 'MT32_PCM.ROM', roms.pcm]]) {
    await page.setInputFiles(`#emu-${slot}-rom`, { name, mimeType: 'application/octet-stream',
                                                   buffer: Buffer.from(bytes) });
  }
  await page.waitForFunction(() => /^The emulator runs on /.test(
    document.getElementById('emu-status').textContent), null, { timeout: 60000 });
  await page.click('#midi-send');
  await page.waitForFunction(() => /^Played /.test(
    document.getElementById('midi-status').textContent), null, { timeout: 60000 });
  return page;
}

describe(`the emulator heard in ${engineName}`, { skip }, () => {
  test('the example\'s memory timbres sound, and Stop silences each', async (t) => {
    const page = await openEmulator(path.join(root, 'examples/demo.syx'));
    assert.ok(await level(page, 300) < silent, 'nothing sounds before a note');
    // The first program that plays each memory timbre.
    const programs = new Map();
    for (const [program, , source] of await patchRows(page)) {
      if (source.startsWith('memory ') && !programs.has(source)) programs.set(source, program);
    }
    assert.ok(programs.size >= 16, `${programs.size} memory timbres played by programs`);
    // The first sound wakes the audio, and may come late: a loud one (that
    // of program 2), before the quiet ones are measured.
    assert.ok((await play(page, 2)).playing > heard, 'program 2 plays nothing');
    await page.click('#midi-stop');
    await fallsWithin(page, 4000, faded);
    const quiet = [];
    const unstopped = [];
    for (const [source, program] of programs) {
      const { playing } = await play(page, program);
      await page.click('#midi-stop');
      const after = await fallsWithin(page, 4000, faded);
      if (!(playing > heard)) quiet.push(`${source} (program ${program}): ${playing}`);
      if (!(after < faded)) unstopped.push(`${source} (program ${program}): ${after}`);
    }
    assert.deepEqual(quiet, [], 'the memory timbres that play nothing');
    assert.deepEqual(unstopped, [], 'the sounds that Stop left sounding');
    t.diagnostic(`${programs.size} memory timbres heard, and stopped`);

    // Stop, not the note's own end a second after its start (a Note Off
    // the button sends): half a second after Stop, the sound has fallen to
    // a fifth or less, before that Note Off.
    const program = programs.values().next().value;
    const { playing, after } = await play(page, program);
    assert.ok(playing > heard, `program ${program} is not heard`);
    const start = Date.now() - after;
    await page.click('#midi-stop');
    await page.waitForTimeout(300);
    const soon = await level(page, 200);
    assert.ok(Date.now() - start < 1000,
              `the sound came too late (${after} ms) to tell Stop from the note's end`);
    assert.ok(soon < playing / 5, `${soon} half a second after Stop, from ${playing}`);
    await page.close();
  });

  test('the volume slider, moved by keyboard, sets the level', async () => {
    const page = await openEmulator(path.join(root, 'examples/demo.syx'));
    // Program 2 (memory 2): the loudest of the note, which ends a second
    // after the press, once the audio is awake.
    assert.ok((await play(page, 2)).playing > heard);
    await page.click('#midi-stop');
    await fallsWithin(page, 4000, silent);
    const at = async (keys) => {
      await page.focus('#emu-volume');
      for (const key of keys) await page.keyboard.press(key);
      await page.click('#patches button.play[data-program="2"]');
      const now = await peak(page, 1200);
      await fallsWithin(page, 4000, silent);
      return { value: Number(await page.inputValue('#emu-volume')), now };
    };
    const full = await at(['End']);
    const none = await at(['Home']);
    const some = await at(Array(40).fill('ArrowRight'));
    assert.deepEqual([full.value, none.value, some.value], [100, 0, 40]);
    assert.ok(full.now > heard, `at 100: ${full.now}`);
    assert.ok(none.now < silent, `at 0: ${none.now}`);
    const ratio = some.now / full.now;
    assert.ok(ratio > 0.25 && ratio < 0.6, `at 40 the level is ${ratio} of the level at 100`);
    await page.close();
  });

  test('a placeholder timbre stays silent where the timbre it replaces sounded', async () => {
    const page = await openEmulator(path.join(root, 'examples/demo.syx'));
    assert.deepEqual((await patchRows(page))[0].slice(1, 3), ['Warm Pad  ', 'memory 1']);
    assert.ok((await play(page, 0)).playing > heard, 'program 0 plays nothing');
    await page.click('#midi-stop');
    assert.ok(await fallsWithin(page, 4000, silent) < silent);

    const dump = path.join(shared.work, 'placeholder.dump');
    fs.writeFileSync(dump, 'dt1 08 00 00 timbre:Placeholder\ndt1 05 00 00 patch:2:0:24\n');
    assert.equal(await choose(page, buildDump(dump, shared.work, 'placeholder.syx')), 'written');
    assert.deepEqual((await patchRows(page))[0].slice(1, 3), ['Placeholde', 'memory 1']);
    await page.click('#midi-send');
    await page.waitForFunction(() => /^Played /.test(
      document.getElementById('midi-status').textContent), null, { timeout: 60000 });
    await page.click('#patches button.play[data-program="0"]');
    const level0 = await level(page, 800);
    assert.ok(level0 < silent, `the placeholder sounds: ${level0}`);
    await page.close();
  });
});
