#!/usr/bin/python3
"""Runs the spreadsheet import end to end against a server on loopback that reads and
drops each request, beside the workbook benchmark's reading and JSON conversion of the
same workbook in the same chunks, and prints rows per second, processor time and peak
memory for each. The import's peak memory is shown for a small and a large workbook:
above what the loaded workbook takes, it must stay that of about one chunk.

Usage: run_bench.py IMPORT_BENCH WORKBOOK_BENCH [--rows N] [--small-rows N] [--chunk N] [--runs N]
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
            results = {name: [] for name, _ in contenders}
            for _ in range(args.runs):
                for name, command in contenders:
                    results[name].append(measure(command))
        finally:
            server.stdin.close()
            server.wait()

    large, small = (results[name] for name, _ in contenders[1:])
    reading = results[contenders[0][0]]
    if any(result["chunks"] != large[0]["chunks"] for result in large):
        sys.exit("the imports disagree on the chunks sent")
    print()
    print("%d rows x 20 columns, %d rows a chunk (%d chunks), %d runs, medians" % (
        args.rows, args.chunk, large[0]["chunks"], args.runs))
    print("%-36s %12s %10s %10s %10s" % ("", "rows/s", "wall s", "cpu s", "peak MB"))
    for name, runs in ((contenders[0][0], reading), (contenders[1][0], large)):
        print("%-36s %12.0f %10.4f %10.4f %10.1f" % (name, args.rows / median(runs, "seconds"), median(runs, "seconds"),
                                                    median(runs, "cpu"), median(runs, "peak_kb") / 1024))
    print("the import takes %.2fx the time of reading and converting alone" % (
        median(large, "seconds") / median(reading, "seconds")))
    print()
    print("peak memory of the import (loaded workbook + the rest):")
    for rows, runs in ((args.small_rows, small), (args.rows, large)):
        peak = median(runs, "peak_kb") / 1024
        loaded = median(runs, "loaded_kb") / 1024
        print("  %6d rows, %3d chunks: %7.1f MB = %7.1f MB + %5.1f MB" % (rows, runs[0]["chunks"], peak, loaded,
                                                                      peak - loaded))


if __name__ == "__main__":
    main()
