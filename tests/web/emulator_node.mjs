// The emulator's file, mt32emu.js, run under Node as the page and its
// AudioWorklet run it, for the emulator's tests and its benchmark.
import fs from 'node:fs';
import vm from 'node:vm';

// mt32emu.js at `scriptPath` run as the page runs it: its globals in a
// context of their own. Gives self.velqoraEmulator.
export function loadEmulator(scriptPath) {
  const context = vm.createContext({ atob });
  context.self = context;
  vm.runInContext(fs.readFileSync(scriptPath, 'utf8'), context);
  return context.velqoraEmulator;
}

// The processor's text in a stand-in for an AudioWorkletGlobalScope at
// `rate`; each processor made from scope.registered[name] collects the
// replies it posts in `posted`.
export function loadProcessor(emulator, rate = 48000) {
  const scope = { sampleRate: rate, registered: {} };
  scope.AudioWorkletProcessor = class {
    constructor() {
      this.posted = [];
      this.port = { postMessage: (message) => this.posted.push(message), onmessage: null };
    }
  };
  scope.registerProcessor = (name, processor) => { scope.registered[name] = processor; };
  vm.createContext(scope);
  vm.runInContext(emulator.processorSource, scope);
  return scope;
}

// Stand-in ROMs for mt32emu_stand_in.js, the build's module that takes an
// image of a ROM's size as the MT-32 1.07 control ROM or the MT-32 PCM ROM
// whatever its bytes: for the tests and the benchmark, where no ROM may be.
// The PCM image is silence. The control image is zeros but for what the
// library reads from a 1.07 image to take a set-up's writes and share out
// partials, at the places its map of that version gives: the tables of each
// parameter's largest value, made 127 so that no value is clamped, and the
// partial reserve, at the MT-32's power-on 3, 10, 6, 4, 3, 0, 0, 0, 6. The
// built-in and rhythm timbres are then silent, and memory timbres of the
// square and sawtooth waves play as on the device.
export function standInRoms() {
  const control = new Uint8Array(65536);
  control.fill(127, 0x51F4, 0x5258 + 23);
  control.set([3, 10, 6, 4, 3, 0, 0, 0, 6], 0x57B1);
  return { control: control.buffer, pcm: new ArrayBuffer(524288) };
}
