// compile() of tallix.js and the page's plot, in headless Chromium: each
// formula gives what evaluate gives, and the plot follows the text, the
// range and the variables. Takes the picture of the plot the README shows.
//
// TALLIX_WEB_SITE         the built site (build/web/web/site)
// CHROMIUM                the browser; else chromium or chromium-browser on PATH
// TALLIX_PLOT_SCREENSHOT  where to write the picture of the plot (optional)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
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

let server;
let browser;
let page;
let profile;

before(async () => {
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '-d', site, String(port)], {
    stdio: 'ignore',
  });
  for (let i = 0; ; ++i) {
    try {
      if ((await fetch(`${origin}/index.html`)).ok) break;
    } catch {
      if (i === 100) throw new Error(`${origin} did not answer`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  profile = mkdtempSync(join(tmpdir(), 'tallix-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--lang=en-US'];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args });
  page = await browser.newPage();
  await page.setViewport({ width: 900, height: 720 });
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

// [text, values, options]: compiled once, evaluated twice and over columns,
// each time as evaluate(text, values, options).
const cases = [
  ['2*(3+4)^2', {}, {}],
  ['A*2+B', { A: 100, B: 1 }, {}],
  ['A*2+B', { A: 100 }, {}],
  ['A/3', { A: 100 }, { precision: 4, decimal: ',' }],
  ['1.000*A', { A: 2 }, { thousands: '.' }],
  ['A^B-A%B', { A: 7.5, B: 2 }, {}],
  ['2E3+E', { E: 1 }, {}],
  ['A/0', { A: 1 }, {}],
  ['(A+1', { A: 1 }, {}],
  ['A%0', { A: 7 }, {}],
  ['A', { A: 1e300 }, {}],
  ['1/0+A', { A: 1e300 }, {}],
  ['A+A+A+A', { A: 1 }, { max_work: 2 }],
  ['', {}, {}],
];

test('a formula gives what evaluate gives', async () => {
  const mismatches = await page.evaluate(async (cases) => {
    const { compile, evaluate } = await import('./tallix.js');
    const outcome = (f) => {
      try {
        const { real, ...rest } = f();
        return { ...rest, real: [...real] };
      } catch (e) {
        return { type: e.type, message: e.message, value: e.result.value, errors: e.result.errors };
      }
    };
    const out = [];
    for (const [text, values, options] of cases) {
      const want = JSON.stringify(outcome(() => evaluate(text, values, options)));
      const formula = compile(text, options);
      const columns = Object.fromEntries(Object.entries(values).map(([k, v]) => [k, [v, v]]));
      const got = [
        outcome(() => formula.evaluate(values)),
        outcome(() => formula.evaluate(new Map(Object.entries(values)))),
      ];
      for (const g of got) if (JSON.stringify(g) !== want) out.push({ text, got: g, want });
      if (!Object.keys(values).length) continue;
      // Each row of columns: the value, the status and the whole result.
      const rows = formula.columns(columns);
      const expected = JSON.parse(want);
      const status = expected.type
        ? { EOverflow: 16, EDivByZero: 17 }[expected.type]
        : expected.failed ? (expected.errors[0]?.[0] ?? 9) : 0;
      for (const r of [0, 1]) {
        const { real, ...rest } = rows.result(r);
        const whole = expected.type ? { value: rest.value, errors: rest.errors } : { ...rest, real: [...real] };
        const wantWhole = expected.type ? { value: expected.value, errors: expected.errors } : expected;
        const row = { value: rows.values[r], status: rows.statuses[r], whole };
        const wantRow = { value: expected.value, status, whole: wantWhole };
        if (JSON.stringify(row) !== JSON.stringify(wantRow)) out.push({ text, row: r, got: row, want: wantRow });
      }
    }
    return out;
  }, cases);
  assert.deepEqual(mismatches, []);
});

test('names, columns and what they refuse', async () => {
  const seen = await page.evaluate(async () => {
    const { compile } = await import('./tallix.js');
    const f = compile('B+A*B-A');
    const texts = (out) => Array.from(out.values, (_, r) => out.result(r).text);
    const caught = (g) => {
      try {
        g();
        return 'no error';
      } catch (e) {
        return `${e.name}: ${e.message}${e.row === undefined ? '' : ` (row ${e.row})`}`;
      }
    };
    return {
      names: [...f.names, '|', ...compile('2E3+e-1e5*E2').names],
      columns: texts(f.columns({ A: [1, 2, 3], B: Float64Array.of(10, 20, 30), C: 'other keys left alone' })),
      refused: ((out) => [out.result(0).errors, out.result(1).errors, [...out.statuses], out.failed])(
        f.columns({ A: [1, 2], B: [null, 5] }),
      ),
      missing: texts(f.columns(new Map([['A', [4]]]))),
      lengths: caught(() => f.columns({ A: [1, 2], B: [1] })),
      none: caught(() => f.columns({ C: [1] })),
      notNumbers: caught(() => f.columns({ A: ['1'], B: [1] })),
      overflow: ((out) => [[...out.values], [...out.statuses], out.result(2).failed])(
        f.columns({ A: [1, 2, 1e300], B: [1, 1, 1] }),
      ),
      inPlace: ((a) => {
        const out = f.columns({ A: a, B: Float64Array.of(2, 2) });
        a[0] = 10; // a Float64Array is kept as it is
        return [[...out.values], out.result(0).value, out.values instanceof Float64Array];
      })(Float64Array.of(1, 2)),
      row: caught(() => f.columns({ A: [1] }).result(1)),
      precision: caught(() => compile('A', { precision: 1 })),
      thrown: caught(() =>
        f.evaluate(() => {
          throw new Error('no value');
        }),
      ),
    };
  });
  assert.deepEqual(seen, {
    names: ['B', 'A', '|', 'e', 'E2'],
    columns: ['19', '58', '117'],
    refused: [[[3, 'Unrecognized Variable B']], [], [3, 0], 1],
    missing: ['0'],
    lengths: 'RangeError: columns of different lengths: B has length 1, A has length 2',
    none: 'RangeError: columns needs a column for at least one of the names',
    notNumbers: 'TypeError: column A must hold numbers, not string (row 0)',
    overflow: [[1, 1, 0], [0, 0, 16], true],
    inPlace: [[3, 4], 12, true],
    row: 'RangeError: row 1 is not one of the 1 rows',
    precision: "RangeError: precision: '1' is not a whole number from 2 to 18",
    thrown: 'Error: no value',
  });
});

async function setField(selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(selector, text);
}

// What the plot shows: its labels, the points of its curve, and its status.
function readPlot() {
  return page.evaluate(() => {
    const svg = document.getElementById('plot');
    const texts = (c) => [...svg.querySelectorAll(`.${c}`)].map((e) => e.textContent);
    const d = svg.querySelector('.curve')?.getAttribute('d') ?? '';
    return {
      x: texts('x-tick'),
      y: texts('y-tick'),
      runs: d.split('M').filter(Boolean).map((run) => run.split('L').map((p) => p.split(' ').map(Number))),
      variable: document.getElementById('plot-variable').value,
      status: document.getElementById('plot-status').textContent,
    };
  });
}

test('the plot follows the text, the range and the variables', async () => {
  await setField('#plot-from', '-10');
  await setField('#plot-to', '10');
  await setField('#edit1', 'A^2/100');
  let plot = await readPlot();
  assert.deepEqual([plot.x, plot.y], [
    ['-10', '-5', '0', '5', '10'],
    ['0', '0.2', '0.4', '0.6', '0.8', '1'],
  ]);
  assert.equal(plot.runs.length, 1);
  const [points] = plot.runs;
  assert.equal(points.length, 401);
  // Both ends at the top of the frame (y 8), the middle at its bottom (y 170).
  assert.deepEqual([points[0], points[200], points[400]], [[46, 8], [174, 170], [302, 8]]);
  assert.equal(plot.status, 'A^2/100 against A, 401 of 401 points.');

  await setField('#plot-to', '-20');
  plot = await readPlot();
  assert.equal(plot.status, 'The range must go from a smaller number to a larger one.');
  assert.deepEqual(plot.runs, []);
  await setField('#plot-to', '0');
  await setField('#plot-from', '-2');
  plot = await readPlot();
  assert.deepEqual([plot.x, plot.y], [
    ['-2', '-1.5', '-1', '-0.5', '0'],
    ['0', '0.01', '0.02', '0.03', '0.04'],
  ]);

  // 1/A has no value at 0: the curve breaks there.
  await setField('#plot-to', '2');
  await setField('#edit1', '1/A');
  plot = await readPlot();
  assert.equal(plot.runs.length, 2);
  assert.equal(plot.status, '1/A against A, 400 of 401 points.');

  // Another variable, the first one's value from the table.
  await setField('#edit1', 'A*x');
  plot = await readPlot();
  assert.equal(plot.variable, 'A');
  await page.select('#plot-variable', 'x');
  plot = await readPlot();
  assert.deepEqual([plot.variable, plot.x, plot.y], [
    'x',
    ['-2', '-1', '0', '1', '2'],
    ['-200', '-100', '0', '100', '200'],
  ]);

  for (const [field, text, status] of [
    ['#plot-from', 'x', 'The range is not two numbers.'],
    ['#edit1', '2+3', 'No variable to draw against.'],
  ]) {
    await setField(field, text);
    plot = await readPlot();
    assert.deepEqual([plot.status, plot.runs], [status, []]);
  }
  await setField('#plot-from', '-2');
});

// [from, to, the ticks along x] for the plot of A: the same values along y.
const tickCases = [
  ['0.1', '0.7', ['0.2', '0.4', '0.6']],
  ['1000', '1003', ['1000', '1001', '1002', '1003']],
  // More digits than the labels' usual 4 where the ticks need them.
  ['100000', '100003', ['100000', '100001', '100002', '100003']],
  ['-1E-5', '1E-5', ['-1E-5', '-5E-6', '0', '5E-6', '1E-5']],
  ['-3.7', '4.2', ['-2', '0', '2', '4']],
  ['-0.3', '0.3', ['-0.2', '0', '0.2']],
  ['1E20', '3E20', ['1E20', '1.5E20', '2E20', '2.5E20', '3E20']],
];

test('the ticks are round numbers, each written so that it differs from the next', async () => {
  await setField('#edit1', 'A');
  for (const [from, to, ticks] of tickCases) {
    await setField('#plot-from', from);
    await setField('#plot-to', to);
    const plot = await readPlot();
    assert.deepEqual([plot.x, plot.y], [ticks, ticks], `${from} to ${to}`);
  }
});

// Moves the pointer over the plot to where x is `value` for the range from
// `from` to `to`, and reads the readout.
async function pointAt(value, from, to) {
  const box = await page.$eval('#plot', (svg) => {
    const r = svg.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const scale = box.width / 310;
  const x = box.left + (46 + ((value - from) / (to - from)) * 256) * scale;
  await page.mouse.move(x, box.top + box.height / 2);
  return page.$eval('#plot-readout', (e) => e.textContent);
}

test('the readout gives the point under the pointer', async () => {
  await setField('#plot-from', '-10');
  await setField('#plot-to', '10');
  await setField('#edit1', 'A^2/100');
  assert.equal(await pointAt(5, -10, 10), 'A = 5: 0.25');
  assert.equal(await pointAt(2.5, -10, 10), 'A = 2.5: 0.0625');
  await setField('#edit1', '1/A');
  assert.equal(await pointAt(0, -10, 10), 'A = 0: no value (Divide by Zero)');
  assert.equal(await pointAt(-2, -10, 10), 'A = -2: -0.5');
  // The readout follows a redrawing under a pointer that stays.
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type('2/A');
  assert.equal(await page.$eval('#plot-readout', (e) => e.textContent), 'A = -2: -1');
  await page.mouse.move(1, 1);
  assert.equal(await page.$eval('#plot-readout', (e) => e.textContent), 'Point at the plot to read its values.');
  // From the keyboard, tabbed to from the range: the arrows and Home and End
  // move along the points.
  await page.focus('#plot-to');
  await page.keyboard.press('Tab');
  const keys = [];
  for (const key of ['End', 'ArrowLeft', 'Home']) {
    await page.keyboard.press(key);
    keys.push(await page.$eval('#plot-readout', (e) => e.textContent));
  }
  assert.deepEqual(keys, ['A = 10: 0.2', 'A = 9.95: 0.201005025126', 'A = -10: -0.2']);
});

test('screenshot of the plot', { skip: !process.env.TALLIX_PLOT_SCREENSHOT }, async () => {
  await setField('#plot-from', '-10');
  await setField('#plot-to', '10');
  await setField('#edit1', 'A^2/100');
  const panel = await page.$('#plot-panel');
  await panel.screenshot({ path: process.env.TALLIX_PLOT_SCREENSHOT });
});
