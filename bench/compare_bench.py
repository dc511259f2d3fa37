#!/usr/bin/env python3
"""Compares an organ_render_bench run against a saved baseline.

Usage: compare_bench.py BASELINE.json RUN.json

Both files are Google Benchmark JSON output, e.g. from
  taskset -c 3 organ_render_bench --benchmark_repetitions=7 \
      --benchmark_out=run.json --benchmark_out_format=json
Takes each scenario's median where the run has repetitions (its plain result otherwise) and
prints the real-time factor and ns per sample of both, and the speed-up.
"""

import json
import sys


def medians(path: str) -> dict:
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    out = {}
    for run in runs:
        name = run.get("run_name", run["name"])
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                out[name] = run
        elif name not in out:
            out[name] = run
    return out


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip())
        return 2
    base, run = medians(sys.argv[1]), medians(sys.argv[2])
    print(f"{'scenario':34} {'base x':>8} {'run x':>8} {'base ns':>8} {'run ns':>8} {'speed-up':>8}")
    for name, now in run.items():
        before = base.get(name)
        rt, ns = now["realtime_factor"], now["ns_per_sample"]
        if before is None:
            print(f"{name:34} {'-':>8} {rt:8.1f} {'-':>8} {ns:8.1f} {'-':>8}")
            continue
        speedup = before["ns_per_sample"] / ns
        print(f"{name:34} {before['realtime_factor']:8.1f} {rt:8.1f} "
              f"{before['ns_per_sample']:8.1f} {ns:8.1f} {speedup:7.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
