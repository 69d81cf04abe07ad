"""What a client puts on the wire, written independently of the server's code: the
scrambler run forwards and the form encoding of the fields."""

import base64
import hashlib
from urllib.parse import quote_from_bytes


def scramble(value, key, alphabet, salt_index):
    salt = alphabet[salt_index]
    stream = hashlib.md5((key + salt).encode("ascii")).hexdigest()
    text = base64.b64encode(value).decode("ascii")
    out = "".join(alphabet[(alphabet.index(c) + ord(stream[i % 32]) + salt_index) % len(alphabet)]
                  for i, c in enumerate(text))
    return out + salt


def percent(text):
    return quote_from_bytes(text.encode("utf-8"), safe="")


def login_body(settings, account, password, device="0F8BFBFF000906EA0000000000000000", sid="", salt_index=7):
    scrambled = lambda value: percent(scramble(value, settings.scramble_key, settings.scramble_alphabet, salt_index))
    return (b"style=json&func=user.login&sid=" + sid.encode("ascii")
            + b"&devid=" + scrambled(device.encode("ascii")).encode("ascii")
            + b"&cbsvers=1.17.10120&user=" + account.encode("gbk")
            + b"&pass=" + scrambled(password.encode("gbk")).encode("ascii"))
