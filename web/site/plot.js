// The plot beside the form: the expression of Edit1 compiled once and drawn
// against one of its variables over the range the user sets, the other
// variables taking their values from the table. Redrawn as the text, the
// range, the variable or the table changes.
import { compile, formatNumber, Status, TallixError } from './tallix.js';

const kSteps = 400; // 401 points
// The plot is drawn on every keystroke, in the page's own thread; a longer
// text is left to the button.
const kPlotUpTo = 2000;
const kWidth = 310;
const kHeight = 190;
const kLeft = 46;
const kRight = 8;
const kTop = 8;
const kBottom = 20;
// Decimal digits that a Real's 40-bit significand holds: 40 * log10(2) = 12.04.
const kRealDigits = 12;
// The precision of compile(), as the text of a result has it.
const kTextDigits = 12;

const svgNs = 'http://www.w3.org/2000/svg';

function svgElement(name, attributes, text) {
  const element = document.createElementNS(svgNs, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

// The range's end in `input` as `choice` of the Numbers setting reads it, or
// null when it is no number, which marks the field.
function readEnd(input, choice) {
  try {
    const value = choice.number(input.value);
    input.removeAttribute('aria-invalid');
    input.title = '';
    return value;
  } catch (e) {
    input.setAttribute('aria-invalid', 'true');
    input.title = e.message;
    return null;
  }
}

// The points of `formula` against `name` from `from` to `to`: [x, y, what],
// y null where the calculation reported an error or raised, `what` the value
// as the calculator writes it or why there is none. All of them at once by
// columns; the failed ones again one by one, for the message that says why.
function pointsOf(formula, name, from, to, values, decimal) {
  const xs = Float64Array.from({ length: kSteps + 1 }, (_, i) => from + ((to - from) * i) / kSteps);
  const columns = new Map([[name, xs]]);
  for (const other of formula.names) {
    if (other !== name && values.has(other)) {
      columns.set(other, new Float64Array(xs.length).fill(values.get(other)));
    }
  }
  const out = formula.columns(columns);
  return Array.from(xs, (x, i) =>
    out.statuses[i] === Status.OK
      ? [x, out.values[i], formatNumber(out.values[i], kTextDigits, decimal)]
      : [x, null, whyNot(formula, name, x, values)],
  );
}

// Why `formula` gives no value with `x` for `name`: its first report, or
// the message of the exception that ended it.
function whyNot(formula, name, x, values) {
  try {
    const result = formula.evaluate((n) => (n === name ? x : values.has(n) ? values.get(n) : null));
    return result.errors[0]?.[1] ?? 'no value';
  } catch (e) {
    if (!(e instanceof TallixError)) throw e;
    return e.message;
  }
}

// Round values from `low` to `high`, about `count` of them: whole multiples
// of a step of 1, 2 or 5 times a power of ten. Each is written with the
// digits that tell it from its neighbours.
function ticks(low, high, count, decimal) {
  const raw = (high - low) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw * (1 - 1e-9));
  // A step's multiple that the division puts a hair beyond an end still
  // counts.
  const first = Math.ceil(low / step - 1e-9);
  const last = Math.floor(high / step + 1e-9);
  // The digits from the largest one's first to the step's, and those before
  // the point where they keep it out of the scientific form; never more than
  // the 12 that a Real holds.
  const largest = Math.max(Math.abs(first), Math.abs(last), 1) * step;
  const lead = Math.floor(Math.log10(largest));
  const apart = lead - Math.floor(Math.log10(step)) + 1;
  const whole = lead + 1 <= kRealDigits ? lead + 1 : 0;
  const digits = Math.min(kRealDigits, Math.max(2, apart, whole));
  const out = [];
  for (let k = first; k <= last; ++k) {
    const value = k === 0 ? 0 : k * step;
    out.push({ value, label: formatNumber(value, digits, decimal) });
  }
  return out;
}

// The scales of a drawing: data to frame coordinates and back.
function scalesOf(points) {
  const ys = points.map(([, y]) => y).filter((y) => y !== null);
  let low = Math.min(...ys);
  let high = Math.max(...ys);
  if (low === high) {
    low -= 1;
    high += 1;
  }
  const [from, to] = [points[0][0], points.at(-1)[0]];
  return {
    from,
    to,
    low,
    high,
    sx: (x) => kLeft + ((x - from) / (to - from)) * (kWidth - kLeft - kRight),
    sy: (y) => kTop + ((high - y) / (high - low)) * (kHeight - kTop - kBottom),
  };
}

// Draws `points` into `svg` with round values marked and written along both
// axes, as the calculator writes numbers; a gap where y is null.
function draw(svg, points, decimal) {
  const { from, to, low, high, sx, sy } = scalesOf(points);
  const round = (v) => Math.round(v * 100) / 100;
  let path = '';
  let pen = 'M';
  for (const [x, y] of points) {
    if (y === null) {
      pen = 'M';
      continue;
    }
    path += `${pen}${round(sx(x))} ${round(sy(y))}`;
    pen = 'L';
  }
  const bottom = kHeight - kBottom;
  const right = kWidth - kRight;
  const parts = [
    svgElement('rect', { class: 'frame', x: kLeft, y: kTop, width: right - kLeft, height: bottom - kTop }),
  ];
  const labels = [];
  for (const { value, label } of ticks(from, to, 4, decimal)) {
    const x = round(sx(value));
    parts.push(svgElement('line', { class: 'grid', x1: x, x2: x, y1: kTop, y2: bottom }));
    parts.push(svgElement('line', { class: 'tick', x1: x, x2: x, y1: bottom, y2: bottom + 3 }));
    // A label that would stand out of the picture is kept inside it.
    const half = label.length * 2.8;
    const anchor = x + half > kWidth ? 'end' : x - half < 0 ? 'start' : 'middle';
    labels.push(svgElement('text', { class: 'x-tick', x, y: kHeight - 4, 'text-anchor': anchor }, label));
  }
  for (const { value, label } of ticks(low, high, 5, decimal)) {
    const y = round(sy(value));
    parts.push(svgElement('line', { class: 'grid', x1: kLeft, x2: right, y1: y, y2: y }));
    parts.push(svgElement('line', { class: 'tick', x1: kLeft - 3, x2: kLeft, y1: y, y2: y }));
    labels.push(
      svgElement('text', { class: 'y-tick', x: kLeft - 5, y: y + 3.5, 'text-anchor': 'end' }, label),
    );
  }
  if (low < 0 && high > 0) {
    parts.push(svgElement('line', { class: 'axis', x1: kLeft, x2: right, y1: sy(0), y2: sy(0) }));
  }
  if (from < 0 && to > 0) {
    parts.push(svgElement('line', { class: 'axis', x1: sx(0), x2: sx(0), y1: kTop, y2: bottom }));
  }
  parts.push(svgElement('path', { class: 'curve', d: path }), ...labels);
  svg.replaceChildren(...parts);
}

// The point nearest to frame coordinate `x`, by its index.
function nearest(x) {
  const i = Math.round(((x - kLeft) / (kWidth - kLeft - kRight)) * kSteps);
  return Math.min(kSteps, Math.max(0, i));
}

// Wires the plot to the page: `edit1` holds the expression, `readVariables`
// gives the table's values (name -> number), `numbers()` the separators of
// the Numbers setting, `numbersSelect` changes them. A readout below the
// plot gives the point under the pointer (or, with the plot focused, the one
// the arrow keys move to).
export function attachPlot({ edit1, variablesTable, readVariables, numbers, numbersSelect }) {
  const svg = document.getElementById('plot');
  const variable = document.getElementById('plot-variable');
  const fromInput = document.getElementById('plot-from');
  const toInput = document.getElementById('plot-to');
  const status = document.getElementById('plot-status');
  const readout = document.getElementById('plot-readout');
  svg.setAttribute('viewBox', `0 0 ${kWidth} ${kHeight}`);
  // What is drawn: { points, name, decimal }, or null.
  let drawn = null;
  let pointed = -1;

  function nothing(why) {
    drawn = null;
    svg.replaceChildren();
    status.textContent = why;
    readout.textContent = '';
  }

  function redraw() {
    const text = edit1.value;
    if (text.length > kPlotUpTo) return nothing(`Not drawn for texts over ${kPlotUpTo} characters.`);
    const choice = numbers();
    const typed = choice.read(text);
    if (typed.error !== undefined) return nothing(`Not drawn: ${typed.error}.`);
    const { decimal, thousands } = typed;
    const formula = compile(typed.text, { decimal, thousands });
    const names = formula.names;
    const chosen = names.includes(variable.value) ? variable.value : names[0];
    variable.replaceChildren(...names.map((name) => new Option(name, name, false, name === chosen)));
    variable.disabled = names.length === 0;
    const from = readEnd(fromInput, choice);
    const to = readEnd(toInput, choice);
    if (names.length === 0) return nothing('No variable to draw against.');
    if (from === null || to === null) return nothing('The range is not two numbers.');
    if (!(from < to)) return nothing('The range must go from a smaller number to a larger one.');
    const points = pointsOf(formula, chosen, from, to, readVariables(), decimal);
    const count = points.filter(([, y]) => y !== null).length;
    if (count === 0) return nothing(`No point of ${chosen} from ${from} to ${to} gives a value.`);
    draw(svg, points, decimal);
    drawn = { points, name: chosen, decimal };
    status.textContent = `${text} against ${chosen}, ${count} of ${points.length} points.`;
    point(pointed);
  }

  // Shows point `i` in the readout and marks it on the plot; -1 for none.
  function point(i) {
    pointed = i;
    svg.querySelector('.pointer')?.remove();
    if (!drawn || i < 0) {
      readout.textContent = drawn ? 'Point at the plot to read its values.' : '';
      return;
    }
    const [x, y, what] = drawn.points[i];
    const { sx, sy } = scalesOf(drawn.points);
    const mark = svgElement('g', { class: 'pointer' });
    const at = sx(x);
    mark.append(svgElement('line', { x1: at, x2: at, y1: kTop, y2: kHeight - kBottom }));
    if (y !== null) mark.append(svgElement('circle', { cx: at, cy: sy(y), r: 3 }));
    svg.append(mark);
    const where = `${drawn.name} = ${formatNumber(x, 12, drawn.decimal)}`;
    readout.textContent = y === null ? `${where}: no value (${what})` : `${where}: ${what}`;
  }

  svg.addEventListener('pointermove', (event) => {
    if (!drawn) return;
    const inverse = svg.getScreenCTM()?.inverse();
    if (!inverse) return;
    const at = new DOMPoint(event.clientX, event.clientY).matrixTransform(inverse);
    point(nearest(at.x));
  });
  svg.addEventListener('pointerleave', () => point(-1));
  svg.addEventListener('keydown', (event) => {
    if (!drawn) return;
    const from = pointed < 0 ? kSteps / 2 : pointed;
    const to = { ArrowLeft: from - 1, ArrowRight: from + 1, Home: 0, End: kSteps }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    point(Math.min(kSteps, Math.max(0, to)));
  });
  svg.addEventListener('blur', () => point(-1));

  // Many changes in one turn of the page give one drawing.
  let pending = false;
  function schedule() {
    if (pending) return;
    pending = true;
    queueMicrotask(() => {
      pending = false;
      redraw();
    });
  }
  edit1.addEventListener('input', schedule);
  for (const input of [variable, fromInput, toInput]) input.addEventListener('input', schedule);
  numbersSelect.addEventListener('change', schedule);
  variablesTable.addEventListener('input', schedule);
  variablesTable.addEventListener('click', schedule);
  schedule();
}
