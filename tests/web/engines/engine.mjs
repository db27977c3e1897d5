// The browser engine the tests run in, chosen by VELQORA_WEB_ENGINE:
// chromium (the default), firefox or webkit. Each engine is a module with
// launch(options) giving {context, close()}, where context.newPage() gives
// a page with the part of Playwright's Page the tests use.
//
// `cannot` holds what an engine's driver cannot do, each with the reason a
// test gives in its output where it leaves that part out.
import * as chromium from './chromium.mjs';
import * as firefox from './firefox.mjs';
import * as webkit from './webkit.mjs';

const engines = { chromium, firefox, webkit };

export const engineName = process.env.VELQORA_WEB_ENGINE || 'chromium';
if (!engines[engineName]) {
  throw new Error(`VELQORA_WEB_ENGINE=${engineName}: not one of ${Object.keys(engines).join(', ')}`);
}

const dropFromDisk = 'its driver cannot drag files of the disk onto a page (only ' +
  'Chromium\'s DevTools protocol can)';
const grantMidi = 'its driver cannot grant a page the MIDI permission (only ' +
  'Chromium\'s DevTools protocol can)';
const chooseFolder = 'its driver cannot choose a folder for a directory input: the ' +
  'folder\'s files are handed to the input in the page, as the picker gives them';

// Both WebDriver engines lack the same.
const overWebDriver = { dropFromDisk, grantMidi, chooseFolder };
export const cannot = { chromium: {}, firefox: overWebDriver, webkit: overWebDriver }[engineName];

export function launch(options) {
  return engines[engineName].launch(options);
}
