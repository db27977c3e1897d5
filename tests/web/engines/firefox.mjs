// Debian's Firefox ESR driven over WebDriver BiDi by puppeteer-core. Its
// downloads go, unasked, into a folder of the browser's own; its profile
// lets a page start sound without a real gesture (a driver's click counts
// as one anyway). A page may make an AudioContext only with a sound server
// running (run.sh starts one): without it the content process dies.
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { DrivenPage, engineTemp } from './driven_page.mjs';

const firefoxPath = process.env.VELQORA_FIREFOX || '/usr/lib/firefox-esr/firefox-esr';

const keys = {
  Tab: 'Tab', Enter: 'Enter', Space: ' ', Home: 'Home', End: 'End', ArrowRight: 'ArrowRight',
};

function driverOf(page, downloads) {
  return {
    downloads,
    goto: (url) => page.goto(url, { waitUntil: 'load' }),
    reload: () => page.reload({ waitUntil: 'load' }),
    run: async (source, args) => {
      const text = await page.evaluate(
        `(async () => JSON.stringify({ v: await (${source})(...${JSON.stringify(args)}) }))()`);
      return JSON.parse(text).v;
    },
    upload: async (selector, paths) => {
      const input = await page.$(selector);
      await input.uploadFile(...paths);
    },
    click: (selector) => page.click(selector),
    press: (key) => page.keyboard.press(keys[key]),
    resize: (width, height) => page.setViewport({ width, height }),
    close: () => page.close(),
    beforeScripts: (source) => page.evaluateOnNewDocument(source),
    on: (event, listener) => {
      if (event === 'pageerror') page.on('pageerror', (e) => listener(String(e)));
      if (event === 'request') page.on('request', (r) => listener(r.url()));
    },
  };
}

export async function launch({ viewport = { width: 1000, height: 800 } } = {}) {
  const temp = engineTemp();
  const downloads = path.join(temp, 'downloads');
  fs.mkdirSync(downloads);
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath,
    headless: true,
    userDataDir: path.join(temp, 'profile'),
    defaultViewport: viewport,
    extraPrefsFirefox: {
      'media.autoplay.default': 0,
      'media.autoplay.blocking_policy': 0,
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': true,
      'browser.download.open_pdf_attachments_inline': false,
      'browser.helperApps.neverAsk.saveToDisk':
        'application/octet-stream,audio/midi,audio/mid,application/json,text/plain,' +
        'application/xml,text/xml,application/x-gzip,application/gzip',
      'browser.download.viewableInternally.enabledTypes': '',
      'browser.download.alwaysOpenPanel': false,
      'browser.download.panel.shown': true,
    },
  });
  const context = {
    async newPage() {
      return new DrivenPage(driverOf(await browser.newPage(), downloads), { temp });
    },
    async close() {
      await browser.close();
    },
  };
  return {
    context,
    async close() {
      await browser.close();
      fs.rmSync(temp, { recursive: true, force: true });
    },
  };
}
