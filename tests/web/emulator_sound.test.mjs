// What the example's memory timbres sound like in mt32emu itself, without
// any ROM: the build's mt32emu_stand_in.js (the page's module and worklet,
// taking stand-in images as the MT-32's ROMs; emulator_node.mjs) is given
// the example's set-up, then each of its 64 memory timbres is played on
// part 1 and must be heard. A placeholder timbre, as the example had before
// and as the dump builder's timbre: item still writes, must stay silent:
// that is what shows this test tells the two apart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { loadEmulator, loadProcessor, standInRoms } from './emulator_node.mjs';
import { mkdump, root } from './support.mjs';

const standInPath = process.env.VELQORA_EMULATOR_STAND_IN ||
  path.join(root, 'build-web/emulator/mt32emu_stand_in.js');
const skip = fs.existsSync(standInPath) ? false
  : `no ${standInPath}: run scripts/build-web.sh first (or set VELQORA_EMULATOR_STAND_IN)`;

// The emulator's own rate, so that what is measured is the synth's output.
const rate = 32000;

// Roland's checksum: the address and data bytes and it add up to 0 mod 128.
function dt1(address, data) {
  const body = [...address, ...data];
  const sum = body.reduce((a, b) => a + b, 0);
  return [0xf0, 0x41, 0x10, 0x16, 0x12, ...body, (128 - (sum % 128)) % 128, 0xf7];
}

// The messages of a .syx file, one by one.
function messagesOf(bytes) {
  const messages = [];
  for (let start = 0; start < bytes.length;) {
    const end = bytes.indexOf(0xf7, start) + 1;
    messages.push([...bytes.subarray(start, end)]);
    start = end;
  }
  return messages;
}

async function openSynth(setup) {
  const emulator = loadEmulator(standInPath);
  const processor = new (loadProcessor(emulator, rate).registered['velqora-mt32emu'])();
  const send = (data) => processor.port.onmessage({ data: { type: 'midi', data } });
  processor.port.onmessage({ data: { type: 'open', wasm: emulator.wasm.slice().buffer,
                                     ...standInRoms() } });
  for (let i = 0; i < 500 && processor.posted.length === 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal(processor.posted.shift()?.status, 0, 'the stand-in module opens');
  for (const message of messagesOf(setup)) send(message);

  // The mean square of `seconds` of output.
  const channels = [new Float32Array(128), new Float32Array(128)];
  const energy = (seconds) => {
    let sum = 0;
    const calls = Math.ceil((seconds * rate) / 128);
    for (let k = 0; k < calls; k++) {
      processor.process([], [channels], {});
      for (const channel of channels) for (const s of channel) sum += s * s;
    }
    return sum / (calls * 256);
  };
  // Memory timbre `slot` on part 1 (channel 2): patch 0 made to play it,
  // then key 60 held for half a second; the rest of its sound let die.
  const play = (slot) => {
    send(dt1([0x05, 0x00, 0x00], [2, slot, 24, 50, 12, 0, 1, 0]));
    send([0xc1, 0]);
    send([0x91, 60, 100]);
    const heard = energy(0.5);
    send([0x81, 60, 0]);
    energy(3);
    return heard;
  };
  energy(0.2);
  return { play, energy };
}

describe('the example\'s memory timbres in the emulator', () => {
  test('each of the 64 sounds, where a placeholder timbre is silent', { skip }, async () => {
    const synth = await openSynth(fs.readFileSync(path.join(root, 'examples/demo.syx')));
    assert.ok(synth.energy(1) < 1e-12, 'nothing sounds before a note');
    const silent = [];
    for (let slot = 0; slot < 64; slot++) {
      if (!(synth.play(slot) > 1e-6)) silent.push(slot + 1);
    }
    assert.deepEqual(silent, [], 'the memory timbres that play nothing');

    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velqora-sound-'));
    try {
      fs.writeFileSync(path.join(folder, 'one.dump'), 'dt1 08 00 00 timbre:Placeholder\n');
      execFileSync(mkdump, ['one.dump', 'one.syx'], { cwd: folder });
      const placeholder = await openSynth(fs.readFileSync(path.join(folder, 'one.syx')));
      assert.ok(placeholder.play(0) < 1e-12, 'a placeholder timbre is silent');
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
