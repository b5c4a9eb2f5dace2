// The page around the program: loads it, draws the console's frames into #screen, queues the
// page's key presses, pastes and on-screen keyboard input for the program, tells screen readers
// what the program writes, and starts the program again after it ended or failed to load. The
// program reads the queue through Module.page (src/platform/web/web_console.cpp).
(function () {
  'use strict';

  // The program's files, named by their content (web/pack_page.py writes the names): this page
  // only ever runs the program of its own build.
  const PROGRAM = '@PROGRAM_SCRIPT@';
  const PROGRAM_PACKED = '@PROGRAM_PACKED@'; // the same compressed with gzip
  const PROGRAM_WASM = '@PROGRAM_WASM@'; // compressed with gzip
  const PROGRAM_DISK = '@PROGRAM_DISK@'; // the WebAssembly as a script, for the page opened from disk
  const BUILD = '@BUILD@';
  const page = document.querySelector('main');
  const consoleArea = document.getElementById('console');
  const screen = document.getElementById('screen');
  const cursor = document.getElementById('cursor');
  const typing = document.getElementById('typing');
  const spoken = document.getElementById('spoken');
  const typed = document.getElementById('typed');
  const endedOffer = document.querySelector('#ended > span');
  const why = document.getElementById('why');
  const again = document.getElementById('again');
  const lineHeight = 1.2; // em per row, as in the style sheet
  const stepsPanel = document.getElementById('steps');

  // --- The screen ---------------------------------------------------------------------------

  let columns = 80;
  let rows = 25;
  let rowTexts = [];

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
    rowTexts = Array.from(screen.children, (row) => row.textContent.trimEnd());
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
    rowTexts[row] = runs.map(([, text]) => text).join('').trimEnd();
    frameChanged();
  }

  let cursorRow = 0;

  function setCursor(column, row, visible, size) {
    const height = lineHeight * Math.min(100, Math.max(1, size)) / 100;
    cursor.style.left = typing.style.left = column + 'ch';
    cursor.style.top = (row * lineHeight + lineHeight - height) + 'em';
    cursor.style.height = height + 'em';
    typing.style.top = row * lineHeight + 'em';
    cursor.hidden = !visible;
    cursor.dataset.column = String(column);
    cursor.dataset.row = String(row);
    cursorRow = row;
    frameChanged();
  }

  // The smallest text: on a touch screen the 80 columns scroll sideways rather than shrink below
  // what a phone can show readably; elsewhere they shrink further to fit a narrow window, but never
  // below 8 px times the zoom: zooming in (which raises the device pixel ratio) is asking for
  // larger text, and from 200% on the console keeps the page's usual size and scrolls instead.
  const touchScreen = window.matchMedia('(pointer: coarse)');

  // The console as large as the page's usual text at most (so that zooming in enlarges it, as on
  // any page) and small enough for the window, down to the smallest text. Fonts advance by whole
  // pixels in some engines, so the size is checked against the width laid out at that size: the
  // console's whole width, which its box clips where the columns scroll.
  function fit() {
    const view = document.documentElement;
    const largest = parseFloat(getComputedStyle(view).fontSize) || 16;
    const smallest = Math.min(largest, touchScreen.matches ? 12 : 8 * (window.devicePixelRatio || 1));
    // The console's size is its own: the steps' panel goes beside it or below it, where there is room.
    const panelShown = !stepsPanel.hidden;
    stepsPanel.hidden = true;
    let size = largest;
    for (let tries = 0; tries < 10; ++tries) {
      consoleArea.style.fontSize = size + 'px';
      const whole = page.getBoundingClientRect();
      const box = consoleArea.getBoundingClientRect();
      const scale = Math.min((view.clientWidth - (whole.width - box.width)) / consoleArea.scrollWidth,
                             (view.clientHeight - (whole.height - box.height)) / box.height);
      if (scale >= 1 || size <= smallest) break;
      size = Math.max(smallest, Math.floor(size * Math.min(scale, 0.99) * 10) / 10);
    }
    stepsPanel.hidden = !panelShown;
    followCursor();
  }

  // The cursor's cell stays in view when the console is larger than the window.
  function followCursor() {
    typing.scrollIntoView({block: 'nearest', inline: 'nearest'});
  }

  // --- What a screen reader hears -------------------------------------------------------------

  // After each frame the lines the program wrote go to the log, once each: a line is the rows it
  // wraps over (a row filled to its last column goes on in the next one). Not the line being
  // edited (the cursor stayed in it; it is the line being typed), not a line that only moved (the
  // screen scrolled, and its start may have gone), not a rule or a blank line. The program shows
  // the page each screen that a clear would wipe unseen, so lines typed ahead are heard too.
  let frameQueued = false;
  let spokenLines = [];
  let spokenCursorRow = -1;
  const wordy = /[\p{L}\p{N}]/u;
  const longestLog = 200;

  // The screen's lines: [first row, last row, text].
  function screenLines() {
    const lines = [];
    for (let row = 0; row < rowTexts.length; ++row) {
      const last = lines[lines.length - 1];
      if (last && rowTexts[row - 1].length >= columns) {
        last[1] = row;
        last[2] += rowTexts[row];
      } else {
        lines.push([row, row, rowTexts[row]]);
      }
    }
    return lines;
  }

  function frameChanged() {
    if (frameQueued) return;
    frameQueued = true;
    queueMicrotask(() => { if (frameQueued) frameShown(); });
  }

  function frameShown() {
    frameQueued = false;
    const lines = screenLines();
    const before = new Set(spokenLines);
    // Only a line at the top can have lost its start.
    const moved = (text, first) => before.has(text) ||
        (first === 0 && spokenLines.some((line) => line.length > text.length && line.endsWith(text)));
    for (const [first, last, text] of lines) {
      if (!wordy.test(text) || moved(text, first)) continue;
      if (cursorRow >= first && cursorRow <= last && spokenCursorRow >= first && spokenCursorRow <= last) continue;
      const line = document.createElement('p');
      line.textContent = text;
      spoken.appendChild(line);
    }
    while (spoken.childElementCount > longestLog) spoken.firstElementChild.remove();
    spokenLines = lines.map(([, , text]) => text);
    spokenCursorRow = cursorRow;
    const typing = lines.find(([first, last]) => cursorRow >= first && cursorRow <= last);
    typed.textContent = typing ? typing[2] : '';
    followCursor();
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

  let waitedOnce = false;

  function keyArrival() {
    if (!waitedOnce) {
      waitedOnce = true;
      performance.mark('quintoravela-first-wait'); // the program is ready: for anyone measuring the page
    }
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

  // The keys go to the program while the console has the focus (or nothing has).
  function consoleFocused() {
    const active = document.activeElement;
    return !active || active === document.body || consoleArea.contains(active);
  }

  // Function keys the browser acts on: find next (F3), the address bar (F6), caret browsing
  // (F7), the menu bar (F10), full screen (F11).
  const BROWSER_FUNCTION_KEYS = new Set(['F3', 'F6', 'F7', 'F10', 'F11']);

  // Keys the browser keeps: those the program has no use for. The program reads characters,
  // Enter, Backspace and Esc at its prompts, and any key at its key wait, where every key it gets
  // does the same as a character: so the keys with Ctrl, Alt or the system key (print, save,
  // history, find, zoom, the hard reload…), Tab (it leaves the console), Shift with a function
  // key (the hard reload Shift+F5, find previous) and the browser's function keys stay the
  // browser's. Ctrl+R stays the program's, as F5: a reload by mistake would wipe the results (the
  // hard reloads reach the browser). AltGr (Ctrl+Alt on some systems) and the Option key of a Mac
  // type characters: they stay the program's. A paste comes as its own event, as typed keys.
  function leftToBrowser(event) {
    if (event.metaKey) return true;
    const key = event.key;
    const character = Array.from(key).length === 1;
    if (event.getModifierState('AltGraph') || (event.ctrlKey && event.altKey)) return false;
    if (event.ctrlKey) return !(key.toLowerCase() === 'r' && !event.shiftKey);
    if (event.altKey) return !(character && key.codePointAt(0) > 0x7F);
    if (key === 'Tab' || BROWSER_FUNCTION_KEYS.has(key)) return true;
    return event.shiftKey && (/^F\d+$/.test(key) || key === 'Insert');
  }

  window.addEventListener('keydown', (event) => {
    if (!consoleFocused()) return;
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
    if (!consoleFocused()) return;
    event.preventDefault();
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (running && text) push({text: text, at: 0});
  }, true);

  // Whether a character that arrives as text gives the program a key (the running program knows).
  function typesSomething(character) {
    const types = program && program._page_character_types;
    return !types || types(character.codePointAt(0)) !== 0;
  }

  // On-screen keyboards type into the text field: what it gains comes as typed keys, what it
  // loses as Backspace, for the characters that typed something (an input method's composed
  // text that the console cannot show typed nothing, and erasing it must erase nothing).
  let fieldText = '';
  let composing = false;
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => { composing = false; });
  typing.addEventListener('input', () => {
    const now = typing.value;
    let same = 0;
    while (same < fieldText.length && same < now.length && fieldText[same] === now[same]) ++same;
    if (running) {
      for (const lost of Array.from(fieldText.slice(same))) {
        if (typesSomething(lost)) push(typedKey('Backspace'));
      }
      if (now.length > same) push({text: now.slice(same), at: 0});
    }
    fieldText = now;
    if (!composing && fieldText.length > 64) typing.value = fieldText = '';
  });

  // A click anywhere on the page gives the console the keys; a touch also focuses the text field,
  // which brings up the on-screen keyboard. A mouse leaves the field alone: a focused field's
  // blinking caret would cost processor time.
  let pointerType = 'mouse';
  window.addEventListener('pointerdown', (event) => { pointerType = event.pointerType; }, true);
  document.addEventListener('click', (event) => {
    if (event.target.closest('button, a, input, select') || hasSelection()) return;
    if (pointerType === 'mouse') consoleArea.focus({preventScroll: true});
    else typing.focus({preventScroll: true});
  });
  // The key bar's keys come as presses of their key. A tap leaves the focus where it was, so the
  // on-screen keyboard stays up; a keyboard or a screen reader presses the button itself.
  const keyBar = document.getElementById('keys');
  keyBar.addEventListener('pointerdown', (event) => {
    if (event.target.closest('button')) event.preventDefault();
  });
  keyBar.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (button && running) push({code: button.dataset.key, key: button.dataset.key, modifiers: 0});
  });
  window.addEventListener('resize', fit);
  touchScreen.addEventListener('change', fit);

  // --- I passaggi ------------------------------------------------------------------------------

  // The switch "Mostra i passaggi": remembered in this browser, and on for an address with ?passi
  // (a link a teacher shares). While it is on the program writes each pass's steps in the console,
  // from the next results on, and hands the page the same steps typeset (setSteps), which the
  // panel shows at once for the last pass. A screen reader hears the panel's arrival once per pass,
  // in a few words: the steps themselves are the console's lines in the log.
  const STEPS_KEY = 'quintoravela-passi';
  const stepsSwitch = document.getElementById('show-steps');
  const stepsHeading = document.getElementById('steps-heading');
  const stepsText = document.getElementById('steps-text');
  const stepsSaid = document.getElementById('steps-said');
  const linkAsks = new URLSearchParams(location.search).has('passi');
  let showSteps = linkAsks;
  let stepsHeld = false; // the panel holds a pass's steps

  function remembered() {
    try {
      return localStorage.getItem(STEPS_KEY) === '1';
    } catch (error) {
      return false; // storage refused (a private window, a page from disk in some browsers)
    }
  }

  function remember(on) {
    try {
      localStorage.setItem(STEPS_KEY, on ? '1' : '0');
    } catch (error) {
      // not remembered: the switch still works for this visit
    }
  }

  function stepsShown(on) {
    showSteps = on;
    stepsSwitch.setAttribute('aria-pressed', String(on));
    stepsPanel.hidden = !on;
    if (on && !stepsHeld) {
      stepsHeading.textContent = 'I passaggi';
      const note = document.createElement('p');
      note.textContent = 'Compaiono qui con i risultati del prossimo trinomio.';
      stepsText.replaceChildren(note);
    }
    if (program) program._page_show_steps(on ? 1 : 0);
  }

  // title: the steps' first line as text ("I passaggi per 6x²+5x+1"); fragment: HTML and MathML,
  // one <p> per paragraph, the first one the title, which becomes the panel's heading.
  function setSteps(title, fragment) {
    stepsText.innerHTML = fragment;
    const first = stepsText.firstElementChild;
    if (first) {
      stepsHeading.replaceChildren(...first.childNodes);
      first.remove();
    }
    stepsHeld = true;
    stepsSaid.textContent = title.replace(/^I passaggi/, 'Passaggi').replace(/\s+/g, ' ');
  }

  stepsSwitch.addEventListener('click', () => {
    const on = !showSteps;
    remember(on);
    // The address no longer overrules the switch: a reload keeps what was chosen.
    if (linkAsks && !on) history.replaceState(history.state, '', location.pathname + location.hash);
    stepsShown(on);
  });

  // --- Loading, starting and ending -----------------------------------------------------------

  let running = false;
  let program = null; // the running program's module, once it is ready
  let loading = null; // the program's factory and compiled WebAssembly being loaded

  // A download of the program that failed, in words for the page.
  class NotLoaded extends Error {}

  // Served, the program's files are fetched compressed, so that a failure can say why; from disk
  // only script elements can read them (fetch cannot read file: addresses in every browser), and so
  // does a browser that cannot unpack them (it gets the larger files the disk has).
  const served = location.protocol !== 'file:';
  const packed = served && typeof DecompressionStream === 'function';
  const loadingNote = document.getElementById('loading');
  const progress = document.getElementById('progress');

  // The first download of each file was started by the page's head; a retry starts another.
  function download(file) {
    const early = self.quintoravelaDownloads && self.quintoravelaDownloads[file];
    if (early) delete self.quintoravelaDownloads[file];
    return (early || fetch(file)).then((response) => {
      if (!response.ok) throw new NotLoaded('il server risponde ' + response.status + ' ' + response.statusText + '.');
      keepForOffline(file, response.clone());
      return response;
    }, () => {
      throw new NotLoaded(navigator.onLine === false ? 'non c’è connessione.' : 'il server non risponde.');
    });
  }

  function interrupted(error) {
    throw error instanceof WebAssembly.CompileError ? new NotLoaded(PROGRAM_WASM + ' non contiene il programma.')
                                                    : new NotLoaded('lo scaricamento si è interrotto.');
  }

  // Resolves with what the script defines (read by defines()).
  function runScript(script, file, defines) {
    return new Promise((resolve, reject) => {
      const defined = () => {
        const value = defines();
        if (value) resolve(value);
        else reject(new NotLoaded(file + ' non contiene il programma.'));
      };
      if (script.src) {
        script.onload = defined;
        script.onerror = () => {
          script.remove();
          reject(new NotLoaded('manca il file ' + file + ' accanto a questa pagina.'));
        };
        document.body.appendChild(script);
      } else {
        document.body.appendChild(script); // runs now
        defined();
      }
    });
  }

  function fromDisk(file, defines) {
    const script = document.createElement('script');
    script.src = file;
    return runScript(script, file, defines);
  }

  // A compressed file's content as it arrives; a server that says it sent it compressed had the
  // browser unpack it already.
  function unpacked(response, body) {
    if (/gzip/.test(response.headers.get('Content-Encoding') || '')) return body;
    return body.pipeThrough(new DecompressionStream('gzip'));
  }

  // emscripten's factory of the program.
  function programScript() {
    const factory = () => typeof createQuintoravela === 'function' && createQuintoravela;
    if (factory()) return Promise.resolve(factory());
    if (!packed) return fromDisk(PROGRAM, factory);
    return download(PROGRAM_PACKED).then((response) => new Response(unpacked(response, response.body)).text()
        .catch(interrupted)).then((text) => {
      const script = document.createElement('script');
      script.textContent = text;
      return runScript(script, PROGRAM, factory);
    });
  }

  // The WebAssembly, compiled while it arrives, its arrival shown by the progress bar.
  function compiledProgram() {
    if (!packed) {
      return fromDisk(PROGRAM_DISK, () => self.quintoravelaWasm)
          .then((text) => WebAssembly.compile(Uint8Array.from(atob(text), (character) => character.charCodeAt(0))));
    }
    return download(PROGRAM_WASM).then((response) => {
      const total = Number(response.headers.get('Content-Length')) || 0;
      let received = 0;
      const counted = response.body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          received += chunk.byteLength;
          if (total) progress.value = Math.min(1, received / total);
          controller.enqueue(chunk);
        },
      }));
      return WebAssembly.compileStreaming(new Response(unpacked(response, counted),
                                                       {headers: {'Content-Type': 'application/wasm'}}));
    }).catch((error) => { throw error instanceof NotLoaded ? error : interrupted(error); });
  }

  // The program's factory and its compiled WebAssembly, both kept for every new start; a failed
  // download is tried again at the next start.
  function programFactory() {
    if (!loading) {
      loadingNote.hidden = false;
      progress.removeAttribute('value');
      loading = Promise.all([programScript(), compiledProgram()]);
      loading.catch(() => { loading = null; });
    }
    return loading;
  }

  // emscripten's hook: the instance made from the page's own compiled WebAssembly.
  function instantiate(compiled) {
    return (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)).catch(failed);
      return {};
    };
  }

  function offer(text, button) {
    why.textContent = text;
    again.textContent = button;
    endedOffer.hidden = false;
  }

  function ended() {
    running = false;
    program = null;
    offer('Programma terminato.', 'Ricomincia');
  }

  function failed(error) {
    running = false;
    program = null;
    loadingNote.hidden = true;
    console.error(error);
    offer((error instanceof NotLoaded ? 'Non riesco a scaricare il programma: ' : 'Il programma non è partito: ') +
          error.message, 'Riprova');
  }

  function start() {
    running = true;
    program = null;
    queue = [];
    head = 0;
    wake = null;
    endedOffer.hidden = true;
    typing.value = fieldText = '';
    if (!consoleArea.contains(document.activeElement)) consoleArea.focus({preventScroll: true});
    const pageSide = {nextKey, keyArrival, setSize, setRow, setCursor, frameShown, ended, setSteps,
                      showsSteps: () => showSteps, setTitle: (title) => { document.title = title; }};
    programFactory()
        .then(([create, compiled]) => create({page: pageSide, instantiateWasm: instantiate(compiled)}))
        .then((module) => {
          loadingNote.hidden = true;
          if (running) {
            program = module;
            program._page_show_steps(showSteps ? 1 : 0); // a switch turned while it started
          }
          keepPage();
        })
        .catch(failed);
  }

  again.addEventListener('click', start);

  // After one visit the page works without a connection, and can be installed: sw.js keeps this
  // build's files. On the first visit the page hands it the program as downloaded (nothing is
  // downloaded twice), once the program runs (the first prompt waits for nothing else).
  const workers = 'serviceWorker' in navigator && 'caches' in window ? navigator.serviceWorker : null;
  const hadWorker = workers !== null && workers.controller !== null;
  const kept = [];
  let registered = false;
  const updateOffer = document.querySelector('#update > span');

  function keepForOffline(file, response) {
    if (!workers || hadWorker) return;
    kept.push(Promise.resolve().then(() => caches.open('quintoravela-' + BUILD)) // a private window may refuse it
        .then((store) => store.put(file, response)));
  }

  function keepPage() {
    if (!served || !workers || registered) return;
    registered = true;
    Promise.all(kept)
        .then(() => workers.register('sw.js', {updateViaCache: 'none'}))
        .then(watchForUpdates)
        .catch((error) => console.warn('not kept for use offline:', error));
  }

  // A newer build, once installed, takes over (this page has its own program in memory), and the
  // page offers to reload into it; the next load is the new build.
  function watchForUpdates(registration) {
    const takeOver = (worker) => {
      if (!worker) return;
      const ask = () => { if (worker.state === 'installed') worker.postMessage('take over'); };
      worker.addEventListener('statechange', ask);
      ask();
    };
    takeOver(registration.waiting || registration.installing);
    registration.addEventListener('updatefound', () => takeOver(registration.installing));
    workers.addEventListener('controllerchange', () => { if (hadWorker) updateOffer.hidden = false; });
  }

  document.getElementById('reload').addEventListener('click', () => location.reload());

  stepsShown(showSteps || remembered());
  setSize(columns, rows);
  start();
})();
