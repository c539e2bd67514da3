#!/usr/bin/env python3
"""Finds include circles between units under a source tree.

A unit is a header with its source file of the same name in the same folder
(`run/limits.h` and `run/limits.cpp`); a file without a partner is a unit on
its own. Unit A includes unit B when A's header or source includes B's
header ("folder/name.h"). A circle is a unit that reaches itself through
such includes, directly (A includes B, B includes A) or around a longer
path. Each circle is printed as "FAIL circle: a -> b -> ... -> a" and the
exit status is 1; otherwise "PASS" and 0.

    include_cycles.py SRC_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def unit_of(path):
    """'run/limits.cpp' -> 'run/limits'."""
    return os.path.splitext(path)[0]


def read_graph(src):
    """The units under `src` and, for each, the units it includes."""
    edges = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            unit = unit_of(os.path.relpath(path, src))
            targets = edges.setdefault(unit, set())
            with open(path, encoding="utf-8", errors="replace") as f:
                for header in INCLUDE.findall(f.read()):
                    if os.path.isfile(os.path.join(src, header)):
                        targets.add(unit_of(header))
    for unit, targets in edges.items():
        targets.discard(unit)  # a source including its own header
    return edges


def strongly_connected(edges):
    """Tarjan's components of the include graph, iteratively."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            unit, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                elif child in on_stack:
                    low[unit] = min(low[unit], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == unit:
                        break
                found.append(sorted(component))
    return found


def circle_through(start, members, edges):
    """A shortest path from `start` back to itself inside `members`."""
    previous = {start: None}
    queue = [start]
    for unit in queue:
        for child in sorted(edges.get(unit, ())):
            if child == start:
                path = [unit]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in members and child not in previous:
                previous[child] = unit
                queue.append(child)
    return [start, start]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: include_cycles.py SRC_DIR")
    src = sys.argv[1]
    edges = read_graph(src)
    circles = [c for c in strongly_connected(edges) if len(c) > 1]
    for component in circles:
        path = circle_through(component[0], set(component), edges)
        print("FAIL circle: " + " -> ".join(path) + "   (units in it: " + " ".join(component) + ")")
    if circles:
        return 1
    print("PASS no include circles among the %d units under %s" % (len(edges), src))
    return 0


if __name__ == "__main__":
    sys.exit(main())
