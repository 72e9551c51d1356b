#!/usr/bin/env python3
"""The longest function definitions of a source tree, by lines from the
signature to the closing brace.

    scripts/longest_functions.py [folder ...] [--most N]

A plain reader of braces, not a compiler: it knows comments, strings and
character literals, and takes a definition to be a '{' that follows a ')'
(with qualifiers or an initializer list between) outside any function.
"""
import argparse
import pathlib
import re

CONTROL = re.compile(r'\b(if|for|while|switch|catch|return|else|do)\s*(\(|$)')


def strip(text):
    """Blanks comments and literals, keeping the lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join('\n' if ch == '\n' else ' ' for ch in text[i:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def functions(path):
    text = strip(path.read_text())
    found = []
    depth = 0
    stack = []  # (is_function, start offset)
    for m in re.finditer(r'[{}]', text):
        if m.group() == '{':
            in_function = any(entry[0] for entry in stack)
            head = text[max(0, m.start() - 400):m.start()]
            head = head[max(head.rfind(';'), head.rfind('}'), head.rfind('{')) + 1:]
            # Preprocessor lines before the signature are not the function's.
            while head.lstrip().startswith('#'):
                head = head[head.index('\n', len(head) - len(head.lstrip())) + 1:] if '\n' in head.lstrip() else ''

            flat = ' '.join(head.split())
            is_fn = (not in_function and ')' in flat and '(' in flat
                     and not CONTROL.search(flat) and not flat.startswith(('namespace', 'struct', 'class', 'enum'))
                     and '=' not in flat.split('(')[0])
            start = m.start() - len(head) + (len(head) - len(head.lstrip()))
            stack.append((is_fn, start, flat))
        else:
            if not stack:
                continue
            is_fn, start, flat = stack.pop()
            if is_fn:
                first = text.count('\n', 0, start) + 1
                last = text.count('\n', 0, m.start()) + 1
                name = flat.split('(')[0].split()[-1] if flat.split('(')[0].split() else flat[:30]
                found.append((last - first + 1, f'{path}:{first}', name))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folders', nargs='*', default=['src'])
    parser.add_argument('--most', type=int, default=10)
    args = parser.parse_args()
    rows = []
    for folder in args.folders:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix in ('.cc', '.h'):
                rows += functions(path)
    rows.sort(key=lambda r: -r[0])
    for lines, where, name in rows[:args.most]:
        print(f'{lines:4d}  {name}  {where}')


if __name__ == '__main__':
    main()
