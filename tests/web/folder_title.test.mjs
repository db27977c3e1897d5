// A game folder that gives no title is titled by its own name, in the page
// as on the command line, whatever its parent's name holds: a folder under
// "old.saves" is "KYRA" in every names file, not "old".
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  binary, buildDump, chooseFolder, download, root, sharedFixtures,
} from './support.mjs';

const shared = sharedFixtures(before, after);

test('a folder under a dotted parent: its own name, in every names file, as the command line', async () => {
  fs.mkdirSync(path.join(shared.work, 'old.saves'));
  const folder = buildDump(path.join(root, 'tests/golden/dumps/folder_loose_xmidi.dump'),
                           path.join(shared.work, 'old.saves'), 'KYRA');
  const page = await shared.browser.context.newPage();
  await page.goto(shared.server.url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  assert.equal(await chooseFolder(page, folder), 'written');
  assert.equal(await page.textContent('#title'), 'KYRA');

  const programs = await page.$$eval('#sequencer option', (l) => l.map((o) => o.value));
  // Each names format through a program that reads it, against `velqora
  // --format NAME <path>/old.saves/KYRA <file>` run from another folder.
  const seen = new Set();
  for (const program of programs) {
    await page.selectOption('#sequencer', program);
    for (const id of await page.$$eval('#download-buttons button', (l) => l.map((b) => b.id))) {
      const format = id.slice('download-'.length);
      if (seen.has(format)) continue;
      seen.add(format);
      const file = await download(page, `#${id}`);
      assert.match(file.name, /^KYRA\./);
      const out = path.join(shared.work, `cli-${format}`);
      fs.mkdirSync(out);
      const run = spawnSync(binary, ['--format', format, folder, path.join(out, file.name)],
                            { cwd: out });
      assert.equal(run.status, 0, format);
      assert.ok(file.bytes.equals(fs.readFileSync(path.join(out, file.name))),
                `${format}: the page's ${file.name} differs from the command line's`);
      assert.match(fs.readFileSync(path.join(out, 'log.txt'), 'latin1'), /\[KYRA\]/);
    }
  }
  assert.ok(seen.size >= 10, `${seen.size} formats`);
  await page.close();
});
