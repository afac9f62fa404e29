#!/usr/bin/python3
"""Fails on an include circle among the program's C++ files, and names it.

A header and its source (title_bar.h and title_bar.cpp) count as one unit: the unit's
interface and its implementation. A circle is a unit that, following `#include "..."`
lines, reaches itself again through another unit. A front end's files are meant to form
layers (the window-system hooks' installer on top, the hooks below it, small leaf headers at
the bottom), and a circle is the first sign that a question has landed in the wrong file.

One circle is there by design and allowed: the game and its route finder (core/game and
core/route), since the route finder reports the trapped outcome through the game.

Usage: include_circles.py SOURCE_DIR   (the program's src/ folder)
"""
import os
import re
import sys

# Each allowed circle, as the set of its units (paths under SOURCE_DIR without extension).
ALLOWED = [{"core/game", "core/route"}]

SUFFIXES = (".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def unit_of(path, root):
    return os.path.splitext(os.path.relpath(path, root))[0].replace(os.sep, "/")


def include_graph(root):
    """Units and, for each, the units its files include (itself left out)."""
    files = []
    for folder, _, names in os.walk(root):
        files += [os.path.join(folder, name) for name in names if name.endswith(SUFFIXES)]
    known = {os.path.normpath(path) for path in files}
    graph = {unit_of(path, root): set() for path in files}
    for path in files:
        unit = unit_of(path, root)
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        for name in INCLUDE.findall(text):
            # As the compiler looks: beside the including file first, then from SOURCE_DIR.
            for candidate in (os.path.join(os.path.dirname(path), name), os.path.join(root, name)):
                candidate = os.path.normpath(candidate)
                if candidate in known:
                    target = unit_of(candidate, root)
                    if target != unit:
                        graph[unit].add(target)
                    break
    return graph


def strongly_connected(graph):
    """The graph's strongly connected components (Tarjan's algorithm, without recursion)."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.add(member)
                    if member == node:
                        break
                components.append(component)
    return components


def one_circle(graph, component):
    """A shortest circle through the component's first unit, as a list of units."""
    start = min(component)
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for successor in sorted(graph[node] & component):
            if successor == start:
                return paths[node] + [start]
            if successor not in paths:
                paths[successor] = paths[node] + [successor]
                queue.append(successor)
    return [start]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    graph = include_graph(root)
    if not graph:
        sys.exit("include_circles: no C++ files under " + root)
    faults = []
    for component in strongly_connected(graph):
        if len(component) < 2 or component in ALLOWED:
            continue
        circle = one_circle(graph, component)
        faults.append("include circle: " + " -> ".join(circle)
                      + ("" if len(component) == len(circle) - 1 else
                         " (and with them: " + ", ".join(sorted(component - set(circle))) + ")"))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        sys.exit(1)
    print("no include circle among %d units (allowed: %s)" % (
        len(graph), "; ".join(" <-> ".join(sorted(pair)) for pair in ALLOWED)))


if __name__ == "__main__":
    main()
