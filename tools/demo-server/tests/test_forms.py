import unittest

from velmo_demo.forms import first_values, parse_form


class ParseFormTest(unittest.TestCase):
    def test_fields_are_split_and_decoded_at_the_byte_level(self):
        body = b"style=json&user=\xd5\xc5\xc8\xfd&pass=%2Bab%3D&sid=&x=a+b&y=%25"
        self.assertEqual(parse_form(body), [
            (b"style", b"json"),
            (b"user", "张三".encode("gbk")),
            (b"pass", b"+ab="),
            (b"sid", b""),
            (b"x", b"a b"),
            (b"y", b"%"),
        ])

    def test_a_gbk_trail_byte_that_is_a_backslash_or_at_sign_survives(self):
        # 数 is CA 5C, 丂 is 81 40
        body = b"user=\xca\x5c\x81\x40"
        self.assertEqual(parse_form(body), [(b"user", b"\xca\x5c\x81\x40")])

    def test_the_first_of_repeated_names_counts(self):
        self.assertEqual(first_values(parse_form(b"a=1&a=2&b")), {b"a": b"1", b"b": b""})


if __name__ == "__main__":
    unittest.main()
