// A stand-in for the emulator's file, mt32emu.js, served in its place: it
// has the interface the page uses (identify, start) and records every
// message the page gives the synth, so that the page's own code is tested
// without ROMs. It knows a "control ROM" by its first bytes "CTRL" and a
// "PCM ROM" by "PCM "; the page checks the sizes itself.
//
// In the page, window.fakeEmulator holds:
//   messages  [[bytes]] every message given to the synth, in order
//   started   how often a synth was started
export const fakeEmulatorScript = `
self.fakeEmulator = { messages: [], started: 0 };
self.velqoraEmulator = {
  version: 'stand-in',
  async identify(bytes) {
    const head = String.fromCharCode(...bytes.subarray(0, 4));
    if (head === 'CTRL') return { kind: 'control', description: 'Stand-in Control v1.07' };
    if (head === 'PCM ') return { kind: 'pcm', description: 'Stand-in PCM' };
    return { kind: null, description: null };
  },
  async start(context, control, pcm) {
    self.fakeEmulator.started++;
    const node = context.createGain();
    node.port = {
      postMessage(message) {
        if (message.type === 'midi') self.fakeEmulator.messages.push(Array.from(message.data));
      },
    };
    return { node, description: 'Stand-in Control v1.07' };
  },
};
`;

// A file of `size` bytes that the stand-in knows as `kind` ('control',
// 'pcm'), or as nothing.
export function fakeRom(kind, size) {
  const bytes = Buffer.alloc(size, 0x55);
  const head = kind === 'control' ? 'CTRL' : kind === 'pcm' ? 'PCM ' : 'NOPE';
  bytes.write(head, 0, 'latin1');
  return bytes;
}
