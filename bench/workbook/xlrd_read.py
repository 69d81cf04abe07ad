#!/usr/bin/python3
"""One reading of a workbook by xlrd: every cell of the first sheet, printed like workbook_bench."""
import resource
import sys
import time

import xlrd


def main(path):
    cpu_start = time.process_time()
    start = time.perf_counter()
    book = xlrd.open_workbook(path, on_demand=True)
    sheet = book.sheet_by_index(0)
    checksum = 0.0
    for row in range(sheet.nrows):
        for value in sheet.row_values(row):
            checksum += len(value) if isinstance(value, str) else float(value)
    book.release_resources()
    seconds = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("rows=%d seconds=%.4f cpu=%.4f peak_kb=%d checksum=%.0f" % (sheet.nrows, seconds, cpu, peak, checksum))


if __name__ == "__main__":
    main(sys.argv[1])
