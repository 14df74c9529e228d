// The plot beside the form: the expression of Edit1 compiled once and drawn
// against one of its variables over the range the user sets, the other
// variables taking their values from the table. Redrawn as the text, the
// range, the variable or the table changes.
import { compile, formatNumber, parseNumber, TallixError } from './tallix.js';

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

const svgNs = 'http://www.w3.org/2000/svg';

function svgElement(name, attributes, text) {
  const element = document.createElementNS(svgNs, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

// The range's end in `input`, or null when the calculator cannot read it,
// which marks the field.
function readEnd(input) {
  try {
    const value = parseNumber(input.value);
    input.removeAttribute('aria-invalid');
    input.title = '';
    return value;
  } catch (e) {
    input.setAttribute('aria-invalid', 'true');
    input.title = e.message;
    return null;
  }
}

// The points of `formula` against `name` from `from` to `to`: [x, y], y null
// where the calculation reported an error or raised.
function pointsOf(formula, name, from, to, values) {
  const points = [];
  for (let i = 0; i <= kSteps; ++i) {
    const x = from + ((to - from) * i) / kSteps;
    let y = null;
    try {
      const result = formula.evaluate((n) => (n === name ? x : values.has(n) ? values.get(n) : null));
      if (!result.failed) y = result.value;
    } catch (e) {
      if (!(e instanceof TallixError)) throw e;
    }
    points.push([x, y]);
  }
  return points;
}

// Draws `points` into `svg` with the ends of both axes written as the
// calculator writes numbers; a gap where y is null.
function draw(svg, points, decimal) {
  const ys = points.map(([, y]) => y).filter((y) => y !== null);
  let low = Math.min(...ys);
  let high = Math.max(...ys);
  if (low === high) {
    low -= 1;
    high += 1;
  }
  const [from, to] = [points[0][0], points.at(-1)[0]];
  const sx = (x) => kLeft + ((x - from) / (to - from)) * (kWidth - kLeft - kRight);
  const sy = (y) => kTop + ((high - y) / (high - low)) * (kHeight - kTop - kBottom);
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
  const label = (v) => formatNumber(v, 4, decimal);
  const bottom = kHeight - kBottom;
  const parts = [
    svgElement('rect', { class: 'frame', x: kLeft, y: kTop, width: kWidth - kLeft - kRight,
      height: bottom - kTop }),
  ];
  if (low < 0 && high > 0) {
    parts.push(svgElement('line', { class: 'axis', x1: kLeft, x2: kWidth - kRight, y1: sy(0), y2: sy(0) }));
  }
  if (from < 0 && to > 0) {
    parts.push(svgElement('line', { class: 'axis', x1: sx(0), x2: sx(0), y1: kTop, y2: bottom }));
  }
  parts.push(
    svgElement('path', { class: 'curve', d: path }),
    svgElement('text', { class: 'y-high', x: kLeft - 4, y: kTop + 8, 'text-anchor': 'end' }, label(high)),
    svgElement('text', { class: 'y-low', x: kLeft - 4, y: bottom, 'text-anchor': 'end' }, label(low)),
    svgElement('text', { class: 'x-low', x: kLeft, y: kHeight - 4 }, label(from)),
    svgElement('text', { class: 'x-high', x: kWidth - kRight, y: kHeight - 4, 'text-anchor': 'end' },
      label(to)),
  );
  svg.replaceChildren(...parts);
}

// Wires the plot to the page: `edit1` holds the expression, `readVariables`
// gives the table's values (name -> number), `separators` those of the
// form.
export function attachPlot({ edit1, variablesTable, readVariables, separators }) {
  const svg = document.getElementById('plot');
  const variable = document.getElementById('plot-variable');
  const fromInput = document.getElementById('plot-from');
  const toInput = document.getElementById('plot-to');
  const status = document.getElementById('plot-status');
  svg.setAttribute('viewBox', `0 0 ${kWidth} ${kHeight}`);

  function nothing(why) {
    svg.replaceChildren();
    status.textContent = why;
  }

  function redraw() {
    const text = edit1.value;
    if (text.length > kPlotUpTo) return nothing(`Not drawn for texts over ${kPlotUpTo} characters.`);
    const formula = compile(text, separators);
    const names = formula.names;
    const chosen = names.includes(variable.value) ? variable.value : names[0];
    variable.replaceChildren(...names.map((name) => new Option(name, name, false, name === chosen)));
    variable.disabled = names.length === 0;
    const from = readEnd(fromInput);
    const to = readEnd(toInput);
    if (names.length === 0) return nothing('No variable to draw against.');
    if (from === null || to === null) return nothing('The range is not two numbers.');
    if (!(from < to)) return nothing('The range must go from a smaller number to a larger one.');
    const points = pointsOf(formula, chosen, from, to, readVariables());
    const drawn = points.filter(([, y]) => y !== null).length;
    if (drawn === 0) return nothing(`No point of ${chosen} from ${from} to ${to} gives a value.`);
    draw(svg, points, separators.decimal);
    status.textContent = `${text} against ${chosen}, ${drawn} of ${points.length} points.`;
  }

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
  variablesTable.addEventListener('input', schedule);
  variablesTable.addEventListener('click', schedule);
  schedule();
}
