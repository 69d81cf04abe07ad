#!/usr/bin/python3
"""Writes the benchmark workbook: one sheet of 65,535 rows (or as many as given) x 20 mixed
columns (headings in the first row, two rows of notes, then data), plus a small second
sheet. Usage: make_bench_workbook.py FILE [ROWS]"""
import random
import sys

import xlwt

ROWS = 65535
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华"
PROVINCES = ["广东省", "浙江省", "江苏省", "山东省", "河南省", "四川省", "湖北省", "福建省"]
CITIES = ["深圳市", "杭州市", "南京市", "济南市", "郑州市", "成都市", "武汉市", "厦门市", "广州市", "宁波市"]
STREETS = ["科技园路", "人民大道", "建设北路", "解放东路", "中山西路", "滨江大道"]
PRODUCTS = ["纸箱（大号）", "文件袋", "电子元件", "服装鞋帽", "生鲜水果", "图书资料", "家用电器", "日用百货"]
STATES = ["已揽收", "运输中", "派送中", "已签收", "问题件"]
REMARKS = ["", "易碎品，轻拿轻放", "周末不收件", "请电话联系", "放门卫室"]
HEADINGS = ["编号", "订单号", "收件人", "电话", "省份", "城市", "详细地址", "重量", "件数", "金额",
            "运费", "品名", "SKU", "数量", "单价", "备注", "状态", "日期", "运单号", "差额"]


def main(path, rows):
    rng = random.Random(20240611)
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for col, heading in enumerate(HEADINGS):
        sheet.write(0, col, heading)
        sheet.write(1, col, "说明 %d" % col)
        sheet.write(2, col, "example")
    for row in range(3, rows):
        values = [
            row - 2,
            "SO%08d" % (row * 7),
            rng.choice(SURNAMES) + rng.choice(GIVEN) + rng.choice(GIVEN),
            "1%02d%08d" % (rng.randrange(30, 90), rng.randrange(10 ** 8)),
            rng.choice(PROVINCES),
            rng.choice(CITIES),
            "%s%s%d号%d栋%d室" % (rng.choice(CITIES), rng.choice(STREETS), rng.randrange(1, 999),
                               rng.randrange(1, 30), rng.randrange(101, 2999)),
            round(rng.uniform(0.1, 50.0), 3),
            rng.randrange(1, 20),
            round(rng.uniform(1, 5000), 2),
            round(rng.uniform(5, 80), 1),
            rng.choice(PRODUCTS),
            "SKU-%04d" % rng.randrange(500),
            rng.randrange(1, 500),
            round(rng.uniform(0.5, 999), 2),
            rng.choice(REMARKS),
            rng.choice(STATES),
            45000 + rng.randrange(0, 900) + rng.randrange(0, 86400) / 86400.0,
            float(7_700_000_000_000 + row),
            round(rng.uniform(-500, 500), 2),
        ]
        for col, value in enumerate(values):
            if value != "":
                sheet.write(row, col, value)
    notes = book.add_sheet("说明")
    notes.write(0, 0, "这一页不导入")
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else ROWS)
