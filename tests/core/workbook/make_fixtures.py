#!/usr/bin/python3
"""Writes the test workbooks into OUTDIR with two independent writers, xlwt and
LibreOffice (from a flat OpenDocument file), and beside each .xls a dump of its cells
as xlrd reads them (NAME.xls.cells.json). With --xlwt-only LibreOffice is left out.
xlwt_unicode.xls, texts beyond GBK, is also kept in the repository beside this script
(copied from OUTDIR), for tests that run without the fixtures.

Usage: make_fixtures.py OUTDIR [--xlwt-only]"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

import xlrd
import xlwt

LONG_LATIN = "".join(chr(ord("a") + i % 26) for i in range(20000))
LONG_CJK = "".join(chr(0x4E00 + i % 500) for i in range(9000))

HEADINGS = ["编号", "name", "", "qty", "price", "flag", "date", "note", "name", "rownum", "城市", "long", "café"]
NOTES = ["说明"] * len(HEADINGS)
EXAMPLES = ["示例"] * len(HEADINGS)
ROWS = [
    [1, "Alice", "hidden", 10, 12.5, True, datetime.date(2024, 1, 5), 'say "hi" \\ back', "dup-A", 100, "北京",
     LONG_LATIN, "crème"],
    [2, "李雷", "x", -3, -0.75, False, datetime.date(1999, 12, 31), "tab\there\nnext line", "dup-B", 200, "上海",
     LONG_CJK, None],
    [3, None, None, 1234567890, 3.14159, None, None, None, None, None, None, None, None],
    [4] + [None] * 12,
    [5, "O'Brien", None, 0, 2.5, True, datetime.date(2000, 2, 29), "", "", -1, "广州", "short", "naïve"],
]

# Texts beyond GBK: outside the basic plane (U+20000, U+1F600), a CJK extension A character,
# Greek, and Latin-1 texts that xlwt stores in 8-bit form ("naïve", "½").
UNICODE_HEADINGS = ["编号", "姓名", "表情", "拉丁", "希腊", "分数"]
UNICODE_ROWS = [
    [1, "王\U00020000明 䶮", "😀", "naïve", "Ωμέγα", "½"],
    [2, "𠀀", "a😀b", "½ naïve", "line\u2028para\u2029end", "O'Brien \\ 'x'"],
]


def write_xlwt(path, sheet_name="Sheet1", rows=None, second_sheet=True):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet(sheet_name)
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    table = [HEADINGS, NOTES, EXAMPLES] + (ROWS if rows is None else rows)
    for r, values in enumerate(table):
        for c, value in enumerate(values):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            else:
                sheet.write(r, c, value)
    if second_sheet:
        other = book.add_sheet("Second")
        other.write(0, 0, "not imported")
        other.write(3, 0, 42)
    book.save(path)


def fods_cell(value):
    if value is None:
        return "<table:table-cell/>"
    if isinstance(value, bool):
        return '<table:table-cell office:value-type="boolean" office:boolean-value="%s"/>' % str(value).lower()
    if isinstance(value, datetime.date):
        return ('<table:table-cell table:style-name="date" office:value-type="date" office:date-value="%s"/>'
                % value.isoformat())
    if isinstance(value, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % value
    if isinstance(value, tuple):  # a formula and its result
        formula, result = value
        if isinstance(result, str):
            return ('<table:table-cell table:formula=%s office:value-type="string" office:string-value=%s>'
                    '<text:p>%s</text:p></table:table-cell>' % (quoteattr(formula), quoteattr(result), escape(result)))
        if isinstance(result, bool):
            return ('<table:table-cell table:formula=%s office:value-type="boolean" office:boolean-value="%s"/>'
                    % (quoteattr(formula), str(result).lower()))
        if result is None:
            return '<table:table-cell table:formula=%s/>' % quoteattr(formula)
        return ('<table:table-cell table:formula=%s office:value-type="float" office:value="%r"/>'
                % (quoteattr(formula), result))
    paragraphs = "".join("<text:p>%s</text:p>" % escape(line).replace("\t", "<text:tab/>")
                         for line in value.split("\n"))
    return '<table:table-cell office:value-type="string">%s</table:table-cell>' % paragraphs


def fods(sheets):
    body = []
    for name, table in sheets:
        rows = "".join("<table:table-row>%s</table:table-row>" % "".join(fods_cell(v) for v in values)
                       for values in table)
        body.append('<table:table table:name=%s>%s</table:table>' % (quoteattr(name), rows))
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles>
 <number:date-style style:name="iso"><number:year number:style="long"/><number:text>-</number:text>
 <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
</office:styles>
<office:automatic-styles>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="iso"/>
</office:automatic-styles>
<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>
</office:document>
""" % "".join(body)


def libreoffice_tables():
    formulas = [("of:=[.A4]*2", 2), ("of:=[.D4]>5", True), ("of:=1/0", None), ("of:=\"\"", "")]
    headings = HEADINGS + ["twice", "big", "broken", "blank"]
    main = [headings, NOTES + ["说明"] * 4, EXAMPLES + ["示例"] * 4]
    main += [ROWS[0] + list(formulas)] + ROWS[1:]
    second = [["not imported"], [None], [None], [42]]
    return [("Sheet1", main), ("Second", second)]


def convert(folder, source, target_format, out_dir):
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                        "--convert-to", target_format, "--outdir", out_dir, source],
                       check=True, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def dump(path):
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            cells.append([r, c, cell.ctype, cell.value])
    with open(path + ".cells.json", "w", encoding="utf-8") as out:
        json.dump({"sheets": book.sheet_names(), "nrows": sheet.nrows, "ncols": sheet.ncols, "cells": cells},
                  out, ensure_ascii=False)


def write_unicode(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    table = [UNICODE_HEADINGS, ["说明"] * len(UNICODE_HEADINGS), ["示例"] * len(UNICODE_HEADINGS)] + UNICODE_ROWS
    for r, values in enumerate(table):
        for c, value in enumerate(values):
            sheet.write(r, c, value)
    book.save(path)


def main(out_dir, xlwt_only):
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for name, kwargs in [("xlwt_values.xls", {}),
                         ("xlwt_three_rows.xls", {"rows": []}),
                         ("xlwt_wide_name.xls", {"sheet_name": "数据", "second_sheet": False})]:
        path = os.path.join(out_dir, name)
        write_xlwt(path, **kwargs)
        written.append(path)
    written.append(os.path.join(out_dir, "xlwt_unicode.xls"))
    write_unicode(written[-1])
    if not xlwt_only:
        if not shutil.which("soffice"):
            sys.exit("make_fixtures.py: LibreOffice is needed (Debian package libreoffice-calc-nogui)")
        with tempfile.TemporaryDirectory() as folder:
            for name, sheets in [("lo_values", libreoffice_tables()),
                                 ("lo_three_rows", [("Sheet1", [HEADINGS, NOTES, EXAMPLES])])]:
                source = os.path.join(folder, name + ".fods")
                with open(source, "w", encoding="utf-8") as out:
                    out.write(fods(sheets))
                convert(folder, source, 'xls:MS Excel 97', out_dir)
                written.append(os.path.join(out_dir, name + ".xls"))
            convert(folder, os.path.join(folder, "lo_values.fods"), "xlsx", out_dir)
    for path in written:
        dump(path)


if __name__ == "__main__":
    main(sys.argv[1], "--xlwt-only" in sys.argv[2:])
