// Makes the site's index.html from its template, as the site is built: the stylesheet
// written into the page, which then loads nothing before its first paint; the frame the
// program adopts as its window (the frame shell tool prints it, from the program's own
// description of its window); and the script that loads the program once that frame has
// been painted (load.js). The security policy names the inline stylesheet and script by
// their SHA-256 hashes.
//
// The template marks each place once with {{name}}: stylesheet, frame and loader for the
// blocks, stylesheet-hash and loader-hash for their hashes as the policy lists them. A
// marker missing, doubled or unknown stops the build.
//
//   node assemble_page.js TEMPLATE STYLESHEET LOADER FRAME_SHELL OUTPUT
// (FRAME_SHELL is the tool Emscripten built for Node; it runs under this same Node.)
'use strict';

const { execFileSync } = require('node:child_process');
const { createHash } = require('node:crypto');
const fs = require('node:fs');

// How a content security policy names an inline block: its UTF-8 bytes' SHA-256 in base64.
function sourceHash(text) {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// The element around `text`, which must not end it early: the hash would then name less
// than the browser runs.
function inline(tag, text, what) {
  if (text.toLowerCase().includes(`</${tag}`)) throw new Error(`${what} holds </${tag}>, which would end it early`);
  return `<${tag}>${text}</${tag}>`;
}

// What fills each marker. The stylesheet is page.css and the frame's own rules after it.
function pageParts({ stylesheet, frameMarkup, frameStyle, loader }) {
  const style = `${stylesheet}\n/* The frame the page shows until the program has started and adopts it. */\n${frameStyle}\n`;
  return {
    stylesheet: inline('style', style, 'the stylesheet'),
    'stylesheet-hash': sourceHash(style),
    frame: frameMarkup,
    loader: inline('script', loader, 'the loader'),
    'loader-hash': sourceHash(loader),
  };
}

// Fills every marker of `template` from `parts`; what is filled in is not looked at again.
function fillMarkers(template, parts) {
  const uses = new Map(Object.keys(parts).map((name) => [name, 0]));
  const page = template.replace(/\{\{([^{}]*)\}\}/g, (marker, name) => {
    if (!uses.has(name)) throw new Error(`the template has ${marker}, which nothing fills`);
    uses.set(name, uses.get(name) + 1);
    return parts[name];
  });
  for (const [name, count] of uses) {
    if (count !== 1) throw new Error(`the template has {{${name}}} ${count} times, not once`);
  }
  return page;
}

function assemblePage(template, texts) {
  return fillMarkers(template, pageParts(texts));
}

// The frame shell tool's output for `part`, without the newline that ends it.
function frameShell(tool, part) {
  const text = execFileSync(process.execPath, [...process.execArgv, tool, part], { encoding: 'utf8' }).trimEnd();
  if (text === '') throw new Error(`the frame shell tool printed no ${part}`);
  return text;
}

function main([templateFile, stylesheetFile, loaderFile, tool, output]) {
  if (!output) throw new Error('usage: node assemble_page.js TEMPLATE STYLESHEET LOADER FRAME_SHELL OUTPUT');
  const read = (file) => fs.readFileSync(file, 'utf8');
  const page = assemblePage(read(templateFile), {
    stylesheet: read(stylesheetFile),
    frameMarkup: frameShell(tool, 'markup'),
    frameStyle: frameShell(tool, 'style'),
    loader: read(loaderFile),
  });
  fs.writeFileSync(`${output}.new`, page);
  fs.renameSync(`${output}.new`, output);
}

module.exports = { sourceHash, fillMarkers, assemblePage };

if (require.main === module) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(`assemble_page.js: ${error.message}`);
    process.exit(1);
  }
}
