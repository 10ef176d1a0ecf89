"""Readers for the published code-page mapping files.

Every reader answers a dict from a byte sequence (an int: one byte, or lead << 8 | trail) to the
UTF-16 value it decodes to. Files are read as bytes: the best-fit files hold raw bytes of their own
code page in comments, and some comment bytes are line breaks to a text reader.
"""

import os


class MappingError(Exception):
    pass


def _lines(path):
    with open(path, "rb") as f:
        data = f.read()
    for raw in data.split(b"\n"):
        yield raw.rstrip(b"\r")


def read_bestfit(path):
    """A Windows best-fit file: (mb, dbcs, wc, lead_ranges, unicode_default)."""
    lines = []
    for raw in _lines(path):
        text = raw.split(b";", 1)[0].strip()
        if text and text != b"\x1a":
            lines.append(text.decode("ascii").split())
    pos = 0

    def record():
        nonlocal pos
        fields = lines[pos]
        pos += 1
        if len(fields) < 2:
            raise MappingError("%s: bad record %r" % (path, fields))
        return int(fields[0], 16), int(fields[1], 16)

    mb, dbcs, wc, ranges = {}, {}, {}, []
    unicode_default = None
    ended = False
    while pos < len(lines):
        fields = lines[pos]
        pos += 1
        tag = fields[0].upper()
        if tag == "CODEPAGE":
            continue
        if tag == "CPINFO":
            unicode_default = int(fields[3], 16)
        elif tag == "MBTABLE":
            for _ in range(int(fields[1])):
                byte, value = record()
                mb[byte] = value
        elif tag == "WCTABLE":
            for _ in range(int(fields[1])):
                value, seq = record()
                wc[value] = seq
        elif tag == "DBCSRANGE":
            for _ in range(int(fields[1])):
                first, last = record()
                ranges.append((first, last))
                for lead in range(first, last + 1):
                    table = lines[pos]
                    pos += 1
                    if table[0].upper() != "DBCSTABLE":
                        raise MappingError("%s: DBCSTABLE expected for lead 0x%02X" % (path, lead))
                    for _ in range(int(table[1])):
                        trail, value = record()
                        dbcs[lead << 8 | trail] = value
        elif tag == "ENDCODEPAGE":
            ended = True
            break
        else:
            raise MappingError("%s: unexpected %r" % (path, fields))
    if not ended:
        raise MappingError("%s: no ENDCODEPAGE" % path)
    return mb, dbcs, wc, ranges, unicode_default


def read_table(path):
    """A two-column table (Microsoft, ISO 8859, KOI8): byte -> value; undefined rows are left out."""
    table = {}
    for raw in _lines(path):
        text = raw.split(b"#", 1)[0].strip()
        if not text:
            continue
        fields = text.decode("ascii").split()
        if len(fields) < 2:
            continue  # an UNDEFINED row
        table[int(fields[0], 16)] = int(fields[1], 16)
    return table


HINT_FIRST, HINT_LAST = 0xF860, 0xF87F


def read_apple(path):
    """An Apple table: (table, hinted).

    Direction hints (<LR>, <RL>) are dropped. A row of one character plus transcoding hints
    (U+F860..U+F87F) decodes to that character and is listed in `hinted`; a row that still holds
    several characters has no one-character form and is left out.
    """
    table, hinted = {}, set()
    for raw in _lines(path):
        text = raw.split(b"#", 1)[0].strip()
        if not text:
            continue
        fields = text.decode("ascii").split()
        if len(fields) < 2:
            continue
        seq = int(fields[0], 16)
        parts = fields[1].split("+")
        parts = [p for p in parts if p not in ("<LR>", "<RL>", "<TB>")]
        values = [int(p, 16) for p in parts]
        plain = [v for v in values if not HINT_FIRST <= v <= HINT_LAST]
        if len(plain) != 1:
            continue
        table[seq] = plain[0]
        if len(plain) != len(values):
            hinted.add(seq)
    return table, hinted


def read_python_codec(name):
    """The 256 bytes of a single-byte codec of Python's standard library (for a page no file has)."""
    import codecs

    text = codecs.decode(bytes(range(256)), name, errors="strict")
    if len(text) != 256:
        raise MappingError("codec %s is not single-byte" % name)
    return {b: ord(c) for b, c in enumerate(text)}


def path_in(data_dir, *parts):
    path = os.path.join(data_dir, "mappings", *parts)
    if not os.path.exists(path):
        raise MappingError("missing mapping file %s" % path)
    return path
