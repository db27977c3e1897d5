// The page: reads the chosen file in the browser, hands its bytes to the
// conversion core (velqora.js, compiled from src/web/web_glue.cpp and the
// core) and shows the result. Nothing leaves the computer: the only requests
// the page makes are for its own files.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const input = $('dump-input');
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

  // The compiled core, made on first use. An instance that failed (it ran out
  // of memory, say) is dropped and the next file gets a fresh one.
  let corePromise = null;
  function core() {
    if (!corePromise) corePromise = createVelqora();
    return corePromise;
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
      const json = m._velqora_web_convert(dumpPtr, bytes.length, namePtr,
                                          name.length, options);
      if (!json) throw new Error('not enough memory for the result');
      try {
        return JSON.parse(m.UTF8ToString(json));
      } finally {
        m._velqora_web_free(json);
      }
    } catch (e) {
      corePromise = null;
      throw e;
    } finally {
      m._free(dumpPtr);
      m._free(namePtr);
    }
  }

  // A download's name: the chosen file's name up to its last ".", then the
  // format's extension (demo.syx gives demo.INS, PATCH.001 gives PATCH.INS);
  // "bank" when nothing stands before the ".".
  function downloadName(fileName, extension) {
    const dot = fileName.lastIndexOf('.');
    const stem = dot < 0 ? fileName : fileName.slice(0, dot);
    return (stem || 'bank') + extension;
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

  // What the download buttons give: the last file written, with the table of
  // formats that came with it.
  let current = null;

  // The program chosen in "Your sequencer", kept for the files chosen after.
  let chosenProgram = null;

  function clearResult() {
    current = null;
    result.hidden = true;
    title.textContent = '';
    patchRows.replaceChildren();
    rhythmRows.replaceChildren();
    notesList.replaceChildren();
    notesArea.hidden = true;
    downloadButtons.replaceChildren();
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
    for (const format of formats) {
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
      button.append('Download ' + downloadName(current.fileName, format.extension),
                    what);
      return button;
    }));
    const withDrums = formats.filter((f) => f.drums);
    rhythmOption.hidden = withDrums.length === 0;
    withRhythmLabel.textContent = 'Include rhythm key names in the ' +
                                  withDrums.map((f) => f.extension).join(', ');
    if (focused && $(focused)) $(focused).focus();
  }

  function show(converted, fileName) {
    errorBox.hidden = true;
    errorBox.textContent = '';
    current = { fileName, files: converted.files, formats: converted.formats };
    title.textContent = converted.title;

    fillChooser(programsOf(converted.formats));
    showDownloads();

    patchRows.replaceChildren(tableRows(converted.patches, (p) => p.number));
    rhythmRows.replaceChildren(tableRows(converted.rhythm, (k) => k.key));
    rhythmEmpty.hidden = converted.rhythm.length > 0;

    notesList.replaceChildren(...converted.notes.map((note) => {
      const li = document.createElement('li');
      li.textContent = note;
      return li;
    }));
    notesArea.hidden = converted.notes.length === 0;

    result.hidden = false;
  }

  // Files chosen one after another: only the last one's result is shown.
  let latest = 0;

  async function open(file) {
    const ticket = ++latest;
    // The time from the choice to the result on the page, for the browser's
    // performance tools (and the tests, which report it).
    performance.mark('velqora-chosen');
    document.body.dataset.state = 'working';
    statusLine.textContent = 'Reading ' + file.name + '…';
    let converted;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (ticket !== latest) return;
      // Every file comes at once; the rhythm choice picks one at download.
      converted = await convert(bytes, file.name, 0);
    } catch (e) {
      if (ticket !== latest) return;
      statusLine.textContent = '';
      showError('Cannot convert "' + file.name + '": ' +
                (e && e.message ? e.message : String(e)));
      document.body.dataset.state = 'failed';
      return;
    }
    if (ticket !== latest) return;
    if (converted.status === 'written') {
      show(converted, file.name);
      statusLine.textContent = file.name + ': ' + converted.patches.length +
                               ' patch names.';
      document.body.dataset.state = 'written';
    } else {
      statusLine.textContent = '';
      showError(file.name + ': ' + converted.error);
      document.body.dataset.state = 'refused';
    }
    performance.measure('velqora-shown', 'velqora-chosen');
  }

  input.addEventListener('change', () => {
    if (input.files.length > 0) open(input.files[0]);
  });

  sequencer.addEventListener('change', () => {
    chosenProgram = sequencer.value;
    if (current) showDownloads();
  });

  // A button saves the file of its format that the core made for the current
  // result: the "<name>_drums" one when the rhythm box is ticked and the
  // format has it.
  downloadButtons.addEventListener('click', (e) => {
    const button = e.target.closest('button[data-format]');
    if (!button || !current) return;
    const format = current.formats.find((f) => f.name === button.dataset.format);
    if (!format) return;
    const drums = format.name + '_drums';
    const key = format.drums && withRhythm.checked && current.files[drums]
      ? drums : format.name;
    if (!current.files[key]) return;
    saveFile(base64Bytes(current.files[key]),
             downloadName(current.fileName, format.extension), format.media_type);
  });

  // A file dropped anywhere on the page is opened like a chosen one.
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
    const files = e.dataTransfer && e.dataTransfer.files;
    if (files && files.length > 0) open(files[0]);
  });

  // Made ahead so that the first file is converted at once; a failure here
  // shows with that file.
  core().catch(() => { corePromise = null; });
  document.body.dataset.state = 'ready';
})();
