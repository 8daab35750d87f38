#!/usr/bin/env python3
"""Prints the figures of one run (a results.jsonl written by the benchmarks) as one table.

Each figure with a target says whether this run met it; a ratio target ("<= 3x") is checked
against the ratio, a value target ("<= 1 s") against the value.

  bench/table.py build/bench/results.jsonl
"""

import json
import re
import sys


def verdict(f):
    target = f.get("target")
    if not target:
        return ""
    m = re.match(r"\s*(<=|>=)\s*([0-9.]+)\s*(x?)", target)
    if not m:
        return ""
    bound = float(m.group(2))
    measured = f.get("ratio") if m.group(3) == "x" else f.get("value")
    if measured is None:
        return ""
    ok = measured <= bound if m.group(1) == "<=" else measured >= bound
    return "met" if ok else "MISSED"


def main():
    rows = []
    with open(sys.argv[1]) as results:
        for line in results:
            line = line.strip()
            if line:
                rows.append(json.loads(line))
    print(f"{'figure':<62} {'value':>12} {'unit':<4} {'ratio':>8}  {'beside':<34} {'target':<10} result")
    for f in rows:
        ratio = f"{f['ratio']:.2f}x" if f.get("ratio") is not None else ""
        beside = f.get("reference") or ""
        print(f"{f['name'].strip()[:62]:<62} {f['value']:12.3f} {f['unit']:<4} {ratio:>8}  {beside[:34]:<34} "
              f"{(f.get('target') or ''):<10} {verdict(f)}")
    missed = [f["name"].strip() for f in rows if verdict(f) == "MISSED"]
    if missed:
        print("\nTargets missed in this run: " + "; ".join(missed))


if __name__ == "__main__":
    main()
