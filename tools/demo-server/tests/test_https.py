import os
import shutil
import ssl
import tempfile
import threading
import unittest
import urllib.error
import urllib.request

from velmo_demo import settings as demo_settings
from velmo_demo import tls
from velmo_demo.handler import DemoServer
from velmo_demo.state import ServerState


class HttpsTest(unittest.TestCase):
    """The server made its own authority and certificate; a client trusting the authority
    gets the usual answers, with addresses in https, and any other client is refused."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.server = DemoServer(("127.0.0.1", 0), ServerState(demo_settings.load()), tls_folder=self.folder)
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        self.thread.start()
        self.port = self.server.server_address[1]

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()
        shutil.rmtree(self.folder)

    def fetch(self, url, context):
        with urllib.request.urlopen(url, timeout=10, context=context) as answer:
            return answer.read()

    def test_trusted_authority_reaches_the_server_by_address_and_name(self):
        trusting = ssl.create_default_context(cafile=os.path.join(self.folder, "ca.pem"))
        for host in ("127.0.0.1", "localhost"):
            with self.subTest(host=host):
                self.assertEqual(self.fetch("https://%s:%d/control/ping" % (host, self.port), trusting), b"ok")
        config = self.fetch("https://127.0.0.1:%d/control/client-config" % self.port, trusting).decode("ascii")
        self.assertIn("ServerUrl=https://127.0.0.1:%d\r\n" % self.port, config)
        self.assertIn("[Tls]\r\nCaFile=%s\r\n" % os.path.join(self.folder, "ca.pem"), config)
        page = self.fetch("https://127.0.0.1:%d/cbs/print.php?sid=S1" % self.port, trusting)
        self.assertIn(b"https://127.0.0.1:%d/pdf/doc.pdf" % self.port, page)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "ca-key.pem")))

    def test_other_clients_are_refused_and_the_server_goes_on(self):
        other = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, other)
        strangers = ssl.create_default_context(cafile=tls.make_certificates(other, ["127.0.0.1"]))
        with self.assertRaises(urllib.error.URLError) as refused:
            self.fetch("https://127.0.0.1:%d/control/ping" % self.port, strangers)
        self.assertIsInstance(refused.exception.reason, ssl.SSLCertVerificationError)
        trusting = ssl.create_default_context(cafile=os.path.join(self.folder, "ca.pem"))
        self.assertEqual(self.fetch("https://127.0.0.1:%d/control/ping" % self.port, trusting), b"ok")


if __name__ == "__main__":
    unittest.main()
