// A stand-in for the browser's Web MIDI, put into a page before its scripts
// run: navigator.requestMIDIAccess answers with a MIDIAccess whose outputs
// record every send(data, timestamp), and window.fakeMidi lets a test plug
// outputs in and out, make a send throw, and act during a send.
//
// In the page, window.fakeMidi holds:
//   calls         how often requestMIDIAccess was called, options its last
//                 argument
//   sends         [{output, data: [bytes], timestamp, at}] in the order sent,
//                 `at` the page's clock when send was called
//   throwAt       make the send with this number (from 1) throw
//   onSend(n)     called after the n-th send is recorded (a test's hook)
//   addOutput(name), removeOutput(name): a device plugged in or out, with
//                 the statechange event the browser fires
export function installFakeMidi({ outputs = ['Fake MT-32'] } = {}) {
  const listeners = new Set();
  const ports = new Map();
  let nextId = 1;
  const fake = {
    calls: 0,
    options: null,
    sends: [],
    throwAt: null,
    onSend: null,
  };
  window.fakeMidi = fake;

  function makeOutput(name) {
    const port = {
      id: `fake-${nextId++}`,
      name,
      manufacturer: 'Velqora tests',
      version: '1',
      type: 'output',
      state: 'connected',
      connection: 'open',
      send(data, timestamp) {
        if (port.state !== 'connected') {
          throw new DOMException('the port is disconnected', 'InvalidStateError');
        }
        if (fake.throwAt === fake.sends.length + 1) {
          throw new DOMException('the device refused the message', 'InvalidStateError');
        }
        fake.sends.push({ output: name, data: Array.from(data), timestamp: timestamp ?? 0,
                          at: performance.now() });
        if (fake.onSend) fake.onSend(fake.sends.length);
      },
      open: () => Promise.resolve(port),
      close: () => Promise.resolve(port),
      clear() {},
      addEventListener() {},
      removeEventListener() {},
    };
    return port;
  }

  const access = {
    sysexEnabled: true,
    inputs: new Map(),
    outputs: ports,
    onstatechange: null,
    addEventListener(type, listener) {
      if (type === 'statechange') listeners.add(listener);
    },
    removeEventListener(type, listener) {
      listeners.delete(listener);
    },
  };

  function changed(port) {
    const event = { type: 'statechange', port };
    for (const listener of listeners) listener(event);
    if (access.onstatechange) access.onstatechange(event);
  }

  fake.addOutput = (name) => {
    const port = makeOutput(name);
    ports.set(port.id, port);
    changed(port);
  };
  fake.removeOutput = (name) => {
    for (const [id, port] of ports) {
      if (port.name !== name) continue;
      ports.delete(id);
      port.state = 'disconnected';
      port.connection = 'closed';
      changed(port);
    }
  };
  for (const name of outputs) {
    const port = makeOutput(name);
    ports.set(port.id, port);
  }

  Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', {
    configurable: true,
    writable: true,
    value(options) {
      fake.calls += 1;
      fake.options = options;
      return Promise.resolve(access);
    },
  });
}

// The SysEx events of a Standard MIDI File of one track, each with its time
// in ticks from the start, and the time of the end of the track.
export function midiSysexEvents(file) {
  let at = 14;
  const track = file.readUInt32BE(at + 4);
  const end = at + 8 + track;
  at += 8;
  const quantity = () => {
    let value = 0;
    for (;;) {
      const byte = file[at++];
      value = value * 128 + (byte & 0x7F);
      if (byte < 0x80) return value;
    }
  };
  let time = 0;
  const events = [];
  let endTime = null;
  while (at < end) {
    time += quantity();
    const status = file[at++];
    if (status === 0xFF) {
      const type = file[at++];
      const length = quantity();
      if (type === 0x2F) endTime = time;
      at += length;
    } else if (status === 0xF0) {
      const length = quantity();
      events.push({ time, data: [0xF0, ...file.subarray(at, at + length)] });
      at += length;
    } else {
      throw new Error(`unexpected event ${status.toString(16)} in the set-up's .mid`);
    }
  }
  return { events, endTime };
}
