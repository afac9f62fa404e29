// The step that assembles index.html (src/platform/web/assemble_page.js), and the page it
// made: every marker filled once, and a security policy that names exactly the inline
// blocks the page carries, by hashes taken here from the page's own bytes.
//   node --test assemble_page_test.js   (QUENMAR_SITE_PAGE: the built site's index.html)
'use strict';

const assert = require('node:assert/strict');
const { createHash } = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const { assemblePage, fillMarkers, sourceHash } = require(
  path.join(__dirname, '..', '..', 'src', 'platform', 'web', 'assemble_page.js'));

const template = [
  '<meta http-equiv="Content-Security-Policy" content="script-src {{loader-hash}}; style-src {{stylesheet-hash}}">',
  '{{stylesheet}}',
  '<main>{{frame}}</main>',
  '{{loader}}',
].join('\n');

const texts = {
  stylesheet: 'body { color: red; }\n',
  frameMarkup: '<section id="frame-shell">游戏(<u>F</u>)</section>',
  frameStyle: '#frame-shell { display: none; }',
  loader: 'console.log("{{frame}}");',
};

// The inline blocks of a page and the hashes its policy lists for scripts and styles.
function inlineBlocks(page) {
  const blocks = (tag) => [...page.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))].map((m) => m[1]);
  const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page)[1];
  const hashes = (directive) => (new RegExp(`${directive} ([^;]*)`).exec(policy)[1].match(/'sha256-[^']*'/g) || []);
  return { scripts: blocks('script'), styles: blocks('style'), scriptHashes: hashes('script-src'),
    styleHashes: hashes('style-src') };
}

// Taken here as the browser does, apart from the step's own function.
function hashOf(text) {
  return `'sha256-${createHash('sha256').update(Buffer.from(text, 'utf8')).digest('base64')}'`;
}

test('a hash is the base64 of the UTF-8 bytes\' SHA-256, quoted for the policy', () => {
  // FIPS 180-2's example, and a text with characters of more than one byte.
  assert.equal(sourceHash('abc'), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  assert.equal(sourceHash('游戏'), hashOf('游戏'));
});

test('each marker is filled once, and the policy names exactly the blocks filled in', () => {
  const page = assemblePage(template, texts);
  assert.doesNotMatch(page.replace(texts.loader, ''), /\{\{/);
  assert.ok(page.includes(`<main>${texts.frameMarkup}</main>`));
  const { scripts, styles, scriptHashes, styleHashes } = inlineBlocks(page);
  assert.deepEqual(scripts, [texts.loader]); // its own text, marker-like or not, as it was
  assert.equal(styles.length, 1);
  assert.ok(styles[0].startsWith(texts.stylesheet) && styles[0].includes(texts.frameStyle));
  assert.deepEqual(scriptHashes, [hashOf(scripts[0])]);
  assert.deepEqual(styleHashes, [hashOf(styles[0])]);
});

test('a marker missing, doubled or unknown stops the step, naming it', () => {
  const parts = { a: '1', b: '2' };
  const cases = [
    ['{{a}}', /\{\{b\}\} 0 times/],
    ['{{a}}{{b}}{{a}}', /\{\{a\}\} 2 times/],
    ['{{a}}{{b}}{{c}}', /\{\{c\}\}, which nothing fills/],
  ];
  for (const [text, error] of cases) assert.throws(() => fillMarkers(text, parts), error, text);
  assert.equal(fillMarkers('<{{a}}|{{b}}>', parts), '<1|2>');
});

test('a block that would end its element early stops the step', () => {
  assert.throws(() => assemblePage(template, { ...texts, loader: 'x = "</script>";' }), /loader holds <\/script>/);
  assert.throws(() => assemblePage(template, { ...texts, stylesheet: '/* </STYLE> */' }), /stylesheet holds <\/style>/);
});

test('the built page: its policy names its inline script and stylesheet, and nothing else', () => {
  const file = process.env.QUENMAR_SITE_PAGE;
  assert.ok(file, 'QUENMAR_SITE_PAGE names no built page');
  const page = fs.readFileSync(file, 'utf8');
  const { scripts, styles, scriptHashes, styleHashes } = inlineBlocks(page);
  assert.equal(scripts.length, 1);
  assert.equal(styles.length, 1);
  assert.deepEqual(scriptHashes, [hashOf(scripts[0])]);
  assert.deepEqual(styleHashes, [hashOf(styles[0])]);
  assert.doesNotMatch(page, /\{\{[^{}]*\}\}/);
  assert.match(page, /<section class="frame" id="frame-shell"[^>]* inert>/);
});
