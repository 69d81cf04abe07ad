import unittest

from tests.client_side import scramble
from velmo_demo import settings as demo_settings
from velmo_demo.scramble import ScrambleError, unscramble


class UnscrambleTest(unittest.TestCase):
    settings = demo_settings.load()

    def roundtrip(self, value, salt_index):
        text = scramble(value, self.settings.scramble_key, self.settings.scramble_alphabet, salt_index)
        return unscramble(text, self.settings.scramble_key, self.settings.scramble_alphabet)

    def test_values_come_back_for_every_salt(self):
        values = [b"", b"a", "密码123".encode("gbk"), b"0F8BFBFF000906EA0000000000000000", bytes(range(256))]
        for value in values:
            for salt_index in range(demo_settings.ALPHABET_LENGTH):
                with self.subTest(value=value, salt=salt_index):
                    self.assertEqual(self.roundtrip(value, salt_index), value)

    def test_text_that_no_client_made_is_refused(self):
        key, alphabet = self.settings.scramble_key, self.settings.scramble_alphabet
        good = scramble(b"abc", key, alphabet, 3)
        outside = next(chr(c) for c in range(33, 127) if chr(c) not in alphabet)
        for text in ["", outside, good[:-1] + outside, outside + good, good[1:]]:
            with self.subTest(text=text):
                with self.assertRaises(ScrambleError):
                    unscramble(text, key, alphabet)

    def test_another_key_does_not_give_the_value(self):
        text = scramble(b"demo123", self.settings.scramble_key, self.settings.scramble_alphabet, 5)
        other_key = self.settings.scramble_key[::-1]
        try:
            value = unscramble(text, other_key, self.settings.scramble_alphabet)
        except ScrambleError:
            return
        self.assertNotEqual(value, b"demo123")


class SettingsTest(unittest.TestCase):
    def test_demo_settings_are_usable(self):
        settings = demo_settings.load()
        self.assertEqual(settings.users["张三"], "密码123")
        self.assertEqual(settings.users["demo"], "demo123")

    def test_unusable_settings_are_refused(self):
        alphabet = demo_settings.load().scramble_alphabet
        cases = [("short", alphabet), ("K" * 20, alphabet[:-1]), ("K" * 20, alphabet[:-1] + alphabet[0]),
                 ("K" * 20, alphabet.replace("=", "#"))]
        for key, bad_alphabet in cases:
            with self.subTest(key=key, alphabet=bad_alphabet):
                with self.assertRaises(ValueError):
                    demo_settings.check_scrambling(key, bad_alphabet)

    def test_client_config_carries_the_protocol_settings(self):
        settings = demo_settings.load()
        text = demo_settings.client_config(settings, "127.0.0.1", 8765)
        self.assertIn("ServerUrl=127.0.0.1:8765\r\n", text)
        self.assertIn("ScrambleKey=%s\r\n" % settings.scramble_key, text)
        self.assertIn("ScrambleAlphabet=%s\r\n" % settings.scramble_alphabet, text)


if __name__ == "__main__":
    unittest.main()
