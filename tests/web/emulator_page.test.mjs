// The emulator in the page, without any ROM: the real module refuses what
// is no ROM, and a stand-in in its place (fake_emulator.mjs) records what
// the page gives the synth, so that the output list, the send, the play
// buttons and Stop are checked on the page's own code.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fakeEmulatorScript, fakeRom } from './fake_emulator.mjs';
import { installFakeMidi } from './fake_midi.mjs';
import {
  axeViolations, choose, download, emulatorFile, fileUrl, pageDir, root, sharedFixtures,
} from './support.mjs';

const demoPath = path.join(root, 'examples/demo.syx');
const emulatorName = 'MT-32 emulator (in this page)';

const shared = sharedFixtures(before, after);

// A page over http with the demo chosen; with `fake`, the stand-in serves as
// mt32emu.js. `midi` puts the fake Web MIDI in first; `webMidi: false` takes
// the browser's away, as in a browser that has none.
async function openPage({ fake = true, midi = null, webMidi = true } = {}) {
  const page = await shared.browser.context.newPage();
  if (midi) await page.addInitScript(installFakeMidi, midi);
  if (!webMidi) {
    await page.addInitScript(() => { delete Navigator.prototype.requestMIDIAccess; });
  }
  if (fake) {
    await page.route(`**/${emulatorFile}`, (route) => route.fulfill({
      contentType: 'text/javascript', body: fakeEmulatorScript }));
  }
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(shared.server.url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  assert.equal(await choose(page, demoPath), 'written');
  return { page, errors };
}

const emuStatus = (page) => page.textContent('#emu-status');

// Chooses a ROM file for `slot` ('control', 'pcm') and waits for the panel
// to say something of it.
async function chooseRom(page, slot, name, buffer) {
  const before = await emuStatus(page);
  await page.setInputFiles(`#emu-${slot}-rom`, { name, mimeType: 'application/octet-stream',
                                                 buffer });
  await page.waitForFunction((said) => {
    const now = document.getElementById('emu-status').textContent;
    return now !== said && !now.startsWith('Reading') && !now.startsWith('Starting');
  }, before);
  return emuStatus(page);
}

async function startFake(page) {
  await chooseRom(page, 'control', 'MT32_CONTROL.ROM', fakeRom('control', 65536));
  return chooseRom(page, 'pcm', 'MT32_PCM.ROM', fakeRom('pcm', 524288));
}

describe('the emulator module', () => {
  test('comes only once a ROM is chosen, and refuses what is no ROM', async (t) => {
    if (!fs.existsSync(path.join(pageDir, emulatorFile))) {
      t.skip(`no ${emulatorFile} in ${pageDir}`);
      return;
    }
    shared.server.asked.length = 0;
    const { page, errors } = await openPage({ fake: false });
    assert.ok(!shared.server.asked.includes(`/${emulatorFile}`));
    const noise = Buffer.alloc(65536);
    for (let i = 0; i < noise.length; i++) noise[i] = (i * 7919) % 251;
    assert.equal(await chooseRom(page, 'control', 'notes.txt', noise),
                 'notes.txt is not an MT-32 or CM-32L ROM that the emulator knows.');
    assert.ok(shared.server.asked.includes(`/${emulatorFile}`));
    assert.equal(await chooseRom(page, 'pcm', 'short.rom', noise.subarray(0, 1000)),
                 'short.rom is 1000 bytes, not a PCM ROM: an MT-32 or CM-32L PCM ROM is ' +
                 '524288 or 1048576 bytes.');
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The worklet's module comes as a data: URL, the one kind Chromium loads
  // from file://; the synth then refuses ROMs it does not know.
  for (const [where, url] of [['over http', () => shared.server.url], ['from file://', fileUrl]]) {
    test(`${where}: the worklet starts, and the synth refuses unknown ROMs`, async (t) => {
      if (!fs.existsSync(path.join(pageDir, emulatorFile))) {
        t.skip(`no ${emulatorFile} in ${pageDir}`);
        return;
      }
      const page = await shared.browser.context.newPage();
      await page.goto(url());
      await page.addScriptTag({ url: emulatorFile });
      const reason = await page.evaluate(async () => {
        const noise = new Uint8Array(65536).map((_, i) => (i * 7919) % 251);
        try {
          await self.velqoraEmulator.start(new AudioContext(), noise, noise);
          return 'started';
        } catch (e) {
          return e.message;
        }
      });
      assert.equal(reason, 'the control ROM is not one the emulator knows');
      await page.close();
    });
  }
});

describe('the panel, with a stand-in for the emulator', () => {
  test('each wrong file is refused with its reason', async () => {
    const { page } = await openPage();
    const cases = [
      ['control', 'MT32_PCM.ROM', fakeRom('pcm', 524288),
       'MT32_PCM.ROM is a PCM ROM: choose it as the PCM ROM.'],
      ['pcm', 'MT32_CONTROL.ROM', fakeRom('control', 65536),
       'MT32_CONTROL.ROM is a control ROM: choose it as the control ROM.'],
      ['control', 'big.rom', fakeRom(null, 70000),
       'big.rom is 70000 bytes, not a control ROM: an MT-32 or CM-32L control ROM is ' +
       '65536 bytes.'],
      ['pcm', 'notes.txt', fakeRom(null, 524288),
       'notes.txt is not an MT-32 or CM-32L ROM that the emulator knows.'],
    ];
    for (const [slot, name, bytes, reason] of cases) {
      assert.equal(await chooseRom(page, slot, name, bytes), reason, name);
    }
    assert.equal(await page.evaluate(() => window.fakeEmulator.started), 0);
    await page.close();
  });

  test('the emulator is an output: send, play and stop reach it', async () => {
    const { page, errors } = await openPage();
    assert.match(await startFake(page), /^The emulator runs on Stand-in Control v1\.07/);
    // Alone, without Connect: the browser's Web MIDI was never asked.
    assert.deepEqual(await page.$$eval('#midi-output option', (l) => l.map((o) => o.text)),
                     [emulatorName]);
    assert.equal(await page.isVisible('#emu-volume'), true);

    await page.click('#midi-send');
    await page.waitForFunction(() => /^Played /.test(
      document.getElementById('midi-status').textContent));
    const messages = await page.evaluate(() => window.fakeEmulator.messages);
    assert.equal(await page.textContent('#midi-status'),
                 `Played ${messages.length} messages of the set-up into the emulator.`);
    // The set-up's .syx, a whole message at a time and in its order.
    assert.ok(messages.every((m) => m[0] === 0xF0 && m[m.length - 1] === 0xF7));
    const syx = (await download(page, '#download-syx')).bytes;
    assert.ok(Buffer.from(messages.flat()).equals(syx), 'the set-up as the .syx has it');

    const before = messages.length;
    await page.click('#patches button.play[data-program="3"]');
    await page.click('#midi-stop');
    await page.waitForTimeout(1200);
    assert.deepEqual((await page.evaluate(() => window.fakeEmulator.messages)).slice(before),
                     [[0xC1, 3], [0x91, 60, 100], [0xB1, 123, 0], [0x81, 60, 64]]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('in a browser without Web MIDI, the one output, with no Web MIDI message', async () => {
    const { page, errors } = await openPage({ webMidi: false });
    assert.equal(await page.evaluate(() => 'requestMIDIAccess' in navigator), false);
    await startFake(page);
    assert.deepEqual(await page.$$eval('#midi-output option', (l) => l.map((o) => o.text)),
                     [emulatorName]);
    assert.equal(await page.textContent('#midi-status'), '');
    // Connect, pressed all the same, says where the sound goes.
    await page.click('#midi-connect');
    const status = await page.textContent('#midi-status');
    assert.doesNotMatch(status, /cannot|download the set-up/);
    assert.match(status, /emulator/);
    await page.click('#rhythm button.play[data-key="35"]');
    assert.deepEqual(await page.evaluate(() => window.fakeEmulator.messages), [[0x99, 35, 100]]);
    await page.click('#midi-send');
    await page.waitForFunction(() => /^Played /.test(
      document.getElementById('midi-status').textContent));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('listed after the outputs of Web MIDI', async () => {
    const { page } = await openPage({ midi: { outputs: ['Fake MT-32'] } });
    await page.click('#midi-connect');
    await page.waitForFunction(() => document.getElementById('midi-output').options.length > 0);
    await startFake(page);
    assert.deepEqual(await page.$$eval('#midi-output option', (l) => l.map((o) => o.text)),
                     ['Fake MT-32', emulatorName]);
    await page.selectOption('#midi-output', { label: emulatorName });
    await page.click('#rhythm button.play[data-key="35"]');
    assert.deepEqual(await page.evaluate(() => window.fakeEmulator.messages), [[0x99, 35, 100]]);
    assert.deepEqual(await page.evaluate(() => window.fakeMidi.sends), []);
    await page.close();
  });

  test('remembered ROMs are offered again, and forgotten on request', async () => {
    const { page } = await openPage();
    assert.equal(await page.isChecked('#emu-remember'), false);
    await page.check('#emu-remember');
    await startFake(page);
    const kept = () => page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('velqora-emulator', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('roms');
      open.onsuccess = () => {
        const get = open.result.transaction('roms').objectStore('roms').get('roms');
        get.onsuccess = () => {
          open.result.close();
          resolve(get.result ? [get.result.control.name, get.result.pcm.name] : null);
        };
      };
    }));
    assert.deepEqual(await kept(), ['MT32_CONTROL.ROM', 'MT32_PCM.ROM']);

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    await choose(page, demoPath);
    await page.waitForFunction(() => !document.getElementById('emu-use-remembered').hidden);
    assert.equal(await page.isChecked('#emu-remember'), true);
    await page.click('#emu-forget');
    await page.waitForFunction(() => document.getElementById('emu-forget').hidden);
    assert.equal(await emuStatus(page), 'The ROMs are forgotten: this browser keeps none.');
    assert.equal(await kept(), null);
    assert.equal(await page.isChecked('#emu-remember'), false);
    await page.close();
  });

  test('axe-core finds no WCAG violation with the panel shown', async () => {
    const { page } = await openPage();
    await startFake(page);
    const violations = await axeViolations(page);
    assert.deepEqual(violations, []);
    await page.close();
  });
});
