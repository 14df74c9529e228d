// The page in headless Chromium, served by a plain static file server:
// types into the form, presses the button or Enter, and reads the result,
// the reports and the steps for a table of cases. Then runs the rows of the
// C++ Calculate tables through tallix.js in the same browser, checks the
// layout at a phone's width and a desktop's, and takes their screenshots.
//
// TALLIX_WEB_SITE   the built site (build/web/web/site)
// CHROMIUM          the browser; else chromium or chromium-browser on PATH
// TALLIX_SCREENSHOTS  the folder for page-390.png and page-900.png (optional)
// TALLIX_CALCULATE_TABLES  the rows dumped by tallix_table_dump (optional)
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import puppeteer from 'puppeteer-core';

const site = process.env.TALLIX_WEB_SITE;
assert.ok(site, 'TALLIX_WEB_SITE must name the built site');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: install it or set CHROMIUM');
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitFor(url) {
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${url} did not answer`);
}

let server;
let browser;
let page;
let profile;
let origin;
// What went wrong while the page ran: errors thrown or logged, and requests
// that failed or were answered with an error status (a missing favicon).
const problems = [];

before(async () => {
  const port = await freePort();
  origin = `http://127.0.0.1:${port}`;
  server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '-d', site, String(port)], {
    stdio: 'ignore',
  });
  await waitFor(`${origin}/index.html`);
  profile = mkdtempSync(join(tmpdir(), 'tallix-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--lang=en-US'];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args,
  });
  page = await browser.newPage();
  await page.setViewport({ width: 900, height: 340 });
  watch(page);
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 }).catch((e) => {
    throw new Error(`the page did not start: ${problems.join('; ') || e.message}`);
  });
});

function watch(p) {
  p.on('pageerror', (e) => problems.push(e.message));
  p.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  p.on('requestfailed', (r) => problems.push(`failed: ${r.url()}`));
  p.on('response', (r) => r.status() >= 400 && problems.push(`${r.status()}: ${r.url()}`));
}

after(async () => {
  await browser?.close();
  server?.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

async function setVariables(rows) {
  await page.evaluate(() => {
    for (const row of [...document.querySelectorAll('#variables tbody tr')].slice(1)) row.remove();
  });
  for (const [name, value] of rows) {
    await page.click('#add-variable');
    const inputs = await page.$$('#variables tbody tr:last-child input');
    await inputs[0].type(name);
    await inputs[1].type(value);
  }
}

async function calculate(expression, how, paste) {
  await page.click('#edit1', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (paste !== undefined) {
    await page.$eval('#edit1', (e, text) => (e.value = text), paste);
  } else if (expression !== '') {
    await page.type('#edit1', expression);
  }
  if (how === 'enter') {
    await page.keyboard.press('Enter');
  } else {
    await page.click('#button1');
  }
  // The worker answers; then the button takes the next calculation.
  await page.waitForFunction(() => !document.getElementById('button1').disabled);
  return page.evaluate(() => ({
    result: document.getElementById('edit2').value,
    status: document.getElementById('status').textContent,
    reports: [...document.querySelectorAll('#reports li')].map((li) => li.textContent),
    steps: [...document.querySelectorAll('#steps li')].map((li) => li.textContent),
    // The names whose value field is marked as one the calculator cannot read.
    marked: [...document.querySelectorAll('#variables tbody tr')]
      .filter((tr) => tr.querySelector('.value').getAttribute('aria-invalid') === 'true')
      .map((tr) => tr.querySelector('.name').value),
  }));
}

// In order: each case sees the result box that the one before left.
const cases = [
  { expression: '2*(3+4)^2', result: '98', steps: ['2*7^2', '2*49', '98'] },
  { expression: 'A*2', how: 'enter', result: '200', steps: ['200'] },
  { expression: '1/3', result: '0.333333333333' },
  { expression: '2^40', how: 'enter', result: '1.09951162778E12' },
  { expression: 'A', result: '100' },
  {
    name: 'an exception keeps the result box',
    expression: '1e99',
    result: '100',
    reports: ['Floating point overflow.'],
    status: 'Floating point overflow: the calculation stopped.',
  },
  {
    expression: '7%0',
    result: '100',
    reports: ['Division by zero.'],
    status: 'Division by zero: the calculation stopped.',
  },
  { expression: '(1+2', result: '0', reports: ['Tallix error: 2\nUnbalanced parentheses'] },
  {
    name: 'a refused variable',
    expression: 'a',
    result: '0',
    reports: ['Tallix error: 3\nUnrecognized Variable a'],
  },
  {
    name: 'two reports from one click',
    expression: '(1/0)*/2',
    result: '0',
    reports: ['Tallix error: 1\nDivide by Zero', 'Tallix error: 6\nMissing Operator'],
  },
  { name: 'a variable added in the table', variables: [['B', '7']], expression: 'B*A', result: '700' },
  {
    name: 'a value the calculator cannot read leaves the name unknown',
    variables: [['C', 'x']],
    expression: 'C+1',
    result: '0',
    reports: ['Tallix error: 3\nUnrecognized Variable C'],
    marked: ['C'],
  },
  { name: 'a mended value is no longer marked', variables: [['C', '2']], expression: 'C+1', result: '3' },
  { name: 'blanks and thousands separators', expression: '1,000 + 1', result: '1001' },
  { name: 'empty input', expression: '', result: '0' },
  {
    name: 'a long text keeps no steps',
    paste: Array(50001).fill('1').join('+'),
    result: '50001',
    steps: ['Not kept for texts over 2000 characters.'],
  },
];

test('the form calculates as the demo does', async (t) => {
  for (const c of cases) {
    await t.test(c.name ?? c.expression, async () => {
      await setVariables(c.variables ?? []);
      const seen = await calculate(c.expression, c.how, c.paste);
      assert.equal(seen.result, c.result);
      assert.deepEqual(seen.reports, c.reports ?? []);
      assert.deepEqual(seen.marked, c.marked ?? []);
      if (c.steps) assert.deepEqual(seen.steps, c.steps);
      if (c.status) assert.equal(seen.status, c.status);
    });
  }
});

// The Numbers setting of a page: the choice, its warning and its offer.
function readNumbers(p) {
  return p.evaluate(() => {
    const shown = (id) => {
      const e = document.getElementById(id);
      return e.hidden ? null : e.textContent;
    };
    return {
      chosen: document.getElementById('numbers').value,
      choices: [...document.getElementById('numbers').options].map((o) => o.value),
      warning: shown('numbers-warning'),
      offer: shown('numbers-offer'),
    };
  });
}

async function typeAndEnter(p, expression) {
  await p.click('#edit1', { clickCount: 3 });
  await p.keyboard.press('Backspace');
  await p.type('#edit1', expression);
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => !document.getElementById('button1').disabled);
  return p.$eval('#edit2', (e) => e.value);
}

test('a German browser reads numbers as the page does unless asked', async () => {
  const german = await browser.newPage();
  try {
    // The browser's own locale, as a German user's browser has it.
    const session = await german.createCDPSession();
    await session.send('Emulation.setLocaleOverride', { locale: 'de-DE' });
    await german.goto(`${origin}/index.html`);
    await german.waitForSelector('body[data-ready="true"]');
    assert.equal(await german.evaluate(() => new Intl.NumberFormat().resolvedOptions().locale), 'de-DE');
    // '.' is the decimal separator whatever the browser says.
    const results = [];
    for (const expression of ['1.5*2', '1/2', '1,000+1']) results.push(await typeAndEnter(german, expression));
    assert.deepEqual(results, ['3', '0.5', '1001']);
    const offer =
      'Your browser (de-DE) writes 1.234,5; this page reads 1,234.5 unless you choose otherwise.';
    assert.deepEqual(await readNumbers(german), {
      chosen: 'point',
      choices: ['point', 'comma', 'locale'],
      warning: null,
      offer,
    });

    // The locale's form, chosen: ',' shows the value and '.' is removed from
    // the text, which the page warns about.
    await german.select('#numbers', 'locale');
    const warning = "'.' is the thousands separator: it is removed from the text, so 1.5 is read as 15.";
    assert.deepEqual(await readNumbers(german), {
      chosen: 'locale',
      choices: ['point', 'comma', 'locale'],
      warning,
      offer: null,
    });
    results.length = 0;
    for (const expression of ['1/2', '2.5']) results.push(await typeAndEnter(german, expression));
    assert.deepEqual(results, ['0,5', '25']);

    // The choice is kept for the next visit.
    await german.reload();
    await german.waitForSelector('body[data-ready="true"]');
    assert.equal((await readNumbers(german)).chosen, 'locale');

    await german.select('#numbers', 'point');
    assert.equal((await readNumbers(german)).warning, null);
  } finally {
    await german.close();
  }
});

test('an English browser is offered no other form', async () => {
  assert.deepEqual(await readNumbers(page), {
    chosen: 'point',
    choices: ['point', 'comma'],
    warning: null,
    offer: null,
  });
});

test('the choices follow the locale, with the separators it can use', async () => {
  const seen = await page.evaluate(async () => {
    const { numberChoices } = await import('./numbers.js');
    return ['en-US', 'de-DE', 'fr-FR', 'de-CH'].map((locale) =>
      numberChoices(locale).map(({ id, decimal, thousands }) => `${id} ${decimal}${thousands}`),
    );
  });
  assert.deepEqual(seen, [
    ['point .,', 'comma ,.'],
    ['point .,', 'comma ,.', 'locale ,.'],
    // A thin space is no separator the calculator takes: none.
    ['point .,', 'comma ,.', 'locale ,'],
    ['point .,', 'comma ,.', "locale .'"],
  ]);
});

// [text, the result box, the reports] with numbers read as typed in a comma
// locale, in order: a refused text leaves the result box as it was. Each
// refused row would be a wrong value if guessed at.
const commaCases = [
  ['1.234,5*2', '2469', []],
  ['1,5*2', '3', []],
  ['1/2', '0,5', []],
  ['1.000.000+1', '1000001', []],
  ['2,5E3-A', '2400', []],
  ['A,B', '0', ['Tallix error: 3\nUnrecognized Variable A,B']],
  ['1.5*2', '0', ["Not calculated: '1.5' at 1: a '.' separates thousands here: three digits after each, 1 to 3 before the first (1.234.567,5)."]],
  ['2+1,234.5', '0', ["Not calculated: '1,234.5' at 3: a '.' after the decimal ','; '.' separates thousands here."]],
  ['0.500', '0', ["Not calculated: '0.500' at 1: a thousands '.' after a leading 0."]],
];

test('numbers as typed in a comma locale', async (t) => {
  await setVariables([]);
  await page.select('#numbers', 'comma');
  try {
    assert.equal(
      (await readNumbers(page)).warning,
      "'.' is the thousands separator: it stands only between groups of three digits, and 1.5 is refused.",
    );
    for (const [expression, result, reports] of commaCases) {
      await t.test(expression, async () => {
        const seen = await calculate(expression);
        const marked = await page.$eval('#edit1', (e) => e.getAttribute('aria-invalid') === 'true');
        assert.deepEqual([seen.result, seen.reports, marked], [result, reports, reports[0]?.startsWith('Not') ?? false]);
      });
    }
    // The table's values are read in the same way.
    await setVariables([['B', '1.000,5']]);
    assert.equal((await calculate('B*2')).result, '2001');
  } finally {
    await page.select('#numbers', 'point');
    await setVariables([]);
  }
});

// [text, what translateCommaDecimal gives]: positions count characters.
const translations = [
  ['1.234,5*2', { text: '1234.5*2', error: null, position: 0 }],
  ['-,5+A,B', { text: '-.5+A,B', error: null, position: 0 }],
  ['\u00e9+1,2,3', { text: null, error: "'1,2,3' at 4: a number holds one decimal ',' at most", position: 3 }],
];

test('tallix.js translates numbers typed in a comma locale', async () => {
  const seen = await page.evaluate(async (cases) => {
    const { translateCommaDecimal } = await import('./tallix.js');
    return cases.map(([text]) => ({ ...translateCommaDecimal(text) }));
  }, translations);
  assert.deepEqual(seen, translations.map((c) => c[1]));
});

// What the form shows, once the page has settled: no calculation runs or
// waits for typing to pause.
async function settled() {
  await page
    .waitForFunction(
      () => !document.getElementById('button1').disabled && document.body.dataset.quiet === 'true',
      { timeout: 5000 },
    )
    .catch(() => {
      throw new Error('the page did not settle: a calculation ran or waited for typing to pause');
    });
  return page.evaluate(() => ({
    result: document.getElementById('edit2').value,
    stale: ['edit2', 'reports', 'steps'].filter((id) => document.getElementById(id).classList.contains('stale')),
    reports: [...document.querySelectorAll('#reports li')].map((li) => li.textContent),
    steps: [...document.querySelectorAll('#steps li')].map((li) => li.textContent),
    status: document.getElementById('status').textContent,
  }));
}

async function typeOnly(text) {
  await page.click('#edit1', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type('#edit1', text);
}

test('the result, the reports and the steps follow the text as it is typed', async () => {
  await setVariables([]);
  await calculate('A');
  await typeOnly('1/A');
  assert.deepEqual(await settled(), {
    result: '0.01',
    stale: [],
    reports: [],
    steps: ['0.0100000000000051159'],
    status: 'No reports.',
  });

  await typeOnly('(1/A');
  let seen = await settled();
  assert.deepEqual([seen.result, seen.reports], ['0', ['Tallix error: 2\nUnbalanced parentheses']]);

  // A changed value in the table counts as a change of the text.
  await typeOnly('A*2');
  await page.click('#variables tbody tr:first-child .value', { clickCount: 3 });
  await page.keyboard.type('7');
  seen = await settled();
  assert.deepEqual([seen.result, seen.stale], ['14', []]);

  // An exception leaves the value of the text before, marked as such.
  await typeOnly('1e99');
  seen = await settled();
  assert.deepEqual([seen.result, seen.stale, seen.reports], ['14', ['edit2'], ['Floating point overflow.']]);

  // A long text waits for the button, with all of the old outcome marked.
  await page.$eval('#edit1', (e, text) => {
    e.value = text;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, Array(1001).fill('2').join('+'));
  seen = await settled();
  assert.deepEqual([seen.result, seen.stale, seen.status], [
    '14',
    ['edit2', 'reports', 'steps'],
    'Changed: a text over 2000 characters waits for Evaluate it.',
  ]);
  await page.click('#button1');
  seen = await settled();
  assert.deepEqual([seen.result, seen.stale], ['2002', []]);
  await page.$eval('#variables tbody tr:first-child .value', (e) => (e.value = '100'));
});

// Each example the legend gives, as [text, what the legend says it is].
test('the legend says what the calculator does', async () => {
  const claims = await page.$eval('#legend', (legend) =>
    [...legend.textContent.matchAll(/(\S+)\s+is\s+(-?\d+)/g)].map((m) => [m[1], m[2]]),
  );
  assert.deepEqual(claims, [
    ['2^0.5', '1'],
    ['2^1.5', '4'],
    ['-2^2', '4'],
    ['-(2^2)', '-4'],
  ]);
  for (const [text, value] of claims) assert.equal((await calculate(text)).result, value, text);
  const functions = await calculate('sqrt(2)');
  assert.deepEqual(functions.reports, ['Tallix error: 3\nUnrecognized Variable sqrt2']);
});

test('the Calculate tables through tallix.js', { skip: !process.env.TALLIX_CALCULATE_TABLES }, async () => {
  const rows = JSON.parse(readFileSync(process.env.TALLIX_CALCULATE_TABLES, 'utf8'));
  const outcome = await page.evaluate(async (rows) => {
    const { evaluate } = await import('./tallix.js');
    const decoder = new TextDecoder('utf-8', { fatal: true });
    const bytes = (hex) => Uint8Array.from(hex.match(/../g) ?? [], (h) => parseInt(h, 16));
    const text = (hex) => decoder.decode(bytes(hex));
    const toDouble = (real) => {
      if (real[0] === 0) return 0;
      const fraction =
        real[1] + real[2] * 2 ** 8 + real[3] * 2 ** 16 + real[4] * 2 ** 24 + (real[5] & 0x7f) * 2 ** 32;
      const value = (1 + fraction / 2 ** 39) * 2 ** (real[0] - 129);
      return real[5] & 0x80 ? -value : value;
    };
    const mismatches = [];
    let checked = 0;
    for (const row of rows) {
      let expression;
      try {
        expression = text(row.expression);
        for (const e of row.events) text(e);
      } catch {
        continue; // bytes that a JavaScript string cannot carry
      }
      // One calculation, with a host that answers, and no work bound.
      if (!row.has_handler || row.before.length > 0 || row.max_work) continue;
      const known = new Map(Object.entries(row.variables).map(([k, v]) => [text(k), toDouble(bytes(v))]));
      let slot = 0;
      const lookup = (name) => {
        if (known.has(name)) return (slot = known.get(name));
        return row.accept_unknown_without_value ? slot : null;
      };
      let result;
      let exception = '';
      try {
        result = evaluate(expression, lookup);
      } catch (e) {
        result = e.result;
        exception = `${e.type}: ${e.message}`;
      }
      const errors = row.events
        .map(text)
        .filter((e) => e.startsWith('error '))
        .map((e) => {
          const rest = e.slice(6).replace(/ \[flagged\]$/, '');
          const space = rest.indexOf(' ');
          return [Number(rest.slice(0, space)), rest.slice(space + 1)];
        });
      const after = row.after === null ? expression.replace(/[ ,]/g, '') : text(row.after);
      const got = {
        real: [...result.real],
        errors: result.errors,
        failed: result.failed,
        after: result.expression_after,
        exception,
      };
      const want = {
        real: [...bytes(row.value)],
        errors,
        failed: row.failed || row.exception !== '',
        after,
        exception: text(row.exception),
      };
      checked += 1;
      if (JSON.stringify(got) !== JSON.stringify(want)) mismatches.push({ name: row.name, got, want });
    }
    return { checked, mismatches };
  }, rows);
  assert.deepEqual(outcome.mismatches, []);
  assert.ok(outcome.checked > 200, `only ${outcome.checked} rows checked`);
});

// Options of tallix.js, run in the page: [text, options, [text, errors] it
// gives, or the message of the RangeError it throws].
const optionCases = [
  ['1+2+3', { max_work: 0 }, ['6', []]],
  ['1+2+3', { max_work: 1 }, ['0', [[7, 'Work limit exceeded']]]],
  ['1+2+3', { max_work: -1 }, "max_work: '-1' is not a whole number of work units"],
  ['1+2+3', { max_work: 1.5 }, "max_work: '1.5' is not a whole number of work units"],
  ['1/3', { precision: 18 }, ['0.333333333333484916', []]],
  ['1/3', { precision: 1 }, "precision: '1' is not a whole number from 2 to 18"],
  ['1/3', { precision: 19 }, "precision: '19' is not a whole number from 2 to 18"],
  // The separators `tallix --thousands` and `--decimal` refuse, with their messages.
  ['1', { thousands: '1' }, "thousands '1' cannot be a separator: it is a digit"],
  ['1', { thousands: '(' }, "thousands '(' cannot be a separator: it is a parenthesis"],
  ['1', { thousands: '\u00e9' }, "thousands '\u00e9' cannot be a separator: it is not an ASCII character"],
  ['1', { thousands: 'ab' }, "thousands expects one character, not 'ab'"],
  ['1', { decimal: '\n' }, "decimal '\n' cannot be a separator: it is a control character"],
  ['1', { decimal: '' }, "decimal expects one character, not ''"],
  ["1'000 000", { thousands: "'" }, ['1000000', []]],
  ['1,5', { thousands: '' }, ['0', [[3, 'Unrecognized Variable 1,5']]]],
];

test('tallix.js takes max_work and separators and refuses bad options', async () => {
  const seen = await page.evaluate(async (cases) => {
    const { evaluate } = await import('./tallix.js');
    return cases.map(([text, options]) => {
      try {
        const r = evaluate(text, null, options);
        return [r.text, r.errors];
      } catch (e) {
        return e instanceof RangeError ? e.message : `${e.name}: ${e.message}`;
      }
    });
  }, optionCases);
  assert.deepEqual(seen, optionCases.map((c) => c[2]));
});

test('Stop ends a long calculation and the next one runs', async () => {
  // About a second in the browser: nested groups around a negative value.
  const long = '(x+'.repeat(120000) + ')'.repeat(120000);
  await setVariables([['x', '-2.5']]);
  await calculate('2+2');
  await page.$eval('#edit1', (e, text) => (e.value = text), long);
  await page.click('#button1');
  const during = await page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    stop: !document.getElementById('stop').disabled,
    evaluate: !document.getElementById('button1').disabled,
  }));
  assert.deepEqual(during, { status: 'Calculating…', stop: true, evaluate: false });
  await page.click('#stop');
  const stopped = await page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    result: document.getElementById('edit2').value,
    reports: [...document.querySelectorAll('#reports li')].map((li) => li.textContent),
    stop: !document.getElementById('stop').disabled,
  }));
  assert.deepEqual(stopped, {
    status: 'Stopped.',
    result: '4',
    reports: ['The calculation was stopped.'],
    stop: false,
  });
  const next = await calculate('A*3');
  assert.deepEqual([next.result, next.reports], ['300', []]);
});

// Where the parts of the page are, in CSS pixels, at a viewport width.
async function layout(width) {
  await page.setViewport({ width, height: 800 });
  return page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    const window = box('.window');
    const side = box('.side');
    const controls = ['#edit1', '#button1', '#edit2', '#variables', '#add-variable'].map(box);
    return {
      scrollWidth: document.scrollingElement.scrollWidth,
      sideBelowWindow: side.top >= window.bottom,
      sideBesideWindow: side.left >= window.right,
      rightmost: Math.max(window.right, side.right, ...controls.map((c) => c.right)),
    };
  });
}

test('the page stacks on a narrow screen and stands side by side on a wide one', async () => {
  try {
    const narrow = await layout(390);
    assert.ok(narrow.scrollWidth <= 390, `scrolls sideways: ${narrow.scrollWidth} px`);
    assert.ok(narrow.rightmost <= 390, `cut at the right: ${narrow.rightmost} px`);
    assert.ok(narrow.sideBelowWindow, 'the panel is not below the window');
    const wide = await layout(900);
    assert.ok(wide.sideBesideWindow, 'the panel is not beside the window');
    assert.ok(wide.scrollWidth <= 900);
  } finally {
    await page.setViewport({ width: 900, height: 340 });
  }
});

test('nothing fails to load and nothing is logged as an error', () => {
  assert.deepEqual(problems, []);
});

test('screenshots', { skip: !process.env.TALLIX_SCREENSHOTS }, async () => {
  await setVariables([['B', '7']]);
  await calculate('2*(3+4)^2+B', 'click');
  for (const [width, height] of [[900, 340], [390, 844]]) {
    await page.setViewport({ width, height });
    await page.screenshot({ path: join(process.env.TALLIX_SCREENSHOTS, `page-${width}.png`) });
  }
  await page.setViewport({ width: 900, height: 340 });
});
