// The demo form in a page: Edit1 is calculated when "Evaluate it" is pressed
// (or Enter), and again as it is typed, Edit2 shows the value with 12 digits
// and the decimal separator of the Numbers setting, and the reports the demo
// shows in message boxes are listed beside the form. The calculation runs in
// a worker, which "Stop" ends.
import { attachNumbers, pageLocale } from './numbers.js';
import { attachPlot } from './plot.js';

const $ = (id) => document.getElementById(id);
const edit1 = $('edit1');
const edit2 = $('edit2');
const button1 = $('button1');
const reports = $('reports');
const steps = $('steps');
const status = $('status');
const stop = $('stop');
const variablesTable = $('variables');
const variableRows = variablesTable.tBodies[0];
const numbersSelect = $('numbers');

// Each step is a copy of the whole text, so a long text would need length
// times steps of memory; its steps are not kept.
const kStepsUpTo = 2000;
// Texts up to this length are calculated again as they change, once typing
// pauses for kQuietMs; a longer one waits for the button, its old result
// marked as stale meanwhile.
const kLiveUpTo = 2000;
const kQuietMs = 250;

const numbers = attachNumbers({
  select: numbersSelect,
  warning: $('numbers-warning'),
  offer: $('numbers-offer'),
  locale: pageLocale(),
});

function addVariable(name = '', value = '') {
  const row = variableRows.insertRow();
  row.innerHTML =
    '<td><input class="name" aria-label="name"></td>' +
    '<td><input class="value" aria-label="value"></td>' +
    '<td><button type="button" class="remove" aria-label="remove">×</button></td>';
  row.querySelector('.name').value = name;
  row.querySelector('.value').value = value;
  row.querySelector('.remove').addEventListener('click', () => {
    row.remove();
    changed();
  });
  const valueInput = row.querySelector('.value');
  valueInput.addEventListener('input', () => markValue(valueInput, ''));
  return row;
}

// Shows on a value's field whether the calculator can read it: a field it
// cannot read is marked (its title says why) until it is edited.
function markValue(input, problem) {
  input.setCustomValidity(problem);
  input.title = problem;
  if (problem === '') {
    input.removeAttribute('aria-invalid');
  } else {
    input.setAttribute('aria-invalid', 'true');
  }
}

// Name -> number from the table; a value the calculator cannot read marks its
// field and leaves the name unknown.
function readVariables() {
  const known = new Map();
  for (const row of variableRows.rows) {
    const name = row.querySelector('.name').value;
    const valueInput = row.querySelector('.value');
    markValue(valueInput, '');
    if (name === '') continue;
    try {
      known.set(name, numbers().number(valueInput.value));
    } catch (e) {
      markValue(valueInput, e.message);
    }
  }
  return known;
}

// What a calculation depends on, as one string: two calculations of equal
// inputs give the same outcome.
function inputs() {
  const table = [...variableRows.rows].map((row) =>
    [...row.querySelectorAll('input')].map((input) => input.value),
  );
  return JSON.stringify([edit1.value, table, numbers().id]);
}

function report(text, kind) {
  const item = document.createElement('li');
  item.textContent = text;
  if (kind) item.className = kind;
  reports.append(item);
}

function showSteps(list, kept) {
  const lines = kept ? list : [`Not kept for texts over ${kStepsUpTo} characters.`];
  steps.replaceChildren(
    ...lines.map((text) => {
      const item = document.createElement('li');
      item.textContent = text;
      if (!kept) item.className = 'hint';
      return item;
    }),
  );
}

// The worker that calculates, and the request it is working on (null when
// idle). A request is { withSteps, inputs }; its answer comes back as a
// message.
let worker = null;
let workerReady = false;
let running = null;
// The inputs whose outcome the reports and steps show, and those whose value
// Edit2 shows: after an exception Edit2 keeps the value of earlier ones.
let reported = null;
let shown = null;
// A request made while another ran or a new worker loaded, taken up once it
// has answered or loaded.
let waiting = false;
let quiet = 0;

// The page's body says data-quiet="true" when nothing runs or waits for
// typing to pause, which is what its tests wait for.
function setQuiet() {
  document.body.dataset.quiet = String(!running && !waiting && quiet === 0);
}

// What may be pressed: Evaluate while a worker waits, Stop while it works,
// neither while a new one loads.
function setState(state) {
  button1.disabled = state !== 'idle';
  stop.disabled = state !== 'calculating';
}

// Marks what no longer belongs to the inputs: Edit2, the reports and the
// steps.
function markStale() {
  const now = inputs();
  const staleValue = shown !== null && shown !== now;
  edit2.classList.toggle('stale', staleValue);
  edit2.title = staleValue ? 'The value of an earlier text' : '';
  const staleReports = reported !== null && reported !== now;
  for (const part of [reports, steps, status]) part.classList.toggle('stale', staleReports);
}

// After any change to what a calculation depends on: the old outcome is
// marked, and a short text is calculated again once typing pauses.
function changed() {
  clearTimeout(quiet);
  quiet = 0;
  markStale();
  if (!running && inputs() !== reported) {
    if (edit1.value.length > kLiveUpTo) {
      status.textContent = `Changed: a text over ${kLiveUpTo} characters waits for Evaluate it.`;
    } else {
      quiet = setTimeout(() => {
        quiet = 0;
        if (!running && inputs() !== reported) button1Click();
        setQuiet();
      }, kQuietMs);
    }
  }
  setQuiet();
}

function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  workerReady = false;
  worker.addEventListener('message', ({ data }) => {
    if (data.ready) {
      workerReady = true;
      setState('idle');
      if (document.body.dataset.ready !== 'true') {
        edit1.disabled = false;
        status.textContent = 'Ready.';
        document.body.dataset.ready = 'true';
        edit1.focus();
      }
      if (waiting) {
        waiting = false;
        button1Click();
      }
      return;
    }
    showAnswer(data);
  });
  worker.addEventListener('error', (event) => {
    event.preventDefault();
    report(`The calculator failed: ${event.message ?? 'it could not start'}.`, 'error');
    status.textContent = 'Stopped.';
    running = null;
    setQuiet();
    startWorker();
  });
  setState('loading');
}

function showAnswer({ result, exception }) {
  const { withSteps } = running;
  reported = running.inputs;
  running = null;
  setState('idle');
  reports.replaceChildren();
  for (const [number, text] of result.errors) report(`Tallix error: ${number}\n${text}`);
  showSteps(result.steps, withSteps);
  if (exception) {
    // The demo's exception box: the message and a full stop; Edit2 keeps
    // its text.
    report(`${exception.message}.`, 'error');
    status.textContent = `${exception.message}: the calculation stopped.`;
  } else {
    edit2.value = result.text;
    shown = reported;
    status.textContent = result.errors.length === 0 ? 'No reports.' : '';
  }
  // What changed while it ran is calculated now.
  if (waiting) {
    waiting = false;
    if (inputs() !== reported) return button1Click();
  }
  changed();
}

function button1Click() {
  clearTimeout(quiet);
  quiet = 0;
  if (running || !workerReady) {
    waiting = true;
    setQuiet();
    return;
  }
  const variables = readVariables();
  const typed = numbers().read(edit1.value);
  markText(typed.error ?? '');
  if (typed.error !== undefined) return refuse(typed.error);
  const { text, decimal, thousands } = typed;
  const withSteps = text.length <= kStepsUpTo;
  running = { withSteps, inputs: inputs() };
  setQuiet();
  setState('calculating');
  status.textContent = 'Calculating…';
  worker.postMessage({
    text,
    variables,
    options: { decimal, thousands, steps: withSteps },
  });
}

// Marks Edit1 while the Numbers setting refuses one of its numbers.
function markText(problem) {
  edit1.title = problem;
  if (problem === '') {
    edit1.removeAttribute('aria-invalid');
  } else {
    edit1.setAttribute('aria-invalid', 'true');
  }
}

// A text whose numbers are not written as the Numbers setting reads them is
// not calculated: the reports say why, and Edit2 keeps its text.
function refuse(why) {
  reported = inputs();
  reports.replaceChildren();
  steps.replaceChildren();
  report(`Not calculated: ${why}.`, 'error');
  status.textContent = 'Not calculated.';
  changed();
}

// Ends the calculation with its worker; Edit2 keeps its text, and a new
// worker takes the next one.
function stopClick() {
  if (!running) return;
  worker.terminate();
  running = null;
  waiting = false;
  reported = null;
  reports.replaceChildren();
  steps.replaceChildren();
  report('The calculation was stopped.', 'error');
  status.textContent = 'Stopped.';
  markStale();
  setQuiet();
  startWorker();
}

$('form1').addEventListener('submit', (event) => {
  event.preventDefault();
  button1Click();
});
stop.addEventListener('click', stopClick);
$('add-variable').addEventListener('click', () => addVariable().querySelector('.name').focus());
edit1.addEventListener('input', changed);
variablesTable.addEventListener('input', changed);
numbersSelect.addEventListener('change', changed);

addVariable('A', '100');
attachPlot({ edit1, variablesTable, readVariables, numbers, numbersSelect });
startWorker();
setQuiet();
