// The page's own setting for the separators of numbers, shown beside the
// form: '.' decimal and ',' thousands unless the user chooses otherwise,
// whatever the browser's locale. The choices: numbers as typed in a comma
// locale (1.234,5, translated by the calculator's TranslateCommaDecimal,
// which refuses what it would have to guess), and the locale's form, whose
// thousands separator is removed from the text as the demo removes that of
// the regional settings, so with '.' as one the page says that 1.5 is read
// as 15.
import { parseNumber, separatorError, translateCommaDecimal } from './tallix.js';

// The locale's separators, each where the calculator accepts it as one, else
// null: a group separator outside ASCII (a French thin space) means none.
function localeSeparators(locale) {
  const parts = new Intl.NumberFormat(locale, { useGrouping: true }).formatToParts(12345.5);
  const pick = (type) => {
    const part = parts.find((p) => p.type === type);
    return part && [...part.value].length === 1 && separatorError(part.value) === null
      ? part.value
      : null;
  };
  const decimal = pick('decimal') ?? '.';
  const group = pick('group');
  return { decimal, thousands: group === decimal ? '' : (group ?? '') };
}

// How 1234.5 looks with these separators.
const sample = ({ decimal, thousands }) => `1${thousands}234${decimal}5`;

function describe({ decimal, thousands }) {
  const removed = thousands === '' ? 'no thousands separator' : `'${thousands}' thousands, removed`;
  return `'${decimal}' decimal, ${removed}`;
}

// A choice of separators; `comma` for the comma locale's reading.
class Choice {
  constructor({ id, label, decimal, thousands, comma = false }) {
    Object.assign(this, { id, label, decimal, thousands, comma });
  }

  // The text to calculate and the options to calculate it with: { text,
  // decimal, thousands }, or { error, position } for a number that the
  // comma reading refuses.
  read(text) {
    if (!this.comma) return { text, decimal: this.decimal, thousands: this.thousands };
    const typed = translateCommaDecimal(text);
    if (typed.error !== null) return { error: typed.error, position: typed.position };
    return { text: typed.text, decimal: this.decimal, thousands: '' };
  }

  // The value of a number typed into a field (a variable's value, an end of
  // the plot's range); throws RangeError when it is not one.
  number(text) {
    const typed = this.read(text);
    if (typed.error !== undefined) throw new RangeError(typed.error);
    return parseNumber(typed.text);
  }

  // What the page says about this choice, or null: a '.' that is removed
  // makes 1.5 read as 15.
  get warning() {
    if (this.thousands !== '.') return null;
    return this.comma
      ? "'.' is the thousands separator: it stands only between groups of three digits, and 1.5 is refused."
      : "'.' is the thousands separator: it is removed from the text, so 1.5 is read as 15.";
  }
}

// The choices: the page's default, the comma locale's reading, then the
// locale's form where it differs from the first.
export function numberChoices(locale) {
  const point = { id: 'point', decimal: '.', thousands: ',' };
  const choices = [
    new Choice({ ...point, label: `${sample(point)} (${describe(point)})` }),
    new Choice({
      id: 'comma',
      decimal: ',',
      thousands: '.',
      comma: true,
      label: "1.234,5 as typed in a comma locale (',' decimal, '.' between thousands)",
    }),
  ];
  const own = localeSeparators(locale);
  if (own.decimal !== point.decimal || own.thousands !== point.thousands) {
    choices.push(
      new Choice({ id: 'locale', ...own, label: `${sample(own)} as ${locale} writes it (${describe(own)})` }),
    );
  }
  return choices;
}

// Where the choice is kept between visits: the browser's storage for the
// page, which may refuse (a private window, storage turned off).
const kKept = 'tallix-numbers';
function kept() {
  try {
    return window.localStorage.getItem(kKept);
  } catch {
    return null;
  }
}
function keep(id) {
  try {
    window.localStorage.setItem(kKept, id);
  } catch {
    // not kept
  }
}

// Fills `select` with the choices for `locale`, the one chosen on an earlier
// visit selected, and keeps `warning` and `offer` in step with the one
// chosen. Returns a function that gives it.
export function attachNumbers({ select, warning, offer, locale }) {
  const choices = numberChoices(locale);
  select.replaceChildren(...choices.map((c) => new Option(c.label, c.id)));
  if (choices.some((c) => c.id === kept())) select.value = kept();
  const chosen = () => choices.find((c) => c.id === select.value) ?? choices[0];
  const localeChoice = choices.find((c) => c.id === 'locale');

  function show() {
    warning.textContent = chosen().warning ?? '';
    warning.hidden = chosen().warning === null;
    // A browser that writes numbers in another way is told that the page
    // does not follow it unless asked to.
    offer.hidden = !(localeChoice && select.value === 'point' && localeChoice.decimal !== '.');
    offer.textContent = offer.hidden
      ? ''
      : `Your browser (${locale}) writes ${sample(localeChoice)}; this page reads 1,234.5 unless you choose otherwise.`;
  }
  select.addEventListener('change', () => {
    keep(select.value);
    show();
  });
  show();
  return chosen;
}

// The locale whose form is offered: that of ?locale=... in the address, else
// the browser's (also when the address names none that Intl knows).
export function pageLocale() {
  const asked = new URLSearchParams(window.location.search).get('locale');
  try {
    return new Intl.NumberFormat(asked ?? undefined).resolvedOptions().locale;
  } catch {
    return new Intl.NumberFormat().resolvedOptions().locale;
  }
}
