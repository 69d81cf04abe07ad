"""Update packages: served from a folder that the operator (or a test) fills.

/update/<name>      the file <name> of the folder
/update/<name>.sig  its detached signature, kept beside it as <name>.sig

Without a folder, or for a file the folder does not hold, the answer is 404. Names are
single path pieces, so nothing outside the folder can be reached.
"""

import os
import re

ADDRESS = re.compile(r"/update/([A-Za-z0-9_][A-Za-z0-9._-]*)")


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
            with open(os.path.join(self.folder, match.group(1)), "rb") as stream:
                return 200, "application/octet-stream", stream.read()
        except OSError:
            return 404, "text/plain", b"no such package"


def package_url(base, package, number):
    """Where the version notice sends the client: the named package, or by default a
    setup program named after the version (which only a filled folder serves)."""
    return base + "/update/" + (package if package else "VelmoSetup-%s.exe" % number)
