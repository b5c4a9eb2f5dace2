// A headless xterm.js terminal for the end-to-end tests, driven over standard input and output
// one line at a time (the driver is tests/e2e/xterm_terminal.py):
//   write BASE64      the program's bytes, as the terminal receives them
//   dump ID           answers {"dump": ID, ...}: the screen's cells (character, foreground,
//                     background), the cursor (column, row, shown) and the scrollback's lines
// What the terminal itself sends (answers to queries) comes out as {"answer": BASE64}.
'use strict';
const path = require('path');
const readline = require('readline');
const { Terminal } = require(path.join(__dirname, 'node_modules', '@xterm', 'headless'));

const columns = Number(process.argv[2] || 80);
const rows = Number(process.argv[3] || 25);
// 'vte': an erase of the whole screen first pushes every row into the scrollback, as the
// terminals built on VTE do.
const erasePushesRows = process.argv[4] === 'vte';
const terminal = new Terminal({ cols: columns, rows, scrollback: 1000, allowProposedApi: true });

if (erasePushesRows) {
  terminal.parser.registerCsiHandler({ final: 'J' }, (params) => {
    if (params[0] !== 2) return false;
    // A blank line added at the bottom for each row scrolls the whole screen off the top, in
    // order with the bytes around it; the erase itself follows as usual.
    const core = terminal._core;
    for (let i = 0; i < rows; ++i) core._bufferService.scroll(core._inputHandler._eraseAttrData());
    return false;
  });
}

function send(message) {
  process.stdout.write(JSON.stringify(message) + '\n');
}

terminal.onData((data) => send({ answer: Buffer.from(data, 'binary').toString('base64') }));
terminal.onBinary((data) => send({ answer: Buffer.from(data, 'binary').toString('base64') }));

// A colour as the tests write it: a palette number, 'd' for the terminal's default, 'x' for RGB.
function colour(cell, foreground) {
  if (foreground ? cell.isFgDefault() : cell.isBgDefault()) return 'd';
  if (foreground ? cell.isFgPalette() : cell.isBgPalette()) return foreground ? cell.getFgColor() : cell.getBgColor();
  return 'x';
}

function dump(id) {
  const buffer = terminal.buffer.active;
  const screen = [];
  for (let y = 0; y < rows; ++y) {
    const line = buffer.getLine(buffer.baseY + y);
    const cells = [];
    for (let x = 0; x < columns; ++x) {
      const cell = line.getCell(x);
      if (cell.getWidth() === 0) continue;  // the second half of a wide glyph
      cells.push([cell.getChars() || ' ', colour(cell, true), colour(cell, false)]);
    }
    screen.push(cells);
  }
  const scrollback = [];
  for (let y = 0; y < buffer.baseY; ++y) scrollback.push(buffer.getLine(y).translateToString(true));
  // The cursor's visibility is not in the public interface; the core service holds it.
  const core = terminal._core && terminal._core.coreService;
  const shown = core && typeof core.isCursorHidden === 'boolean' ? !core.isCursorHidden : true;
  send({ dump: id, screen, cursor: [buffer.cursorX, buffer.cursorY, shown ? 1 : 0], scrollback });
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [command, argument] = line.split(' ');
  if (command === 'write') terminal.write(Buffer.from(argument, 'base64'));
  // Answered once every byte written before it has been taken.
  else if (command === 'dump') terminal.write('', () => dump(argument));
});
