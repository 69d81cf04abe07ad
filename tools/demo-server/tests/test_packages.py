import json
import os
import tempfile

from tests.client_side import percent, scramble
from tests.served import ServedTestCase
from velmo_demo.packages import Packages


class PackagesTest(ServedTestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.root.name, "packages")
        os.mkdir(self.folder)
        for name, content in (("packages/setup.sh", b"#!/bin/sh\n"), ("packages/setup.sh.sig", b"\x01\x02"),
                              ("packages/更新包.sh", b"#!/bin/sh\n# 2\n"), ("outside", b"secret")):
            with open(os.path.join(self.root.name, name), "wb") as stream:
                stream.write(content)
        super().setUp()

    def server_options(self):
        return {"packages_dir": self.folder}

    def tearDown(self):
        super().tearDown()
        self.root.cleanup()

    def version_body(self):
        devid = percent(scramble(b"0F8BFBFF000906EA0000000000000000", self.settings.scramble_key,
                                 self.settings.scramble_alphabet, 3))
        return ("style=json&func=global.version&devid=%s&cbsvers=1.17.10120" % devid).encode("ascii")

    def test_package_and_signature_served_by_get_and_post(self):
        for body in (None, b""):
            self.assertEqual(self.fetch("/update/setup.sh", body)[::2], (200, b"#!/bin/sh\n"))
            self.assertEqual(self.fetch("/update/setup.sh.sig", body)[::2], (200, b"\x01\x02"))

    def test_a_name_outside_ascii_is_read_in_the_clients_code_page(self):
        gbk = "".join("%%%02x" % byte for byte in "更新包".encode("gbk"))
        self.assertEqual(self.fetch("/update/%s.sh" % gbk)[::2], (200, b"#!/bin/sh\n# 2\n"))
        utf8 = "".join("%%%02X" % byte for byte in "更新包".encode("utf-8"))
        self.assertEqual(self.fetch("/update/%s.sh" % utf8)[0], 404)

    def test_packages_sent_slowly_arrive_whole(self):
        status, _, answer = self.fetch("/control", json.dumps({"package_rate": 200}).encode("utf-8"))
        self.assertEqual(status, 200, answer)
        self.assertEqual(self.fetch("/update/setup.sh")[::2], (200, b"#!/bin/sh\n"))

    def test_missing_or_outside_names_are_not_found(self):
        for path in ("/update/other.sh", "/update/..%2Foutside", "/update/../outside", "/update/.hidden",
                     "/update/", "/update/%2E%2E", "/update/-x", "/update/a%00b"):
            self.assertEqual(self.fetch(path)[0], 404, path)

    def test_version_notice_names_the_package(self):
        status, _, answer = self.fetch("/control", json.dumps({"server_version": "1.17.10121",
                                                               "package": "setup.sh"}).encode("utf-8"))
        self.assertEqual(status, 200, answer)
        reply = json.loads(self.fetch("/cbs/interface.php", self.version_body())[2].decode("utf-8"))
        self.assertEqual(reply["cbsvers"]["url"], self.base + "/update/setup.sh")
        self.fetch("/control", json.dumps({"package": None}).encode("utf-8"))
        reply = json.loads(self.fetch("/cbs/interface.php", self.version_body())[2].decode("utf-8"))
        self.assertEqual(reply["cbsvers"]["url"], self.base + "/update/VelmoSetup-1.17.10121.exe")
        self.fetch("/control", json.dumps({"package": ""}).encode("utf-8"))
        reply = json.loads(self.fetch("/cbs/interface.php", self.version_body())[2].decode("utf-8"))
        self.assertEqual((reply["cbsvers"]["number"], reply["cbsvers"]["url"]), ("1.17.10121", ""))

    def test_no_folder_serves_nothing(self):
        self.assertEqual(Packages(None).answer("/update/setup.sh")[0], 404)
        self.assertIsNone(Packages(self.folder).answer("/bgimg/setup.sh"))
