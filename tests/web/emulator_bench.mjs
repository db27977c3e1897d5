// How many times faster than real time the page's emulator renders: the
// worklet's own processor (from mt32emu.js, as the page loads it) run under
// Node on the user's ROMs, 128 frames a call as an AudioWorklet renders,
// after the example's set-up and with notes held on its first programs.
// Usage: node emulator_bench.mjs CONTROL.ROM PCM.ROM [SECONDS] [RATE]
//        node emulator_bench.mjs --stand-in STAND_IN.js [SECONDS] [RATE]
// The second form needs no ROM: STAND_IN.js is the build's
// mt32emu_stand_in.js, the same module and worklet, on stand-in images
// (emulator_node.mjs). The example's memory timbres are square and
// sawtooth waves, which need no ROM data, so the same partials play and
// cost what they cost on real ROMs; only the built-in and rhythm timbres,
// read from the control ROM, are silent there.
// A ratio well above 1 on one core means the page does not stutter: the
// browser's audio thread has that many times the time it needs.
import fs from 'node:fs';
import path from 'node:path';

import { loadEmulator, loadProcessor, standInRoms } from './emulator_node.mjs';
import { pageDir, root } from './support.mjs';

// Either two ROM files or --stand-in and the stand-in module, then the
// optional seconds and rate.
const args = process.argv.slice(2);
const standIn = args[0] === '--stand-in';
const [first, second, secondsText = '60', rateText = '48000'] = args;
if (!second) {
  console.error('usage: node emulator_bench.mjs CONTROL.ROM PCM.ROM [SECONDS] [RATE]\n' +
                '       node emulator_bench.mjs --stand-in STAND_IN.js [SECONDS] [RATE]');
  process.exit(2);
}
const seconds = Number(secondsText);
const rate = Number(rateText);

const emulator = loadEmulator(standIn ? second : path.join(pageDir, 'mt32emu.js'));
const scope = loadProcessor(emulator, rate);
const processor = new scope.registered['velqora-mt32emu']();
const send = (message) => processor.port.onmessage({ data: message });

const bytes = (file) => new Uint8Array(fs.readFileSync(file)).buffer;
send({ type: 'open', wasm: emulator.wasm.slice().buffer,
       ...(standIn ? standInRoms() : { control: bytes(first), pcm: bytes(second) }) });
for (let i = 0; i < 500 && processor.posted.length === 0; i++) {
  await new Promise((resolve) => setTimeout(resolve, 10));
}
const opened = processor.posted.shift();
if (!opened || opened.status !== 0) {
  console.error(`the emulator did not open: ${JSON.stringify(opened)}`);
  process.exit(1);
}

// The example's set-up, message by message, then a chord on parts 1 to 4,
// each on one of the example's memory timbres (programs 0, 2, 4 and 5), and
// a rhythm pattern: all 32 partials asked for, as a game's busiest music
// keeps them.
const syx = fs.readFileSync(path.join(root, 'examples/demo.syx'));
for (let start = 0; start < syx.length;) {
  const end = syx.indexOf(0xF7, start) + 1;
  send({ type: 'midi', data: [...syx.subarray(start, end)] });
  start = end;
}
for (let part = 0; part < 4; part++) {
  send({ type: 'midi', data: [0xC1 + part, [0, 2, 4, 5][part]] });
  for (const key of [48, 55, 60, 64]) send({ type: 'midi', data: [0x91 + part, key, 100] });
}

const quantum = 128;
const channels = [new Float32Array(quantum), new Float32Array(quantum)];
const calls = Math.ceil((seconds * rate) / quantum);
let energy = 0;
const began = process.hrtime.bigint();
for (let k = 0; k < calls; k++) {
  if (k % Math.round(rate / quantum / 4) === 0) {
    send({ type: 'midi', data: [0x99, [36, 38, 42, 46][(k / 93) & 3], 110] });
  }
  processor.process([], [channels], {});
  energy += channels[0][0] * channels[0][0];
}
const wall = Number(process.hrtime.bigint() - began) / 1e9;
const audio = (calls * quantum) / rate;
console.log(`emulator: ${audio.toFixed(1)} s of audio at ${rate} Hz in ${wall.toFixed(2)} s: ` +
            `${(audio / wall).toFixed(1)} times real time` +
            (standIn ? ' (stand-in ROMs)' : '') +
            (energy > 0 ? '' : ' (silent: check the ROMs)'));
