// WebKitGTK's MiniBrowser, Safari's engine, driven by Debian's
// WebKitWebDriver over classic WebDriver with selenium-webdriver. It needs
// a display (run.sh gives it Xvfb). One browser session is one context:
// each page is a window of it, so that pages share what the site keeps
// (local storage, IndexedDB) as tabs do. The browser saves its downloads,
// unasked, into its home folder, a fresh one for each context.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { Builder, By, Key } from 'selenium-webdriver';

import { DrivenPage, engineTemp } from './driven_page.mjs';

const miniBrowser = process.env.VELQORA_MINIBROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const keys = {
  Tab: Key.TAB, Enter: Key.ENTER, Space: Key.SPACE, Home: Key.HOME, End: Key.END,
  ArrowRight: Key.ARROW_RIGHT,
};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startDriver(home) {
  const port = await freePort();
  const process_ = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, HOME: home, XDG_DOWNLOAD_DIR: home },
  });
  const url = `http://127.0.0.1:${port}`;
  for (let k = 0; k < 200; k++) {
    try {
      const answer = await fetch(`${url}/status`);
      if (answer.ok) return { url, process: process_ };
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  process_.kill();
  throw new Error('WebKitWebDriver did not start');
}

export async function launch({ viewport = { width: 1000, height: 800 } } = {}) {
  const temp = engineTemp();
  const home = path.join(temp, 'home');
  fs.mkdirSync(home);
  const server = await startDriver(home);
  const session = await new Builder().usingServer(server.url).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
  }).build();
  // The first window stays open, blank, so that closing a page never ends
  // the session.
  const first = await session.getWindowHandle();
  let current = first;
  const use = async (handle) => {
    if (current !== handle) {
      await session.switchTo().window(handle);
      current = handle;
    }
  };
  // The window's size for a viewport of this size: the window's frame
  // around the page, measured once.
  const resize = async (handle, width, height) => {
    await use(handle);
    await session.manage().window().setRect({ width, height });
    const inner = await session.executeScript(
      'return [window.innerWidth, window.innerHeight]');
    await session.manage().window().setRect({
      width: width + (width - inner[0]), height: height + (height - inner[1]) });
  };

  function driverOf(handle) {
    const inWindow = (act) => async (...args) => {
      await use(handle);
      return act(...args);
    };
    return {
      downloads: home,
      goto: inWindow((url) => session.get(url)),
      reload: inWindow(() => session.navigate().refresh()),
      run: inWindow(async (source, args) => {
        const text = await session.executeAsyncScript(`
          const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${source})(...${JSON.stringify(args)}))
            .then((v) => done(JSON.stringify({ v })),
                  (e) => done(JSON.stringify({ error: String(e && e.stack || e) })));`);
        const answer = JSON.parse(text);
        if ('error' in answer) throw new Error(`in the page: ${answer.error}`);
        return answer.v;
      }),
      upload: inWindow(async (selector, paths) => {
        await session.findElement(By.css(selector)).sendKeys(paths.join('\n'));
      }),
      click: inWindow((selector) => session.findElement(By.css(selector)).click()),
      press: inWindow((key) => session.actions().sendKeys(keys[key]).perform()),
      resize: (width, height) => resize(handle, width, height),
      close: async () => {
        await use(handle);
        await session.close();
        await session.switchTo().window(first);
        current = first;
      },
    };
  }

  const context = {
    async newPage() {
      await session.switchTo().newWindow('window');
      current = await session.getWindowHandle();
      await resize(current, viewport.width, viewport.height);
      return new DrivenPage(driverOf(current), { temp });
    },
    async close() {
      await session.quit().catch(() => {});
      server.process.kill();
    },
  };
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(temp, { recursive: true, force: true });
    },
  };
}
