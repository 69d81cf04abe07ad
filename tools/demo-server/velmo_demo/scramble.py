"""Undoing the client's field scrambling.

A scrambled text is the Base64 text of the value, each character moved forward in the
alphabet by (key-stream character code + salt index), followed by the salt character.
The key stream is the lowercase hexadecimal MD5 digest of key + salt character."""

import base64
import binascii
import hashlib


class ScrambleError(ValueError):
    pass


def unscramble(text, key, alphabet):
    """Returns the value bytes of a scrambled text (str); raises ScrambleError when the
    text cannot have come from the client's scrambler."""
    if not text:
        raise ScrambleError("empty text: not even a salt character")
    salt = text[-1]
    salt_index = alphabet.find(salt)
    if salt_index < 0:
        raise ScrambleError("salt character %r is not in the alphabet" % salt)
    stream = hashlib.md5((key + salt).encode("ascii")).hexdigest()
    size = len(alphabet)
    plain = []
    for i, character in enumerate(text[:-1]):
        position = alphabet.find(character)
        if position < 0:
            raise ScrambleError("character %r is not in the alphabet" % character)
        plain.append(alphabet[(position - ord(stream[i % len(stream)]) - salt_index) % size])
    try:
        return base64.b64decode("".join(plain), validate=True)
    except binascii.Error as error:
        raise ScrambleError("not Base64 once unscrambled: %s" % error) from error
