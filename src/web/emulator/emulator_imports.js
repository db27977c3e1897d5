// The emulator module's imports, for an instance in the AudioWorklet and
// one in the page's own thread alike: pack_module.mjs puts this first in the
// processor's source and gives it to the page as velqoraEmulator.imports.
// ASCII only, as the processor's source must be.

// The module's imports; `memory_of()` gives the instance's memory once it
// exists. The module prints only through fd_write (the C library's stdout),
// which must report every byte as taken: the C library retries a write of 0
// bytes for ever. What it prints goes nowhere. It never exits (proc_exit)
// while the emulator runs, and grows its memory without being told to.
function stub_imports(memory_of) {
  return {
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error(`mt32emu exited with code ${code}`);
      },
      fd_write(fd, iovs, iovs_count, written_at) {
        const view = new DataView(memory_of().buffer);
        let bytes = 0;
        for (let i = 0; i < iovs_count; i++) {
          bytes += view.getUint32(iovs + 8 * i + 4, true);
        }
        view.setUint32(written_at, bytes, true);
        return 0;
      },
    },
    env: {
      emscripten_notify_memory_growth() {},
    },
  };
}
