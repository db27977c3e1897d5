// The part of Playwright's Page that the tests use, over a driver that can
// do only a few things: open a URL, run a function in the page, choose files
// for an input, click, press a key and resize. Firefox (over WebDriver BiDi)
// and WebKit (over classic WebDriver) each give such a driver; Chromium runs
// under Playwright itself. Everything a test reads from the page is read in
// the page, the same way for both.
//
// A driver (firefox.mjs, webkit.mjs) has:
//   goto(url), reload()       load, and wait for the load event
//   run(source, args)         the function whose text is `source`, called in
//                             the page with `args` (JSON values); its value,
//                             awaited, through JSON
//   upload(selector, paths)   files of the disk chosen for a file input
//   click(selector)           a real click, which counts as a user's gesture
//   press(key)                a key to the focused element: Tab, Enter, Space,
//                             Home, End, ArrowRight
//   resize(width, height)     the viewport, or the window where only that is
//   close()
//   downloads                 the folder the browser saves downloads into
//   beforeScripts(source)     optional: runs `source` in every document
//                             before its own scripts
//   on(event, listener)       optional: 'pageerror' and 'request' as they
//                             happen; without it, the page notes them itself
//                             and each call hands them over (see `call`)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Readable } from 'node:stream';

import { findLocated, handOverFolder, noteInPage, routeScripts } from './in_page.mjs';

const defaultTimeoutMs = 30000;
const pollMs = 25;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));


class Locator {
  constructor(page, find) {
    this.page = page;
    this.find = find;
  }

  count() {
    return this.page.call((f) => window.velqoraFind(...f).length, this.find);
  }

  async getAttribute(name) {
    await this.page.waitFor((f) => window.velqoraFind(...f).length > 0, this.find);
    return this.page.call(([f, n]) => window.velqoraFind(...f)[0].getAttribute(n),
                          [this.find, name]);
  }
}

export class DrivenPage {
  constructor(driver, { temp }) {
    this.driver = driver;
    this.temp = temp;
    this.listeners = { pageerror: [], request: [] };
    this.lateScripts = [];
    this.routes = [];
    this.keyboard = { press: (key) => this.driver.press(key) };
    if (driver.on) {
      driver.on('pageerror', (e) => this.emit('pageerror', e));
      driver.on('request', (url) => this.emit('request', url));
    }
  }

  emit(event, value) {
    // As Playwright, which reports no data: URL as a request.
    if (event === 'request' && value.startsWith('data:')) return;
    for (const listener of this.listeners[event]) {
      listener(event === 'request' ? { url: () => value } : value);
    }
  }

  on(event, listener) {
    this.listeners[event]?.push(listener);
  }

  // Runs `fn(arg)` in the page. Where the driver reports no errors and no
  // requests, the page's notes of them come back with each value.
  async call(fn, arg) {
    const source = String(fn);
    if (this.driver.on) return this.driver.run(source, [arg]);
    const wrapped = `async (arg) => {
      const value = await (${source})(arg);
      const noted = window.velqoraNoted;
      if (!noted) return { value, errors: [], requests: [] };
      const entries = performance.getEntriesByType('resource');
      const requests = entries.slice(noted.seen).map((e) => e.name);
      noted.seen = entries.length;
      return { value, errors: noted.errors.splice(0), requests };
    }`;
    const { value, errors, requests } = await this.driver.run(wrapped, [arg]);
    for (const url of requests) this.emit('request', url);
    for (const error of errors) this.emit('pageerror', error);
    return value;
  }

  async waitFor(fn, arg, { timeout = defaultTimeoutMs } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.call(fn, arg);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms: ${String(fn)}`);
      await sleep(pollMs);
    }
  }

  // What every document needs once it is loaded: the finder of locators,
  // and where the driver runs nothing before the page's own scripts, the
  // notes of errors and requests, the routes and the init scripts, late.
  async loaded() {
    const early = Boolean(this.driver.beforeScripts);
    const scripts = [`window.velqoraFind = ${findLocated}`];
    if (!early) {
      scripts.push(`(${noteInPage})()`);
      if (this.routes.length) scripts.push(`(${routeScripts})(${JSON.stringify(this.routes)})`);
      scripts.push(...this.lateScripts);
    }
    for (const script of scripts) await this.driver.run(`() => { ${script}; }`, []);
  }

  async addInitScript(fn, arg) {
    const script = typeof fn === 'function' ? `(${fn})(${JSON.stringify(arg)})` : fn;
    if (this.driver.beforeScripts) await this.driver.beforeScripts(script);
    else this.lateScripts.push(script);
  }

  async route(pattern, handler) {
    const suffix = pattern.replace(/^\*\*/, '');
    await handler({
      fulfill: ({ body, contentType = 'text/javascript' }) => {
        this.routes.push([suffix, String(body), contentType]);
      },
    });
    if (this.driver.beforeScripts) {
      await this.driver.beforeScripts(`(${routeScripts})(${JSON.stringify(this.routes.slice(-1))})`);
    }
  }

  async goto(url) {
    this.emit('request', url);
    await this.driver.goto(url);
    await this.loaded();
  }

  async reload() {
    await this.driver.reload();
    await this.loaded();
  }

  evaluate(fn, arg) {
    return this.call(fn, arg);
  }

  waitForFunction(fn, arg, options) {
    return this.waitFor(fn, arg, options);
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }

  async waitForSelector(selector) {
    await this.waitFor((s) => document.querySelector(s) !== null, selector);
  }

  async $(selector) {
    return (await this.call((s) => document.querySelector(s) !== null, selector)) ? {} : null;
  }

  async $eval(selector, fn, arg) {
    await this.waitForSelector(selector);
    return this.call(new Function('[s, a]', `return (${String(fn)})(document.querySelector(s), a);`),
                     [selector, arg]);
  }

  $$eval(selector, fn, arg) {
    return this.call(new Function('[s, a]',
      `return (${String(fn)})([...document.querySelectorAll(s)], a);`), [selector, arg]);
  }

  async textContent(selector) {
    return this.$eval(selector, (el) => el.textContent);
  }

  async innerText(selector) {
    return this.$eval(selector, (el) => el.innerText);
  }

  async inputValue(selector) {
    return this.$eval(selector, (el) => el.value);
  }

  async isChecked(selector) {
    return this.$eval(selector, (el) => el.checked);
  }

  async isEnabled(selector) {
    return this.$eval(selector, (el) => !el.disabled);
  }

  isVisible(selector) {
    return this.call((s) => {
      const el = document.querySelector(s);
      if (!el) return false;
      const box = el.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && getComputedStyle(el).visibility !== 'hidden';
    }, selector);
  }

  // As Playwright's: waits until the element is there, shown and enabled.
  async click(selector) {
    await this.waitFor((s) => {
      const el = document.querySelector(s);
      if (!el || el.disabled) return false;
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      el.scrollIntoView({ block: 'center', inline: 'center' });
      return true;
    }, selector);
    await this.driver.click(selector);
  }

  async setChecked(selector, checked) {
    if (await this.isChecked(selector) !== checked) await this.click(selector);
    if (await this.isChecked(selector) !== checked) throw new Error(`${selector} did not change`);
  }

  check(selector) {
    return this.setChecked(selector, true);
  }

  uncheck(selector) {
    return this.setChecked(selector, false);
  }

  async focus(selector) {
    await this.$eval(selector, (el) => el.focus());
  }

  async selectOption(selector, choice) {
    const wanted = typeof choice === 'string' ? { value: choice } : choice;
    await this.$eval(selector, (el, w) => {
      const option = [...el.options].find((o) => (w.label !== undefined
        ? o.label === w.label : o.value === w.value));
      if (!option) throw new Error(`no option ${JSON.stringify(w)}`);
      el.value = option.value;
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
    }, wanted);
  }

  getByLabel(text) {
    return new Locator(this, ['label', text, null, null]);
  }

  getByRole(role, { name }) {
    const pattern = name instanceof RegExp ? { source: name.source, flags: name.flags } : null;
    return new Locator(this, ['role', pattern ? null : name, pattern, role]);
  }

  // A path of the disk (a file, or a folder for a directory input), or
  // {name, buffer}: a buffer is written under its name and chosen from there.
  async setInputFiles(selector, payload) {
    const list = Array.isArray(payload) ? payload : [payload];
    if (list.length === 1 && typeof list[0] === 'string' && fs.statSync(list[0]).isDirectory()) {
      await this.call(new Function('[s, l]', `return (${handOverFolder})(s, l);`),
                      [selector, folderFiles(list[0])]);
      return;
    }
    const paths = list.map((item) => {
      if (typeof item === 'string') return item;
      const folder = fs.mkdtempSync(path.join(this.temp, 'chosen-'));
      const file = path.join(folder, item.name);
      fs.writeFileSync(file, item.buffer);
      return file;
    });
    await this.driver.upload(selector, paths);
  }

  async setViewportSize({ width, height }) {
    await this.driver.resize(width, height);
  }

  async addScriptTag({ path: file, url }) {
    if (file) {
      await this.call((text) => {
        const script = document.createElement('script');
        script.textContent = text;
        document.head.appendChild(script);
      }, fs.readFileSync(file, 'utf8'));
      return;
    }
    await this.call((src) => new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} did not load`));
      document.head.appendChild(script);
    }), url);
  }

  // The next file the browser saves: its name and, read once, its bytes
  // (the file is then removed, so that the next of that name keeps it).
  waitForEvent(event) {
    if (event !== 'download') throw new Error(`no event ${event} in this engine's layer`);
    const folder = this.driver.downloads;
    const before = new Set(fs.readdirSync(folder));
    return (async () => {
      const end = Date.now() + defaultTimeoutMs;
      let last = null;
      for (;;) {
        // A browser may write under a name of its own, then rename: a file
        // counts once it alone is new and keeps its name and size a while.
        const fresh = fs.readdirSync(folder).filter((name) => !before.has(name) &&
          !name.startsWith('.') && !/\.(part|download|wkdownload|crdownload)$/.test(name));
        let size = null;
        try {
          if (fresh.length === 1) size = fs.statSync(path.join(folder, fresh[0])).size;
        } catch {
          // renamed meanwhile
        }
        if (size === null) {
          last = null;
        } else if (last && last.name === fresh[0] && last.size === size) {
          if (++last.polls >= 3) break;
        } else {
          last = { name: fresh[0], size, polls: 0 };
        }
        if (Date.now() > end) throw new Error('no download came');
        await sleep(50);
      }
      const file = path.join(folder, last.name);
      return {
        suggestedFilename: () => last.name,
        createReadStream: async () => {
          const bytes = fs.readFileSync(file);
          fs.rmSync(file);
          return Readable.from([bytes]);
        },
      };
    })();
  }

  close() {
    return this.driver.close();
  }
}

// Every file under `folder`, its path from the folder's parent, its bytes
// in base64; in the order of their paths.
function folderFiles(folder) {
  const base = path.dirname(folder);
  const files = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else files.push({ relative: path.relative(base, full).split(path.sep).join('/'),
                        base64: fs.readFileSync(full).toString('base64') });
    }
  };
  walk(folder);
  return files.sort((a, b) => (a.relative < b.relative ? -1 : 1));
}

export function engineTemp() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'velqora-engine-'));
}
