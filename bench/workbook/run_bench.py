#!/usr/bin/python3
"""Runs the workbook readers side by side on one generated workbook and prints rows per
second, processor time and peak memory for each, and the ratios between them.

Usage: run_bench.py WORKBOOK_BENCH [--rows N] [--runs N] [--chunk N] [--workbook FILE]
Each reader runs in a process of its own, in turns, --runs times; medians are shown.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


def measure(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    fields = dict(item.split("=", 1) for item in out.split())
    return {"rows": int(fields["rows"]), "seconds": float(fields["seconds"]),
            "cpu": float(fields["cpu"]), "peak_kb": int(fields["peak_kb"])}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--rows", type=int, default=65535)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chunk", type=int, default=1000, help="rows per chunk of the import-style conversion")
    parser.add_argument("--workbook", help="an existing workbook instead of a generated one")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        workbook = args.workbook
        if not workbook:
            workbook = os.path.join(folder, "bench.xls")
            print("writing a workbook of %d rows x 20 columns with xlwt ..." % args.rows, flush=True)
            subprocess.run([PYTHON, os.path.join(HERE, "make_bench_workbook.py"), workbook, str(args.rows)],
                           check=True)
        print("workbook: %.1f MB" % (os.path.getsize(workbook) / 1e6))

        readers = [
            ("ours: read", [args.bench, "read", workbook]),
            ("ours: read + JSON, one chunk", [args.bench, "json", workbook, "0"]),
            ("ours: read + JSON, %d rows a chunk" % args.chunk, [args.bench, "json", workbook, str(args.chunk)]),
            ("FreeXL: read", [args.bench, "freexl", workbook]),
            ("xlrd: read", [PYTHON, os.path.join(HERE, "xlrd_read.py"), workbook]),
        ]
        runs = {name: [] for name, _ in readers}
        for _ in range(args.runs):
            for name, command in readers:
                runs[name].append(measure(command))
        median = {name: {key: statistics.median(run[key] for run in results) for key in results[0]}
                for name, results in runs.items()}

    rows = {result["rows"] for result in median.values()}
    if len(rows) != 1:
        sys.exit("the readers disagree on the number of rows: %s" % rows)
    rows = rows.pop()
    print()
    print("%d runs, medians" % args.runs)
    print("%-36s %14s %10s %10s %10s" % ("reader", "rows/s", "wall s", "cpu s", "peak MB"))
    for name, _ in readers:
        r = median[name]
        print("%-36s %14.0f %10.4f %10.4f %10.1f" % (name, rows / r["seconds"], r["seconds"], r["cpu"],
                                                    r["peak_kb"] / 1024))

    freexl = median["FreeXL: read"]
    xlrd = median["xlrd: read"]
    print()
    print("speed against FreeXL reading the same cells (wall time, processor time):")
    for name, _ in readers[:3]:
        r = median[name]
        print("  %-36s %6.2fx %6.2fx" % (name, freexl["seconds"] / r["seconds"], freexl["cpu"] / r["cpu"]))
    print("speed against xlrd:")
    for name, _ in readers[:3]:
        r = median[name]
        print("  %-36s %6.2fx %6.2fx" % (name, xlrd["seconds"] / r["seconds"], xlrd["cpu"] / r["cpu"]))
    print("peak memory, reading alone: ours %.1f MB, FreeXL %.1f MB (ours / FreeXL = %.2f)" % (
        median["ours: read"]["peak_kb"] / 1024, freexl["peak_kb"] / 1024,
        median["ours: read"]["peak_kb"] / freexl["peak_kb"]))


if __name__ == "__main__":
    main()
