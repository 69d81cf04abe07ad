"""The pages that ask the client for its services: printing documents and the page itself,
and importing a workbook. Each shows the results that the client reports back to it."""

import json
from urllib.parse import quote

from .pages import page

# Button -> (printer kind, width, height, tag); the document is W×3 by H×3 points.
PRINTS = {
    "printLabel": ("LABELPRINTER", 100, 150, "label"),
    "printBill": ("BILLPRINTER", 200, 100, "bill"),
    "printA4": ("DOCPRINTER", 198, 281, "a4"),
}
BUTTON_TEXTS = {"printLabel": "打印标签", "printBill": "打印单据", "printA4": "打印A4文档", "printPage": "打印本页"}


def document_url(base, tag, width, height):
    return "%s/pdf/doc.pdf?w=%d&h=%d&text=%s" % (base, width, height, quote("Velmo %s %dx%d" % (tag, width, height)))


def _script_value(value):
    """A JSON value that is safe inside a script element."""
    return json.dumps(value, ensure_ascii=False).replace("</", "<\\/")


# The client calls back through printLabelCallback and parseXlsCallback; the results are
# kept in window.printResults and window.importResults for whoever watches the page.
PRINT_SCRIPT = """
window.printResults = [];
function showLine(list, text) {
  var item = document.createElement('li');
  item.textContent = text;
  document.getElementById(list).appendChild(item);
}
function printLabelCallback(tag, status, message) {
  window.printResults.push({tag: tag, status: status, message: message});
  showLine('printResults', tag + '：' + status + ' ' + message);
}
function ask(call) {
  if (window.velmo) call(window.velmo); else showLine('printResults', '客户端服务不可用');
}
var prints = %s;
Object.keys(prints).forEach(function (button) {
  document.getElementById(button).addEventListener('click', function () {
    var p = prints[button];
    ask(function (velmo) { velmo.printDocument(p.url, p.kind, p.width, p.height, p.tag); });
  });
});
document.getElementById('printPage').addEventListener('click', function () {
  ask(function (velmo) { velmo.printPage(); });
});
"""

IMPORT_SCRIPT = """
window.importResults = [];
var upload = %s, rows = %s;
function showStored(stored) {
  var table = document.getElementById('stored');
  table.textContent = '';
  var columns = [];
  stored.forEach(function (row) {
    Object.keys(row).forEach(function (name) { if (columns.indexOf(name) < 0) columns.push(name); });
  });
  [columns].concat(stored.map(function (row) {
    return columns.map(function (name) { return row[name] === undefined ? '' : String(row[name]); });
  })).forEach(function (cells, index) {
    var line = table.insertRow();
    cells.forEach(function (text) {
      var cell = document.createElement(index ? 'td' : 'th');
      cell.textContent = text;
      line.appendChild(cell);
    });
  });
  document.getElementById('storedCount').textContent = stored.length;
}
function parseXlsCallback(status, message) {
  window.importResults.push({status: status, message: message});
  var item = document.createElement('li');
  item.textContent = status + ' ' + message;
  document.getElementById('importResults').appendChild(item);
  fetch('/cbs/upload.php').then(function (answer) { return answer.json(); }).then(showStored);
}
document.getElementById('importSheet').addEventListener('click', function () {
  if (window.velmo) window.velmo.importSheet(upload, rows);
  else document.getElementById('importResults').textContent = '客户端服务不可用';
});
showStored(%s);
"""


def print_page(base, sid):
    prints = {button: {"url": document_url(base, tag, width, height), "kind": kind, "width": width,
                       "height": height, "tag": tag}
              for button, (kind, width, height, tag) in PRINTS.items()}
    buttons = "".join("<button id=\"%s\">%s</button> " % (button, text) for button, text in BUTTON_TEXTS.items())
    body = ("<p>标签、单据和 A4 文档由后台生成 PDF，客户端在对应的打印机上打印。</p><p>%s</p>"
            "<h2>打印结果</h2><ul id=\"printResults\"></ul><script>%s</script>"
            % (buttons, PRINT_SCRIPT % _script_value(prints)))
    return page("打印测试", body, sid)


def import_page(upload, rows, stored, sid):
    body = ("<p>选择 Excel 97-2003 工作簿（.xls），第一行为列名，从第四行起为数据；每次上传 %d 行。</p>"
            "<p><button id=\"importSheet\">导入工作簿</button></p>"
            "<h2>导入结果</h2><ul id=\"importResults\"></ul>"
            "<h2>后台已保存的行（<span id=\"storedCount\"></span>）</h2><table id=\"stored\" border=\"1\"></table>"
            "<script>%s</script>"
            % (rows, IMPORT_SCRIPT % (_script_value(upload), _script_value(rows), _script_value(stored))))
    return page("导入测试", body, sid)


# Asks for the services named as soon as it loads, with no click: four prints (the label
# twice), an import, and once the import has answered, a print of the page itself. Each
# answer is posted to /cbs/report.php, where the recorded requests show it to whoever
# watches the server.
SELF_TEST_SCRIPT = """
function report(entry) {
  fetch('/cbs/report.php', {method: 'POST', body: JSON.stringify(entry)});
}
function printLabelCallback(tag, status, message) {
  report({call: 'print', tag: tag, status: status, message: message});
}
function parseXlsCallback(status, message) {
  report({call: 'import', status: status, message: message});
  if (services.indexOf('page') >= 0) velmo.printPage();
}
var prints = %s, upload = %s, services = %s;
if (window.velmo) {
  if (services.indexOf('print') >= 0)
    prints.forEach(function (p) { velmo.printDocument(p.url, p.kind, p.width, p.height, p.tag); });
  if (services.indexOf('import') >= 0) velmo.importSheet(upload, 1000);
} else {
  report({call: 'none'});
}
"""


def self_test_page(base, sid, services):
    prints = [{"url": document_url(base, tag, width, height), "kind": kind, "width": width, "height": height,
               "tag": tag + suffix}
              for suffix in ("", "-again") for kind, width, height, tag in PRINTS.values()][:4]
    # The browser prints a page as a picture: the black square shows that it was this page.
    body = ("<p>页面加载时打印四份文档并导入一个工作簿，结果报告给后台。</p>"
            "<div style=\"width:300px;height:300px;background:#000\"></div><script>%s</script>"
            % (SELF_TEST_SCRIPT % (_script_value(prints), _script_value(base + "/cbs/upload.php"),
                                 _script_value(services.split(",")))))
    return page("服务自测", body, sid)
