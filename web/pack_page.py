#!/usr/bin/python3
"""Makes the page's folder from the linked program and the page's sources (run by web/page.cmake).

    pack_page.py --program PROGRAM.js --wasm PROGRAM.wasm --source web/ --out build/web/page

The program's two files are named by their content's hash (quintoravela.<hash>.js and .wasm), so
that a page can only ever load the program it was built with, whatever a cache keeps. A served
page fetches them compressed with gzip (quintoravela.<hash>.js.gz and .wasm.gz: less than half the
bytes on a first visit, whatever the server compresses) and unpacks them itself; a page opened
from disk, where nothing can be fetched, loads the script as it is and the WebAssembly written as
a script (quintoravela.<hash>.wasm.js), and so does a browser that cannot unpack. index.html gets the page's script and the names; sw.js gets the
build's name and the list of files it keeps. Files of earlier builds are removed from the folder.
"""
import argparse
import base64
import gzip
import hashlib
import os
import re

# Named by content: the offline worker and the page know them by this pattern too.
PROGRAM_NAME = 'quintoravela.%s.%s'
PROGRAM_FILE = re.compile(r'^quintoravela\.[0-9a-f]{12}\.(js|js\.gz|wasm|wasm\.gz|wasm\.js)$')
COPIED = ('manifest.webmanifest', 'icon.svg')


def digest(*contents):
    hashed = hashlib.sha256()
    for content in contents:
        hashed.update(hashlib.sha256(content).digest())
    return hashed.hexdigest()[:12]


def packed(content):
    """gzip at its best, with no time in its header: the same build gives the same bytes."""
    return gzip.compress(content, compresslevel=9, mtime=0)


def compact_script(text):
    """The page's script without its comment lines, and without indentation where no template
    literal could span lines: a smaller first download, the same program."""
    lines = [line for line in text.split('\n') if not line.strip().startswith('//')]
    if '`' not in text:
        lines = [line.strip() for line in lines if line.strip()]
    return '\n'.join(lines)


def compact_page(html):
    """The page without the comments of its markup and style sheet."""
    html = re.sub(r'<!--.*?-->\n?', '', html, flags=re.S)
    start, end = html.find('<style>'), html.find('</style>')
    if start < 0 or end < start:
        return html
    style = re.sub(r'/\*.*?\*/', '', html[start:end], flags=re.S)
    style = '\n'.join(line.strip() for line in style.split('\n') if line.strip())
    return html[:start] + style + '\n' + html[end:]


def substitute(template, values):
    for name, value in values.items():
        template = template.replace('@%s@' % name, value)
    left = re.findall(r'@[A-Z_]+@', template)
    if left:
        raise SystemExit('pack_page.py: no value for %s' % ', '.join(sorted(set(left))))
    return template


def write(folder, name, content):
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(content)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program', required=True, help="emscripten's script of the program")
    parser.add_argument('--wasm', required=True, help="the program's WebAssembly")
    parser.add_argument('--source', required=True,
                        help='the folder of index.html, page.js, sw.js, the manifest and the icon')
    parser.add_argument('--out', required=True)
    options = parser.parse_args()

    def read(path):
        with open(path, 'rb') as source:
            return source.read()

    program, wasm = read(options.program), read(options.wasm)
    sources = {name: read(os.path.join(options.source, name)) for name in ('index.html', 'page.js', 'sw.js') + COPIED}
    names = {'PROGRAM_SCRIPT': PROGRAM_NAME % (digest(program), 'js')}
    names['PROGRAM_PACKED'] = names['PROGRAM_SCRIPT'] + '.gz'
    names['PROGRAM_WASM'] = PROGRAM_NAME % (digest(wasm), 'wasm.gz')
    names['PROGRAM_DISK'] = PROGRAM_NAME % (digest(wasm), 'wasm.js')
    # The build: everything a visitor is served, so that any change gives the worker a new list.
    names['BUILD'] = digest(program, wasm, *sources.values())
    script = substitute(compact_script(sources['page.js'].decode()), names)
    page = compact_page(sources['index.html'].decode()).replace('@PAGE_SCRIPT@', script)
    page = substitute(page, names)
    kept = ['./', names['PROGRAM_PACKED'], names['PROGRAM_WASM']] + list(COPIED)
    worker = substitute(sources['sw.js'].decode(), {'BUILD': names['BUILD'],
                                                    'FILES': ', '.join("'%s'" % name for name in kept)})

    os.makedirs(options.out, exist_ok=True)
    files = {'index.html': page.encode(), 'sw.js': worker.encode(), names['PROGRAM_SCRIPT']: program,
             names['PROGRAM_PACKED']: packed(program), names['PROGRAM_WASM']: packed(wasm),
             names['PROGRAM_DISK']: b'self.quintoravelaWasm = "' + base64.b64encode(wasm) + b'";\n'}
    files.update({name: sources[name] for name in COPIED})
    for name in os.listdir(options.out):
        if PROGRAM_FILE.match(name) and name not in files or name == 'quintoravela.js':
            os.remove(os.path.join(options.out, name))
    for name, content in files.items():
        write(options.out, name, content)
    return 0


if __name__ == '__main__':
    raise SystemExit(main())
