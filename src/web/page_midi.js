// The page's way to the device: sends the set-up to an MT-32 over Web MIDI
// and plays each named sound. The build puts this file before page.js in the
// page's one script; page.js makes the panel once and tells it of each
// result.
//
// What is sent and when comes from the core alone: the set-up's .syx and its
// send plan (web_glue.cpp's "setup_send": each message's place in the .syx
// and its time from the start, the .mid's pacing). Nothing here orders,
// splits or paces messages of its own.
//
// MIDI access is asked for only when the user presses Connect: the browser
// asks its permission question then, never when the page loads.

// velqoraMidiPanel(hooks) -> {show(converted, syx), clear(), cancel(),
//                             outputsChanged(), output(), sendSetup()}
//   show: a new result is on the page (its rows are in the tables); `syx`
//         is the set-up's bytes, or null when the input has none.
//   clear: the result is gone; a send under way is cancelled.
//   cancel: stops a send under way, as the Cancel button does.
//   outputsChanged: an output of `hooks.outputs()` came or went.
//   output: the output chosen, or null.
//   sendSetup: a promise that the chosen output holds the shown result's
//         set-up: true at once when it was sent there whole already (or
//         there is none), else once a send, started here or under way,
//         ends whole; false when it is cancelled or fails.
// `hooks.rows()` gives the patches' and the rhythm keys' tables;
// `hooks.outputs()` the page's own outputs (the emulator), listed after
// those of Web MIDI, or alone where there are none; `hooks.changed()`, when
// given, is called whenever the output or the result changes. Every output
// is driven the same way; one that is `immediate` takes the set-up without
// pacing.
function velqoraMidiPanel(hooks) {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const area = $('midi-area');
  const connectButton = $('midi-connect');
  const outputRow = $('midi-output-row');
  const outputList = $('midi-output');
  const sendRow = $('midi-send-row');
  const sendButton = $('midi-send');
  const cancelButton = $('midi-cancel');
  const stopButton = $('midi-stop');
  const progress = $('midi-progress');
  const status = $('midi-status');
  const playHint = $('play-hint');

  const rememberedKey = 'velqora.midiOutput';
  const texts = {
    noWebMidi: 'This browser cannot send to MIDI devices: it has no Web ' +
      'MIDI. Chrome, Edge and Opera have it, on Windows, macOS, Linux and ' +
      'ChromeOS, and Firefox once you allow MIDI for this site; Safari ' +
      'does not. Here, download the set-up (.syx or .mid) above and send ' +
      'it with a SysEx tool or from your sequencer.',
    notAllowed: 'MIDI access was not allowed. To allow it, click the icon ' +
      'at the left of the address bar, set "MIDI devices" (control and ' +
      'reprogram) to Allow for this page, then press Connect again. The ' +
      'set-up\'s downloads (.syx, .mid) above work without it.',
    noOutput: 'No MIDI output found: connect your MT-32 (a USB MIDI cable ' +
      'to its MIDI IN), or start Munt or mt32-pi, then press Connect again.',
    partial: 'The MT-32 now holds part of the set-up: send the set-up ' +
      'again to restore it in full.',
    emulatorOnly: 'This browser has no Web MIDI to reach a device: the ' +
      'set-up and every sound go to the MT-32 emulator in this page.',
  };

  let access = null;
  let output = null;
  // The shown result: the set-up's bytes, its send plan and the channels.
  let result = null;
  // The send under way: {output, total, handed, stopped, wake}.
  let sending = null;
  // The MIDI channels (0 to 15) the play buttons have sounded.
  const played = new Set();
  // The outputs that hold the shown result's set-up, sent whole.
  let holding = new WeakSet();

  // What the status line says, and what kind of thing it is: "none",
  // "no-output", "reason" (why there is nothing to send), "sent",
  // "warning" (a send cut short: the device holds part of a set-up) or
  // "other". The kind decides what a new result or device may replace.
  let saying = 'none';
  function say(text, kind = 'other') {
    status.textContent = text;
    saying = text === '' ? 'none' : kind;
  }

  function remembered() {
    try {
      return localStorage.getItem(rememberedKey);
    } catch (e) {
      return null;
    }
  }

  function remember(name) {
    try {
      localStorage.setItem(rememberedKey, name);
    } catch (e) {
      // Storage refused (a private window, say): nothing is remembered.
    }
  }

  async function connect() {
    if (typeof navigator.requestMIDIAccess !== 'function') {
      // With the page's own emulator running, nothing is missing.
      say(hooks.outputs().length > 0 ? texts.emulatorOnly : texts.noWebMidi);
      return;
    }
    say('Asking the browser for MIDI access…');
    let granted;
    try {
      granted = await navigator.requestMIDIAccess({ sysex: true });
    } catch (e) {
      const name = e && e.name;
      if (name === 'NotAllowedError' || name === 'SecurityError') {
        say(texts.notAllowed);
      } else if (name === 'InvalidStateError') {
        // Chromium's answer where the machine has no MIDI system.
        say(texts.noOutput, 'no-output');
      } else {
        say('MIDI could not be started: ' + (e && e.message ? e.message : String(e)));
      }
      return;
    }
    if (access !== granted) {
      access = granted;
      access.addEventListener('statechange', listOutputs);
    }
    say('');
    listOutputs();
  }

  // Web MIDI's outputs present now, then the page's own.
  function presentOutputs() {
    const devices = access ? [...access.outputs.values()]
      .filter((o) => o.state !== 'disconnected') : [];
    return devices.concat(hooks.outputs());
  }

  // The outputs present now, by name; the one in use stays chosen, else the
  // one last chosen, else the first. Called again whenever a device comes or
  // goes.
  function listOutputs() {
    const outputs = presentOutputs();
    if (!access && outputs.length === 0 && !output) return;
    const lost = sending && !outputs.includes(sending.output);
    if (lost) stopSend('"' + sending.output.name + '" was disconnected.');
    // The one in use stays while it sends; else the one the user chose last
    // comes back whenever it is there.
    const keep = (sending && sending.output) ||
      outputs.find((o) => o.name === remembered()) ||
      outputs.find((o) => o === output) || outputs[0] || null;
    outputList.replaceChildren(...outputs.map((o) => new Option(o.name, o.id)));
    if (output !== keep) played.clear();
    output = keep;
    if (output) {
      outputList.value = output.id;
      if (saying === 'none' || saying === 'no-output') say(nothingToSend(), 'reason');
    } else if (lost) {
      say(status.textContent + ' ' + texts.noOutput, 'warning');
    } else {
      say(texts.noOutput, 'no-output');
    }
    update();
  }

  function chooseOutput() {
    const chosen = presentOutputs().find((o) => o.id === outputList.value);
    if (!chosen || chosen === output) return;
    played.clear();
    output = chosen;
    remember(chosen.name);
    update();
  }

  // Why there is no send button, when an output is there and the input
  // writes nothing the device keeps; else nothing.
  function nothingToSend() {
    return output && result && !result.syx ? result.refusal : '';
  }

  // Shows what an output and a result allow: the output's list, the send
  // controls, the reason where there is nothing to send, the play buttons.
  function update() {
    outputRow.hidden = !output;
    sendRow.hidden = !output || !result;
    sendButton.hidden = !result || !result.syx;
    sendButton.disabled = !!sending;
    cancelButton.hidden = !sending;
    outputList.disabled = !!sending;
    decorateRows();
    if (hooks.changed) hooks.changed();
  }

  // A play button at the end of each row of the tables while an output is
  // chosen, and none otherwise.
  function decorateRows() {
    const show = !!(output && result);
    playHint.hidden = !show;
    for (const [table, field] of hooks.rows()) {
      const head = table.tHead.rows[0];
      const headCell = head.querySelector('th.play');
      if (!show) {
        if (headCell) headCell.remove();
        for (const cell of table.querySelectorAll('td.play')) cell.remove();
        continue;
      }
      if (!headCell) {
        const th = document.createElement('th');
        th.scope = 'col';
        th.className = 'play';
        th.textContent = 'Play';
        head.appendChild(th);
      }
      for (const row of table.tBodies[0].rows) {
        if (row.querySelector('td.play')) continue;
        const number = row.cells[0].textContent;
        const name = row.cells[1].textContent.trim();
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'play';
        button.dataset[field] = number;
        button.textContent = 'Play';
        button.setAttribute('aria-label', (field === 'program' ? 'Play program '
          : 'Play key ') + number + ', ' + name);
        const cell = row.insertCell();
        cell.className = 'play';
        cell.appendChild(button);
      }
    }
  }

  // Sends the set-up by its plan. Message k is handed to the browser when
  // message k - 1 leaves, with its own time: the browser never holds more
  // than one message that is not yet due, so a cancel, a failure or an
  // unplugged device stops the send within one gap. A timer that fires late
  // (a tab in the background) moves the rest of the plan later by as much,
  // so that no gap is ever shorter than the plan's.
  // A promise of whether the set-up went out whole.
  function send() {
    if (!output || !result || !result.syx || sending) return Promise.resolve(false);
    const session = { output, total: result.plan.messages.length, handed: 0,
                      stopped: false, wake: null };
    sending = session;
    session.done = sendAll(session).then((whole) => {
      if (whole) holding.add(session.output);
      return !!whole;
    });
    return session.done;
  }

  async function sendAll(session) {
    const plan = result.plan;
    const syx = result.syx;
    progress.max = session.total;
    progress.value = 0;
    progress.hidden = false;
    update();
    const started = performance.now();
    let origin = started;
    let shownSeconds = null;
    const wait = (until) => new Promise((resolve) => {
      const timer = setTimeout(resolve, Math.max(0, until - performance.now()));
      session.wake = () => {
        clearTimeout(timer);
        resolve();
      };
    });
    const left = (count) => {
      progress.value = count;
      const seconds = Math.ceil((origin + plan.end_ms - performance.now()) / 1000);
      if (seconds !== shownSeconds) {
        shownSeconds = seconds;
        say('Sending the set-up to ' + session.output.name + ': ' + count + ' of ' +
            session.total + ' messages, ' + Math.max(seconds, 0) + ' s left.');
      }
    };
    left(0);
    if (session.output.immediate) return playInto(session, syx, plan);
    for (let k = 0; k < session.total; k++) {
      if (k > 0) {
        const previous = origin + plan.messages[k - 1].time;
        if (previous > performance.now()) await wait(previous);
        if (session.stopped) return;
        left(k);
      }
      const message = plan.messages[k];
      let due = origin + message.time;
      const now = performance.now();
      if (due < now) {
        origin += now - due;
        due = now;
      }
      session.handed = k + 1;
      try {
        session.output.send(syx.subarray(message.offset, message.offset + message.size),
                            due);
      } catch (e) {
        session.handed = k;
        stopSend('the browser could not send it (' +
                 (e && e.name ? e.name + ': ' : '') +
                 (e && e.message ? e.message : String(e)) + ').');
        return;
      }
      if (session.stopped) return;
    }
    await wait(origin + plan.end_ms);
    if (session.stopped) return;
    sending = null;
    progress.value = session.total;
    say('Sent ' + session.total + (session.total === 1 ? ' message' : ' messages') +
        ' in ' + ((performance.now() - started) / 1000).toFixed(1) + ' s.', 'sent');
    update();
    return true;
  }

  // The set-up played into an output that needs no pacing (the emulator):
  // the same messages in the same order, the reset first where there is
  // one, all at once.
  function playInto(session, syx, plan) {
    for (const message of plan.messages) {
      session.output.send(syx.subarray(message.offset, message.offset + message.size));
      session.handed++;
    }
    sending = null;
    progress.value = session.total;
    say('Played ' + session.total + (session.total === 1 ? ' message' : ' messages') +
        ' of the set-up into the emulator.', 'sent');
    update();
    return true;
  }

  // Ends the send under way; `why` is said with the message it stopped at,
  // or, without it, the send was cancelled.
  function stopSend(why) {
    const session = sending;
    if (!session) return;
    session.stopped = true;
    sending = null;
    if (session.wake) session.wake();
    if (why) {
      say('Stopped at message ' + Math.min(session.handed + 1, session.total) +
          ' of ' + session.total + ': ' + why + ' ' + texts.partial, 'warning');
    } else {
      say('Cancelled after ' + session.handed + ' of ' + session.total +
          ' messages. ' + texts.partial, 'warning');
    }
    update();
  }

  // A play button: part 1's program, or a rhythm key, for one second.
  function play(button) {
    if (!output || !result) return;
    const program = button.dataset.program;
    const channel = (program !== undefined ? result.channels.part1
                                           : result.channels.rhythm);
    if (channel === null) {
      say((program !== undefined ? 'Part 1' : 'The rhythm part') +
          ' listens to no MIDI channel in this set-up: there is nothing to play.');
      return;
    }
    const c = channel - 1;
    const key = program !== undefined ? 60 : Number(button.dataset.key);
    try {
      if (program !== undefined) output.send([0xC0 | c, Number(program)]);
      output.send([0x90 | c, key, 100]);
      output.send([0x80 | c, key, 64], performance.now() + 1000);
      played.add(c);
    } catch (e) {
      say('The browser could not play it: ' + (e && e.message ? e.message : String(e)));
    }
  }

  // All Notes Off on each channel played on.
  function stopSound() {
    if (!output) return;
    try {
      for (const c of played) output.send([0xB0 | c, 123, 0]);
    } catch (e) {
      say('The browser could not send it: ' + (e && e.message ? e.message : String(e)));
    }
  }

  connectButton.addEventListener('click', connect);
  outputList.addEventListener('change', chooseOutput);
  sendButton.addEventListener('click', () => send());
  cancelButton.addEventListener('click', () => stopSend(null));
  stopButton.addEventListener('click', stopSound);
  for (const [table] of hooks.rows()) {
    table.addEventListener('click', (e) => {
      const button = e.target.closest('button.play');
      if (button) play(button);
    });
  }
  return {
    show(converted, syx) {
      stopSend(null);
      const before = status.textContent;
      // A send cut short leaves the device with part of a set-up: that
      // warning stays until another send. What was said of the last result
      // goes.
      const warning = saying === 'warning';
      const said = saying === 'none' || saying === 'reason' || saying === 'sent';
      result = {
        syx,
        plan: converted.setup_send,
        channels: converted.channels,
        refusal: converted.setup_refusal,
      };
      holding = new WeakSet();
      const reason = nothingToSend();
      if (warning) {
        if (reason && !before.endsWith(reason)) say(before + ' ' + reason, 'warning');
      } else if (said || reason) {
        say(reason, 'reason');
      }
      update();
    },
    clear() {
      stopSend(null);
      if (saying === 'reason') say('');
      result = null;
      progress.hidden = true;
      update();
    },
    cancel() {
      stopSend(null);
    },
    outputsChanged() {
      listOutputs();
    },
    output() {
      return output;
    },
    sendSetup() {
      if (!output || !result) return Promise.resolve(false);
      if (!result.syx || holding.has(output)) return Promise.resolve(true);
      if (sending) {
        return sending.output === output ? sending.done : Promise.resolve(false);
      }
      return send();
    },
  };
}
