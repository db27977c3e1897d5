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
