// The page around the program: draws the console's frames into #screen, queues the page's key
// presses, pastes and on-screen keyboard input for the program, and starts the program again
// after it ended. The program reads the queue through Module.page (src/platform/web/web_console.cpp).
(function () {
  'use strict';

  const consoleArea = document.getElementById('console');
  const screen = document.getElementById('screen');
  const cursor = document.getElementById('cursor');
  const typing = document.getElementById('typing');
  const endedOffer = document.querySelector('#ended > span');
  const again = document.getElementById('again');
  const lineHeight = 1.2; // em per row, as in the style sheet

  // --- The screen ---------------------------------------------------------------------------

  let columns = 80;
  let rows = 25;

  function blankRow() {
    const row = document.createElement('div');
    const run = document.createElement('span');
    run.dataset.attr = '7';
    run.className = 'f7 b0';
    run.textContent = ' '.repeat(columns);
    row.appendChild(run);
    return row;
  }

  function setSize(newColumns, newRows) {
    if (newColumns === columns && newRows === rows && screen.childElementCount === rows) return;
    columns = newColumns;
    rows = newRows;
    while (screen.childElementCount > rows) screen.lastElementChild.remove();
    while (screen.childElementCount < rows) screen.appendChild(blankRow());
    fit();
  }

  // runs: [attribute, text] pairs, one span each.
  function setRow(row, runs) {
    const spans = runs.map(([attribute, text]) => {
      const span = document.createElement('span');
      span.dataset.attr = String(attribute);
      span.className = 'f' + (attribute & 15) + ' b' + (attribute >> 4);
      span.textContent = text;
      return span;
    });
    screen.children[row].replaceChildren(...spans);
  }

  function setCursor(column, row, visible, size) {
    const height = lineHeight * Math.min(100, Math.max(1, size)) / 100;
    cursor.style.left = typing.style.left = column + 'ch';
    cursor.style.top = (row * lineHeight + lineHeight - height) + 'em';
    cursor.style.height = height + 'em';
    typing.style.top = row * lineHeight + 'em';
    cursor.hidden = !visible;
    cursor.dataset.column = String(column);
    cursor.dataset.row = String(row);
  }

  // The whole console fits the window, 80 columns wide even on a phone in portrait.
  function fit() {
    const probe = document.createElement('span');
    probe.style.fontSize = '100px';
    probe.textContent = '0'.repeat(10);
    consoleArea.appendChild(probe);
    const cellWidth = probe.getBoundingClientRect().width / 1000; // per pixel of font size
    probe.remove();
    const reserved = document.getElementById('ended').getBoundingClientRect().height + 16;
    // The layout viewport: a phone's window grows with content that overflows it.
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const size = Math.min(width / (columns * cellWidth), (height - reserved) / (rows * lineHeight));
    consoleArea.style.fontSize = Math.max(4, Math.floor(size * 10) / 10) + 'px';
  }

  // --- The queue of presses -----------------------------------------------------------------

  // Items: presses {code, key, modifiers}, or typed text {text, at} handed out one character at a time.
  let queue = [];
  let head = 0;
  let wake = null;

  function push(item) {
    queue.push(item);
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  function typedKey(key) {
    return {code: '', key: key, modifiers: 0};
  }

  function nextKey() {
    while (head < queue.length) {
      const item = queue[head];
      if (item.text === undefined) {
        ++head;
        return item;
      }
      if (item.at >= item.text.length) {
        ++head;
        continue;
      }
      const character = String.fromCodePoint(item.text.codePointAt(item.at));
      item.at += character.length;
      if (character === '\r' || character === '\n') {
        if (character === '\r' && item.text[item.at] === '\n') ++item.at; // CR LF is one Enter
        return typedKey('Enter');
      }
      return typedKey(character === '\t' ? 'Tab' : character);
    }
    queue = [];
    head = 0;
    return null;
  }

  function keyArrival() {
    if (head < queue.length) return Promise.resolve();
    return new Promise((resolve) => { wake = resolve; });
  }

  // --- Keys from the page -------------------------------------------------------------------

  // The modifier bits of a press, as src/platform/web/page_keys.h names them (page_shift …
  // page_num_lock): the two must agree bit for bit.
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState('AltGraph') ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
           (event.getModifierState('NumLock') ? 32 : 0);
  }

  function hasSelection() {
    const selection = document.getSelection();
    return selection !== null && !selection.isCollapsed;
  }

  // Keys the browser keeps: the system's own shortcuts, paste (its text comes as typed keys),
  // and copy while something on the screen is selected.
  function leftToBrowser(event) {
    if (event.metaKey) return true;
    const key = event.key.toLowerCase();
    if (event.ctrlKey && !event.altKey && key === 'v') return true;
    if (event.shiftKey && event.key === 'Insert') return true;
    return event.ctrlKey && (key === 'c' || event.key === 'Insert') && hasSelection();
  }

  window.addEventListener('keydown', (event) => {
    if (!running) {
      if (event.key === 'Enter') {
        event.preventDefault();
        start();
      }
      return;
    }
    // Input methods and dead keys deliver their text through the text field.
    if (event.isComposing || event.key === 'Process' || event.key === 'Unidentified' || event.key === 'Dead') return;
    if (leftToBrowser(event)) return;
    event.preventDefault();
    push({code: event.code, key: event.key, modifiers: modifiers(event)});
  }, true);

  window.addEventListener('paste', (event) => {
    event.preventDefault();
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (running && text) push({text: text, at: 0});
  }, true);

  // On-screen keyboards type into the text field: what it gains comes as typed keys, what it
  // loses as Backspace.
  let fieldText = '';
  let composing = false;
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => { composing = false; });
  typing.addEventListener('input', () => {
    const now = typing.value;
    let same = 0;
    while (same < fieldText.length && same < now.length && fieldText[same] === now[same]) ++same;
    if (running) {
      for (let lost = Array.from(fieldText.slice(same)).length; lost > 0; --lost) push(typedKey('Backspace'));
      if (now.length > same) push({text: now.slice(same), at: 0});
    }
    fieldText = now;
    if (!composing && fieldText.length > 64) typing.value = fieldText = '';
  });

  // A touch on the screen focuses the text field, which brings up the on-screen keyboard. Keys
  // need no focus otherwise: a focused field's blinking caret would cost processor time.
  consoleArea.addEventListener('click', (event) => {
    if (event.pointerType !== 'mouse' && !hasSelection()) typing.focus({preventScroll: true});
  });
  window.addEventListener('resize', fit);

  // --- Starting and ending ------------------------------------------------------------------

  let running = false;
  let compiled = null;

  // Compiled once; every start instantiates it anew.
  function compiledProgram() {
    if (!compiled) {
      compiled = fetch('quintoravela.wasm').then((response) => {
        if (!response.ok) throw new Error('quintoravela.wasm: ' + response.status);
        // Compiled while it arrives, unless the server does not call it WebAssembly.
        if (WebAssembly.compileStreaming && response.headers.get('Content-Type') === 'application/wasm') {
          return WebAssembly.compileStreaming(response);
        }
        return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
      });
    }
    return compiled;
  }

  function ended() {
    running = false;
    endedOffer.hidden = false;
  }

  function start() {
    running = true;
    queue = [];
    head = 0;
    wake = null;
    endedOffer.hidden = true;
    typing.value = fieldText = '';
    createQuintoravela({
      page: {nextKey, keyArrival, setSize, setRow, setCursor, ended,
             setTitle: (title) => { document.title = title; }},
      instantiateWasm(imports, receive) {
        compiledProgram()
            .then((program) => WebAssembly.instantiate(program, imports).then((instance) => receive(instance, program)))
            .catch((error) => { ended(); console.error(error); });
        return {};
      },
    });
  }

  // exit() ends the program by throwing its exit status out of the last resumed wait.
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  again.addEventListener('click', start);
  setSize(columns, rows);
  start();
})();
