// The emulator's interface to the page, packed into mt32emu.js after the
// module itself, which set self.velqoraEmulator = {wasm, processorSource,
// version, imports}. It adds:
//   identify(bytes) -> Promise<{kind: 'control' | 'pcm' | null,
//                               description: text or null}>
//     what mt32emu knows the bytes as (it tells ROMs by their SHA-1), from
//     an instance of the module in the page's own thread;
//   start(context, control, pcm) -> Promise<{node, description}>
//     the synth on those ROMs in an AudioWorkletNode of `context` (stereo,
//     rendered at the context's rate); rejects with the reason when the
//     ROMs do not open. node.port takes {type: 'midi', data: one whole
//     message}.
// The worklet's module is given as a data: URL: from file:// Chromium
// loads a worklet from nothing else.
(function (emulator) {
  'use strict';

  let identifier = null;
  async function identifierInstance() {
    if (!identifier) {
      let exports = null;
      const made = await WebAssembly.instantiate(
        emulator.wasm, emulator.imports(() => exports.memory));
      exports = made.instance.exports;
      exports._initialize();
      identifier = exports;
    }
    return identifier;
  }

  function cString(exports, pointer) {
    if (!pointer) return null;
    const bytes = new Uint8Array(exports.memory.buffer);
    let end = pointer;
    while (bytes[end] !== 0) end++;
    return new TextDecoder().decode(bytes.subarray(pointer, end));
  }

  emulator.identify = async function (bytes) {
    const exports = await identifierInstance();
    const pointer = exports.vq_alloc(Math.max(bytes.length, 1));
    try {
      new Uint8Array(exports.memory.buffer).set(bytes, pointer);
      const kind = exports.vq_rom_identify(pointer, bytes.length);
      return {
        kind: kind === 1 ? 'control' : kind === 2 ? 'pcm' : null,
        description: kind ? cString(exports, exports.vq_rom_description(pointer, bytes.length))
                          : null,
      };
    } finally {
      exports.vq_free(pointer);
    }
  };

  function base64(text) {
    const bytes = new TextEncoder().encode(text);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // Why the synth did not open, by vq_synth_open's status.
  const reasons = {
    '-1': 'the control ROM is not one the emulator knows',
    '-2': 'the PCM ROM is not one the emulator knows',
    '-3': 'a PCM ROM was given as the control ROM',
    '-4': 'a control ROM was given as the PCM ROM',
    '-5': 'the two ROMs are not of one device',
    '-6': 'the audio runs at a rate the emulator does not take',
    '-7': 'the emulator could not be started in this browser',
  };

  const added = new WeakSet();
  emulator.start = async function (context, control, pcm) {
    if (!added.has(context)) {
      await context.audioWorklet.addModule('data:text/javascript;base64,' +
                                           base64(emulator.processorSource));
      added.add(context);
    }
    const node = new AudioWorkletNode(context, 'velqora-mt32emu', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [2],
    });
    const reply = await new Promise((resolve) => {
      node.port.onmessage = (e) => {
        if (e.data && e.data.type === 'opened') resolve(e.data);
      };
      node.port.postMessage({
        type: 'open',
        wasm: emulator.wasm.slice().buffer,
        control: control.slice().buffer,
        pcm: pcm.slice().buffer,
      });
    });
    if (reply.status !== 0) {
      node.port.postMessage({ type: 'close' });
      throw new Error(reasons[String(reply.status)] || 'it did not open (' + reply.status + ')');
    }
    return { node, description: reply.description || null };
  };
})(self.velqoraEmulator);
