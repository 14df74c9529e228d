// The page's own setting for the separators of numbers, shown beside the
// form: '.' decimal and ',' thousands unless the user chooses otherwise,
// whatever the browser's locale, whose form is offered as a choice. A
// thousands separator is removed from the text before it is calculated, so
// with '.' chosen as one the page says that 1.5 is read as 15.
import { separatorError } from './tallix.js';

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

// The choices: the page's default, then the locale's form where it differs.
// Each is { id, label, decimal, thousands }.
export function numberChoices(locale) {
  const point = { id: 'point', decimal: '.', thousands: ',' };
  const choices = [{ ...point, label: `${sample(point)} (${describe(point)})` }];
  const own = localeSeparators(locale);
  if (own.decimal !== point.decimal || own.thousands !== point.thousands) {
    choices.push({
      id: 'locale',
      ...own,
      label: `${sample(own)} as ${locale} writes it (${describe(own)})`,
    });
  }
  return choices;
}

// Fills `select` with the choices for `locale` and keeps `warning` and
// `offer` in step with the one chosen. Returns a function that gives it.
export function attachNumbers({ select, warning, offer, locale }) {
  const choices = numberChoices(locale);
  select.replaceChildren(...choices.map((c) => new Option(c.label, c.id)));
  const chosen = () => choices.find((c) => c.id === select.value) ?? choices[0];
  const localeChoice = choices.find((c) => c.id === 'locale');

  function show() {
    const { thousands } = chosen();
    warning.hidden = thousands !== '.';
    warning.textContent =
      thousands === '.'
        ? "'.' is the thousands separator: it is removed from the text, so 1.5 is read as 15."
        : '';
    // A browser that writes numbers in another way is told that the page
    // does not follow it unless asked to.
    offer.hidden = !(localeChoice && select.value === 'point' && localeChoice.decimal !== '.');
    offer.textContent = offer.hidden
      ? ''
      : `Your browser (${locale}) writes ${sample(localeChoice)}; this page reads 1,234.5 unless you choose otherwise.`;
  }
  select.addEventListener('change', show);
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
