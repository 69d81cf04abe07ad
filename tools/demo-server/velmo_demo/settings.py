"""Demo settings: the scrambling key and alphabet shared with the client, and the users."""

import configparser
import os
import string
from dataclasses import dataclass, field

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "demo.cfg")

KEY_LENGTH = 20
ALPHABET_LENGTH = 67
BASE64_CHARACTERS = string.ascii_uppercase + string.ascii_lowercase + string.digits + "+/="


@dataclass
class Settings:
    scramble_key: str
    scramble_alphabet: str
    users: dict = field(default_factory=dict)


def check_scrambling(key, alphabet):
    """Raises ValueError unless key and alphabet are usable scrambling settings."""
    if len(key) != KEY_LENGTH or not key.isascii():
        raise ValueError("ScrambleKey must be %d ASCII characters" % KEY_LENGTH)
    if (len(alphabet) != ALPHABET_LENGTH or not alphabet.isascii()
            or len(set(alphabet)) != ALPHABET_LENGTH
            or not set(BASE64_CHARACTERS) <= set(alphabet)):
        raise ValueError("ScrambleAlphabet must be %d distinct ASCII characters including the Base64 ones"
                         % ALPHABET_LENGTH)


def load(path=DEFAULT_PATH, key=None, alphabet=None):
    parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=("#",))
    parser.optionxform = str  # keys are case-sensitive, as in the client's file
    with open(path, encoding="utf-8") as stream:
        parser.read_file(stream)
    settings = Settings(
        scramble_key=key if key is not None else parser.get("Protocol", "ScrambleKey", fallback=""),
        scramble_alphabet=alphabet if alphabet is not None else parser.get("Protocol", "ScrambleAlphabet",
                                                                           fallback=""),
        users=dict(parser.items("Users")) if parser.has_section("Users") else {},
    )
    check_scrambling(settings.scramble_key, settings.scramble_alphabet)
    return settings


def client_config(settings, host, port, authority=None):
    """The client's VelmoConfig.cfg for this server (ASCII, so valid in the client's code page);
    with authority (the path of the server's certificate authority) for HTTPS."""
    lines = [
        "[ServerUrlInfo]",
        "ServerUrl=%s%s:%d" % ("https://" if authority else "", host, port),
        "InterfaceName=cbs/interface.php",
        "[Protocol]",
        "ScrambleKey=" + settings.scramble_key,
        "ScrambleAlphabet=" + settings.scramble_alphabet,
    ]
    if authority:
        lines += ["[Tls]", "CaFile=" + authority]
    return "".join(line + "\r\n" for line in lines)
