import json
import time
import unittest
import urllib.request

from tests.client_side import login_body
from tests.served import ServedTestCase
from velmo_demo import load
from velmo_demo.handler import ICON
from velmo_demo.state import Behaviour


class LoadTest(unittest.TestCase):
    def commands(self, tree):
        return [entry for folder in tree["func"] for entry in folder["children"]]

    def test_generated_tree_has_the_asked_number_of_entries_with_icons_of_their_own(self):
        commands = self.commands(load.large_menu_tree("http://h", 203))
        self.assertEqual(len(commands), 203)
        icons = [entry["menu_ico"] for entry in commands]
        self.assertEqual(len(set(icons)), 203)
        toolbar = [entry["menu_toolbar_ico"] for entry in commands if entry["menu_toolbar"] == "Y"]
        self.assertEqual(len(toolbar), 51)
        self.assertEqual(len(set(toolbar)), 51)
        for address in icons + toolbar:
            self.assertTrue(ICON.fullmatch(address[len("http://h"):]), address)

    def test_the_usual_tree_unless_asked(self):
        self.assertIn("file", load.menu_tree("http://h", Behaviour()))
        self.assertEqual(len(self.commands(load.menu_tree("http://h", Behaviour(menu_entries=5)))), 5)

    def test_icon_pause(self):
        started = time.monotonic()
        load.pause_before_icon(Behaviour(icon_latency=0.05))
        self.assertGreaterEqual(time.monotonic() - started, 0.05)


class LoadControlTest(ServedTestCase):
    def post(self, path, body):
        with urllib.request.urlopen(self.base + path, data=body, timeout=10) as answer:
            return json.loads(answer.read().decode("utf-8"))

    def test_control_switches_tree_and_slows_icons(self):
        self.post("/control", json.dumps({"menu_entries": 3, "icon_latency": 0.2}).encode("utf-8"))
        reply = self.post("/cbs/interface.php", login_body(self.settings, "demo", "demo123"))
        children = reply["menus"]["func"][0]["children"]
        self.assertEqual(len(children), 3)
        started = time.monotonic()
        with urllib.request.urlopen(children[0]["menu_ico"], timeout=10) as answer:
            self.assertEqual(answer.headers.get_content_type(), "image/png")
        self.assertGreaterEqual(time.monotonic() - started, 0.2)


if __name__ == "__main__":
    unittest.main()
