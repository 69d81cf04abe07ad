import json
import os
import re
import subprocess
import tempfile
import unittest
from urllib.parse import parse_qs, urlsplit

from tests.client_side import login_body
from tests.served import ServedTestCase
from velmo_demo import pdf


def poppler(tool, document):
    """The output of a poppler tool (pdfinfo, pdftotext) on the document's bytes."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "doc.pdf")
        with open(path, "wb") as stream:
            stream.write(document)
        arguments = [tool, path] + (["-"] if tool == "pdftotext" else [])
        return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


def page_size(document):
    return re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", poppler("pdfinfo", document)).groups()


class PdfWriterTest(unittest.TestCase):
    def test_every_cross_reference_points_at_its_object(self):
        document = pdf.document(300, 450, "x")
        xref = int(re.search(rb"startxref\n(\d+)\n%%EOF\n$", document).group(1))
        self.assertTrue(document[xref:].startswith(b"xref\n0 6\n0000000000 65535 f \n"))
        entries = re.findall(rb"(\d{10}) 00000 n \n", document[xref:])
        self.assertEqual(len(entries), 5)
        for number, offset in enumerate(entries, 1):
            self.assertTrue(document[int(offset):].startswith(b"%d 0 obj\n" % number), number)
        length = int(re.search(rb"/Length (\d+)", document).group(1))
        stream = document.index(b"stream\n") + len(b"stream\n")
        self.assertEqual(document[stream + length:stream + length + len(b"\nendstream")], b"\nendstream")

    def test_page_size_and_text_as_poppler_reads_them(self):
        cases = [
            ("label", 300, 450, "Velmo label 100x150"),
            ("brackets and backslash", 600, 300, r"(a) \ (b)"),
            ("long text on a narrow page", 30, 90, "W" * 120),
        ]
        for name, width, height, text in cases:
            with self.subTest(name):
                document = pdf.document(width, height, text)
                self.assertEqual(page_size(document), (str(width), str(height)))
                self.assertEqual(poppler("pdftotext", document).strip(), text)

    def test_characters_outside_printable_ascii_become_question_marks(self):
        self.assertEqual(poppler("pdftotext", pdf.document(300, 100, "标签\t1")).strip(), "???1")

    def test_an_empty_text_gives_an_empty_page(self):
        document = pdf.document(90, 90, "")
        self.assertEqual(page_size(document), ("90", "90"))
        self.assertEqual(poppler("pdftotext", document).strip(), "")


class DocumentAddressTest(ServedTestCase):
    def test_doc_pdf_is_three_points_per_unit_for_get_and_post(self):
        for body in (None, b""):
            with self.subTest(method="GET" if body is None else "POST"):
                status, kind, document = self.fetch("/pdf/doc.pdf?w=100&h=150&text=LBL%20%2312", body)
                self.assertEqual((status, kind), (200, "application/pdf"))
                self.assertEqual(page_size(document), ("300", "450"))
                self.assertEqual(poppler("pdftotext", document).strip(), "LBL #12")

    def test_missing_empty_and_unusable_documents(self):
        self.assertEqual(self.fetch("/pdf/missing.pdf")[0], 404)
        for body in (None, b""):
            status, _, document = self.fetch("/pdf/empty.pdf", body)
            self.assertEqual((status, document), (200, b""))
        for query in ("w=0&h=10", "w=10", "w=-5&h=10", "w=1.5&h=10", "w=4801&h=10", "w=%C2%B2&h=10"):
            with self.subTest(query=query):
                self.assertEqual(self.fetch("/pdf/doc.pdf?" + query)[0], 400)

    def test_document_requests_are_recorded(self):
        self.fetch("/pdf/doc.pdf?w=1&h=1")
        self.fetch("/pdf/missing.pdf", b"x=1")
        listed = json.loads(self.fetch("/control/requests")[2])
        self.assertEqual([(r["method"], r["path"]) for r in listed],
                         [("GET", "/pdf/doc.pdf?w=1&h=1"), ("POST", "/pdf/missing.pdf")])


class PrintPageTest(ServedTestCase):
    def test_buttons_print_documents_of_this_server(self):
        status, kind, body = self.fetch("/cbs/print.php?sid=S9")
        self.assertEqual((status, kind), (200, "text/html"))
        text = body.decode("utf-8")
        for button in ("printLabel", "printBill", "printA4", "printPage"):
            self.assertIn('id="%s"' % button, text)
        for name in ("function printLabelCallback(tag, status, message)", "window.printResults = [];",
                     "velmo.printDocument(p.url, p.kind, p.width, p.height, p.tag)", "velmo.printPage()"):
            self.assertIn(name, text)
        prints = json.loads(re.search(r"var prints = (\{.*?\});\n", text).group(1))
        self.assertEqual({button: (p["kind"], p["width"], p["height"], p["tag"]) for button, p in prints.items()}, {
            "printLabel": ("LABELPRINTER", 100, 150, "label"),
            "printBill": ("BILLPRINTER", 200, 100, "bill"),
            "printA4": ("DOCPRINTER", 198, 281, "a4"),
        })
        for button, p in prints.items():
            with self.subTest(button):
                self.assertTrue(p["url"].startswith(self.base + "/pdf/doc.pdf?"))
                status, _, document = self.fetch(p["url"][len(self.base):])
                self.assertEqual(status, 200)
                self.assertEqual(page_size(document), (str(p["width"] * 3), str(p["height"] * 3)))
                self.assertIn(p["tag"], poppler("pdftotext", document))


class ServiceMenuTest(ServedTestCase):
    def login_menus(self):
        status, _, answer = self.fetch("/cbs/interface.php", login_body(self.settings, "demo", "demo123"))
        return json.loads(answer.decode("utf-8"))["menus"]

    def test_service_pages_are_in_the_menu_only_when_asked(self):
        titles = lambda menus: [folder["menu_title"] for folder in menus["func"]]
        self.assertNotIn("打印与导入", titles(self.login_menus()))
        self.fetch("/control", json.dumps({"service_pages": True}).encode("utf-8"))
        folder = self.login_menus()["func"][-1]
        self.assertEqual(folder["menu_title"], "打印与导入")
        printing, importing = folder["children"]
        self.assertEqual(printing["menu_src"], self.base + "/cbs/print.php")
        address = urlsplit(importing["menu_src"])
        self.assertEqual(address.path, "/cbs/import.php")
        self.assertEqual(parse_qs(address.query), {"upload": [self.base + "/cbs/upload.php"], "rows": ["1000"]})
        for entry in (printing, importing):
            address = entry["menu_src"][len(self.base):]
            self.assertEqual(self.fetch(address + ("&" if "?" in address else "?") + "sid=S1")[0], 200)

    def test_service_pages_may_be_named_at_another_host(self):
        port = self.server.server_address[1]
        self.fetch("/control", json.dumps({"service_pages": True, "service_host": "localhost:%d" % port}).encode("utf-8"))
        menus = self.login_menus()
        printing, importing = menus["func"][-1]["children"]
        self.assertEqual(printing["menu_src"], "http://localhost:%d/cbs/print.php" % port)
        upload = parse_qs(urlsplit(importing["menu_src"]).query)["upload"]
        self.assertEqual(upload, ["http://localhost:%d/cbs/upload.php" % port])
        self.assertTrue(menus["func"][0]["children"][0]["menu_src"].startswith(self.base))


if __name__ == "__main__":
    unittest.main()
