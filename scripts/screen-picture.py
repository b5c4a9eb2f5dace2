#!/usr/bin/python3
"""Draws the README's picture: the real program's 80x25 screen after a worked example, as SVG.

    scripts/screen-picture.py --program build/release/src/quintoravela --output doc/screen.svg
    scripts/screen-picture.py --program build/debug/src/quintoravela --check doc/screen.svg

The program runs in a tmux pane through the end-to-end harness (tests/e2e/e2e.py), the
coefficients are typed, and the screen is taken once it equals the harness's expected screen for
that case (tests/e2e/screens/), text and colours. Every cell is then drawn in its own colours, so
the picture is what the program shows. --check compares with a picture already made (exit 1 when
they differ, 77 without tmux).
"""
import argparse
import os
import shutil
import sys
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
import e2e  # noqa: E402

CASE = 'worked_1_-5_6'
TITLE = 'Quintoravela'

# The console's 16 colours (blue 1, green 2, red 4, bright 8) as a PC text screen shows them.
PALETTE = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
           '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff']
CELL_WIDTH, CELL_HEIGHT, FONT_SIZE = 10, 20, 16
MARGIN, TITLE_BAR = 12, 28


def capture():
    """The screen of the case, once it is exactly the expected one."""
    pane = e2e.Pane(PROGRAM)
    try:
        e2e.enter_trinomial(pane, *e2e.WORKED[CASE])
        return e2e.expect_screen(pane, CASE)
    finally:
        pane.close()


def colour(value, fallback):
    return PALETTE[value] if isinstance(value, int) else PALETTE[fallback]


def runs(cells):
    """Cells of one row as (first column, text, foreground, background), one per colour change."""
    found = []
    for column, (character, foreground, background) in enumerate(cells):
        if found and found[-1][2:] == [foreground, background]:
            found[-1][1] += character
        else:
            found.append([column, character, foreground, background])
    return found


def svg(screen):
    width = e2e.COLUMNS * CELL_WIDTH + 2 * MARGIN
    height = e2e.ROWS * CELL_HEIGHT + 2 * MARGIN + TITLE_BAR
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'role="img" aria-label="%s: %s">' % (width, height, width, height, TITLE,
                                                 escape(' / '.join(t for t in screen.texts() if t))),
           '<rect width="%d" height="%d" rx="8" fill="#2b2b2b"/>' % (width, height),
           '<text x="%d" y="19" fill="#d0d0d0" font-family="sans-serif" font-size="13" text-anchor="middle">%s</text>'
           % (width // 2, TITLE),
           '<rect x="%d" y="%d" width="%d" height="%d" fill="#000000"/>'
           % (MARGIN, TITLE_BAR + MARGIN - 2, e2e.COLUMNS * CELL_WIDTH, e2e.ROWS * CELL_HEIGHT + 4),
           '<g font-family="DejaVu Sans Mono, Consolas, Menlo, monospace" font-size="%d" xml:space="preserve">' % FONT_SIZE]
    for row, cells in enumerate(screen.rows):
        top = TITLE_BAR + MARGIN + row * CELL_HEIGHT
        for column, text, foreground, background in runs(cells):
            left = MARGIN + column * CELL_WIDTH
            if colour(background, 0) != PALETTE[0]:
                out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                           % (left, top, len(text) * CELL_WIDTH, CELL_HEIGHT, colour(background, 0)))
            shown = text.rstrip(' ')
            if shown:
                # textLength keeps every glyph in its cell whatever the font's own advance.
                out.append('<text x="%d" y="%d" fill="%s" textLength="%d" lengthAdjust="spacingAndGlyphs">%s</text>'
                           % (left, top + 15, colour(foreground, 7), len(shown) * CELL_WIDTH, escape(shown)))
    out += ['</g>', '</svg>']
    return '\n'.join(out) + '\n'


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program', required=True, help='the command line that starts the program')
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument('--output', help='where to write the picture')
    target.add_argument('--check', help='a picture to compare with')
    options = parser.parse_args()
    if shutil.which('tmux') is None:
        print('tmux is missing: no screen to draw')
        return 77
    PROGRAM = options.program
    try:
        picture = svg(capture())
    except e2e.Failure as failure:
        print('the screen did not come out as expected: %s' % failure)
        return 1
    if options.output:
        with open(options.output, 'w', encoding='utf-8') as f:
            f.write(picture)
        return 0
    with open(options.check, encoding='utf-8') as f:
        if f.read() == picture:
            return 0
    print('%s is not what the program draws now: make it again with scripts/screen-picture.py --output' % options.check)
    return 1


if __name__ == '__main__':
    sys.exit(main())
