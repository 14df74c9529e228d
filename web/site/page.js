// The demo form in a page: Edit1 is calculated when "Evaluate it" is pressed
// (or Enter), Edit2 shows the value with 12 digits and the user's decimal
// separator, and the reports the demo shows in message boxes are listed
// beside the form. The calculation runs in a worker, which "Stop" ends.
import { attachPlot } from './plot.js';
import { parseNumber, separatorError } from './tallix.js';

const $ = (id) => document.getElementById(id);
const edit1 = $('edit1');
const edit2 = $('edit2');
const button1 = $('button1');
const reports = $('reports');
const steps = $('steps');
const status = $('status');
const stop = $('stop');
const variableRows = $('variables').tBodies[0];

// Each step is a copy of the whole text, so a long text would need length
// times steps of memory; its steps are not kept.
const kStepsUpTo = 2000;

// The user's separators, as the demo takes them from the regional settings:
// those of the browser's locale, or of ?locale=... in the address. One the
// calculator refuses (not one ASCII character, or one it reads as part of an
// expression) falls back to '.' or ','.
function userSeparators() {
  const locale = new URLSearchParams(window.location.search).get('locale') ?? undefined;
  const parts = new Intl.NumberFormat(locale, { useGrouping: true }).formatToParts(12345.5);
  const pick = (type, fallback) => {
    const part = parts.find((p) => p.type === type);
    return part && [...part.value].length === 1 && separatorError(part.value) === null
      ? part.value
      : fallback;
  };
  return { decimal: pick('decimal', '.'), thousands: pick('group', ',') };
}
const separators = userSeparators();

function addVariable(name = '', value = '') {
  const row = variableRows.insertRow();
  row.innerHTML =
    '<td><input class="name" aria-label="name"></td>' +
    '<td><input class="value" aria-label="value"></td>' +
    '<td><button type="button" class="remove" aria-label="remove">×</button></td>';
  row.querySelector('.name').value = name;
  row.querySelector('.value').value = value;
  row.querySelector('.remove').addEventListener('click', () => row.remove());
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
      known.set(name, parseNumber(valueInput.value));
    } catch (e) {
      markValue(valueInput, e.message);
    }
  }
  return known;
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
// idle). A request is { withSteps }; its answer comes back as a message.
let worker = null;
let running = null;

// What may be pressed: Evaluate while a worker waits, Stop while it works,
// neither while a new one loads.
function setState(state) {
  button1.disabled = state !== 'idle';
  stop.disabled = state !== 'calculating';
}

function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.addEventListener('message', ({ data }) => {
    if (data.ready) {
      setState('idle');
      if (document.body.dataset.ready !== 'true') {
        edit1.disabled = false;
        status.textContent = 'Ready.';
        document.body.dataset.ready = 'true';
        edit1.focus();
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
    startWorker();
  });
  setState('loading');
}

function showAnswer({ result, exception }) {
  const { withSteps } = running;
  running = null;
  setState('idle');
  for (const [number, text] of result.errors) report(`Tallix error: ${number}\n${text}`);
  showSteps(result.steps, withSteps);
  if (exception) {
    // The demo's exception box: the message and a full stop; Edit2 keeps
    // its text.
    report(`${exception.message}.`, 'error');
    status.textContent = `${exception.type}: the calculation stopped.`;
    return;
  }
  edit2.value = result.text;
  status.textContent = result.errors.length === 0 ? 'No reports.' : '';
}

function button1Click() {
  if (running) return;
  reports.replaceChildren();
  steps.replaceChildren();
  const variables = readVariables();
  const withSteps = edit1.value.length <= kStepsUpTo;
  running = { withSteps };
  setState('calculating');
  status.textContent = 'Calculating…';
  worker.postMessage({
    text: edit1.value,
    variables,
    options: {
      precision: 12,
      decimal: separators.decimal,
      thousands: separators.thousands,
      steps: withSteps,
    },
  });
}

// Ends the calculation with its worker; Edit2 keeps its text, and a new
// worker takes the next one.
function stopClick() {
  if (!running) return;
  worker.terminate();
  running = null;
  report('The calculation was stopped.', 'error');
  status.textContent = 'Stopped.';
  startWorker();
}

$('form1').addEventListener('submit', (event) => {
  event.preventDefault();
  button1Click();
});
stop.addEventListener('click', stopClick);
$('add-variable').addEventListener('click', () => addVariable().querySelector('.name').focus());

addVariable('A', '100');
attachPlot({ edit1, variablesTable: $('variables'), readVariables, separators });
startWorker();
