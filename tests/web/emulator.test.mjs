// The emulator's file, mt32emu.js, under Node without a browser and without
// any ROM: its module instantiates with the stubs it carries and refuses
// what is no ROM; its AudioWorklet processor, run with stand-ins for the
// worklet scope's globals, answers 'open', keeps early MIDI messages and
// always renders the frames asked for. Real ROMs are checked elsewhere.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import vm from 'node:vm';

import { loadEmulator as loadFrom, loadProcessor } from './emulator_node.mjs';
import { pageDir, root } from './support.mjs';

const scriptPath = path.join(pageDir, 'mt32emu.js');
const skip = fs.existsSync(scriptPath) ? false
  : `no mt32emu.js in ${pageDir}: run scripts/build-web.sh first (or set VELQORA_WEB_PAGE)`;

const loadEmulator = () => loadFrom(scriptPath);

const open = { ok: 0, controlUnknown: -1, noModule: -7 };

// Bytes that are no ROM: the same every run.
function noise(size, seed = 1) {
  const bytes = new Uint8Array(size);
  let x = seed;
  for (let i = 0; i < size; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}

const send = (processor, message) => processor.port.onmessage({ data: message });

async function reply(processor) {
  for (let i = 0; i < 200 && processor.posted.length === 0; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return processor.posted.shift();
}

// process() on one stereo output of `frames` frames that start as NaN, so
// that any frame left unwritten shows.
function render(processor, frames) {
  const channels = [new Float32Array(frames).fill(NaN), new Float32Array(frames).fill(NaN)];
  const kept = processor.process([], [channels], {});
  return { kept, channels };
}

function assertSilence({ kept, channels }, frames) {
  assert.equal(kept, true);
  for (const channel of channels) {
    assert.equal(channel.length, frames);
    assert.ok(channel.every((sample) => sample === 0), 'every frame written, and silent');
  }
}

describe('the emulator module', () => {
  test('instantiates with the imports it carries, which report every byte written', { skip }, async () => {
    const emulator = loadEmulator();
    const project = fs.readFileSync(path.join(root, 'third_party/mt32emu/cmake/project_data.cmake'), 'utf8');
    const version = ['MAJOR', 'MINOR', 'PATCH']
      .map((part) => project.match(new RegExp(`libmt32emu_VERSION_${part} (\\d+)`))[1]).join('.');
    assert.equal(emulator.version, version);
    assert.match(emulator.processorSource, /^[\x00-\x7f]*$/, 'btoa() takes the processor');

    const scope = loadProcessor(emulator);
    const imports = vm.runInContext('stub_imports', scope)(() => memory);
    const module = await WebAssembly.compile(emulator.wasm);
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      assert.equal(typeof imports[from]?.[name], 'function', `${from}.${name} is stubbed`);
    }
    const instance = await WebAssembly.instantiate(module, imports);
    const memory = instance.exports.memory;
    const vq = instance.exports;
    vq._initialize();
    for (const name of ['vq_alloc', 'vq_free', 'vq_rom_identify', 'vq_rom_description',
                        'vq_synth_open', 'vq_synth_close', 'vq_play_msg', 'vq_play_sysex',
                        'vq_render', 'vq_output_rate']) {
      assert.equal(typeof vq[name], 'function', name);
    }
    // fd_write(fd, two iovecs of 5 and 7 bytes, at written_at): 12 taken.
    const at = vq.vq_alloc(32);
    const view = new DataView(memory.buffer);
    view.setUint32(at, at + 24, true);
    view.setUint32(at + 4, 5, true);
    view.setUint32(at + 8, at + 24, true);
    view.setUint32(at + 12, 7, true);
    assert.equal(imports.wasi_snapshot_preview1.fd_write(1, at, 2, at + 16), 0);
    assert.equal(new DataView(memory.buffer).getUint32(at + 16, true), 12);
    vq.vq_free(at);
  });

  test('refuses what is no ROM, and opens no synth without ROMs', { skip }, async () => {
    const emulator = loadEmulator();
    const vq = (await WebAssembly.instantiate(
      emulator.wasm, vm.runInContext('stub_imports', loadProcessor(emulator))(() => null)))
      .instance.exports;
    vq._initialize();
    // Noise of a control ROM's size and of a PCM ROM's, and sizes no ROM has.
    for (const bytes of [noise(65536), noise(1048576, 2), noise(65535, 3), noise(1, 4)]) {
      const at = vq.vq_alloc(bytes.length);
      new Uint8Array(vq.memory.buffer, at, bytes.length).set(bytes);
      assert.equal(vq.vq_rom_identify(at, bytes.length), 0, `${bytes.length} bytes`);
      assert.equal(vq.vq_rom_description(at, bytes.length), 0);
      vq.vq_free(at);
    }
    assert.equal(vq.vq_rom_identify(0, 0), 0);
    assert.equal(vq.vq_synth_open(0, 0, 0, 0, 48000), open.controlUnknown);
    assert.equal(vq.vq_output_rate(), 0);
    assert.equal(vq.vq_play_msg(0x7f3c90), -1, 'no synth takes a note');
    const frames = vq.vq_alloc(8 * 64);
    new Float32Array(vq.memory.buffer, frames, 128).fill(NaN);
    assert.equal(vq.vq_render(frames, 64), 64);
    assert.ok(new Float32Array(vq.memory.buffer, frames, 128).every((s) => s === 0));
  });
});

describe('the worklet processor', () => {
  test('answers an open on noise with the refusal, and renders silence of any length', { skip }, async () => {
    const emulator = loadEmulator();
    const scope = loadProcessor(emulator, 44100);
    const processor = new scope.registered['velqora-mt32emu']();
    assertSilence(render(processor, 128), 128);
    send(processor, { type: 'open', wasm: emulator.wasm.buffer, control: noise(65536),
                      pcm: noise(524288, 2).buffer });
    assert.deepEqual({ ...(await reply(processor)) }, { type: 'opened', status: open.controlUnknown });
    assertSilence(render(processor, 128), 128);
    assertSilence(render(processor, 441), 441);

    send(processor, { type: 'open', wasm: new Uint8Array([0, 1, 2]), control: noise(16),
                      pcm: noise(16) });
    // The module is instantiated once: the second open reuses it.
    assert.equal((await reply(processor)).status, open.controlUnknown);
    const fresh = new scope.registered['velqora-mt32emu']();
    send(fresh, { type: 'open', wasm: new Uint8Array([0, 1, 2]), control: noise(16), pcm: noise(16) });
    const broken = await reply(fresh);
    assert.equal(broken.status, open.noModule);
    assert.match(broken.error, /\S/);
  });

  test('keeps MIDI messages that come before open, and drops them on a failed open or a close', { skip }, async () => {
    const emulator = loadEmulator();
    const scope = loadProcessor(emulator);
    const processor = new scope.registered['velqora-mt32emu']();
    const reset = [0xf0, 0x41, 0x10, 0x16, 0x12, 0x7f, 0x00, 0x00, 0x01, 0xf7];
    send(processor, { type: 'midi', data: [0x90, 0x3c, 0x7f] });
    send(processor, { type: 'midi', data: Uint8Array.from(reset) });
    send(processor, { type: 'midi', data: [0xc1, 0x05] });
    send(processor, { type: 'midi', data: [] });
    assert.deepEqual(Array.from(processor.pending, (m) => Array.from(m)),
                     [[0x90, 0x3c, 0x7f], reset, [0xc1, 0x05]]);
    assertSilence(render(processor, 128), 128);

    send(processor, { type: 'close' });
    send(processor, { type: 'midi', data: [0x80, 0x3c, 0x00] });
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.deepEqual(Array.from(processor.pending, (m) => Array.from(m)), [[0x80, 0x3c, 0x00]],
                     'a close drops only what came before it');

    send(processor, { type: 'open', wasm: emulator.wasm, control: noise(65536), pcm: noise(65536) });
    send(processor, { type: 'midi', data: [0x90, 0x40, 0x7f] });
    assert.equal((await reply(processor)).status, open.controlUnknown);
    assert.equal(processor.pending.length, 0);
    assertSilence(render(processor, 128), 128);
  });
});
