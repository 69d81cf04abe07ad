import http.client
import json
import re
import unittest
import urllib.error
from urllib.parse import quote, quote_from_bytes

from tests.served import ServedTestCase

ROWS = [
    {"rownum": "4", "名称": "A&B + C = 100%", "备注": "第一行\n\t\"引号\"\\"},
    {"rownum": "5", "名称": "张三", "备注": ""},
]


def form(rows, before=b""):
    """A form body as the client posts it: "data", percent-encoded UTF-8."""
    text = json.dumps(rows, ensure_ascii=False, indent="\t")
    return before + b"data=" + quote_from_bytes(text.encode("utf-8"), safe="").encode("ascii")


class UploadTest(ServedTestCase):
    def control(self, **orders):
        status, _, answer = self.fetch("/control", json.dumps(orders).encode("utf-8"))
        self.assertEqual(status, 200, answer)

    def upload(self, body):
        status, kind, answer = self.fetch("/cbs/upload.php", body)
        return status, json.loads(answer.decode("utf-8")) if kind == "application/json" else answer

    def uploads(self):
        return json.loads(self.fetch("/control/uploads")[2].decode("utf-8"))

    def stored(self):
        return json.loads(self.fetch("/cbs/upload.php")[2].decode("utf-8"))

    def test_data_is_decoded_at_the_byte_level_as_utf8_and_stored(self):
        self.assertEqual(self.upload(form(ROWS, before=b"x=%26&")), (200, {"result": True}))
        self.assertEqual(self.upload(form([])), (200, {"result": True}))
        self.assertEqual(self.uploads(), [
            {"data": json.dumps(ROWS, ensure_ascii=False, indent="\t"), "rows": ROWS, "status": 200},
            {"data": "[]", "rows": [], "status": 200},
        ])
        self.assertEqual(self.stored(), ROWS)

    def test_data_that_is_no_array_of_rows_is_refused_and_not_stored(self):
        cases = [
            ("no data field", b"rows=1", None, None),
            ("not UTF-8", b"data=" + quote_from_bytes('[{"a":"张三"}]'.encode("gbk")).encode("ascii"), None, None),
            ("not JSON", b"data=%5B%7B", "[{", None),
            ("not an array", form({"a": "1"}), '{\n\t"a": "1"\n}', {"a": "1"}),
            ("an array of texts", form(["a"]), '[\n\t"a"\n]', ["a"]),
        ]
        for name, body, data, rows in cases:
            with self.subTest(name):
                status, reply = self.upload(body)
                self.assertEqual((status, reply["result"]), (200, False))
                self.assertTrue(reply["remark"])
                self.assertEqual(self.uploads()[-1], {"data": data, "rows": rows, "status": 200})
        self.assertEqual(self.stored(), [])

    def test_refusing_one_upload_counted_from_the_last_clear(self):
        self.control(upload_refuse={"chunk": 1, "remark": "第二批被拒绝"})
        replies = [self.upload(form([row])) for row in ROWS + ROWS[:1]]
        self.assertEqual(replies, [(200, {"result": True}), (200, {"result": False, "remark": "第二批被拒绝"}),
                                   (200, {"result": True})])
        self.assertEqual(self.stored(), [ROWS[0], ROWS[0]])
        self.assertEqual([upload["rows"] for upload in self.uploads()], [[ROWS[0]], [ROWS[1]], [ROWS[0]]])

        self.control(upload_refuse={"chunk": 0}, clear_requests=True)
        self.assertEqual((self.uploads(), self.stored()), ([], []))
        self.assertEqual(self.upload(form(ROWS)), (200, {"result": False, "remark": ""}))
        self.control(upload_refuse=None)
        self.assertEqual(self.upload(form(ROWS)), (200, {"result": True}))

    def test_answers_that_are_no_reply(self):
        self.control(upload_not_reply=True)
        status, answer = self.upload(form(ROWS))
        self.assertEqual(status, 200)
        with self.assertRaises(ValueError):
            json.loads(answer.decode("utf-8"))
        self.control(upload_not_reply=False, upload_http_error=503)
        self.assertEqual(self.fetch("/cbs/upload.php", form(ROWS))[0], 503)
        self.control(upload_http_error=0, upload_close=True)
        with self.assertRaises((ConnectionError, http.client.HTTPException, urllib.error.URLError)):
            self.fetch("/cbs/upload.php", form(ROWS))
        self.control(upload_close=False)
        self.assertEqual(self.upload(form(ROWS)), (200, {"result": True}))
        self.assertEqual([(upload["status"], upload["rows"]) for upload in self.uploads()],
                         [(200, ROWS), (503, ROWS), (0, ROWS), (200, ROWS)])
        self.assertEqual(self.stored(), ROWS)

    def test_bad_upload_orders_are_refused(self):
        for orders in [{"upload_refuse": {"chunk": -1}}, {"upload_refuse": {"chunk": "1"}},
                       {"upload_refuse": {"chunk": True}}, {"upload_refuse": {"remark": "x"}},
                       {"upload_refuse": {"chunk": 1, "remark": 2}}, {"upload_refuse": {"chunk": 1, "other": 1}},
                       {"upload_refuse": 1}, {"upload_close": 1}, {"upload_not_reply": "yes"},
                       {"upload_http_error": True}]:
            with self.subTest(orders=orders):
                self.assertEqual(self.fetch("/control", json.dumps(orders).encode("utf-8"))[0], 400)


class ImportPageTest(ServedTestCase):
    def script_values(self, path):
        status, kind, body = self.fetch(path)
        self.assertEqual((status, kind), (200, "text/html"))
        text = body.decode("utf-8")
        for part in ('id="importSheet"', "window.importResults = [];", "function parseXlsCallback(status, message)",
                     "window.velmo.importSheet(upload, rows)"):
            self.assertIn(part, text)
        upload, rows = re.search(r"var upload = (.*), rows = (.*);\n", text).groups()
        stored = re.search(r"showStored\((.*)\);\n</script>", text).group(1)
        return json.loads(upload), json.loads(rows), json.loads(stored), text

    def test_the_page_imports_to_the_given_address_and_lists_what_is_stored(self):
        self.fetch("/cbs/upload.php", form(ROWS))
        address = "http://127.0.0.1:1/cbs/upload.php?a=1&b=</script><b>"
        upload, rows, stored, text = self.script_values(
            "/cbs/import.php?upload=%s&rows=5&sid=S1" % quote(address, safe=""))
        self.assertEqual((upload, rows, stored), (address, 5, ROWS))
        self.assertNotIn("</script><b>", text)

    def test_without_an_address_it_uploads_here_a_thousand_rows_at_a_time(self):
        upload, rows, stored, _ = self.script_values("/cbs/import.php")
        self.assertEqual((upload, rows, stored), (self.base + "/cbs/upload.php", 1000, []))
        self.assertEqual(self.script_values("/cbs/import.php?rows=0")[1], 0)
        for rows in ("x", "1.5", ""):
            with self.subTest(rows=rows):
                self.assertEqual(self.fetch("/cbs/import.php?rows=" + rows)[0], 400)


if __name__ == "__main__":
    unittest.main()


class UploadConnectionTest(ServedTestCase):
    def control(self, **orders):
        status, _, answer = self.fetch("/control", json.dumps(orders).encode("utf-8"))
        self.assertEqual(status, 200, answer)

    def listed(self, path):
        return json.loads(self.fetch(path)[2].decode("utf-8"))

    def post_on(self, connection, rows):
        connection.request("POST", "/cbs/upload.php", form(rows),
                           {"Content-Type": "application/x-www-form-urlencoded"})
        answer = connection.getresponse()
        return answer.status, json.loads(answer.read().decode("utf-8"))

    def connect(self):
        return http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=10)

    def test_uploads_tell_the_connection_they_came_on_which_stays_open(self):
        first, second = self.connect(), self.connect()
        try:
            for connection, rows in ((first, ROWS[:1]), (first, ROWS[1:]), (second, []), (first, ROWS)):
                self.assertEqual(self.post_on(connection, rows), (200, {"result": True}))
        finally:
            first.close()
            second.close()
        numbers = self.listed("/control/upload-connections")
        self.assertEqual(len(numbers), 4)
        self.assertEqual(numbers[0], numbers[1])
        self.assertEqual(numbers[0], numbers[3])
        self.assertNotEqual(numbers[0], numbers[2])
        self.assertEqual([upload["rows"] for upload in self.listed("/control/uploads")], [ROWS[:1], ROWS[1:], [], ROWS])

    def test_uploads_from_the_kth_on_are_closed_without_an_answer(self):
        self.control(upload_close_from=1)
        connection = self.connect()
        try:
            self.assertEqual(self.post_on(connection, ROWS), (200, {"result": True}))
            with self.assertRaises((ConnectionError, http.client.HTTPException)):
                self.post_on(connection, ROWS)
        finally:
            connection.close()
        self.control(upload_close_from=None)
        connection = self.connect()
        try:
            self.assertEqual(self.post_on(connection, ROWS), (200, {"result": True}))
        finally:
            connection.close()
        self.assertEqual([upload["status"] for upload in self.listed("/control/uploads")], [200, 0, 200])
