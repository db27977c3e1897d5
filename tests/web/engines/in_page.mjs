// The functions the layer of driven_page.mjs runs in a page, as text: each
// is turned into source with its arguments as JSON, so none may use what
// is outside it.

// Run in the page where the driver reports nothing: notes its errors and
// its requests (its resource entries), which each call then hands over.
export function noteInPage() {
  if (window.velqoraNoted) return;
  const noted = { errors: [], seen: 0 };
  window.velqoraNoted = noted;
  window.addEventListener('error', (e) => noted.errors.push(String(e.error ?? e.message)));
  window.addEventListener('unhandledrejection', (e) => noted.errors.push(String(e.reason)));
}

// Run in the page: a script added later whose address ends as a route's is
// given the route's body instead (a blob: URL, which loads from file:// as
// well as over http). The page adds the emulator's module only when asked.
export function routeScripts(routes) {
  const append = Node.prototype.appendChild;
  Node.prototype.appendChild = function (node) {
    if (node instanceof HTMLScriptElement && node.src) {
      const route = routes.find(([suffix]) => node.src.endsWith(suffix));
      if (route) node.src = URL.createObjectURL(new Blob([route[1]], { type: route[2] }));
    }
    return append.call(this, node);
  };
}

// Run in the page: the folder's files handed to a directory input as the
// browser's picker would, each with its path under the folder's parent.
export function handOverFolder(selector, list) {
  const input = document.querySelector(selector);
  const files = list.map(({ relative, base64 }) => {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const file = new File([bytes], relative.split('/').pop());
    Object.defineProperty(file, 'webkitRelativePath', { value: relative });
    return file;
  });
  files.item = (k) => files[k] ?? null;
  Object.defineProperty(input, 'files', { configurable: true, get: () => files });
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

// Run in the page: the elements a getByLabel or getByRole locator stands
// for, as Playwright finds them (a text matches case-insensitively within
// the name; a pattern is tested against it).
export function findLocated(kind, text, pattern, role) {
  const normal = (s) => (s ?? '').replace(/\s+/g, ' ').trim();
  const matches = (name) => (pattern
    ? new RegExp(pattern.source, pattern.flags).test(name)
    : name.toLowerCase().includes(text.toLowerCase()));
  const labelledBy = (el) => normal((el.getAttribute('aria-labelledby') ?? '').split(/\s+/)
    .map((id) => document.getElementById(id)?.textContent ?? '').join(' '));
  const nameOf = (el) => normal(el.getAttribute('aria-label')) || labelledBy(el) ||
    (kind === 'label' ? normal([...(el.labels ?? [])].map((l) => l.textContent).join(' '))
      : normal(el.value && el.tagName === 'INPUT' ? el.value : el.textContent));
  const candidates = kind === 'label'
    ? [...document.querySelectorAll('input, select, textarea, button, [aria-label], [aria-labelledby]')]
    : [...document.querySelectorAll(role === 'button'
      ? 'button, input[type=button], input[type=submit], [role=button]' : `[role=${role}]`)];
  return candidates.filter((el) => matches(nameOf(el)));
}
