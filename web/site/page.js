// The demo form in a page: Edit1 is calculated when "Evaluate it" is pressed
// (or Enter), Edit2 shows the value with 12 digits and the user's decimal
// separator, and the reports the demo shows in message boxes are listed
// beside the form.
import { evaluate, parseNumber, TallixError } from './tallix.js';

const $ = (id) => document.getElementById(id);
const edit1 = $('edit1');
const edit2 = $('edit2');
const button1 = $('button1');
const reports = $('reports');
const steps = $('steps');
const status = $('status');
const variableRows = $('variables').tBodies[0];

// Each step is a copy of the whole text, so a long text would need length
// times steps of memory; its steps are not kept.
const kStepsUpTo = 2000;

// The user's separators, as the demo takes them from the regional settings:
// those of the browser's locale, or of ?locale=... in the address. The
// calculator takes one ASCII character, so others fall back to '.' ','.
function userSeparators() {
  const locale = new URLSearchParams(window.location.search).get('locale') ?? undefined;
  const parts = new Intl.NumberFormat(locale, { useGrouping: true }).formatToParts(12345.5);
  const pick = (type, fallback) => {
    const part = parts.find((p) => p.type === type);
    return part && /^[\x21-\x7e]$/.test(part.value) ? part.value : fallback;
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
  return row;
}

// Name -> number from the table; a value the calculator cannot read marks its
// row and leaves the name unknown.
function readVariables() {
  const known = new Map();
  for (const row of variableRows.rows) {
    const name = row.querySelector('.name').value;
    const valueInput = row.querySelector('.value');
    valueInput.setCustomValidity('');
    if (name === '') continue;
    try {
      known.set(name, parseNumber(valueInput.value));
    } catch (e) {
      valueInput.setCustomValidity(e.message);
      valueInput.title = e.message;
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

function button1Click() {
  reports.replaceChildren();
  const variables = readVariables();
  const withSteps = edit1.value.length <= kStepsUpTo;
  let result;
  try {
    result = evaluate(edit1.value, (name) => (variables.has(name) ? variables.get(name) : null), {
      precision: 12,
      decimal: separators.decimal,
      thousands: separators.thousands,
      steps: withSteps,
    });
  } catch (e) {
    // The demo's exception box: the message and a full stop; Edit2 keeps
    // its text.
    if (!(e instanceof TallixError)) throw e;
    for (const [number, text] of e.result.errors) report(`Tallix error: ${number}\n${text}`);
    report(`${e.message}.`, 'error');
    showSteps(e.result.steps, withSteps);
    status.textContent = `${e.type}: the calculation stopped.`;
    return;
  }
  for (const [number, text] of result.errors) report(`Tallix error: ${number}\n${text}`);
  showSteps(result.steps, withSteps);
  edit2.value = result.text;
  status.textContent = result.errors.length === 0 ? 'No reports.' : '';
}

$('form1').addEventListener('submit', (event) => {
  event.preventDefault();
  button1Click();
});
$('add-variable').addEventListener('click', () => addVariable().querySelector('.name').focus());

addVariable('A', '100');
edit1.disabled = false;
button1.disabled = false;
status.textContent = 'Ready.';
document.body.dataset.ready = 'true';
edit1.focus();
