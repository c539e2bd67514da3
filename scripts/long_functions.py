#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit and the source files longer
than another, for the house rule that every function reads in one screen.

    long_functions.py [--function-lines N] [--file-lines N] PATH...

PATH is a file or a folder (searched for .h, .hpp, .cpp and .cc files).
A function's length runs from the first line of its declaration to its
closing brace. The scan strips comments, string and character literals,
then matches braces: a brace at namespace or class level that follows a
parameter list opens a function; braces inside a function (blocks,
lambdas, initializers) belong to it. Prints one line per finding,
"path:line: function NAME: N lines" or "path: file: N lines", longest
first within each kind, and exits 0 whatever it finds: it measures, it
does not judge.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')
CONTROL = re.compile(r'\b(if|for|while|switch|catch|do|else|try)\s*$')
TYPE_SCOPE = re.compile(r'\b(class|struct|union|enum|namespace)\b')


def strip(text):
    """The text with comments and literals blanked, newlines kept."""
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
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ')' + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def function_name(header):
    """The name before the parameter list of a declaration."""
    # Drop a trailing initializer list and qualifiers: keep up to the
    # parenthesis that closes the parameters.
    depth = 0
    for k, ch in enumerate(header):
        if ch == '(':
            if depth == 0:
                m = re.search(r'([~\w:<>=!+\-*/&|\[\]]+)\s*$', header[:k])
                return m.group(1) if m else '?'
            depth += 1
    return '?'


def opens_function(header):
    h = header.strip()
    if not h or '(' not in h:
        return False
    if TYPE_SCOPE.search(h.split('(')[0]):
        return False
    if CONTROL.search(h.split('(')[0].strip()):
        return False
    if h.endswith('=') or re.search(r'=\s*$', h):
        return False
    # A declaration ends with its parameters, qualifiers, a trailing return
    # type or a constructor's initializer list.
    return bool(re.search(r'\)\s*(const|noexcept|override|final|mutable|&|&&|->[^;{}]*|:[^;{}]*|\s)*$', h)
                or re.search(r'\)\s*:\s', h))


def scan(path, limit):
    text = open(path, encoding='utf-8', errors='replace').read()
    code = strip(text)
    line_of = [0] * (len(code) + 1)
    line = 1
    for k, ch in enumerate(code):
        line_of[k] = line
        if ch == '\n':
            line += 1
    line_of[len(code)] = line
    findings = []
    stack = []   # kinds of the open braces: 'scope', 'function', 'block'
    start = 0    # where the current declaration's text begins
    function_start = None
    for k, ch in enumerate(code):
        if ch == '{':
            inside = any(kind == 'function' for kind, _, _ in stack)
            if inside:
                stack.append(('block', None, None))
            else:
                header = code[start:k]
                if opens_function(header):
                    first = start + len(header) - len(header.lstrip())
                    stack.append(('function', line_of[first], function_name(header.strip())))
                else:
                    stack.append(('scope', None, None))
            start = k + 1
        elif ch == '}':
            if stack:
                kind, first_line, name = stack.pop()
                if kind == 'function':
                    length = line_of[k] - first_line + 1
                    if length > limit:
                        findings.append((length, path, first_line, name))
            start = k + 1
        elif ch == ';':
            if not any(kind == 'function' for kind, _, _ in stack):
                start = k + 1
        elif ch == '#' and (k == 0 or code[k - 1] == '\n'):
            # A preprocessor line is no part of a declaration.
            end = code.find('\n', k)
            if not any(kind == 'function' for kind, _, _ in stack):
                start = len(code) if end < 0 else end + 1
    return findings, text.count('\n')


def sources(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d != 'build')
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--function-lines', type=int, default=60)
    parser.add_argument('--file-lines', type=int, default=800)
    parser.add_argument('paths', nargs='+')
    args = parser.parse_args()
    functions, files = [], []
    for path in sources(args.paths):
        found, lines = scan(path, args.function_lines)
        functions.extend(found)
        if lines > args.file_lines:
            files.append((lines, path))
    for length, path, line, name in sorted(functions, key=lambda f: (-f[0], f[1], f[2])):
        print(f'{path}:{line}: function {name}: {length} lines')
    for lines, path in sorted(files, key=lambda f: (-f[0], f[1])):
        print(f'{path}: file: {lines} lines')
    print(f'{len(functions)} functions over {args.function_lines} lines, '
          f'{len(files)} files over {args.file_lines} lines', file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main())
