import threading
import unittest
import urllib.error
import urllib.request

from velmo_demo import settings as demo_settings
from velmo_demo.handler import DemoServer
from velmo_demo.state import ServerState


class ServedTestCase(unittest.TestCase):
    """Each test talks to a demo back end of its own on a free loopback port."""

    def server_options(self):
        return {}

    def setUp(self):
        self.settings = demo_settings.load()
        self.server = DemoServer(("127.0.0.1", 0), ServerState(self.settings), **self.server_options())
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        self.thread.start()
        self.base = "http://127.0.0.1:%d" % self.server.server_address[1]

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()

    def fetch(self, path, body=None):
        try:
            with urllib.request.urlopen(self.base + path, data=body, timeout=10) as answer:
                return answer.status, answer.headers.get_content_type(), answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers.get_content_type(), error.read()
