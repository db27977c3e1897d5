// The songs of the input: their list, each song's .mid and all of them in a
// .zip, and each played through the chosen output, the set-up first. The
// build puts this file before page.js in the page's one script.
//
// The core reads and converts (web_glue.cpp: velqora_web_songs,
// velqora_web_song_file, velqora_web_song_events, velqora_web_songs_zip);
// this file only shows the list, saves what the core writes, and hands the
// song's messages to the output at the core's times.

// velqoraSongsPanel(hooks) -> {show(stem, alone), clear(), outputChanged()}
//   show: a result is on the page: lists its songs, which the conversion
//         read; the .zip is named after `stem`. `alone`: the input was
//         refused for want of a set-up and its songs play on the MT-32 as
//         it powers on. A promise of the count of songs listed (0 when
//         they could not be), or null when another show or clear came.
//   clear: the result goes (or another choice comes): a song playing stops.
//   outputChanged: the chosen output or the result of the MIDI panel
//         changed.
// hooks: core() (the compiled core's promise), saveFile(bytes, name,
// type), base64Bytes(text), midi (the MIDI panel: output(), sendSetup()),
// patches (the #patches table).
function velqoraSongsPanel(hooks) {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const area = $('songs-area');
  const rowsOf = $('songs').tBodies[0];
  const status = $('songs-status');
  const hint = $('songs-hint');
  const zipButton = $('songs-zip');
  const stopButton = $('song-stop');
  const position = $('song-position');
  const hintText = hint.textContent;

  // The list shown: the core's rows, and what the downloads are named after.
  let list = null;
  // Each show or clear: a list still being read for an earlier one stops.
  let ticket = 0;
  // The song playing: {output, events, end, origin, next, heard, timer,
  // stopped, ...}.
  let playing = null;

  function say(text) {
    status.textContent = text;
  }

  // The glue's JSON answer of export `name`, called with `args`.
  async function call(name, args = []) {
    const m = await hooks.core();
    const json = m['_velqora_web_' + name](...args);
    if (!json) throw new Error('not enough memory for the result');
    try {
      return JSON.parse(m.UTF8ToString(json));
    } finally {
      m._velqora_web_free(json);
    }
  }

  function button(className, file, text, label) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = className;
    b.dataset.song = file;
    b.textContent = text;
    b.setAttribute('aria-label', label + ' ' + file);
    return b;
  }

  function showList(songs) {
    rowsOf.replaceChildren(...songs.map((song) => {
      const row = document.createElement('tr');
      for (const [text, className] of [[song.file, 'name'],
        [song.written ? song.length : '', 'length'], [song.source, 'source']]) {
        const td = row.insertCell();
        td.textContent = text;
        td.className = className;
      }
      const act = row.insertCell();
      act.className = 'song-actions';
      if (song.written) {
        act.append(button('song-play', song.file, 'Play', 'Play'),
                   button('song-download', song.file, 'Download', 'Download'));
      } else {
        act.textContent = song.note;
      }
      return row;
    }));
    const written = songs.filter((s) => s.written).length;
    zipButton.hidden = written === 0;
    zipButton.textContent = 'Download all ' + written + ' songs (' + list.stem +
                            ' songs.zip)';
    say(songs.length + (songs.length === 1 ? ' song, ' : ' songs, ') + written +
        (list.alone ? ' written as MIDI files (.mid) without a set-up, on the MT-32 as ' +
                      'it powers on.'
                    : ' written as MIDI files (.mid, the set-up in front).'));
    hint.textContent = list.alone ? 'To play a song, connect to your MT-32 or start the ' +
                                    'emulator above.' : hintText;
    // An input without songs (a dump) has no section for them.
    area.hidden = songs.length === 0;
    area.dataset.state = 'listed';
    update();
  }

  // Play buttons while an output is chosen; Stop while a song plays.
  function update() {
    const output = hooks.midi.output();
    for (const b of rowsOf.querySelectorAll('button.song-play')) b.disabled = !output;
    hint.hidden = !list || !!output || zipButton.hidden;
    stopButton.disabled = !playing;
  }

  function lengthText(ms) {
    const seconds = Math.floor(Math.max(ms, 0) / 1000);
    return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
  }

  // The programs sounding at each moment: each channel a melodic part
  // listens on plays the program it last selected while a key is down.
  function markSounding(session) {
    const sounding = new Set();
    for (const [channel, keys] of session.down) {
      const program = session.program.get(channel);
      if (keys.size > 0 && program !== undefined && session.parts.has(channel)) {
        sounding.add(program);
      }
    }
    for (const row of hooks.patches.tBodies[0].rows) {
      row.classList.toggle('sounding', sounding.has(Number(row.cells[0].textContent)));
    }
  }

  // Follows a message into `down` (the keys held on each channel) and
  // `program` (each channel's program).
  function follow(state, bytes) {
    const kind = bytes[0] & 0xF0;
    const channel = bytes[0] & 0x0F;
    if (bytes[0] >= 0xF0) return;
    if (!state.down.has(channel)) state.down.set(channel, new Set());
    const keys = state.down.get(channel);
    if (kind === 0x90 && bytes[2] > 0) keys.add(bytes[1]);
    else if (kind === 0x80 || kind === 0x90) keys.delete(bytes[1]);
    else if (kind === 0xB0 && bytes[1] >= 120) keys.clear();
    else if (kind === 0xC0 && state.program) state.program.set(channel, bytes[1]);
  }

  // The song's messages are handed to the output as they fall due: to a
  // device a little ahead, with their times, so that its timing is the
  // browser's; to the emulator when due. A timer that fires late (a tab in
  // the background) moves the rest later, never squeezed.
  function run(session) {
    const now = performance.now();
    const events = session.events;
    if (session.next < events.length && session.origin + events[session.next][0] < now - 100) {
      session.origin = now - events[session.next][0];
    }
    const ahead = session.output.immediate ? 0 : 150;
    try {
      for (; session.next < events.length &&
             session.origin + events[session.next][0] <= now + ahead; session.next++) {
        const [time, ...bytes] = events[session.next];
        const due = session.origin + time;
        follow(session.handed, bytes);
        session.last = Math.max(session.last, due);
        if (due > now) session.output.send(bytes, due);
        else session.output.send(bytes);
      }
    } catch (e) {
      stop('The browser could not send the song: ' + (e && e.message ? e.message : String(e)));
      return;
    }
    for (; session.heard < events.length &&
           session.origin + events[session.heard][0] <= now; session.heard++) {
      follow(session, events[session.heard].slice(1));
    }
    markSounding(session);
    const at = now - session.origin;
    position.textContent = lengthText(Math.min(at, session.end)) + ' / ' + lengthText(session.end);
    if (session.next >= events.length && at >= session.end) {
      playing = null;
      markSounding({ down: new Map() });
      say('Played ' + session.file + '.');
      update();
      return;
    }
    session.timer = setTimeout(() => run(session), 20);
  }

  async function play(file) {
    stop('');
    const output = hooks.midi.output();
    const index = list ? list.songs.findIndex((s) => s.file === file) : -1;
    if (!output || index < 0) return;
    const session = { output, file, stopped: false, next: 0, heard: 0, last: 0,
                      down: new Map(), program: new Map(), handed: { down: new Map() } };
    playing = session;
    update();
    const answer = await call('song_events', [index]);
    if (session.stopped) return;
    if (answer.status !== 'written') {
      playing = null;
      say(answer.error);
      update();
      return;
    }
    say('Sending the set-up first…');
    if (!await hooks.midi.sendSetup() || session.stopped || hooks.midi.output() !== output) {
      if (!session.stopped) stop('The set-up did not reach ' + output.name + ': ' +
                                 file + ' is not played.');
      return;
    }
    session.events = answer.events;
    session.end = answer.end_ms;
    session.parts = new Set(answer.parts.filter((c) => c !== null).map((c) => c - 1));
    session.origin = performance.now() + 20;
    say('Playing ' + file + ' on ' + output.name + '.');
    run(session);
  }

  // Stops the song playing: its schedule, then every key it holds on each
  // channel, the hold pedal and All Notes Off, at once and, for a device
  // that was handed messages ahead, again after the last of them.
  function stop(why) {
    const session = playing;
    if (!session) return;
    playing = null;
    session.stopped = true;
    clearTimeout(session.timer);
    markSounding({ down: new Map() });
    position.textContent = '';
    const silence = [];
    for (const [channel, keys] of session.handed.down) {
      for (const key of keys) silence.push([0x80 | channel, key, 0]);
      silence.push([0xB0 | channel, 64, 0], [0xB0 | channel, 123, 0]);
    }
    try {
      for (const message of silence) session.output.send(message);
      if (session.last > performance.now()) {
        for (const message of silence) session.output.send(message, session.last + 1);
      }
    } catch (e) {
      // The output went: nothing sounds there any more.
    }
    say(why === undefined ? 'Stopped ' + session.file + '.' : why);
    update();
  }

  async function save(kind, file) {
    const index = list.songs.findIndex((s) => s.file === file);
    const answer = kind === 'zip' ? await call('songs_zip') : await call('song_file', [index]);
    if (answer.status !== 'written') {
      say(answer.error);
      return;
    }
    hooks.saveFile(hooks.base64Bytes(answer.bytes),
                   kind === 'zip' ? list.stem + ' songs.zip' : answer.file,
                   kind === 'zip' ? 'application/zip' : 'audio/midi');
  }

  rowsOf.addEventListener('click', (e) => {
    const b = e.target.closest('button[data-song]');
    if (!b) return;
    if (b.classList.contains('song-play')) play(b.dataset.song);
    else save('mid', b.dataset.song);
  });
  zipButton.addEventListener('click', () => save('zip'));
  stopButton.addEventListener('click', () => stop());

  return {
    async show(stem, alone) {
      stop('');
      const mine = ++ticket;
      const stale = () => mine !== ticket;
      list = null;
      rowsOf.replaceChildren();
      zipButton.hidden = true;
      area.dataset.state = 'reading';
      say('Reading the songs…');
      update();
      let answer;
      try {
        answer = await call('songs');
      } catch (e) {
        if (stale()) return null;
        answer = { status: 'refused', error: e && e.message ? e.message : String(e) };
      }
      if (stale() || !answer) return null;
      if (answer.status !== 'listed') {
        say('The songs could not be read: ' + answer.error);
        area.dataset.state = 'failed';
        area.hidden = false;
        return 0;
      }
      list = { stem, songs: answer.songs, alone };
      showList(answer.songs);
      return answer.songs.length;
    },
    clear() {
      stop('');
      ticket++;
      list = null;
      rowsOf.replaceChildren();
      say('');
      area.hidden = true;
      delete area.dataset.state;
      update();
    },
    outputChanged() {
      if (playing && hooks.midi.output() !== playing.output) {
        stop('The output changed: the song stopped.');
      }
      update();
    },
  };
}
