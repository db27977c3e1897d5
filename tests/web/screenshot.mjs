// node screenshot.mjs OUT.png: the page with examples/demo.syx chosen, as
// the README shows it (the top of the page, 820 x 900 pixels).
import path from 'node:path';
import { choose, fileUrl, launchBrowser, root } from './support.mjs';

const out = path.resolve(process.argv[2] || path.join(root, 'docs/web-page.png'));
const browser = await launchBrowser({ viewport: { width: 820, height: 900 } });
try {
  const page = await browser.context.newPage();
  await page.goto(fileUrl());
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  if (await choose(page, path.join(root, 'examples/demo.syx')) !== 'written') {
    throw new Error('the example dump was not converted');
  }
  await page.screenshot({ path: out });
  console.log(`screenshot: ${out}`);
} finally {
  await browser.close();
}
