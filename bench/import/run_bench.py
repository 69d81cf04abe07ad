#!/usr/bin/python3
"""Runs the spreadsheet import end to end against a server on loopback that reads and
drops each request, beside the workbook benchmark's reading and JSON conversion of the
same workbook in the same chunks, and prints rows per second, processor time and peak
memory for each, beside the goals: the import at least half the rows per second of
reading and JSON alone, and its peak memory no more than 32 MB. The import's peak memory
is also shown for a small and a large workbook: above what the loaded workbook takes, it
must stay that of about two chunks. --earlier names the import_bench of an earlier build
(main's, say), run in the same turns as one more contender.

Usage: run_bench.py IMPORT_BENCH WORKBOOK_BENCH [--rows N] [--small-rows N] [--chunk N] [--runs N]
                    [--build-type TYPE] [--earlier IMPORT_BENCH]
The contenders run in processes of their own, in turns, --runs times; medians are shown.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
MAKE_WORKBOOK = os.path.join(HERE, "..", "workbook", "make_bench_workbook.py")


def measure(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {key: float(value) for key, value in (item.split("=", 1) for item in out.split())}


def median(results, key):
    return statistics.median(result[key] for result in results)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("import_bench")
    parser.add_argument("workbook_bench")
    parser.add_argument("--rows", type=int, default=65535)
    parser.add_argument("--small-rows", type=int, default=5000)
    parser.add_argument("--chunk", type=int, default=1000, help="rows per upload request")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build-type", default="unknown")
    parser.add_argument("--earlier", help="import_bench of an earlier build, for comparison")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        workbooks = {}
        for rows in (args.rows, args.small_rows):
            workbooks[rows] = os.path.join(folder, "bench_%d.xls" % rows)
            print("writing a workbook of %d rows x 20 columns with xlwt ..." % rows, flush=True)
            subprocess.run([PYTHON, MAKE_WORKBOOK, workbooks[rows], str(rows)], check=True)
        server = subprocess.Popen([PYTHON, os.path.join(HERE, "discard_server.py")], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            url = "http://127.0.0.1:%s/upload" % server.stdout.readline().strip()
            contenders = [
                ("reader + JSON, workbook benchmark", [args.workbook_bench, "json", workbooks[args.rows],
                                                       str(args.chunk)]),
                ("import to loopback", [args.import_bench, url, workbooks[args.rows], str(args.chunk)]),
                ("import to loopback, %d rows" % args.small_rows, [args.import_bench, url,
                                                                   workbooks[args.small_rows], str(args.chunk)]),
            ]
            if args.earlier:
                contenders.append(("import to loopback, earlier build", [args.earlier, url, workbooks[args.rows],
                                                                         str(args.chunk)]))
            results = {name: [] for name, _ in contenders}
            for _ in range(args.runs):
                for name, command in contenders:
                    results[name].append(measure(command))
        finally:
            server.stdin.close()
            server.wait()

    reading, large, small = (results[name] for name, _ in contenders[:3])
    earlier = results[contenders[3][0]] if args.earlier else None
    if any(result["chunks"] != large[0]["chunks"] for result in large):
        sys.exit("the imports disagree on the chunks sent")
    print()
    print("import bench (%s build): %d rows x 20 columns, %d rows a chunk (%d chunks), %d interleaved runs, medians" % (
        args.build_type, args.rows, args.chunk, large[0]["chunks"], args.runs))
    print("%-36s %12s %10s %10s %10s" % ("", "rows/s", "wall s", "cpu s", "peak MB"))
    shown = [(contenders[0][0], reading), (contenders[1][0], large)]
    if earlier:
        shown.append((contenders[3][0], earlier))
    for name, runs in shown:
        print("%-36s %12.0f %10.4f %10.4f %10.1f" % (name, args.rows / median(runs, "seconds"), median(runs, "seconds"),
                                                    median(runs, "cpu"), median(runs, "peak_kb") / 1024))
    ratio = median(reading, "seconds") / median(large, "seconds")
    print()
    print("import rows/s / reader + JSON rows/s: %.2f   (goal: at least 0.50%s)" % (
        ratio, "; earlier build %.2f" % (median(reading, "seconds") / median(earlier, "seconds")) if earlier else ""))
    print("peak memory of the %d-row import: %.1f MB   (goal: at most 32 MB%s)" % (
        args.rows, median(large, "peak_kb") / 1024,
        "; earlier build %.1f MB" % (median(earlier, "peak_kb") / 1024) if earlier else ""))
    print()
    print("peak memory of the import (loaded workbook + the rest):")
    for rows, runs in ((args.small_rows, small), (args.rows, large)):
        peak = median(runs, "peak_kb") / 1024
        loaded = median(runs, "loaded_kb") / 1024
        print("  %6d rows, %3d chunks: %7.1f MB = %7.1f MB + %5.1f MB" % (rows, runs[0]["chunks"], peak, loaded,
                                                                      peak - loaded))


if __name__ == "__main__":
    main()
