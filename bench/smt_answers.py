#!/usr/bin/env python3
"""Reads a solver's answers to a file that kestrel-check --smtlib wrote
(z3 or cvc5 output: the echo naming each obligation, then its answer) and
says whether every obligation got the answer that means it holds.

    smt_answers.py FILE ANSWERS   prints "ok N" (exit 0), or the first
                                  obligation answered otherwise, or a count
                                  of answers other than FILE's number of
                                  check-sat commands (exit 1)

An echo reads 'obligation K (holds when unsat|sat): ...' (cvc5 prints it in
double quotes); every line that follows it up to the next echo is its
answer. A missing answer, an 'unknown' or an error counts as not holding."""
import re
import sys

ECHO = re.compile(r'^"?obligation (\d+) \(holds when (sat|unsat)\): (.*?)"?$')


def check(lines):
    pending = None  # (number, expected, name, answers)
    results = []
    for line in lines:
        line = line.strip()
        m = ECHO.match(line)
        if m:
            if pending:
                results.append(pending)
            pending = (int(m.group(1)), m.group(2), m.group(3), [])
        elif pending and line:
            pending[3].append(line)
        elif line:
            return None, "output before the first obligation: " + line
    if pending:
        results.append(pending)
    for number, expected, name, answers in results:
        if answers != [expected]:
            got = " ".join(answers) or "no answer"
            return None, f"obligation {number} ({name}): {got}, expected {expected}"
    return len(results), None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        asked = sum(1 for line in f if line.strip() == "(check-sat)")
    with open(sys.argv[2], encoding="utf-8", errors="replace") as f:
        n, why = check(f.readlines())
    if not why and n != asked:
        why = f"{n} answers to {asked} obligations"
    if why:
        print(why)
        return 1
    print(f"ok {n}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
