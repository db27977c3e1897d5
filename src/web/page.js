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
  const withRhythm = $('with-rhythm');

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

  // What the download buttons give: the last file written.
  let current = null;

  function clearResult() {
    current = null;
    result.hidden = true;
    title.textContent = '';
    patchRows.replaceChildren();
    rhythmRows.replaceChildren();
    notesList.replaceChildren();
    notesArea.hidden = true;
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

  function show(converted, fileName) {
    errorBox.hidden = true;
    errorBox.textContent = '';
    current = { fileName, files: converted.files };
    title.textContent = converted.title;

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

  // Each button saves one of the files the core made for the current result:
  // the one `key` names at the time of the click.
  function offerDownload(button, key, extension, type) {
    $(button).addEventListener('click', () => {
      if (!current || !current.files[key()]) return;
      saveFile(base64Bytes(current.files[key()]),
               downloadName(current.fileName, extension), type);
    });
  }
  offerDownload('download-ins',
                () => withRhythm.checked && current.files.ins_drums
                          ? 'ins_drums' : 'ins',
                '.INS', 'application/octet-stream');
  offerDownload('download-midnam', () => 'midnam', '.midnam',
                'application/xml');
  offerDownload('download-reabank', () => 'reabank', '.reabank',
                'text/plain');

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
