// Debian's Chromium under Playwright, which drives it over the DevTools
// protocol: the tests' pages are Playwright's own.
import fs from 'node:fs';
import { chromium } from 'playwright-core';

import { engineTemp } from './driven_page.mjs';

const chromiumPath = process.env.VELQORA_CHROMIUM || '/usr/bin/chromium';

// A fresh profile, removed afterwards. Background traffic is turned off:
// the page alone may make requests.
export async function launch({ viewport = { width: 1000, height: 800 } } = {}) {
  const profile = engineTemp();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    acceptDownloads: true,
    viewport,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
           '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
