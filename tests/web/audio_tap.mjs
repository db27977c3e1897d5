// What reaches the page's speakers, for the tests that listen: an analyser
// put on the output before the page's scripts run, and its level measured
// in the page.

// Run in the page before its scripts (page.addInitScript): an analyser on
// what reaches the speakers, as window.velqoraTap.
export function tapTheOutput() {
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !window.velqoraTap) {
      const tap = this.context.createAnalyser();
      tap.fftSize = 2048;
      connect.call(this, tap);
      window.velqoraTap = tap;
    }
    return connect.call(this, target, ...rest);
  };
}

// The output over the next `ms` milliseconds: its level, and the level of
// its loudest 46 ms (an analyser's 2048 samples).
export function measure(page, ms) {
  return page.evaluate(async (span) => {
    const tap = window.velqoraTap;
    const samples = new Float32Array(tap.fftSize);
    let sum = 0;
    let count = 0;
    let loudest = 0;
    for (const end = performance.now() + span; performance.now() < end;) {
      tap.getFloatTimeDomainData(samples);
      let part = 0;
      for (const s of samples) part += s * s;
      sum += part;
      count += samples.length;
      loudest = Math.max(loudest, Math.sqrt(part / samples.length));
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    return { level: Math.sqrt(sum / count), loudest };
  }, ms);
}

export const level = async (page, ms) => (await measure(page, ms)).level;
export const peak = async (page, ms) => (await measure(page, ms)).loudest;
