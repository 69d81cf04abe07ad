"""Reading form bodies at the byte level.

The client sends its fields in the code page GBK: the account as raw bytes, the
scrambled fields percent-encoded. Splitting and decoding therefore work on bytes; a
percent-decoding of the raw account leaves its double-byte characters as they are,
since no GBK byte of a double-byte character is "%", "&", "+" or "="."""

from urllib.parse import unquote_to_bytes


def decode_component(raw):
    return unquote_to_bytes(raw.replace(b"+", b" "))


def parse_form(body):
    """The fields of a form body as a list of (name, value) byte pairs, in order."""
    fields = []
    for part in body.split(b"&"):
        if not part:
            continue
        name, _, value = part.partition(b"=")
        fields.append((decode_component(name), decode_component(value)))
    return fields


def first_values(fields):
    """name -> value of the first field with that name, names and values as bytes."""
    values = {}
    for name, value in fields:
        values.setdefault(name, value)
    return values
