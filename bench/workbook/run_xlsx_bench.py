#!/usr/bin/python3
"""The .xlsx import against SheetJS (the page-side reader) and against our own .xls path on
the same data, then the import of a sheet of 1,000,000 rows. Prints medians of interleaved
runs and the ratios. SheetJS comes from the npm registry for the benchmark only, into a
folder outside the repository: npm install --prefix SHEETJS_FOLDER xlsx@0.18.5
Debian's FreeXL (1.0.6) reads no .xlsx, so it has no figure here.

Usage: run_xlsx_bench.py XLSX_BENCH --sheetjs SHEETJS_FOLDER [--rows N] [--runs N] [--chunk N]
       [--million-rows N]   (0: no run of a million rows)"""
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
    return {key: float(value) for key, value in fields.items()}


def medians(readers, runs):
    results = {name: [] for name, _ in readers}
    for _ in range(runs):
        for name, command in readers:
            results[name].append(measure(command))
    return {name: {key: statistics.median(r[key] for r in rs) for key in rs[0]} for name, rs in results.items()}


def table(readers, median):
    print("%-40s %10s %10s %10s %10s" % ("reader", "rows", "wall s", "cpu s", "peak MB"))
    for name, _ in readers:
        r = median[name]
        print("%-40s %10d %10.3f %10.3f %10.1f" % (name, r["rows"], r["seconds"], r["cpu"], r["peak_kb"] / 1024))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--sheetjs", required=True)
    parser.add_argument("--rows", type=int, default=65535)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chunk", type=int, default=1000)
    parser.add_argument("--million-rows", type=int, default=1000000)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        xls = os.path.join(folder, "bench.xls")
        xlsx = os.path.join(folder, "bench.xlsx")
        print("writing %d rows x 20 columns as .xls (xlwt) and .xlsx (xlsxwriter) ..." % args.rows, flush=True)
        subprocess.run([PYTHON, os.path.join(HERE, "make_bench_workbook.py"), xls, str(args.rows)], check=True)
        subprocess.run([PYTHON, os.path.join(HERE, "make_bench_xlsx.py"), xlsx, str(args.rows)], check=True)
        print("workbooks: .xls %.1f MB, .xlsx %.1f MB" % (os.path.getsize(xls) / 1e6, os.path.getsize(xlsx) / 1e6))
        readers = [
            ("ours: .xlsx read + JSON, one chunk", [args.bench, xlsx, "0"]),
            ("ours: .xlsx read + JSON, %d a chunk" % args.chunk, [args.bench, xlsx, str(args.chunk)]),
            ("ours: .xls read + JSON, one chunk", [args.bench, xls, "0"]),
            ("SheetJS 0.18.5: .xlsx read + JSON", ["node", os.path.join(HERE, "sheetjs_read.js"), args.sheetjs, xlsx]),
        ]
        median = medians(readers, args.runs)
        rows = {int(r["rows"]) for r in median.values()}
        if len(rows) != 1:
            sys.exit("the readers disagree on the number of rows: %s" % rows)
        print()
        print("%d runs interleaved, medians (build: the bench's own, RelWithDebInfo by default)" % args.runs)
        table(readers, median)
        sheetjs = median["SheetJS 0.18.5: .xlsx read + JSON"]
        print()
        for name, _ in readers[:3]:
            r = median[name]
            print("%-40s %6.1fx faster than SheetJS, %5.1f%% of its memory" % (
                name, sheetjs["seconds"] / r["seconds"], 100 * r["peak_kb"] / sheetjs["peak_kb"]))

        if args.million_rows == 0:
            return
        print()
        print("writing %d rows as .xlsx ..." % args.million_rows, flush=True)
        big = os.path.join(folder, "million.xlsx")
        small = os.path.join(folder, "tenth.xlsx")
        subprocess.run([PYTHON, os.path.join(HERE, "make_bench_xlsx.py"), big, str(args.million_rows)], check=True)
        subprocess.run([PYTHON, os.path.join(HERE, "make_bench_xlsx.py"), small, str(args.million_rows // 10)],
                       check=True)
        readers = [("ours: %d rows, %d a chunk" % (args.million_rows, args.chunk), [args.bench, big, str(args.chunk)]),
                   ("ours: %d rows, %d a chunk" % (args.million_rows // 10, args.chunk),
                    [args.bench, small, str(args.chunk)])]
        median = medians(readers, max(1, args.runs // 2))
        print(".xlsx %.1f MB; its sheet inflates to %.0f MB" % (
            os.path.getsize(big) / 1e6, sheet_size(big) / 1e6))
        table(readers, median)
        print("peak memory with ten times the rows: %.2fx (the texts are inline, so nothing is held but a chunk)" % (
            median[readers[0][0]]["peak_kb"] / median[readers[1][0]]["peak_kb"]))


def sheet_size(path):
    import zipfile
    with zipfile.ZipFile(path) as z:
        return z.getinfo("xl/worksheets/sheet1.xml").file_size


if __name__ == "__main__":
    main()
