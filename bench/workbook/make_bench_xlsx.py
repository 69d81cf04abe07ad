#!/usr/bin/python3
"""Writes the benchmark workbook's data (make_bench_workbook.py) as .xlsx with xlsxwriter,
the same values as its .xls, with shared strings as spreadsheet programs write them.
Usage: make_bench_xlsx.py FILE [ROWS]"""
import sys

import xlsxwriter

import make_bench_workbook as bench


class Sheet:
    def __init__(self, sheet):
        self.sheet = sheet

    def write(self, row, col, value):
        if isinstance(value, str):
            self.sheet.write_string(row, col, value)
        else:
            self.sheet.write_number(row, col, value)


class Book:
    def __init__(self, path):
        # Beyond a few hundred thousand rows the rows go to the file as they are written
        # (texts then inline), or the writer would hold them all.
        self.book = xlsxwriter.Workbook(path, {"constant_memory": ROWS_NOW > 200000, "strings_to_numbers": False,
                                               "strings_to_formulas": False, "strings_to_urls": False})

    def add_sheet(self, name):
        return Sheet(self.book.add_worksheet(name))

    def save(self, path):
        self.book.close()


ROWS_NOW = bench.ROWS

if __name__ == "__main__":
    path = sys.argv[1]
    ROWS_NOW = int(sys.argv[2]) if len(sys.argv) > 2 else bench.ROWS
    bench.xlwt.Workbook = lambda encoding=None: Book(path)
    bench.main(path, int(sys.argv[2]) if len(sys.argv) > 2 else bench.ROWS)
