// The page: reads the chosen file in the browser, hands its bytes to the
// conversion core (velqora.js, compiled from src/web/web_glue.cpp and the
// core) and shows the result; of a chosen game folder it reads only the
// parts of files the core asks for. Nothing leaves the computer: the only
// requests the page makes are for its own files.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const input = $('dump-input');
  const folderInput = $('folder-input');
  const statusLine = $('status');
  const errorBox = $('error');
  const result = $('result');
  const title = $('title');
  const patchRows = $('patches').tBodies[0];
  const rhythmRows = $('rhythm').tBodies[0];
  const rhythmEmpty = $('rhythm-empty');
  const notesArea = $('notes-area');
  const notesList = $('notes');
  const sequencer = $('sequencer');
  const downloadButtons = $('download-buttons');
  const rhythmOption = $('rhythm-option');
  const withRhythm = $('with-rhythm');
  const withRhythmLabel = $('with-rhythm-label');
  const setupButtons = $('setup-buttons');
  const setupNotes = $('setup-notes');
  // Firefox puts back on a reload what the controls held: a file input then
  // shows a file the page never read, and choosing that file again changes
  // nothing. Every control starts as the page gives it.
  for (const control of document.querySelectorAll('input')) {
    if (control.type === 'file') control.value = '';
    else if (control.type === 'checkbox') control.checked = control.defaultChecked;
    else control.value = control.defaultValue;
  }
  // Sending the set-up and playing the names: page_midi.js, to a device or
  // to the emulator in the page (page_emulator.js).
  let emulator = null;
  let songs = null;
  const midi = velqoraMidiPanel({
    rows: () => [[$('patches'), 'program'], [$('rhythm'), 'key']],
    outputs: () => (emulator && emulator.output() ? [emulator.output()] : []),
    changed: () => songs && songs.outputChanged(),
  });
  emulator = velqoraEmulatorPanel({ changed: () => midi.outputsChanged() });

  // The compiled core, made on first use. An instance that failed (it ran out
  // of memory, say) is dropped and the next file gets a fresh one.
  let corePromise = null;
  function core() {
    if (!corePromise) corePromise = createVelqora();
    return corePromise;
  }

  // The glue's JSON answer at `json`, parsed, and its memory given back.
  function takeJson(m, json) {
    if (!json) throw new Error('not enough memory for the result');
    try {
      return JSON.parse(m.UTF8ToString(json));
    } finally {
      m._velqora_web_free(json);
    }
  }

  // Runs the glue on `bytes`; returns the parsed JSON result.
  async function convert(bytes, fileName, options) {
    const m = await core();
    const name = new TextEncoder().encode(fileName);
    const dumpPtr = m._malloc(Math.max(bytes.length, 1));
    const namePtr = m._malloc(Math.max(name.length, 1));
    try {
      if (!dumpPtr || !namePtr) throw new Error('not enough memory for the file');
      m.HEAPU8.set(bytes, dumpPtr);
      m.HEAPU8.set(name, namePtr);
      return takeJson(m, m._velqora_web_convert(dumpPtr, bytes.length, namePtr,
                                                name.length, options));
    } catch (e) {
      corePromise = null;
      throw e;
    } finally {
      m._free(dumpPtr);
      m._free(namePtr);
    }
  }

  // The request of velqora_web_convert_folder (see web_glue.cpp): the
  // folder's name, its files' names and sizes, and the parts read so far.
  function folderRequest(folderName, files, parts) {
    const encoder = new TextEncoder();
    const folder = encoder.encode(folderName);
    const names = files.map((f) => encoder.encode(f.path));
    let size = 4 + folder.length + 4 + 4;
    for (const name of names) size += 4 + name.length + 8;
    for (const part of parts) size += 4 + 8 + 4 + part.bytes.length;
    const request = new Uint8Array(size);
    const view = new DataView(request.buffer);
    let at = 0;
    const u32 = (value) => {
      view.setUint32(at, value, true);
      at += 4;
    };
    const u64 = (value) => {
      view.setBigUint64(at, BigInt(value), true);
      at += 8;
    };
    const counted = (bytes) => {
      u32(bytes.length);
      request.set(bytes, at);
      at += bytes.length;
    };
    counted(folder);
    u32(files.length);
    files.forEach((listed, k) => {
      counted(names[k]);
      u64(listed.size);
    });
    u32(parts.length);
    for (const part of parts) {
      u32(part.index);
      u64(part.offset);
      counted(part.bytes);
    }
    return request;
  }

  // Of a surveyed folder the page reads a file whole in place of the part
  // the core asks for (its head, an archive's index), as long as the file
  // is at most 4 MiB and the files read whole come to at most 16 MiB, the
  // smallest first: then a folder such as a game's is read in one round
  // and searched in one more run of the core. The browser's cost is in the
  // number of reads rather than in their bytes: on the project's machine a
  // slice of a file costs a millisecond or so, a whole file of a few
  // hundred kilobytes no more. A folder larger than that, a whole games
  // folder chosen by mistake, has the rest read in heads.
  const wholeFileLimit = 4 << 20;
  const wholeFilesLimit = 16 << 20;

  // The reads of a round, given as {file, start, end}: their bytes, in
  // their order. They are read as a few Blobs made of them, each read at
  // once, rather than one by one; a whole file goes in as it is, since a
  // slice costs as much again. When a Blob of them cannot be read (a file
  // changed since it was chosen), each part is read alone, and the first
  // that fails says why.
  async function readParts(reads) {
    const blobOf = (r) => (r.start === 0 && r.end === r.file.size
      ? r.file : r.file.slice(r.start, r.end));
    const groups = [];
    const total = reads.reduce((sum, r) => sum + r.end - r.start, 0);
    let group = [];
    let size = 0;
    for (const r of reads) {
      group.push(r);
      size += r.end - r.start;
      if (size * 8 >= total * (groups.length + 1) && groups.length < 7) {
        groups.push(group);
        group = [];
      }
    }
    if (group.length > 0) groups.push(group);
    try {
      const cut = [];
      await Promise.all(groups.map(async (g) => {
        const bytes = new Uint8Array(await new Blob(g.map(blobOf)).arrayBuffer());
        let at = 0;
        for (const r of g) {
          cut.push([r, bytes.subarray(at, at + r.end - r.start)]);
          at += r.end - r.start;
        }
        if (at !== bytes.length) throw new Error('a file changed');
      }));
      const bytesOf = new Map(cut);
      return reads.map((r) => bytesOf.get(r));
    } catch (e) {
      return Promise.all(reads.map(async (r) =>
        new Uint8Array(await blobOf(r).arrayBuffer())));
    }
  }

  // Runs the glue on a game folder: each time the core asks for parts of
  // files that it has not been given, reads them, all at once, and asks
  // again. Of a Sierra game it reads just the parts asked for (the map,
  // then a few of one volume); of a surveyed folder, a small file whole in
  // place of its head and an archive whole in place of its index, so that
  // two rounds of reads mostly do. `stale` says that another choice came
  // since, and nothing more is read.
  async function convertFolder(folderName, files, stale) {
    const parts = [];
    const asked = new Set();
    let wholeBytes = 0;
    for (;;) {
      const m = await core();
      if (stale()) return null;
      const request = folderRequest(folderName, files, parts);
      const requestPtr = m._malloc(request.length);
      let answer;
      try {
        if (!requestPtr) throw new Error('not enough memory for the folder');
        m.HEAPU8.set(request, requestPtr);
        answer = takeJson(m, m._velqora_web_convert_folder(requestPtr, request.length, 0));
      } catch (e) {
        corePromise = null;
        throw e;
      } finally {
        m._free(requestPtr);
      }
      if (answer.status !== 'need') return answer;
      // Each answer asks for bytes not given before; a part asked twice
      // would be a fault of the glue, and would never end.
      for (const need of answer.parts) {
        const key = need.index + ':' + need.offset;
        if (asked.has(key)) throw new Error('the core asked twice for ' + need.file);
        asked.add(key);
      }
      const wholes = new Set();
      if (answer.survey) {
        const bySize = answer.parts.map((need) => need.index)
          .filter((index) => files[index].size <= wholeFileLimit)
          .sort((a, b) => files[a].size - files[b].size);
        for (const index of bySize) {
          if (wholeBytes + files[index].size > wholeFilesLimit) break;
          wholeBytes += files[index].size;
          wholes.add(index);
        }
      }
      const reads = answer.parts.map((need) => {
        const file = files[need.index].file;
        return wholes.has(need.index)
          ? { index: need.index, file, start: 0, end: files[need.index].size }
          : { index: need.index, file, start: need.offset, end: need.offset + need.size };
      });
      // A Sierra game's parts, one or two a round, are read each alone.
      const read = answer.survey ? await readParts(reads) : await Promise.all(reads.map(
        async (r) => new Uint8Array(await r.file.slice(r.start, r.end).arrayBuffer())));
      if (stale()) return null;
      reads.forEach((r, k) => parts.push({ index: r.index, offset: r.start, bytes: read[k] }));
    }
  }

  // What a file's downloads are named after: its name up to its last "."
  // (demo.syx gives demo.INS, PATCH.001 gives PATCH.INS); "bank" when
  // nothing stands before the ".". A folder's are named after its whole name.
  function fileStem(fileName) {
    const dot = fileName.lastIndexOf('.');
    return (dot < 0 ? fileName : fileName.slice(0, dot)) || 'bank';
  }

  function base64Bytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function saveFile(bytes, fileName, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The songs (page_songs.js): listed once a result is shown, each played
  // through the MIDI panel's output.
  songs = velqoraSongsPanel({
    core, saveFile, base64Bytes, midi, patches: $('patches'),
  });

  // What the download buttons give: the last file written, with the table of
  // formats that came with it.
  let current = null;

  // The program chosen in "Your sequencer", kept for the files chosen after.
  let chosenProgram = null;

  function clearResult() {
    current = null;
    result.hidden = true;
    result.classList.remove('songs-alone');
    title.textContent = '';
    patchRows.replaceChildren();
    rhythmRows.replaceChildren();
    notesList.replaceChildren();
    notesArea.hidden = true;
    downloadButtons.replaceChildren();
    setupButtons.replaceChildren();
    setupNotes.replaceChildren();
    midi.clear();
    songs.clear();
  }

  function showError(text) {
    clearResult();
    errorBox.textContent = text;
    errorBox.hidden = false;
  }

  function cell(row, text, className) {
    const td = row.insertCell();
    td.textContent = text;
    if (className) td.className = className;
  }

  // One row per entry: its number, name and source.
  function tableRows(entries, number) {
    const rows = document.createDocumentFragment();
    for (const entry of entries) {
      const row = document.createElement('tr');
      cell(row, String(number(entry)), 'number');
      cell(row, entry.name, 'name');
      cell(row, entry.source, 'source');
      rows.appendChild(row);
    }
    return rows;
  }

  // The choices of "Your sequencer": every program that the table names
  // among a format's readers, in the table's order, each with all the formats
  // it reads.
  function programsOf(formats) {
    const programs = new Map();
    for (const format of formats.filter((f) => !f.setup)) {
      for (const reader of format.readers.split(',')) {
        const program = reader.trim();
        if (!program) continue;
        if (!programs.has(program)) programs.set(program, []);
        programs.get(program).push(format);
      }
    }
    return programs;
  }

  // A reader named in lower case is a use, not a program ("scripts"): it is
  // shown capitalised, with the extensions of the files it takes.
  function programLabel(program, formats) {
    if (!/^[a-z]/.test(program)) return program;
    return program[0].toUpperCase() + program.slice(1) + ' (' +
           formats.map((f) => f.extension).join(', ') + ')';
  }

  // What follows a ";" in a description is about the command line's options;
  // the page has the rhythm check box for --drums.
  function shortDescription(format) {
    return format.description.split(';')[0].trim();
  }

  function fillChooser(programs) {
    sequencer.replaceChildren(...[...programs].map(([program, formats]) =>
      new Option(programLabel(program, formats), program)));
    if (!programs.has(chosenProgram)) chosenProgram = programs.keys().next().value;
    sequencer.value = chosenProgram;
  }

  // One button per format the chosen program reads, named by the file it
  // gives; the rhythm check box stands beside them when one of those formats
  // has a --drums file. A button that had the focus keeps it.
  function showDownloads() {
    const focused = downloadButtons.contains(document.activeElement)
      ? document.activeElement.id : null;
    const formats = programsOf(current.formats).get(chosenProgram) || [];
    downloadButtons.replaceChildren(...formats.map((format) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = 'download-' + format.name;
      button.dataset.format = format.name;
      const what = document.createElement('span');
      what.className = 'what';
      what.textContent = ' (' + shortDescription(format) + ')';
      button.append('Download ' + current.stem + format.extension, what);
      return button;
    }));
    const withDrums = formats.filter((f) => f.drums);
    rhythmOption.hidden = withDrums.length === 0;
    withRhythmLabel.textContent = 'Include rhythm key names in the ' +
                                  withDrums.map((f) => f.extension).join(', ');
    if (focused && $(focused)) $(focused).focus();
  }

  // The set-up itself, for the device: a button per set-up file, and what
  // the command line says of each (how long it takes to send); or why there
  // is none.
  function showSetup(converted) {
    const formats = converted.formats.filter((f) => f.setup &&
                                                    converted.files[f.name]);
    setupButtons.replaceChildren(...formats.map((format) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = 'download-' + format.name;
      button.dataset.format = format.name;
      button.append('Download the set-up (' + format.extension + ')');
      return button;
    }));
    const notes = formats.map((f) => f.extension + ': ' +
                                     converted.setup_notes[f.name]);
    if (converted.setup_refusal) notes.push(converted.setup_refusal);
    setupNotes.replaceChildren(...notes.map((note) => {
      const li = document.createElement('li');
      li.textContent = note;
      return li;
    }));
  }

  function show(converted, stem) {
    errorBox.hidden = true;
    errorBox.textContent = '';
    current = { stem, files: converted.files, formats: converted.formats };
    title.textContent = converted.title;

    fillChooser(programsOf(converted.formats));
    showDownloads();
    showSetup(converted);

    patchRows.replaceChildren(tableRows(converted.patches, (p) => p.number));
    rhythmRows.replaceChildren(tableRows(converted.rhythm, (k) => k.key));
    rhythmEmpty.hidden = converted.rhythm.length > 0;

    notesList.replaceChildren(...converted.notes.map((note) => {
      const li = document.createElement('li');
      li.textContent = note;
      return li;
    }));
    notesArea.hidden = converted.notes.length === 0;

    midi.show(converted, converted.files.syx ? base64Bytes(converted.files.syx) : null);
    result.classList.remove('songs-alone');
    result.hidden = false;
    songs.show(stem, false);
  }

  // An input refused for want of a set-up may still carry songs, which the
  // core gives on the MT-32 as it powers on, as --songs writes them: then,
  // under the refusal, the Songs section alone, with the outputs to play
  // them on (nothing to send first).
  async function showSongsAlone(converted, stem, stale) {
    const count = await songs.show(stem, true);
    if (stale() || !count) return;
    midi.show(converted, null);
    result.classList.add('songs-alone');
    result.hidden = false;
  }

  // Files chosen one after another: only the last one's result is shown.
  let latest = 0;

  // Shows what `work` gives for the choice called `name` (a file's or a
  // folder's), its downloads named after `stem`. `work` is handed a test of
  // whether another choice came since.
  async function open(name, stem, work) {
    const ticket = ++latest;
    const stale = () => ticket !== latest;
    // A set-up being sent, and a song playing, stop before anything else is
    // read.
    midi.cancel();
    songs.clear();
    // The time from the choice to the result on the page, for the browser's
    // performance tools (and the tests, which report it).
    performance.mark('velqora-chosen');
    document.body.dataset.state = 'working';
    statusLine.textContent = 'Reading ' + name + '…';
    let converted;
    try {
      converted = await work(stale);
    } catch (e) {
      if (stale()) return;
      statusLine.textContent = '';
      showError('Cannot convert "' + name + '": ' +
                (e && e.message ? e.message : String(e)));
      document.body.dataset.state = 'failed';
      return;
    }
    if (stale()) return;
    if (converted.status === 'written') {
      show(converted, stem);
      statusLine.textContent = name + ': ' + converted.patches.length +
                               ' patch names.';
      document.body.dataset.state = 'written';
    } else {
      statusLine.textContent = '';
      showError(name + ': ' + converted.error);
      document.body.dataset.state = 'refused';
      showSongsAlone(converted, stem, stale);
    }
    performance.measure('velqora-shown', 'velqora-chosen');
  }

  function openFile(file) {
    open(file.name, fileStem(file.name), async (stale) => {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (stale()) return null;
      // Every file comes at once; the rhythm choice picks one at download.
      return convert(bytes, file.name, 0);
    });
  }

  // A folder: its name, and a promise of the files in it and in its
  // sub-folders two levels deep, each as its path in the folder and the
  // file, which the page reads only in the parts the core asks for.
  function openFolder(folderName, files) {
    open(folderName, folderName || 'bank', async (stale) => {
      const listed = await files;
      if (stale()) return null;
      statusLine.textContent = 'Reading ' + listed.length +
                               (listed.length === 1 ? ' file…' : ' files…');
      if (!await takeSizes(listed, stale)) return null;
      return convertFolder(folderName, listed, stale);
    });
  }

  // Notes each listed file's size. The browser asks the system for a
  // chosen file's size the first time it is wanted, and waits for the
  // answer (some tenths of a millisecond a file): for a folder of thousands
  // of files the page lets other events in between, and a choice made
  // meanwhile ends the reading. False when another choice came.
  async function takeSizes(listed, stale) {
    let since = performance.now();
    for (const entry of listed) {
      entry.size = entry.file.size;
      if (performance.now() - since > 40) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        if (stale()) return false;
        since = performance.now();
      }
    }
    return true;
  }

  input.addEventListener('change', () => {
    if (input.files.length > 0) openFile(input.files[0]);
  });

  // A chosen folder comes as every file under it, each with its path from
  // the folder ("SQ3/RESOURCE.MAP"); those of the folder itself have one
  // separator.
  folderInput.addEventListener('change', () => {
    const chosen = [...folderInput.files];
    if (chosen.length === 0) return;
    const folderName = chosen[0].webkitRelativePath.split('/')[0];
    // The files of the folder and of its sub-folders two levels deep, as the
    // command line lists them.
    const listed = chosen.map((file) => ({
      path: file.webkitRelativePath.split('/').slice(1).join('/'),
      file,
    })).filter((f) => f.path.split('/').length <= 3);
    openFolder(folderName, Promise.resolve(listed));
  });


  // The files of a dropped folder and of its sub-folders two levels deep: a
  // directory reader gives its entries a batch at a time, until an empty
  // one. The sub-folders are listed and the files had all at once, as the
  // browser answers each in a round of its own.
  async function droppedFolderFiles(entry, prefix = '', depth = 0) {
    const reader = entry.createReader();
    const entries = [];
    for (;;) {
      const batch = await new Promise((resolve, reject) =>
        reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      entries.push(...batch);
    }
    const [files, deeper] = await Promise.all([
      Promise.all(entries.filter((e) => e.isFile).map(
        (e) => new Promise((resolve, reject) => e.file(resolve, reject))
          .then((file) => ({ path: prefix + e.name, file })))),
      Promise.all(depth < 2 ? entries.filter((e) => e.isDirectory).map(
        (folder) => droppedFolderFiles(folder, prefix + folder.name + '/', depth + 1)) : []),
    ]);
    return files.concat(...deeper);
  }


  // The same of a dropped folder's handle: its files, and its sub-folders'
  // two levels deep.
  async function droppedHandleFiles(folder, prefix = '', depth = 0) {
    const files = [];
    const deeper = [];
    for await (const handle of folder.values()) {
      if (handle.kind === 'file') {
        files.push(handle.getFile().then((file) => ({ path: prefix + handle.name, file })));
      } else if (depth < 2) {
        deeper.push(droppedHandleFiles(handle, prefix + handle.name + '/', depth + 1));
      }
    }
    return (await Promise.all(files)).concat(...await Promise.all(deeper));
  }

  sequencer.addEventListener('change', () => {
    chosenProgram = sequencer.value;
    if (current) showDownloads();
  });

  // A button saves the file of its format that the core made for the current
  // result: the "<name>_drums" one when the rhythm box is ticked and the
  // format has it.
  function saveChosen(e) {
    const button = e.target.closest('button[data-format]');
    if (!button || !current) return;
    const format = current.formats.find((f) => f.name === button.dataset.format);
    if (!format) return;
    const drums = format.name + '_drums';
    const key = format.drums && withRhythm.checked && current.files[drums]
      ? drums : format.name;
    if (!current.files[key]) return;
    saveFile(base64Bytes(current.files[key]),
             current.stem + format.extension, format.media_type);
  }
  downloadButtons.addEventListener('click', saveChosen);
  setupButtons.addEventListener('click', saveChosen);

  // A file or a folder dropped anywhere on the page is opened like a chosen
  // one.
  let dragDepth = 0;
  document.addEventListener('dragenter', (e) => {
    e.preventDefault();
    if (++dragDepth === 1) document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      document.body.classList.remove('dragging');
    }
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    if (!e.dataTransfer) return;
    // An entry is had only while the event is handled.
    const item = [...e.dataTransfer.items].find((i) => i.kind === 'file');
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) {
      // A page opened from disk cannot read a folder's entries (Chromium
      // refuses their filesystem: addresses on a file:// page); the
      // folder's handle reads it there, where the browser has one.
      const handle = item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null;
      openFolder(entry.name, handle
        ? handle.then((h) => droppedHandleFiles(h)).catch(() => droppedFolderFiles(entry))
        : droppedFolderFiles(entry));
      return;
    }
    const files = e.dataTransfer.files;
    if (files.length > 0) openFile(files[0]);
  });

  // Made ahead so that the first file is converted at once; a failure here
  // shows with that file.
  core().catch(() => { corePromise = null; });
  document.body.dataset.state = 'ready';
})();
