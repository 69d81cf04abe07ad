"""HTML pages of the back end: the main page, function pages and the query page."""

import html

FUNCTIONS = {
    "order_new": ("新建订单", "填写寄件人、收件人和货物信息，创建一张新订单。"),
    "order_entry": ("订单录入", "批量录入订单。"),
    "order_history": ("历史订单", "已归档的订单。"),
    "report_day": ("日报表", "当日的收寄与派送统计。"),
    "report_month": ("月报表", "本月的收寄与派送统计。"),
    "waybill_print": ("运单打印", "选择运单并打印。"),
    "waybill_import": ("导入运单", "从 Excel 工作簿导入运单。"),
    "bill": ("账单", "本期账单明细。"),
    "statement": ("对账单下载", "下载本月对账单。"),
    "notice": ("系统公告", "演示后台运行正常。"),
    "help": ("使用帮助", "从菜单或工具栏打开功能页面；在工具栏的查询框中输入运单号查询。"),
    "site": ("官方网站", "演示后台的介绍页面。"),
    "hidden": ("不显示", "此页面不在客户端菜单中出现。"),
}

STYLE = ("body{font-family:sans-serif;margin:24px;color:#223}"
         "h1{font-size:20px;border-bottom:2px solid #4a7bd0;padding-bottom:6px}"
         ".sid{color:#889;font-size:12px}")


def page(title, body, sid):
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title><style>%s</style></head>"
            "<body><h1>%s</h1>%s<p class=\"sid\">会话：<span id=\"sid\">%s</span></p></body></html>\n"
            % (html.escape(title), STYLE, html.escape(title), body, html.escape(sid))).encode("utf-8")


def main_page(sid):
    links = "".join("<li><a href=\"page.php?name=%s&amp;sid=%s\">%s</a></li>"
                    % (name, html.escape(sid), html.escape(title))
                    for name, (title, _) in FUNCTIONS.items() if name != "hidden")
    return page("演示后台首页", "<p>欢迎使用演示后台。</p><ul>%s</ul>" % links, sid)


def function_page(name, sid):
    """The page of a function, or None when there is no such function."""
    if name not in FUNCTIONS:
        return None
    title, text = FUNCTIONS[name]
    return page(title, "<p id=\"function\" data-name=\"%s\">%s</p>" % (html.escape(name), html.escape(text)),
                 sid)


def query_page(query, sid):
    body = ("<p>运单号：<span id=\"q\">%s</span></p>" % html.escape(query)
            + ("<p>未找到该运单。</p>" if query else "<p>请输入运单号。</p>"))
    return page("运单查询", body, sid)


def label_page(sid):
    return page("标签打印", "<p>选择要打印的标签。</p>", sid)


def not_found(path):
    return page("页面不存在", "<p>%s</p>" % html.escape(path), "")
