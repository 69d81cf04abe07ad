"""The reply documents of the interface: menu tree, settings, notices, version notice."""

from urllib.parse import quote

from . import packages


def _command(base, menu_id, title, page, icon=None, toolbar_title=None, **extra):
    entry = {
        "menu_id": menu_id,
        "menu_title": title,
        "menu_valid": "Y",
        "menu_type": "web",
        "menu_src": base + page if page else "",
        "menu_ico": base + "/ico/%s16.png" % icon if icon else "",
        "menu_toolbar_ico": "",
        "menu_toolbar_title": "",
        "menu_toolbar": "N",
        "menu_target": "",
        "menu_hotkey": "",
        "menu_hotkeytitle": "",
    }
    if toolbar_title:
        entry.update(menu_toolbar="Y", menu_toolbar_title=toolbar_title,
                     menu_toolbar_ico=base + "/ico/%s32.png" % icon)
    entry.update(extra)
    return entry


def _folder(menu_id, title, children, icon_url=""):
    return {"menu_id": menu_id, "menu_title": title, "menu_valid": "Y", "menu_type": "dir",
            "menu_ico": icon_url, "children": children}


def _separator(menu_id):
    return {"menu_id": menu_id, "menu_title": "", "menu_valid": "Y", "menu_type": "sep"}


def service_folder(base):
    """The pages that use the client's printing and import; the import uploads back here."""
    upload = quote(base + "/cbs/upload.php", safe="")
    return _folder("M4", "打印与导入", [
        _command(base, "M41", "打印测试", "/cbs/print.php", icon="print"),
        _command(base, "M42", "导入测试", "/cbs/import.php?upload=%s&rows=1000" % upload, icon="import"),
    ])


def menu_tree(base, service_pages=False, service_base=None):
    """Groups "file", "help" and "func" with folders nested two deep, separators, entries
    that are not valid or have no page, toolbar entries with icons, an entry that opens
    outside the client, and a group the client ignores; with service_pages a last "func"
    folder for the print and import pages."""
    tree = {
        "file": [
            _command(base, "F01", "新建订单", "/cbs/page.php?name=order_new", icon="new"),
            _separator("F02"),
            _command(base, "F03", "系统公告", "/cbs/page.php?name=notice", icon="notice"),
        ],
        "func": [
            _folder("M1", "订单管理", [
                _command(base, "M11", "订单录入", "/cbs/page.php?name=order_entry", icon="order",
                         toolbar_title="录单", menu_hotkey="Ctrl+E", menu_hotkeytitle="Ctrl+E"),
                _command(base, "M12", "订单查询", "/cbs/query.php", icon="query", toolbar_title="查询"),
                _separator("M13"),
                _command(base, "M14", "历史订单", "/cbs/page.php?name=order_history", menu_valid="N"),
                _folder("M15", "报表", [
                    _command(base, "M151", "日报表", "/cbs/page.php?name=report_day", icon="report"),
                    _command(base, "M152", "月报表", "/cbs/page.php?name=report_month", icon="report"),
                ], icon_url=base + "/ico/folder16.png"),
            ]),
            _folder("M2", "运单管理", [
                _command(base, "M21", "运单打印", "/cbs/page.php?name=waybill_print", icon="waybill",
                         toolbar_title="运单"),
                _command(base, "M22", "标签打印", "/cbs/label.php", icon="label", toolbar_title="标签"),
                _command(base, "M23", "导入运单", "/cbs/page.php?name=waybill_import", icon="import"),
                _command(base, "M24", "待开通", ""),
            ]),
            _folder("M3", "财务", [
                _command(base, "M31", "账单", "/cbs/page.php?name=bill", icon="bill", toolbar_title="账单"),
                _command(base, "M32", "对账单下载", "/cbs/page.php?name=statement", menu_target="open"),
            ]),
        ],
        "help": [
            _command(base, "H01", "使用帮助", "/cbs/page.php?name=help", menu_ico=base + "/ico/help16.ico"),
            _command(base, "H02", "官方网站", "/cbs/page.php?name=site", menu_target="open"),
        ],
        "extra": [
            _command(base, "X01", "不显示", "/cbs/page.php?name=hidden", icon="hidden"),
        ],
    }
    if service_pages:
        tree["func"].append(service_folder(service_base or base))
    return tree


def server_config(base, pulse, main_page="/cbs/main.php"):
    return {
        "pulse": pulse,
        "main_url": base + main_page,
        "query_url": base + "/cbs/query.php",
        "label_url": base + "/cbs/label.php",
    }


def welcome_notice(base, account):
    return {
        "type": "info",
        "title": "欢迎",
        "content": "%s，欢迎使用演示后台。" % account,
        "url": base + "/cbs/page.php?name=notice",
    }


def version_notice(base, number, package=None):
    return {
        "number": number,
        "url": packages.package_url(base, package, number),
        "content": "演示后台的客户端版本 %s。" % number,
    }
