"""Update packages: served from a folder that the operator (or a test) fills.

/update/<name>      the file <name> of the folder
/update/<name>.sig  its detached signature, kept beside it as <name>.sig

Without a folder, or for a file the folder does not hold, the answer is 404. Names are
single path pieces of letters, digits, "_", "." and "-", not starting with "." or "-", so
nothing outside the folder can be reached. A name outside ASCII arrives percent-encoded in
the client's code page, GBK.
"""

import os
import re
from urllib.parse import unquote_to_bytes

ADDRESS = re.compile(r"/update/([^/]+)")
NAME = re.compile(r"\w[\w.-]*")


class Packages:
    def __init__(self, folder=None):
        self.folder = folder

    def answer(self, path):
        """(status, content type, body) for an update address, or None for any other path."""
        match = ADDRESS.fullmatch(path)
        if not match:
            return None
        if self.folder is None:
            return 404, "text/plain", b"no update packages served"
        try:
            name = unquote_to_bytes(match.group(1)).decode("gbk")
        except UnicodeDecodeError:
            name = ""
        if not NAME.fullmatch(name):
            return 404, "text/plain", b"no such package"
        try:
            with open(os.path.join(self.folder, name), "rb") as stream:
                return 200, "application/octet-stream", stream.read()
        except OSError:
            return 404, "text/plain", b"no such package"


def package_url(base, package, number):
    """Where the version notice sends the client: the named package, by default (None) a
    setup program named after the version (which only a filled folder serves), or no
    address at all for an empty name."""
    if package == "":
        return ""
    return base + "/update/" + (package if package else "VelmoSetup-%s.exe" % number)
