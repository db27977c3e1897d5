// Sending the set-up to an MT-32 and playing the named sounds, over Web MIDI:
// against a fake MIDIAccess that records every send (fake_midi.mjs), and
// against the engine's own Web MIDI, where this machine has no MIDI system.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { installFakeMidi, midiSysexEvents } from './fake_midi.mjs';
import {
  axeViolations, buildDump, cannot, choose, chooseFolder, download, engineName, fileUrl,
  launchBrowser, patchRows, root, sharedFixtures,
} from './support.mjs';

const demoPath = path.join(root, 'examples/demo.syx');
const demoBytes = fs.readFileSync(demoPath);
const dumpsDir = path.join(root, 'tests/golden/dumps');

const noOutput = 'No MIDI output found: connect your MT-32 (a USB MIDI cable to its ' +
  'MIDI IN), or start Munt or mt32-pi, then press Connect again.';
const partial = 'The MT-32 now holds part of the set-up: send the set-up again to ' +
  'restore it in full.';

const shared = sharedFixtures(before, after);

// A page with the fake Web MIDI in place before its scripts run (or, with
// `midi: null`, the browser's own); `before` runs in the page before them.
async function openPage({ url = shared.server.url, midi = {}, context = shared.browser.context,
  before: setUp } = {}) {
  const page = await context.newPage();
  if (midi) await page.addInitScript(installFakeMidi, midi);
  if (setUp) await page.addInitScript(setUp);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  return { page, errors };
}

// Presses Connect and waits for the output list (or for what the status
// says instead).
async function connect(page) {
  await page.click('#midi-connect');
  await page.waitForFunction(() => document.getElementById('midi-output').options.length > 0 ||
    document.getElementById('midi-status').textContent !== '' &&
    !document.getElementById('midi-status').textContent.startsWith('Asking'));
}

const sends = (page) => page.evaluate(() => window.fakeMidi.sends);
const statusText = (page) => page.textContent('#midi-status');
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Sends the set-up and waits for its end; gives what the fake recorded.
async function sendAll(page) {
  await page.click('#midi-send');
  await page.waitForFunction(
    () => document.getElementById('midi-status').textContent.startsWith('Sent '),
    null, { timeout: 60000 });
  return sends(page);
}

// The page's set-up downloads: the .syx's bytes and the .mid's events.
async function setupFiles(page) {
  const syx = (await download(page, '#download-syx')).bytes;
  const mid = midiSysexEvents((await download(page, '#download-mid')).bytes);
  return { syx, mid };
}

// What was sent is the .syx, message by message, each at the .mid's time.
function assertSentAsPlanned(sent, { syx, mid }, label) {
  assert.ok(Buffer.concat(sent.map((s) => Buffer.from(s.data))).equals(syx),
            `${label}: the bytes sent are not the .syx`);
  assert.deepEqual(sent.map((s) => s.data), mid.events.map((e) => e.data),
                   `${label}: a message was not sent whole`);
  sent.forEach((s, k) => {
    const planned = mid.events[k].time - mid.events[0].time;
    const actual = s.timestamp - sent[0].timestamp;
    assert.ok(Math.abs(actual - planned) <= 1,
              `${label}: message ${k + 1} at ${actual} ms, planned ${planned} ms`);
  });
}

describe('the set-up sent to a fake MT-32', () => {
  const game = () => buildDump(path.join(dumpsDir, 'game_sci0_lzw.dump'),
                               fs.mkdtempSync(path.join(shared.work, 'game-')), 'SQ3');
  const cases = [
    { label: 'demo.syx over http', url: () => shared.server.url, open: (page) => choose(page, demoPath) },
    { label: 'demo.syx from file://', url: fileUrl, open: (page) => choose(page, demoPath) },
    { label: 'a game folder over http', url: () => shared.server.url,
      open: (page) => chooseFolder(page, game()) },
    { label: 'a game folder from file://', url: fileUrl,
      open: (page) => chooseFolder(page, game()) },
  ];
  for (const c of cases) {
    test(`${c.label}: the .syx, whole messages, the .mid's gaps`, async () => {
      const { page, errors } = await openPage({ url: c.url() });
      assert.equal(await c.open(page), 'written');
      const files = await setupFiles(page);
      await connect(page);
      assert.equal(await page.inputValue('#midi-output').then(() =>
        page.$eval('#midi-output', (s) => s.selectedOptions[0].textContent)), 'Fake MT-32');
      const sent = await sendAll(page);
      assertSentAsPlanned(sent, files, c.label);
      const total = files.mid.events.length;
      assert.deepEqual(await page.$eval('#midi-progress', (p) => [p.value, p.max]),
                       [total, total]);
      const status = await statusText(page);
      const match = /^Sent (\d+) messages in (\d+\.\d) s\.$/.exec(status);
      assert.ok(match, status);
      assert.equal(Number(match[1]), total);
      assert.ok(Math.abs(Number(match[2]) - files.mid.endTime / 1000) <= 0.3,
                `${status}: the plan takes ${files.mid.endTime} ms`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('every dump of the end-to-end cases and the examples: the .syx, at the .mid\'s times', async (t) => {
    // Sent on a clock of the page's own that leaps to each timer's time, so
    // that every case's seconds of pacing take moments.
    const scripts = fs.readdirSync(dumpsDir).filter((f) => f.endsWith('.dump')).sort();
    const inputs = [
      ...scripts.map((script) => {
        const stem = script.slice(0, -'.dump'.length);
        return { name: `${stem}.syx`, path: () => buildDump(path.join(dumpsDir, script),
          fs.mkdtempSync(path.join(shared.work, 'all-')), stem) };
      }),
      ...['demo.syx', 'song.mid', 'PATCH.001'].map((name) => ({
        name, path: () => path.join(root, 'examples', name) })),
    ];
    const { page } = await openPage({ before: leapingClock });
    let checked = 0;
    for (const input of inputs) {
      const built = input.path();
      const folder = fs.statSync(built).isDirectory();
      const state = folder ? await chooseFolder(page, built)
        : await choose(page, { name: input.name, buffer: fs.readFileSync(built) });
      if (state !== 'written' || !await page.$('#download-syx')) continue;
      if (checked === 0) await connect(page);
      const files = await setupFiles(page);
      await page.evaluate(() => {
        window.fakeMidi.sends.length = 0;
        window.leaping = true;
      });
      await sendAll(page);
      await page.evaluate(() => { window.leaping = false; });
      assertSentAsPlanned(await sends(page), files, input.name);
      checked += 1;
    }
    t.diagnostic(`${checked} of ${inputs.length} inputs have a set-up, each sent as planned`);
    assert.ok(checked >= 30, `only ${checked} cases sent`);
    await page.close();
  });
});

// Run in a page before its scripts: while window.leaping is set, the
// page's clock stands still but for its timers, each of which fires at once
// and moves the clock on by its delay, as if that time had passed. Timers
// of 10 s or more run as set: the page's gaps are far shorter, and a driver
// may time its own scripts with the page's timers (WebKit's does).
function leapingClock() {
  const now = performance.now.bind(performance);
  const setTimer = window.setTimeout.bind(window);
  let frozen = null;
  performance.now = () => {
    if (!window.leaping) {
      frozen = null;
      return now();
    }
    frozen ??= now();
    return frozen;
  };
  window.setTimeout = (callback, delay = 0, ...args) => {
    if (!window.leaping || delay >= 10000) return setTimer(callback, delay, ...args);
    return setTimer(() => {
      frozen = (frozen ?? now()) + Math.max(0, delay);
      callback(...args);
    }, 0);
  };
}

describe('a send stopped part way', () => {
  // Each stops the demo's send at its third or fourth message; nothing more
  // is sent, and the status says where and what it means for the device.
  const cases = [
    { label: 'Cancel after the third message',
      arm: () => { window.fakeMidi.onSend = (n) => {
        if (n === 3) document.getElementById('midi-cancel').click();
      }; },
      sent: 3, status: `Cancelled after 3 of N messages. ${partial}` },
    { label: 'the device unplugged after the second message',
      arm: () => { window.fakeMidi.onSend = (n) => {
        if (n === 2) setTimeout(() => window.fakeMidi.removeOutput('Fake MT-32'), 0);
      }; },
      sent: 2,
      status: `Stopped at message 3 of N: "Fake MT-32" was disconnected. ${partial} ${noOutput}` },
    { label: 'a send that throws at the fourth message',
      arm: () => { window.fakeMidi.throwAt = 4; },
      sent: 3,
      status: 'Stopped at message 4 of N: the browser could not send it (InvalidStateError: ' +
              `the device refused the message). ${partial}` },
  ];
  for (const c of cases) {
    test(c.label, async () => {
      const { page } = await openPage();
      await choose(page, demoPath);
      const total = midiSysexEvents((await download(page, '#download-mid')).bytes).events.length;
      await connect(page);
      await page.evaluate(c.arm);
      await page.click('#midi-send');
      await page.waitForFunction(() => /^(Cancelled|Stopped)/.test(
        document.getElementById('midi-status').textContent));
      // Longer than any gap: a message handed over late would show.
      await pause(800);
      assert.equal((await sends(page)).length, c.sent);
      assert.equal(await statusText(page), c.status.replace('N', String(total)));
      assert.equal(await page.isVisible('#midi-cancel'), false);
      await page.close();
    });
  }

  test('choosing another file during a send cancels it first', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    await connect(page);
    await page.evaluate(() => { window.fakeMidi.onSend = (n) => { window.sentBefore = n; }; });
    await page.click('#midi-send');
    await page.waitForFunction(() => window.fakeMidi.sends.length >= 3);
    await choose(page, { name: 'other.syx', buffer: demoBytes });
    const count = (await sends(page)).length;
    await pause(800);
    assert.equal((await sends(page)).length, count);
    assert.match(await statusText(page), /^Cancelled after \d+ of \d+ messages\. The MT-32 now holds part/);
    assert.equal(await page.isEnabled('#midi-send'), true);
    await page.close();
  });
});

describe('the MIDI output', () => {
  test('asked for only at Connect, with SysEx', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    assert.equal(await page.evaluate(() => window.fakeMidi.calls), 0);
    assert.equal(await page.isVisible('#midi-output'), false);
    assert.equal(await page.$('#patches button.play'), null);
    await connect(page);
    assert.deepEqual(await page.evaluate(() => [window.fakeMidi.calls, window.fakeMidi.options]),
                     [1, { sysex: true }]);
    await page.close();
  });

  test('the one last chosen is chosen again; the list follows devices in and out', async () => {
    const context = (await launchBrowser()).context;
    try {
      const outputs = ['Munt MT-32', 'mt32-pi'];
      const selected = (page) => page.$eval('#midi-output', (s) => s.selectedOptions[0]?.textContent);
      const listed = (page) => page.$$eval('#midi-output option', (l) => l.map((o) => o.textContent));
      let { page } = await openPage({ context, midi: { outputs } });
      await choose(page, demoPath);
      await connect(page);
      assert.deepEqual(await listed(page), outputs);
      assert.equal(await selected(page), 'Munt MT-32');
      await page.selectOption('#midi-output', { label: 'mt32-pi' });
      await page.close();

      ({ page } = await openPage({ context, midi: { outputs } }));
      await choose(page, demoPath);
      await connect(page);
      assert.equal(await selected(page), 'mt32-pi');
      await page.evaluate(() => window.fakeMidi.addOutput('CM-32L'));
      assert.deepEqual(await listed(page), [...outputs, 'CM-32L']);
      assert.equal(await selected(page), 'mt32-pi');
      await page.evaluate(() => window.fakeMidi.removeOutput('mt32-pi'));
      assert.deepEqual(await listed(page), ['Munt MT-32', 'CM-32L']);
      assert.equal(await selected(page), 'Munt MT-32');
      await page.evaluate(() => window.fakeMidi.addOutput('mt32-pi'));
      assert.equal(await selected(page), 'mt32-pi');
      // Sent to the chosen one.
      await page.click('#patches button.play[data-program="0"]');
      assert.deepEqual([...new Set((await sends(page)).map((s) => s.output))], ['mt32-pi']);
      await page.evaluate(() => { window.fakeMidi.removeOutput('Munt MT-32');
        window.fakeMidi.removeOutput('mt32-pi'); window.fakeMidi.removeOutput('CM-32L'); });
      assert.equal(await statusText(page), noOutput);
      assert.equal(await page.$('#patches button.play'), null);
      await page.close();
    } finally {
      await context.close();
    }
  });

  test('an input that writes nothing the device keeps: no send, and why', async () => {
    const outside = fs.readFileSync(buildDump(path.join(dumpsDir, 'setup_outside_map.dump'),
                                              shared.work, 'outside.syx'));
    const { page } = await openPage();
    await choose(page, { name: 'outside.syx', buffer: outside });
    await connect(page);
    assert.equal(await page.isVisible('#midi-send'), false);
    assert.equal(await statusText(page),
                 'The input writes nothing the MT-32 keeps: there is no set-up to write.');
    // What the device holds can still be played.
    assert.ok(await page.isVisible('#patches button.play[data-program="0"]'));
    // The next input with a set-up can be sent, and the reason is gone.
    await choose(page, demoPath);
    assert.equal(await page.isVisible('#midi-send'), true);
    assert.equal(await statusText(page), '');
    await page.close();
  });
});

describe('playing the named sounds', () => {
  // A set-up that moves part 1 to channel 5 and the rhythm part to 11.
  const movedScript = [
    'dt1 20 00 00 "Moved parts         "',
    'dt1 10 00 0D 04',
    'dt1 10 00 15 0A',
    'dt1 08 00 00 timbre:Castle',
    'dt1 05 00 00 patch:2:0:24',
  ].join('\n');
  let moved;
  before(() => {
    fs.writeFileSync(path.join(shared.work, 'moved.dump'), movedScript);
    moved = fs.readFileSync(buildDump(path.join(shared.work, 'moved.dump'), shared.work, 'moved.syx'));
  });

  // Presses a play button; gives the messages it sent, each note off's time
  // taken from the moment the press handed over the message before it (the
  // press's own handling, however late a loaded machine delivers the click).
  async function press(page, selector) {
    const before = (await sends(page)).length;
    await page.click(selector);
    const sent = (await sends(page)).slice(before);
    const when = (s, k) => {
      if (s.timestamp === 0) return 'now';
      const later = s.timestamp - (k > 0 ? sent[k - 1].at : -Infinity);
      return later >= 1000 && later < 1100 ? 'a second later' : `${later} ms later`;
    };
    return sent.map((s, k) => ({ data: s.data, when: when(s, k) }));
  }

  const cases = [
    { label: 'a program on part 1\'s channel (2 at power-on)', input: () => demoBytes,
      button: '#patches button.play[data-program="5"]',
      sent: [{ data: [0xC1, 5], when: 'now' }, { data: [0x91, 60, 100], when: 'now' },
        { data: [0x81, 60, 64], when: 'a second later' }] },
    { label: 'a program where the set-up moves part 1 to channel 5', input: () => moved,
      button: '#patches button.play[data-program="0"]',
      sent: [{ data: [0xC4, 0], when: 'now' }, { data: [0x94, 60, 100], when: 'now' },
        { data: [0x84, 60, 64], when: 'a second later' }] },
    { label: 'a rhythm key on channel 10', input: () => demoBytes,
      button: '#rhythm button.play[data-key="35"]',
      sent: [{ data: [0x99, 35, 100], when: 'now' }, { data: [0x89, 35, 64], when: 'a second later' }] },
    { label: 'a rhythm key where the set-up moves the rhythm part to 11', input: () => moved,
      button: '#rhythm button.play[data-key="38"]',
      sent: [{ data: [0x9A, 38, 100], when: 'now' }, { data: [0x8A, 38, 64], when: 'a second later' }] },
  ];
  for (const c of cases) {
    test(c.label, async () => {
      const { page } = await openPage();
      await choose(page, { name: 'input.syx', buffer: c.input() });
      await connect(page);
      assert.deepEqual(await press(page, c.button), c.sent);
      await page.close();
    });
  }

  test('each row\'s button is named by its program or key and name', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    await connect(page);
    const rows = await patchRows(page);
    const labels = await page.$$eval('#patches button.play',
      (l) => l.map((b) => [b.dataset.program, b.getAttribute('aria-label')]));
    assert.deepEqual(labels, rows.map((r) => [r[0], `Play program ${r[0]}, ${r[1].trim()}`]));
    assert.equal(await page.getByRole('button', { name: 'Play key 35, Acou BD' }).count(), 1);
    assert.match(await page.textContent('#play-hint'), /plays what it holds: send the set-up\s+first/);
    await page.close();
  });

  test('Stop the sound: All Notes Off on each channel played', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    await connect(page);
    await press(page, '#patches button.play[data-program="3"]');
    await press(page, '#rhythm button.play[data-key="36"]');
    const stopped = await press(page, '#midi-stop');
    assert.deepEqual(stopped.map((s) => s.data), [[0xB1, 123, 0], [0xB9, 123, 0]]);
    await page.close();
  });

  test('by keyboard alone: Connect, Send, Cancel and the play buttons', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    const active = () => page.evaluate(() => document.activeElement.id ||
      document.activeElement.getAttribute('aria-label'));
    await page.focus('#download-mid');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'midi-connect');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('midi-output').options.length > 0);
    for (const id of ['midi-output', 'midi-stop', 'midi-send']) {
      await page.keyboard.press('Tab');
      assert.equal(await active(), id);
    }
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.fakeMidi.sends.length >= 2);
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'midi-cancel');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => /^Cancelled/.test(
      document.getElementById('midi-status').textContent));
    // On from the send controls to the first play button.
    await page.focus('#midi-send');
    let steps = 0;
    while (await active() !== 'Play program 0, Warm Pad' && steps++ < 10) {
      await page.keyboard.press('Tab');
    }
    assert.equal(await active(), 'Play program 0, Warm Pad');
    const before = (await sends(page)).length;
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Space');
    const played = (await sends(page)).slice(before).map((s) => s.data);
    assert.deepEqual(played.filter((d) => (d[0] & 0xF0) === 0xC0), [[0xC1, 0], [0xC1, 1]]);
    await page.close();
  });

  test('axe-core finds no WCAG violation with the controls shown', async () => {
    const { page } = await openPage();
    await choose(page, demoPath);
    await connect(page);
    await page.evaluate(() => { window.fakeMidi.onSend = (n) => {
      if (n === 3) document.getElementById('midi-cancel').click();
    }; });
    await page.click('#midi-send');
    await page.waitForFunction(() => /^Cancelled/.test(
      document.getElementById('midi-status').textContent));
    await page.evaluate(() => { document.getElementById('midi-progress').hidden = false; });
    const violations = await axeViolations(page);
    assert.deepEqual(violations, []);
    await page.close();
  });
});

// What each engine's own Web MIDI answers here, on a machine with no MIDI
// system: Chromium refuses the SysEx permission unless it is granted, and
// granted finds no output; Firefox has Web MIDI only in a secure context
// (not file://), and there asks the user in a prompt (to add the site's
// permission) that stays open; WebKit has none.
const ownMidi = {
  chromium: { 'over http': 'refused', 'from file://': 'refused' },
  firefox: { 'over http': 'asking', 'from file://': 'none' },
  webkit: { 'over http': 'none', 'from file://': 'none' },
}[engineName];
const refused = 'MIDI access was not allowed. To allow it, click the icon at the left of ' +
  'the address bar, set "MIDI devices" (control and reprogram) to Allow for ' +
  'this page, then press Connect again. The set-up\'s downloads (.syx, .mid) ' +
  'above work without it.';

describe(`${engineName}'s own Web MIDI, with no MIDI system here`, () => {
  const urls = [['over http', () => shared.server.url], ['from file://', fileUrl]];
  for (const [where, url] of urls) {
    test(`${where}: ${ownMidi[where] === 'refused' ? 'permission refused, then granted with no MIDI system'
      : ownMidi[where] === 'asking' ? 'the browser asks, and the page says it waits'
        : 'none, and the page names the browsers that have it'}`, async (t) => {
      let { page } = await openPage({ url: url(), midi: null });
      await choose(page, demoPath);
      if (ownMidi[where] === 'asking') {
        await page.click('#midi-connect');
        await pause(2000);
        assert.equal(await statusText(page), 'Asking the browser for MIDI access…');
        assert.equal(await page.isVisible('#midi-send'), false);
        assert.ok(await page.isVisible('#download-syx'));
        t.diagnostic(`${engineName}: the permission prompt left unanswered: ${cannot.grantMidi}`);
        await page.close();
        return;
      }
      await connect(page);
      if (ownMidi[where] === 'none') {
        assert.equal(await page.evaluate(() => 'requestMIDIAccess' in navigator), false);
        assert.match(await statusText(page), /^This browser cannot send to MIDI devices: it has no Web MIDI\./);
        await page.close();
        return;
      }
      assert.equal(await statusText(page), refused);
      await page.close();

      if (cannot.grantMidi) {
        t.diagnostic(`granted: left out, ${engineName}: ${cannot.grantMidi}`);
        return;
      }
      const granted = await launchBrowser();
      try {
        await granted.context.grantPermissions(['midi', 'midi-sysex']);
        ({ page } = await openPage({ url: url(), midi: null, context: granted.context }));
        await choose(page, demoPath);
        await connect(page);
        assert.equal(await statusText(page), noOutput);
        assert.equal(await page.isVisible('#midi-send'), false);
        // The downloads are still offered.
        assert.ok(await page.isVisible('#download-syx'));
      } finally {
        await granted.close();
      }
    });
  }

  test('a browser without Web MIDI names the ones that have it', async () => {
    const { page } = await openPage({
      midi: null,
      before: () => { delete Navigator.prototype.requestMIDIAccess; },
    });
    await choose(page, demoPath);
    await page.click('#midi-connect');
    const status = await statusText(page);
    assert.match(status, /no Web MIDI/);
    for (const word of ['Chrome', 'Edge', 'Opera', 'Firefox', 'Safari', '.syx', '.mid']) {
      assert.ok(status.includes(word), `${word} missing from: ${status}`);
    }
    await page.close();
  });
});
