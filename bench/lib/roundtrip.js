// Times sequential calls of `invoke` (a function returning a promise) in a page whose clock,
// performance.now(), ticks once a millisecond without jitter.
// - mean: `n` calls back to back, total time over the count;
// - the slow tail: `n` more calls, each started just after a tick plus a calibrated spin of 1 - θ ms,
//   so a call that ends on a later tick took more than θ. θ cycles through 0.25, 0.5, 0.75 and 1 ms;
//   the fraction of calls over each θ bounds the slowest 1 %.
window.benchRoundTrip = async function (invoke, n) {
  const tick = () => {
    const t = performance.now();
    let now;
    while ((now = performance.now()) === t);
    return now;
  };
  let sink = 0;
  const spin = (k) => {
    for (let i = 0; i < k; i++) sink += i & 1;
  };
  const t0 = tick();
  let loops = 0;
  while (performance.now() < t0 + 50) {
    spin(1000);
    loops++;
  }
  const perMs = (loops * 1000) / 50;
  const thresholds = [0.25, 0.5, 0.75, 1];
  for (let i = 0; i < 200; i++) await invoke(); // warm-up
  const start = performance.now();
  for (let i = 0; i < n; i++) await invoke();
  const meanMs = (performance.now() - start) / n;
  const over = thresholds.map(() => 0);
  const samples = thresholds.map(() => 0);
  for (let i = 0; i < n; i++) {
    const k = i % thresholds.length;
    const t = tick();
    spin(Math.round((1 - thresholds[k]) * perMs));
    if (performance.now() !== t) continue; // the spin overran its tick: no sample
    samples[k]++;
    await invoke();
    if (performance.now() !== t) over[k]++;
  }
  return { meanMs, thresholds, samples, overFraction: over.map((c, k) => c / Math.max(1, samples[k])), sink: sink & 1 };
};
