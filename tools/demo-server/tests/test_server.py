import base64
import json
import time
import unittest

from tests.client_side import login_body, percent, scramble
from tests.served import ServedTestCase


class ServerTest(ServedTestCase):
    def call(self, body):
        status, _, answer = self.fetch("/cbs/interface.php", body)
        self.assertEqual(status, 200)
        return json.loads(answer.decode("utf-8"))

    def control(self, **orders):
        status, _, answer = self.fetch("/control", json.dumps(orders).encode("utf-8"))
        self.assertEqual(status, 200, answer)

    def login(self, account="demo", password="demo123", **options):
        return self.call(login_body(self.settings, account, password, **options))

    def version_body(self, device="0F8BFBFF000906EA0000000000000000"):
        devid = percent(scramble(device.encode("ascii"), self.settings.scramble_key,
                                 self.settings.scramble_alphabet, 11))
        return ("style=json&func=global.version&devid=%s&cbsvers=1.17.10120" % devid).encode("ascii")

    def test_login_with_a_chinese_account_and_password(self):
        reply = self.login("张三", "密码123")
        self.assertIs(reply["result"], True)
        self.assertEqual(len(reply["sid"]), 32)
        self.assertEqual(json.loads(self.fetch("/control/sessions")[2]), {reply["sid"]: "张三"})
        self.assertEqual(list(reply["menus"]), ["file", "func", "help", "extra"])
        self.assertEqual(set(reply["config"]), {"pulse", "main_url", "query_url", "label_url"})
        self.assertTrue(reply["config"]["main_url"].startswith(self.base + "/"))

    def test_refused_logins(self):
        cases = [
            ("wrong password", dict(password="demo124"), "E_LOGIN"),
            ("unknown account", dict(account="nobody"), "E_LOGIN"),
            ("lowercase device", dict(device="0f8bfbff000906ea0000000000000000"), "E_DEVID"),
            ("short device", dict(device="0F8BFBFF000906EA"), "E_DEVID"),
        ]
        for name, options, code in cases:
            with self.subTest(name):
                reply = self.login(**options)
                self.assertIs(reply["result"], False)
                self.assertEqual(reply["code"], code)
                self.assertNotIn("menus", reply)

    def test_unscrambled_password_must_be_valid_scrambled_text(self):
        body = login_body(self.settings, "demo", "demo123").rsplit(b"&pass=", 1)[0] + b"&pass=demo123"
        self.assertEqual(self.call(body)["code"], "E_LOGIN")

    def test_refusal_with_a_remark_from_the_control_address(self):
        self.control(refuse_login="账号已停用")
        reply = self.login()
        self.assertEqual((reply["result"], reply["remark"]), (False, "账号已停用"))
        self.control(refuse_login=None)
        self.assertIs(self.login()["result"], True)

    def test_a_remark_can_carry_raw_bytes_that_are_no_utf8(self):
        status, _, _ = self.fetch("/control", b'{"refuse_login": "a\\udcd6\\udcd0 \\ud83d\\ude00"}')
        self.assertEqual(status, 200)
        _, _, answer = self.fetch("/cbs/interface.php", login_body(self.settings, "demo", "demo123"))
        self.assertIn(b'"remark": "a\xd6\xd0 \xf0\x9f\x98\x80"', answer)

    def test_keep_alive_delivers_notices_once_and_ends_with_expiry(self):
        sid = self.login()["sid"]
        active = ("style=json&func=user.active&sid=" + sid).encode("ascii")
        self.control(notices=[{"type": "info", "title": "t2", "content": "c", "url": ""}])
        first = self.call(active)
        self.assertIs(first["result"], True)
        self.assertEqual([m["title"] for m in first["messages"]], ["欢迎", "t2"])
        self.assertEqual(self.call(active)["messages"], [])
        self.control(expire_sessions=True)
        self.assertEqual(self.call(active)["code"], "E_SESSION")

    def test_version_check_echoes_the_client_version_unless_told_otherwise(self):
        reply = self.call(self.version_body())
        self.assertEqual(reply["cbsvers"]["number"], "1.17.10120")
        self.assertEqual(reply["bgimg"], self.base + "/bgimg/login-blue.png")
        self.control(server_version="1.17.10121", bgimg="")
        reply = self.call(self.version_body())
        self.assertEqual((reply["cbsvers"]["number"], reply["bgimg"]), ("1.17.10121", ""))
        self.assertEqual(self.call(self.version_body("X" * 32))["code"], "E_DEVID")

    def test_background_pictures_wait_when_told(self):
        self.control(bgimg_delay=0.3)
        started = time.monotonic()
        self.assertEqual(self.fetch("/bgimg/login-blue.png")[2][:4], b"\x89PNG")
        self.assertGreaterEqual(time.monotonic() - started, 0.3)

    def test_answers_that_are_not_documents(self):
        self.control(not_json=True)
        status, kind, body = self.fetch("/cbs/interface.php", self.version_body())
        self.assertEqual((status, kind), (200, "text/html"))
        with self.assertRaises(ValueError):
            json.loads(body.decode("utf-8"))
        self.control(not_json=False, http_error=503)
        self.assertEqual(self.fetch("/cbs/interface.php", self.version_body())[0], 503)

    def test_unknown_function_and_style(self):
        self.assertEqual(self.call(b"style=json&func=user.logout")["code"], "E_FUNC")
        self.assertEqual(self.call(b"style=xml&func=user.active&sid=")["code"], "E_STYLE")

    def test_requests_are_recorded_raw_and_in_order(self):
        bodies = [self.version_body(), login_body(self.settings, "张三", "密码123")]
        for body in bodies:
            self.call(body)
        self.fetch("/cbs/main.php?sid=1")
        listed = json.loads(self.fetch("/control/requests")[2])
        self.assertEqual([r["path"] for r in listed], ["/cbs/interface.php"] * 2 + ["/cbs/main.php?sid=1"])
        self.assertEqual([base64.b64decode(r["body"]) for r in listed[:2]], bodies)
        self.assertEqual(self.fetch("/control/requests/1")[2], bodies[1])
        self.control(clear_requests=True)
        self.assertEqual(json.loads(self.fetch("/control/requests")[2]), [])

    def test_recorded_requests_show_their_query_fields_as_the_server_reads_them(self):
        cases = [
            ("/cbs/query.php?q=12%233&sid=S1", {"q": ["12#3"], "sid": ["S1"]}),
            ("/cbs/query.php?q=a%26b&sid=S1", {"q": ["a&b"], "sid": ["S1"]}),
            ("/cbs/query.php?q=%E8%BF%90%E5%8D%95%201&sid=S1", {"q": ["运单 1"], "sid": ["S1"]}),
            ("/cbs/query.php?q=a+b&q=&sid=S1", {"q": ["a b", ""], "sid": ["S1"]}),
            ("/cbs/page.php?id=1?sid=S1", {"id": ["1?sid=S1"]}),
            ("/cbs/label.php", {}),
        ]
        for path, fields in cases:
            with self.subTest(path=path):
                self.control(clear_requests=True)
                self.fetch(path)
                self.assertEqual(json.loads(self.fetch("/control/requests")[2])[0]["query"], fields)

    def test_bad_control_orders_are_refused(self):
        for orders in [b"[]", b"{\"no_such\": 1}", b"{\"delay\": true}", b"{\"pulse\": 30}", b"not json"]:
            with self.subTest(orders=orders):
                self.assertEqual(self.fetch("/control", orders)[0], 400)

    def test_client_config_names_this_server(self):
        text = self.fetch("/control/client-config")[2].decode("ascii")
        self.assertIn("ServerUrl=%s\r\n" % self.base[len("http://"):], text)
        self.assertIn("ScrambleKey=%s\r\n" % self.settings.scramble_key, text)

    def test_unscramble_address(self):
        text = scramble("密码123".encode("gbk"), self.settings.scramble_key, self.settings.scramble_alphabet, 66)
        self.assertEqual(self.fetch("/control/unscramble", text.encode("ascii"))[2], "密码123".encode("gbk"))
        self.assertEqual(self.fetch("/control/unscramble", b"#")[0], 422)

    def test_pages_icons_and_pictures(self):
        status, kind, body = self.fetch("/cbs/query.php?q=%3Cb%3E12&sid=S1")
        self.assertEqual((status, kind), (200, "text/html"))
        self.assertIn("&lt;b&gt;12".encode("utf-8"), body)
        self.assertIn(b">S1<", body)
        reply = self.login()
        commands = [entry for folder in reply["menus"]["func"] for entry in folder["children"]
                    if entry["menu_type"] == "web" and entry["menu_src"]]
        for entry in commands:
            with self.subTest(page=entry["menu_src"]):
                self.assertEqual(self.fetch(entry["menu_src"][len(self.base):])[0], 200)
            if entry["menu_toolbar"] == "Y":
                status, kind, body = self.fetch(entry["menu_toolbar_ico"][len(self.base):])
                self.assertEqual((status, kind, body[:8]), (200, "image/png", b"\x89PNG\r\n\x1a\n"))
        self.assertEqual(self.fetch("/ico/help16.ico")[2][:4], b"\x00\x00\x01\x00")
        self.assertEqual(self.fetch("/bgimg/login-blue.png")[2][:4], b"\x89PNG")
        self.assertEqual(self.fetch("/ico/nothing.png")[0], 404)
        self.assertEqual(self.fetch("/cbs/page.php?name=nope")[0], 404)


if __name__ == "__main__":
    unittest.main()
