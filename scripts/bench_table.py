#!/usr/bin/env python3
"""One table of every benchmark goal, read from Google Benchmark JSON files (`--benchmark_out=F.json`).

    scripts/bench_table.py build/bench/results/*.json

The convention every benchmark binary follows (Google Benchmark or not):

  * A benchmark with a goal sets its label (`state.SetLabel(...)`) to

        goal: FIGURE OP VALUE [vs BASELINE]

    FIGURE   `time`  CPU time per iteration
             `wall`  real (wall-clock) time per iteration, for runs that wait on other processes or threads
             `rate`  bytes_per_second, or items_per_second when no bytes are counted
             NAME    any user counter the benchmark reports (`state.counters["NAME"]`)
    OP       `<=` or `>=`
    VALUE    a number; `3x` or `40%` when it is a ratio to BASELINE (or a ratio the benchmark computed
             itself as a counter), `200us` / `1ms` / `150ns` / `2s` for an absolute time
    BASELINE the full name of another benchmark in the same file (the same run), e.g. `BM_MemcpyInts`.
             The ratio is FIGURE(this) / FIGURE(BASELINE). A baseline is never our own code.

    Examples:  goal: time <= 3x vs BM_DirectMulticastRaise
               goal: rate >= 40% vs BM_PlainSplit
               goal: time <= 200us
               goal: ratio_to_bare_echo >= 50%     (a counter the benchmark computed against its own baseline)

    A label may hold several goals, separated by `;`; the row is met when each is. Two more forms serve
    benchmarks that compute their ratios themselves, against a baseline measured in the same iteration:

        NAME of BASE OP VALUE    NAME is a ratio the benchmark computed against its counter BASE,
                                 which shows as the baseline (nothing is divided here)
        NAME [of BASE] reported  a figure with no target, shown with the goals; met when present

    Example:   goal: ratio_min of plain_echo_rt_per_s >= 50%; ratio_gzip_rc4_min of plain_echo_rt_per_s >= 25%

  * Run with repetitions interleaved (`--benchmark_repetitions=N --benchmark_enable_random_interleaving=true`):
    the table takes the median of the repetitions of each benchmark (the `median` aggregate when present).
    A benchmark run once (`->Iterations(1)`, long load runs) is taken as it is.

  * Benchmarks without a goal label (the baselines, figures kept for information) are not rows of their own;
    a baseline shows in the row of the benchmark that names it.

  * A benchmark that cannot run here (`state.SkipWithError`, e.g. no display) shows as skipped, not missed.

Exit status: 0 when every goal is met, 1 when one is missed or its baseline is absent, 2 on unreadable input.
"""

import json
import re
import statistics
import sys

GOAL = re.compile(r"goal:\s*(\S+)\s*(<=|>=)\s*([0-9.]+)\s*(x|%|ns|us|ms|s)?(?:\s+vs\s+(\S+))?")
# One part of a label with several goals, or with the forms above.
PART = re.compile(r"\s*(\S+)(?:\s+of\s+(\S+))?\s*(?:(<=|>=)\s*([0-9.]+)\s*(x|%|ns|us|ms|s)?(?:\s+vs\s+(\S+))?|\s+(reported))\s*$")
TIME_SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load_runs(path):
    """name -> list of runs (dicts) of one file; aggregates kept under their own key."""
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    runs, medians = {}, {}
    for b in doc.get("benchmarks", []):
        name = b.get("run_name") or b["name"]
        name = name[: -len("/real_time")] if name.endswith("/real_time") else name  # UseRealTime's suffix
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
            continue
        runs.setdefault(name, []).append(b)
    return runs, medians


def seconds(run, key):
    return run[key] * TIME_SCALE.get(run.get("time_unit", "ns"), 1e-9)


def figure_of(run, figure):
    if figure == "time":
        return seconds(run, "cpu_time")
    if figure == "wall":
        return seconds(run, "real_time")
    if figure == "rate":
        return run.get("bytes_per_second", run.get("items_per_second"))
    return run.get(figure)


def median_figure(runs, median, figure):
    values = [v for v in (figure_of(r, figure) for r in runs) if v is not None]
    if median is not None and len(values) > 1:
        m = figure_of(median, figure)
        if m is not None:
            return m, len(values)
    if not values:
        return None, 0
    return statistics.median(values), len(values)


def label_of(runs):
    for r in runs:
        if r.get("label", "").lstrip().startswith("goal:"):
            return r["label"]
    return None


def show(value, figure):
    if value is None:
        return "-"
    if figure in ("time", "wall"):
        for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
            if value >= scale:
                return f"{value / scale:.3g} {unit}"
        return f"{value / 1e-9:.3g} ns"
    if figure == "rate":
        for unit, scale in (("G/s", 1e9), ("M/s", 1e6), ("k/s", 1e3)):
            if value >= scale:
                return f"{value / scale:.3g} {unit}"
        return f"{value:.3g} /s"
    return f"{value:.4g}"


def rows_of(path):
    runs, medians = load_runs(path)
    rows = []
    for name, rs in runs.items():
        label = label_of(rs)
        if not label:
            continue
        if is_compound(label):
            rows.append(compound_row(name, rs, runs, medians, label))
            continue
        m = GOAL.search(label)
        if not m:
            rows.append((name, "-", "-", "-", label, "BAD LABEL", False))
            continue
        figure, op, number, unit, baseline = m.groups()
        if all(r.get("error_occurred") for r in rs):
            rows.append((name, "-", "-", "-", label[5:].strip(), "skipped: " + rs[0].get("error_message", ""), True))
            continue
        target = float(number)
        mine, reps = median_figure(rs, medians.get(name), figure)
        base_text, ratio_text = "-", "-"
        if baseline:
            if baseline not in runs:
                rows.append((name, show(mine, figure), baseline + " (absent)", "-", label[5:].strip(), "no", False))
                continue
            base, _ = median_figure(runs[baseline], medians.get(baseline), figure)
            value = mine / base if mine is not None and base else None
            base_text = f"{baseline} {show(base, figure)}"
        else:
            value = mine
        if unit == "%":
            target /= 100.0
        elif unit in TIME_SCALE:
            target *= TIME_SCALE[unit]
        if value is not None and (baseline or unit in ("x", "%")):
            ratio_text = f"{value:.3g}x" if unit != "%" else f"{100 * value:.1f}%"
        met = value is not None and (value <= target if op == "<=" else value >= target)
        figure_text = show(mine, figure) + (f" (n={reps})" if reps > 1 else "")
        rows.append((name, figure_text, base_text, ratio_text, label[5:].strip(), "yes" if met else "NO", met))
    return rows


def goal_parts(label):
    return [p for p in label.strip()[len("goal:"):].split(";") if p.strip()]


def is_compound(label):
    """Labels of several goals or of the `of` / `reported` forms; every other label reads as before."""
    parts = goal_parts(label)
    if len(parts) > 1:
        return True
    m = PART.match(parts[0]) if parts else None
    return bool(m and (m.group(2) or m.group(7)))


def show_count(value):
    """A counter of a compound row: thousands and millions shortened, small values as `show` gives them."""
    if value is not None and abs(value) >= 1e4:
        return f"{value / 1e6:.3g}M" if abs(value) >= 1e6 else f"{value / 1e3:.3g}k"
    return show(value, None)


def compound_row(name, rs, runs, medians, label):
    # The baselines named by `of` show in their own column, not again in the goal's.
    goal_text = re.sub(r"\s+of\s+\S+", "", label.strip()[len("goal:"):].strip())
    if all(r.get("error_occurred") for r in rs):
        return (name, "-", "-", "-", goal_text, "skipped: " + rs[0].get("error_message", ""), True)
    figures, bases, ratios, missed = [], [], [], []
    reps_seen = 0
    for part in goal_parts(label):
        m = PART.match(part)
        if not m:
            return (name, "-", "-", "-", goal_text, "BAD LABEL", False)
        figure, of, op, number, unit, baseline, reported = m.groups()
        mine, reps = median_figure(rs, medians.get(name), figure)
        reps_seen = max(reps_seen, reps)
        figures.append(f"{figure} {show(mine, figure) if figure in ('time', 'wall', 'rate') else show_count(mine)}")
        if of:
            base, _ = median_figure(rs, medians.get(name), of)
            text = f"{of} {show_count(base)}"
            if text not in bases:
                bases.append(text)
        if reported:
            if mine is None:
                missed.append(figure)
            continue
        value = mine
        if baseline:
            if baseline not in runs:
                bases.append(baseline + " (absent)")
                missed.append(figure)
                continue
            base, _ = median_figure(runs[baseline], medians.get(baseline), figure)
            value = mine / base if mine is not None and base else None
            bases.append(f"{baseline} {show(base, figure)}")
        target = float(number)
        if unit == "%":
            target /= 100.0
        elif unit in TIME_SCALE:
            target *= TIME_SCALE[unit]
        if value is not None and (baseline or of or unit in ("x", "%")):
            ratios.append(f"{100 * value:.1f}%" if unit == "%" else f"{value:.3g}x")
        if value is None or not (value <= target if op == "<=" else value >= target):
            missed.append(figure)
    figure_text = "; ".join(figures) + (f" (n={reps_seen})" if reps_seen > 1 else "")
    met_text = "yes" if not missed else "NO: " + ", ".join(missed)
    return (name, figure_text, "; ".join(bases) or "-", "; ".join(ratios) or "-", goal_text, met_text, not missed)


def main(paths):
    if not paths:
        print(__doc__)
        return 2
    rows = []
    for p in paths:
        try:
            rows.extend(rows_of(p))
        except (OSError, ValueError, KeyError) as e:
            print(f"{p}: unreadable benchmark output ({e})", file=sys.stderr)
            return 2
    head = ("benchmark", "figure", "baseline", "ratio", "goal", "met")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(head))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r[:6]))
    missed = sum(1 for r in rows if not r[6])
    print(f"\n{len(rows) - missed} of {len(rows)} goals met")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
