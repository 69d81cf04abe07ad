#!/usr/bin/python3
"""Writes the .xlsx test workbooks into tests/core/workbook/xlsx/ (committed: the tests do
not need the writers) with two independent writers, xlsxwriter and LibreOffice, and beside
each NAME.xlsx the JSON text that importing it must give for all its data rows in one
chunk (NAME.xlsx.json), worked out here from the values written, not by the client.
LibreOffice converts the .xls fixtures of make_fixtures.py, given as FIXTURE_DIR; the
client must read those as it reads the .xls, so their expected text is the .xls's
(xls2json/NAME.xls.json).

Usage: make_xlsx_fixtures.py FIXTURE_DIR   (python3-xlsxwriter, libreoffice-calc-nogui)"""
import datetime
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "xlsx")


class Formula:
    def __init__(self, text, result):
        self.text, self.result = text, result


class Rich:
    def __init__(self, *runs):
        self.runs = runs


class Blank:
    pass


ERRORS = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D, "#NUM!": 0x24,
          "#N/A": 0x2A}


def number_text(value, formula=False):
    # Whole numbers that the older format keeps as 30-bit integers are integers; the rest,
    # and every formula result, have two decimals.
    if not formula and float(value).is_integer() and -2**29 <= value < 2**29:
        return "%d" % value
    return "%.2f" % value


def value_text(value):
    if value is None or isinstance(value, Blank):
        return ""
    if isinstance(value, Formula):
        result = value.result
        if isinstance(result, bool):
            return "1" if result else "0"
        if isinstance(result, str):
            return str(ERRORS[result]) if result in ERRORS else result
        return number_text(result, formula=True)
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, datetime.datetime):
        delta = value - datetime.datetime(1899, 12, 30)
        return number_text(delta.days + delta.seconds / 86400)
    if isinstance(value, Rich):
        return "".join(value.runs)
    if isinstance(value, (int, float)):
        return number_text(value)
    return value


def json_string(text):
    out = text.replace("\\", "\\\\").replace('"', '\\"').replace("\b", "\\b").replace("\f", "\\f")
    return '"' + out.replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t") + '"'


def expected_json(rows, row_count):
    """The import's text for rows 3..row_count-1 of a sheet given as {row: {column: value}}."""
    headings = rows.get(0, {})
    members = [("rownum", None)]
    for column in sorted(headings):
        heading = headings[column]
        if not isinstance(heading, (str, Rich)) or value_text(heading) == "":
            continue
        name = value_text(heading)
        for i, (existing, _) in enumerate(members):
            if existing == name:
                members[i] = (name, column)
                break
        else:
            members.append((name, column))
    objects = []
    for r in range(3, row_count):
        cells = rows.get(r, {})
        lines = []
        for name, column in members:
            value = str(r + 1) if column is None else value_text(cells.get(column))
            lines.append("\t\t%s : %s" % (json_string(name), json_string(value)))
        objects.append("\t{\n" + ",\n".join(lines) + "\n\t}")
    if not objects:
        return "[]"
    return "[\n" + ",\n".join(objects) + "\n]"


def write_cell(book, sheet, r, c, value, formats):
    if isinstance(value, Formula):
        sheet.write_formula(r, c, value.text, None, value.result)
    elif isinstance(value, Rich):
        bold = formats.setdefault("bold", book.add_format({"bold": True}))
        parts = []
        for i, run in enumerate(value.runs):
            parts += [bold, run] if i % 2 else [run]
        sheet.write_rich_string(r, c, *parts)
    elif isinstance(value, Blank):
        sheet.write_blank(r, c, None, formats.setdefault("fill", book.add_format({"bg_color": "#FFFF00"})))
    elif isinstance(value, datetime.datetime):
        sheet.write_datetime(r, c, value, formats.setdefault("date", book.add_format({"num_format": "yyyy-mm-dd"})))
    elif isinstance(value, bool):
        sheet.write_boolean(r, c, value)
    elif isinstance(value, (int, float)):
        sheet.write_number(r, c, value)
    else:
        sheet.write_string(r, c, value)


def write_book(path, sheets, constant_memory=False, merges=()):
    book = xlsxwriter.Workbook(path, {"constant_memory": constant_memory, "strings_to_numbers": False,
                                      "strings_to_formulas": False, "strings_to_urls": False})
    formats = {}
    for name, rows in sheets:
        sheet = book.add_worksheet(name)
        for first_col, last_col, text in merges if name == sheets[0][0] else ():
            sheet.merge_range(0, first_col, 0, last_col, text,
                              formats.setdefault("head", book.add_format({"bold": True, "align": "center"})))
        for r in sorted(rows):
            for c in sorted(rows[r]):
                if merges and r == 0 and name == sheets[0][0] and any(a <= c <= b for a, b, _ in merges):
                    continue
                write_cell(book, sheet, r, c, rows[r][c], formats)
    book.close()


def rewrite_zip(path, change):
    """Rewrites the package's entries through change(name, bytes) -> (name, bytes)."""
    with zipfile.ZipFile(path) as source:
        entries = [(info.filename, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for name, data in entries:
            target.writestr(*change(name, data))


def table(rows_list):
    return {r: {c: v for c, v in enumerate(values) if v is not None} for r, values in enumerate(rows_list)}


HEADINGS = ["编号", "name", "", "qty", "price", "flag", "date", "note", "name", "rownum", "twice", "check",
            "broken", "label", "rich", "blank", "emoji"]
KINDS = table([
    HEADINGS,
    ["说明"] * len(HEADINGS),
    ["示例"] * len(HEADINGS),
    [1, "Alice", "hidden", 10, 12.5, True, datetime.datetime(2024, 1, 5), 'say "hi" \\ back', "dup-A", 100,
     Formula("=A4*2", 2), Formula("=D4>5", True), Formula("=1/0", "#DIV/0!"), Formula('="x"&B4', "xAlice"),
     Rich("red ", "bold", " plain"), Blank(), "😀 𠀀 naïve"],
    [2, "李雷", None, -3, -0.75, False, datetime.datetime(1999, 12, 31, 12, 0), "tab\there\nnext line", "dup-B",
     200, Formula("=A5*2", 4), Formula("=D5>5", False), Formula("=NA()", "#N/A"), Formula('=""', ""),
     Rich("一", "二"), None, "Ωμέγα ½"],
    [3, None, None, 1234567890, 3.14159, None, None, None, None, None, Formula("=A6/4", 0.75)],
    [4] + [None] * 16,
    [5, "O'Brien", None, 536870911, 2.005, True, datetime.datetime(2000, 2, 29), "", "", -1, None, None, None,
     None, None, Blank(), "_x000D_ stays as typed"],
    [6, None, None, -536870912, 1e15, None, None, "  blanks kept  ", None, None],
])


def kinds_fixture():
    path = os.path.join(OUT, "xlsxwriter_kinds.xlsx")
    write_book(path, [("Sheet1", KINDS), ("Second", table([["not imported"], [None], [None], [42]]))])
    return path, expected_json(KINDS, 9)


def inline_fixture():
    # In constant-memory mode xlsxwriter writes every text as an inline string.
    path = os.path.join(OUT, "xlsxwriter_inline.xlsx")
    rows = {r: dict(cells) for r, cells in KINDS.items()}
    write_book(path, [("Sheet1", rows)], constant_memory=True)
    return path, expected_json(rows, 9)


def not_first_file_fixture():
    # The first sheet in the workbook's order is kept in sheet2.xml, the second in sheet1.xml.
    path = os.path.join(OUT, "first_sheet_in_sheet2.xlsx")
    first = table([["编号", "城市"], [None], [None], [1, "北京"], [2, "上海"]])
    write_book(path, [("数据", first), ("Other", table([["wrong"], [None], [None], ["wrong sheet"]]))])
    swap = {"xl/worksheets/sheet1.xml": "xl/worksheets/sheet2.xml",
            "xl/worksheets/sheet2.xml": "xl/worksheets/sheet1.xml"}

    def change(name, data):
        if name == "xl/_rels/workbook.xml.rels":
            text = data.decode()
            text = text.replace("worksheets/sheet1.xml", "@1").replace("worksheets/sheet2.xml", "worksheets/sheet1.xml")
            data = text.replace("@1", "worksheets/sheet2.xml").encode()
        return swap.get(name, name), data

    rewrite_zip(path, change)
    return path, expected_json(first, 5)


def no_references_fixture():
    # Rows and cells without "r" follow the one before.
    path = os.path.join(OUT, "no_references.xlsx")
    rows = table([["a", "b", "c"], ["说明"], ["示例"], [1, "x", 2.5], [2, None, "y"], [3, "z", True]])
    write_book(path, [("Sheet1", rows)])
    # Row 5's second cell is empty: without references the empty place must still be
    # skipped, so it keeps its own reference.
    def change(name, data):
        if name == "xl/worksheets/sheet1.xml":
            text = data.decode()
            text = re.sub(r'<row r="\d+"', "<row", text)
            text = re.sub(r'<c r="(?!C5")[A-Z]+\d+"', "<c", text)
            data = text.encode()
        return name, data

    rewrite_zip(path, change)
    return path, expected_json(rows, 6)


def many_rows_fixture():
    # Rows beyond 65,536 and columns beyond 256, sparse so that the file stays small.
    path = os.path.join(OUT, "many_rows.xlsx")
    rows = {0: {0: "id", 1: "note", 300: "far"}, 1: {0: "说明"}, 2: {0: "示例"}, 3: {0: 4, 300: "far 4"},
            65535: {0: 65536}, 65536: {0: 65537, 1: "past the old last row"}, 99999: {0: 100000, 300: "far"}}
    write_book(path, [("Sheet1", rows)], constant_memory=True)
    return path, expected_json(rows, 100000)


def real_world_fixture():
    path = os.path.join(OUT, "orders_real_world.xlsx")
    headings = {0: "订单信息", 2: "收货人", 3: "电话", 4: "城市", 5: "下单日期", 6: "件数", 7: "单价", 8: "金额",
                9: "备注"}
    rows = {0: headings, 1: {0: "订单号", 1: "客户"}, 2: {0: "必填"}}
    cities = ["北京", "上海", "广州", "深圳", "杭州", "成都"]
    for i in range(3000):
        r = 3 + i
        count = 1 + i % 17
        price = round(3.5 + (i % 40) * 1.25, 2)
        rows[r] = {0: "SO%07d" % (1000000 + i), 1: "客户%d" % (i % 97), 2: "张%d" % (i % 13),
                   3: "138%08d" % i, 4: cities[i % len(cities)],
                   5: datetime.datetime(2024, 1, 1) + datetime.timedelta(days=i % 365),
                   6: count, 7: price, 8: Formula("=G%d*H%d" % (r + 1, r + 1), count * price)}
        if i % 50 == 0:
            rows[r][9] = "加急，请于%d日前送达" % (1 + i % 28)
    # The first heading spans two columns; the second column has no heading of its own.
    write_book(path, [("订单", rows)], merges=[(0, 1, "订单信息")])
    return path, expected_json(rows, 3003)


def libreoffice_fixtures(fixture_dir):
    """The .xls fixtures as LibreOffice saves them as .xlsx; they must read as the .xls do."""
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        for name in ["lo_values", "lo_three_rows", "xlwt_values", "xlwt_three_rows", "xlwt_wide_name",
                     "xlwt_unicode"]:
            source = os.path.join(fixture_dir, name + ".xls")
            with tempfile.TemporaryDirectory() as out_dir:
                subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                                "--convert-to", "xlsx", "--outdir", out_dir, source], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
                target = os.path.join(OUT, "lo_from_" + name + ".xlsx")
                shutil.copy(os.path.join(out_dir, name + ".xlsx"), target)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main(fixture_dir):
    os.makedirs(OUT, exist_ok=True)
    made = [kinds_fixture(), inline_fixture(), not_first_file_fixture(), no_references_fixture(),
            many_rows_fixture(), real_world_fixture()]
    libreoffice_fixtures(fixture_dir)
    for path, text in made:
        if path.endswith("many_rows.xlsx"):
            continue  # the test checks its rows itself: the text would be 7 MB
        if len(text) > 100000:
            # Kept zipped; the test reads it with the client's own zip reader.
            with zipfile.ZipFile(path + ".json.zip", "w", zipfile.ZIP_DEFLATED) as out:
                out.writestr(os.path.basename(path) + ".json", text.encode("utf-8"))
        else:
            with open(path + ".json", "w", encoding="utf-8", newline="") as out:
                out.write(text)


if __name__ == "__main__":
    main(sys.argv[1])
