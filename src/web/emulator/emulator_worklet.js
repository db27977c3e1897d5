// The page's MT-32 emulator as an AudioWorklet processor, 'velqora-mt32emu':
// Munt's mt32emu built into a standalone WebAssembly module
// (emulator_glue.cpp describes its exports), instantiated here without
// Emscripten's loader, which does not run in an AudioWorkletGlobalScope.
// mt32emu.js carries this file's text as velqoraEmulator.processorSource;
// the page adds it with audioWorklet.addModule() from a data: URL (the one
// way Chromium takes a worklet from a page opened from file://), so this
// file must stay plain ASCII, for btoa().
//
// Create the node with outputChannelCount: [2]. Messages over its port:
//
//   page -> worklet
//     {type: 'open', wasm, control, pcm}
//         wasm: the module's bytes (velqoraEmulator.wasm, or its buffer);
//         control, pcm: the ROM images' bytes (ArrayBuffer or typed array).
//         Instantiates the module the first time, then opens the synth at
//         the scope's sampleRate; an open synth is closed first. Opens are
//         taken one after the other, in the order they come.
//     {type: 'midi', data}
//         One whole MIDI message (Array or Uint8Array): F0 ... F7, or a
//         short message of 1 to 3 bytes. Messages are kept in order until a
//         synth is open and played at the start of the next render quantum
//         (one that the synth's queue cannot take yet waits for the next);
//         those that come before 'open' has finished wait for it and are
//         dropped if it fails. A message the synth refuses (a malformed
//         one) is dropped.
//     {type: 'close'}
//         Closes the synth once the opens before it are done, and drops the
//         messages that came before it; renders silence.
//
//   worklet -> page
//     {type: 'opened', status, description?, error?}
//         status 0: open. Otherwise the glue's code: -1 the control image
//         is no ROM the library knows, -2 the PCM image is none, -3 a PCM
//         ROM given as control, -4 a control ROM given as PCM, -5 the
//         library refused the pair, -6 the output rate is out of range; or
//         this file's -7: the module could not be instantiated or its
//         memory could not grow (error: the reason). description: the
//         library's name of the control ROM ("MT-32 Control v1.07") when it
//         is one it knows, whatever the status.
//
// Until a synth is open, and after 'close', the output is silence.

const open_status_no_module = -7;

// stub_imports(memory_of), the module's imports, comes first in the
// processor's source: see emulator_imports.js.

class velqora_mt32emu_processor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.vq = null;          // the module's exports, once instantiated
    this.opened = false;
    this.pending = [];       // Uint8Array messages not yet played
    this.work = Promise.resolve();
    this.frames_at = 0;      // the render buffer in the module's memory
    this.frames_room = 0;    // its size in frames
    this.message_at = 0;     // the sysex buffer
    this.message_room = 0;   // its size in bytes
    this.port.onmessage = (event) => this.on_message(event.data);
  }

  on_message(message) {
    if (!message) return;
    switch (message.type) {
      case 'open':
        this.opened = false;
        this.work = this.work.then(() => this.open(message));
        break;
      case 'midi': {
        const bytes = Uint8Array.from(message.data || []);
        if (bytes.length > 0) this.pending.push(bytes);
        break;
      }
      case 'close': {
        const last = this.pending[this.pending.length - 1];
        this.work = this.work.then(() => this.close(last));
        break;
      }
    }
  }

  async open({wasm, control, pcm}) {
    let description;
    let status;
    try {
      if (!this.vq) {
        let memory = null;
        const {instance} =
            await WebAssembly.instantiate(wasm, stub_imports(() => memory));
        memory = instance.exports.memory;
        if (instance.exports._initialize) instance.exports._initialize();
        this.vq = instance.exports;
      }
      const control_bytes = bytes_of(control);
      const pcm_bytes = bytes_of(pcm);
      let control_at = 0;
      let pcm_at = 0;
      try {
        control_at = this.copy_in(control_bytes);
        pcm_at = this.copy_in(pcm_bytes);
        const named = this.vq.vq_rom_description(control_at,
                                                 control_bytes.length);
        if (named) description = this.text_at(named);
        status = this.vq.vq_synth_open(control_at, control_bytes.length,
                                       pcm_at, pcm_bytes.length, sampleRate);
      } finally {
        this.vq.vq_free(control_at);
        this.vq.vq_free(pcm_at);
      }
    } catch (error) {
      this.port.postMessage({type: 'opened', status: open_status_no_module,
                             error: String(error && error.message || error)});
      this.pending = [];
      return;
    }
    this.opened = status === 0;
    if (!this.opened) this.pending = [];
    const reply = {type: 'opened', status};
    if (description !== undefined) reply.description = description;
    this.port.postMessage(reply);
  }

  // Drops the messages up to `last`, the one that came just before 'close':
  // those that came after it wait for the next 'open'.
  close(last) {
    this.opened = false;
    this.pending.splice(0, this.pending.indexOf(last) + 1);
    if (this.vq) this.vq.vq_synth_close();
  }

  // Copies bytes into a fresh buffer of the module's; throws when its
  // memory cannot grow.
  copy_in(bytes) {
    const at = this.vq.vq_alloc(Math.max(bytes.length, 1));
    if (!at) throw new Error('the emulator is out of memory');
    new Uint8Array(this.vq.memory.buffer, at, bytes.length).set(bytes);
    return at;
  }

  text_at(at) {
    const memory = new Uint8Array(this.vq.memory.buffer);
    let end = at;
    while (memory[end] !== 0) end++;
    return String.fromCharCode(...memory.subarray(at, end));
  }

  // Plays the waiting messages, in order, while the synth's queue takes them.
  play_pending() {
    let played = 0;
    for (; played < this.pending.length; played++) {
      const bytes = this.pending[played];
      let taken;
      if (bytes[0] === 0xf0) {
        if (bytes.length > this.message_room) {
          if (this.message_at) this.vq.vq_free(this.message_at);
          this.message_room = Math.max(bytes.length, 512);
          this.message_at = this.vq.vq_alloc(this.message_room);
          if (!this.message_at) this.message_room = 0;
        }
        if (!this.message_at) break;
        new Uint8Array(this.vq.memory.buffer, this.message_at, bytes.length)
            .set(bytes);
        taken = this.vq.vq_play_sysex(this.message_at, bytes.length);
      } else {
        taken = this.vq.vq_play_msg(
            (bytes[0] | (bytes[1] || 0) << 8 | (bytes[2] || 0) << 16) >>> 0);
      }
      if (taken === 0) break;  // the queue is full: this and the rest wait
    }
    if (played > 0) this.pending.splice(0, played);
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const frames = channels[0].length;
    if (!this.opened) {
      for (const channel of channels) channel.fill(0);
      return true;
    }
    this.play_pending();
    if (frames > this.frames_room) {
      if (this.frames_at) this.vq.vq_free(this.frames_at);
      this.frames_at = this.vq.vq_alloc(frames * 8);
      this.frames_room = this.frames_at ? frames : 0;
    }
    if (!this.frames_at) {
      for (const channel of channels) channel.fill(0);
      return true;
    }
    this.vq.vq_render(this.frames_at, frames);
    // A view made after the call: the memory may have grown in it.
    const rendered =
        new Float32Array(this.vq.memory.buffer, this.frames_at, frames * 2);
    const left = channels[0];
    const right = channels.length > 1 ? channels[1] : null;
    for (let i = 0; i < frames; i++) {
      if (right) {
        left[i] = rendered[2 * i];
        right[i] = rendered[2 * i + 1];
      } else {
        left[i] = (rendered[2 * i] + rendered[2 * i + 1]) / 2;
      }
    }
    for (let c = 2; c < channels.length; c++) channels[c].fill(0);
    return true;
  }
}

function bytes_of(buffer) {
  if (buffer instanceof Uint8Array) return buffer;
  if (ArrayBuffer.isView(buffer)) {
    return new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength);
  }
  return new Uint8Array(buffer || new ArrayBuffer(0));
}

registerProcessor('velqora-mt32emu', velqora_mt32emu_processor);
