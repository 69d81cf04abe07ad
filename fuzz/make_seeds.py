#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets into OUT/<target>/: login and keep-alive
replies built from the demo back end's documents (in UTF-8 and in GBK), configuration
files as the client writes them and as they are changed while it runs, page texts, and the committed workbooks with those that
the workbook tests generate. Usage: make_seeds.py OUT"""

import json
import pathlib
import shutil
import subprocess
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "demo-server"))

from velmo_demo import documents  # noqa: E402

BASE = "http://127.0.0.1:8765"


def replies():
    login = {
        "result": True, "sid": "S-1", "remark": "登录成功", "messages": [],
        "config": documents.server_config(BASE, 60),
        "menus": documents.menu_tree(BASE, service_pages=True),
    }
    alive = {"result": True, "sid": "S-1", "remark": "",
             "messages": [documents.welcome_notice(BASE, "张三")]}
    update = {"result": True, "sid": "", "remark": "", "bgimg": BASE + "/bgimg/a.jpg",
              "cbsvers": documents.version_notice(BASE, "1.17.3")}
    refused = {"result": False, "code": "E_LOGIN", "remark": "账号或密码错误！"}
    # The first byte picks the reader: the reply, or one of the documents it carries.
    seeds = [("login", 0, login), ("alive", 0, alive), ("update", 0, update), ("refused", 0, refused),
             ("menus", 1, login["menus"]), ("messages", 2, alive["messages"]),
             ("version", 3, update["cbsvers"]), ("settings", 4, login["config"])]
    for name, reader, document in seeds:
        text = json.dumps(document, ensure_ascii=False)
        yield name + ".json", bytes([reader]) + text.encode("utf-8")
        yield name + "-gbk.json", bytes([reader]) + text.encode("gbk")


def config_files():
    # The first byte picks the key the target changes.
    written = ("[ServerUrlInfo]\r\nServerUrl=127.0.0.1:8765\r\nInterfaceName=cbs/interface.php\r\n"
               "[RunTimeInfo]\r\nUserName=张三\r\nLabelPrinterName=LABEL\r\nBillPrinterName\r\n"
               "DocPrinterName=A4\r\n[ConfigData]\r\nLocalVersion=1.17.10120\r\nBILL")
    yield "written.cfg", b"\x02" + written.encode("gbk")
    yield "bom.cfg", b"\x05" + b"\xef\xbb\xbf" + written.encode("utf-8")
    yield "bare.cfg", b"\x00[ConfigData]\nLocalVersion\n[Print]\nGhostscriptProgram = gs \n[ConfigData\n"


def settings_merges():
    # Keys to save (one bit each, in the target's order), those only filled in, then the file
    # at start, the file as changed since, and the values, split by zero bytes.
    at_start = ("[ServerUrlInfo]\r\nServerUrl=127.0.0.1:8765\r\nInterfaceName=cbs/interface.php\r\n"
                "[RunTimeInfo]\r\nUserName=张三\r\nLabelPrinterName=LABEL\r\n"
                "[Update]\r\nSignerPublicKey=/etc/velmo/signer.pem\r\n").encode("gbk")
    changed = ("; 配置 edited by hand\n[ServerUrlInfo]\n  ServerUrl = erp.example:8080 \nInterfaceName\n"
               "[RunTimeInfo]\nUserName=李四\n[runtimeinfo]\nDocPrinterName=a4\n"
               "[Protocol]\nScrambleKey=K\n[Update]\nSignerPublicKey=/etc/velmo/new.pem").encode("gbk")
    printers = "LABEL\n\nA4 打印机".encode("utf-8")
    yield "printers.cfg", b"\x1c\x00" + at_start + b"\x00" + changed + b"\x00" + printers
    yield "login.cfg", b"\x22\x20" + at_start + b"\x00" + changed + b"\x00" + "王五\ncbs/interface.php".encode("utf-8")
    yield "server.cfg", b"\x40\x00" + at_start + b"\x00" + b"\xef\xbb\xbf" + changed + b"\x00" + b"new.example:81"
    yield "removed.cfg", b"\xff\x81" + at_start + b"\x00\x00" + "1.2.3\nbad\rvalue\n😀\n = spaced = \nx".encode("utf-8")


def page_texts():
    yield "tag.txt", "标签-001 'a'\\b\r\n誠運 王\U00020000明 😀\u2028\u2029".encode("utf-8")
    yield "broken.txt", b"\xe4\\\xf0\x9f'\xed\xa0\x80\xc0\xaf\xfe"


def workbooks(out):
    for seed in sorted((ROOT / "fuzz" / "seeds" / "workbook").glob("*.xls")):
        shutil.copy(seed, out)
    made = out / "generated"
    made.mkdir(exist_ok=True)
    subprocess.run(["/usr/bin/python3", str(ROOT / "tests" / "core" / "workbook" / "make_fixtures.py"),
                    str(made), "--xlwt-only"], check=True)
    for workbook in made.glob("*.xls"):
        workbook.replace(out / workbook.name)
    shutil.rmtree(made)


def xlsx_workbooks(out):
    # The small test workbooks, stored rather than deflated so that mutations reach the XML.
    for seed in sorted((ROOT / "tests" / "core" / "workbook" / "xlsx").glob("*.xlsx")):
        if seed.stat().st_size > 16384:
            continue
        with zipfile.ZipFile(seed) as source, zipfile.ZipFile(out / seed.name, "w", zipfile.ZIP_STORED) as target:
            for info in source.infolist():
                target.writestr(info.filename, source.read(info.filename))


def main():
    out = pathlib.Path(sys.argv[1])
    for target, seeds in [("reply_fuzz", replies()), ("config_file_fuzz", config_files()),
                          ("settings_merge_fuzz", settings_merges()),
                          ("page_script_fuzz", page_texts())]:
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds:
            (folder / name).write_bytes(data)
    folder = out / "workbook_fuzz"
    folder.mkdir(parents=True, exist_ok=True)
    workbooks(folder)
    folder = out / "xlsx_fuzz"
    folder.mkdir(parents=True, exist_ok=True)
    xlsx_workbooks(folder)


if __name__ == "__main__":
    main()
