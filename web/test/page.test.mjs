// The page in headless Chromium, served by a plain static file server:
// types into the form, presses the button or Enter, and reads the result,
// the reports and the steps for a table of cases. Then runs the rows of the
// C++ Calculate tables through tallix.js in the same browser, and takes the
// screenshot the README shows.
//
// TALLIX_WEB_SITE   the built site (build/web/web/site)
// CHROMIUM          the browser; else chromium or chromium-browser on PATH
// TALLIX_SCREENSHOT where to write the picture (optional)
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
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 }).catch((e) => {
    throw new Error(`the page did not start: ${problems.join('; ') || e.message}`);
  });
});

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
  return page.evaluate(() => ({
    result: document.getElementById('edit2').value,
    reports: [...document.querySelectorAll('#reports li')].map((li) => li.textContent),
    steps: [...document.querySelectorAll('#steps li')].map((li) => li.textContent),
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
  },
  { expression: '7%0', result: '100', reports: ['Division by zero.'] },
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
  },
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
      if (c.steps) assert.deepEqual(seen.steps, c.steps);
    });
  }
});

test('the locale gives the separators', async () => {
  const german = await browser.newPage();
  try {
    await german.goto(`${origin}/index.html?locale=de-DE`);
    await german.waitForSelector('body[data-ready="true"]');
    const results = [];
    for (const expression of ['1/2', '2.5']) {
      await german.click('#edit1', { clickCount: 3 });
      await german.keyboard.press('Backspace');
      await german.type('#edit1', expression);
      await german.keyboard.press('Enter');
      results.push(await german.$eval('#edit2', (e) => e.value));
    }
    // ',' shows the value; '.' is the thousands separator, removed from the text.
    assert.deepEqual(results, ['0,5', '25']);
  } finally {
    await german.close();
  }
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

test('screenshot', { skip: !process.env.TALLIX_SCREENSHOT }, async () => {
  await setVariables([['B', '7']]);
  await calculate('2*(3+4)^2+B', 'click');
  await page.screenshot({ path: process.env.TALLIX_SCREENSHOT });
});
