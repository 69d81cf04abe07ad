"""A one-page PDF writer: documents the back end offers for printing, a line of Helvetica text
on a page of a given size in points."""

MARGIN = 0.05          # of the page width, on either side of the text
LARGEST_FONT = 24.0    # points


def _literal(text):
    """A PDF literal string of printable ASCII; anything else becomes "?"."""
    printable = "".join(c if " " <= c <= "~" else "?" for c in text)
    return "(" + printable.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def _content(width, height, text):
    if not text:
        return b""
    usable = width * (1 - 2 * MARGIN)
    # No Helvetica character of the ASCII range is much wider than the font size.
    size = min(LARGEST_FONT, usable / len(text), height * 0.8)
    return ("BT /F1 %.2f Tf %.2f %.2f Td %s Tj ET\n"
            % (size, width * MARGIN, (height - size) / 2, _literal(text))).encode("ascii")


def document(width, height, text):
    """The PDF bytes of one page `width` × `height` points showing `text`."""
    content = _content(width, height, text)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 5 0 R >> >>"
        b" /Contents 4 0 R >>" % (width, height),
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)
