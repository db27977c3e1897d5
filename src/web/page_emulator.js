// The emulator in the page: Munt's mt32emu on the user's own ROMs, as one
// more output beside those Web MIDI lists. The build puts this file before
// page_midi.js in the page's one script.
//
// The emulator is a file of its own, mt32emu.js, beside the page's three. It
// is added to the page (a <script> element, which works from file:// where
// fetch() does not) only once the user chooses a ROM or asks for the
// remembered ones, and it sets self.velqoraEmulator:
//   identify(bytes) -> Promise<{kind: 'control' | 'pcm' | null,
//                               description: text or null}>
//   start(context, control, pcm) -> Promise<{node, description}>: the synth
//     in an AudioWorkletNode of `context`, or a rejection with the reason;
//     node.port takes {type: 'midi', data: one whole message}.
// Nothing leaves the page: the ROMs are read in it, and kept (in IndexedDB)
// only while "Remember these ROMs in this browser" is ticked.

// velqoraEmulatorPanel(hooks) -> {output()}
//   output: the emulator as an output that page_midi.js sends to, once it
//           runs; null before. It has the MIDIOutput members the panel uses:
//           id, name, state, send(bytes, timestamp); and `immediate`, since
//           it needs no pacing.
// `hooks.changed()` is called when the output comes or goes.
function velqoraEmulatorPanel(hooks) {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const controlInput = $('emu-control-rom');
  const pcmInput = $('emu-pcm-rom');
  const rememberBox = $('emu-remember');
  const forgetButton = $('emu-forget');
  const useButton = $('emu-use-remembered');
  const status = $('emu-status');
  const volume = $('emu-volume');
  const volumeRow = $('emu-volume-row');

  const outputName = 'MT-32 emulator (in this page)';
  const moduleFile = 'mt32emu.js';
  const sizes = { control: [65536], pcm: [524288, 1048576] };
  const slotWords = { control: 'the control ROM', pcm: 'the PCM ROM' };
  const kindWords = { control: 'a control ROM', pcm: 'a PCM ROM' };

  // The ROMs chosen so far, by slot: {name, bytes, description}.
  const chosen = { control: null, pcm: null };
  let context = null;
  let gain = null;
  let running = null;

  function say(text) {
    status.textContent = text;
  }

  // mt32emu.js, added once; the same promise for every caller.
  let modulePromise = null;
  function loadModule() {
    if (!modulePromise) {
      modulePromise = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = moduleFile;
        script.onload = () => (self.velqoraEmulator
          ? resolve(self.velqoraEmulator)
          : reject(new Error('mt32emu.js did not load the emulator')));
        script.onerror = () => reject(new Error('the emulator (' + moduleFile +
                                                ') could not be loaded'));
        document.head.appendChild(script);
      });
      modulePromise.catch(() => { modulePromise = null; });
    }
    return modulePromise;
  }

  // Why `file` cannot be the ROM of `slot`, or '' when it can; `identity`
  // is what the emulator made of it.
  function refusal(slot, name, bytes, identity) {
    const other = slot === 'control' ? 'pcm' : 'control';
    if (identity.kind === other) {
      return name + ' is ' + kindWords[other] + ': choose it as ' + slotWords[other] + '.';
    }
    if (!sizes[slot].includes(bytes.length)) {
      return name + ' is ' + bytes.length + ' bytes, not ' + kindWords[slot] +
             ': an MT-32 or CM-32L ' + (slot === 'control' ? 'control ROM is 65536 bytes'
                                                            : 'PCM ROM is 524288 or 1048576 bytes') + '.';
    }
    if (identity.kind !== slot) {
      return name + ' is not an MT-32 or CM-32L ROM that the emulator knows.';
    }
    return '';
  }

  // Takes `file` as the ROM of `slot` when the emulator knows it as one.
  async function take(slot, name, bytes) {
    say('Reading ' + name + '…');
    let identity;
    try {
      identity = await (await loadModule()).identify(bytes);
    } catch (e) {
      say(e.message || String(e));
      return false;
    }
    const why = refusal(slot, name, bytes, identity);
    if (why) {
      chosen[slot] = null;
      say(why);
      return false;
    }
    chosen[slot] = { name, bytes, description: identity.description };
    return true;
  }

  // Starts the synth once both ROMs are there; says what was recognised.
  async function startWhenReady() {
    if (!chosen.control || !chosen.pcm) {
      const missing = !chosen.control ? 'control' : 'pcm';
      const other = missing === 'control' ? 'pcm' : 'control';
      say((chosen[other] ? chosen[other].description + ' recognised. ' : '') +
          'Now choose ' + slotWords[missing] + '.');
      return;
    }
    stop();
    say('Starting the emulator…');
    try {
      const emulator = await loadModule();
      if (!context) {
        context = new AudioContext();
        gain = context.createGain();
        gain.gain.value = volume.value / 100;
        gain.connect(context.destination);
      }
      const started = await emulator.start(context, chosen.control.bytes, chosen.pcm.bytes);
      started.node.connect(gain);
      running = makeOutput(started.node);
    } catch (e) {
      say('The emulator could not start: ' + (e.message || String(e)));
      return;
    }
    say('The emulator runs on ' + chosen.control.description + ' and ' +
        chosen.pcm.description + ': "' + outputName + '" is among the MIDI outputs.');
    volumeRow.hidden = false;
    if (rememberBox.checked) await store();
    hooks.changed();
  }

  // The synth of other ROMs goes: closed, so that its worklet renders no
  // more than silence, and out of the graph.
  function stop() {
    if (!running) return;
    running.node.port.postMessage({ type: 'close' });
    running.node.disconnect();
    running = null;
    hooks.changed();
  }

  // A DT1 write to the MT-32 without data bytes (F0 41 dev 16 12, the
  // address, the checksum, F7): it writes nothing on a device, and stops
  // mt32emu. The core leaves such messages out of songs and set-ups; none
  // reaches the emulator from anywhere else either.
  function dataLessWrite(data) {
    return data.length <= 10 && data[0] === 0xF0 && data[1] === 0x41 &&
           data[3] === 0x16 && data[4] === 0x12;
  }

  // The output page_midi.js sends to. A message due later (a Note Off a
  // second on) waits in a timer; the rest goes at once. Audio starts only
  // after a user's gesture: each send is one, and resumes the context.
  function makeOutput(node) {
    return {
      id: 'velqora-mt32emu',
      name: outputName,
      state: 'connected',
      immediate: true,
      node,
      send(data, timestamp) {
        if (dataLessWrite(data)) return;
        if (context.state === 'suspended') context.resume();
        const message = { type: 'midi', data: Array.from(data) };
        const wait = timestamp ? timestamp - performance.now() : 0;
        if (wait > 0) {
          setTimeout(() => node.port.postMessage(message), wait);
        } else {
          node.port.postMessage(message);
        }
      },
    };
  }

  // The ROMs kept in this browser: one IndexedDB record, {control, pcm},
  // each {name, bytes}.
  function database() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open('velqora-emulator', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('roms');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function withStore(mode, act) {
    const db = await database();
    try {
      return await new Promise((resolve, reject) => {
        const transaction = db.transaction('roms', mode);
        const request = act(transaction.objectStore('roms'));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onerror = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  async function store() {
    try {
      await withStore('readwrite', (s) => s.put({
        control: { name: chosen.control.name, bytes: chosen.control.bytes },
        pcm: { name: chosen.pcm.name, bytes: chosen.pcm.bytes },
      }, 'roms'));
      forgetButton.hidden = false;
    } catch (e) {
      say(status.textContent + ' The ROMs could not be kept in this browser: ' +
          (e && e.message ? e.message : String(e)));
    }
  }

  async function remembered() {
    try {
      return await withStore('readonly', (s) => s.get('roms'));
    } catch (e) {
      return undefined;
    }
  }

  async function forget() {
    try {
      await withStore('readwrite', (s) => s.delete('roms'));
    } catch (e) {
      // Nothing kept, or no IndexedDB: nothing to forget.
    }
    rememberBox.checked = false;
    forgetButton.hidden = true;
    useButton.hidden = true;
    say('The ROMs are forgotten: this browser keeps none.');
  }

  async function chooseFile(slot, input) {
    const file = input.files && input.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (await take(slot, file.name, bytes)) await startWhenReady();
  }

  async function useRemembered() {
    const kept = await remembered();
    if (!kept) {
      useButton.hidden = true;
      say('No ROMs are kept in this browser.');
      return;
    }
    if (await take('control', kept.control.name, new Uint8Array(kept.control.bytes)) &&
        await take('pcm', kept.pcm.name, new Uint8Array(kept.pcm.bytes))) {
      await startWhenReady();
    }
  }

  controlInput.addEventListener('change', () => chooseFile('control', controlInput));
  pcmInput.addEventListener('change', () => chooseFile('pcm', pcmInput));
  useButton.addEventListener('click', useRemembered);
  forgetButton.addEventListener('click', forget);
  rememberBox.addEventListener('change', () => {
    if (!rememberBox.checked) {
      forget();
    } else if (running) {
      store();
    }
  });
  volume.addEventListener('input', () => {
    if (gain) gain.gain.value = volume.value / 100;
  });

  // What this browser keeps is looked up at once (IndexedDB alone, no
  // emulator): the panel offers the kept ROMs.
  remembered().then((kept) => {
    if (!kept) return;
    rememberBox.checked = true;
    forgetButton.hidden = false;
    useButton.hidden = false;
    useButton.textContent = 'Use the remembered ROMs (' + kept.control.name + ', ' +
                            kept.pcm.name + ')';
  });

  return {
    output() {
      return running;
    },
  };
}
