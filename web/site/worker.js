// Calculates for the page away from its window, so that the page stays
// responsive during a long calculation and its "Stop" can end this worker
// (the page then starts a new one). Posts { ready: true } once the
// calculator has loaded, then one answer per request:
//   { result }                          the outcome, as evaluate returns it
//   { exception: { type, message }, result }   a TallixError and the outcome so far
import { evaluate, TallixError } from './tallix.js';

self.addEventListener('message', ({ data: { text, variables, options } }) => {
  try {
    const result = evaluate(text, (name) => (variables.has(name) ? variables.get(name) : null), options);
    self.postMessage({ result });
  } catch (e) {
    if (!(e instanceof TallixError)) throw e;
    self.postMessage({ exception: { type: e.type, message: e.message }, result: e.result });
  }
});
self.postMessage({ ready: true });
