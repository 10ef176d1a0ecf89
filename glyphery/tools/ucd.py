"""Reader of UnicodeData.txt (one version of the character database), limited to what the tables need."""

import os


class UcdData:
    def __init__(self, path):
        self.names = {}       # code -> name (ranges have none)
        self.category = {}    # code -> general category, ranges expanded
        self.bidi = {}        # code -> bidirectional class, ranges expanded
        self.decomp = {}      # code -> decomposition field split at blanks
        self.digits = {}      # code -> decimal digit value
        first = None
        with open(path, encoding="ascii") as f:
            for line in f:
                fields = line.rstrip("\r\n").split(";")
                if len(fields) < 15:
                    continue
                cp = int(fields[0], 16)
                name, gc, bc = fields[1], fields[2], fields[4]
                if name.endswith(", First>"):
                    first = cp
                    continue
                if name.endswith(", Last>"):
                    for c in range(first, cp + 1):
                        self.category[c] = gc
                        self.bidi[c] = bc
                    continue
                self.names[cp] = name
                self.category[cp] = gc
                self.bidi[cp] = bc
                if fields[5]:
                    self.decomp[cp] = fields[5].split()
                if fields[6]:
                    self.digits[cp] = int(fields[6])

    def decomposition(self, cp):
        return self.decomp.get(cp)

    def digit(self, cp):
        return self.digits[cp]


def load(data_dir, version):
    return UcdData(os.path.join(data_dir, "ucd", version, "UnicodeData.txt"))


def read_cp1251(data_dir):
    """byte -> character of Windows code page 1251, from Microsoft's published table."""
    path = os.path.join(data_dir, "mappings", "other", "micsft-windows", "CP1251.TXT")
    table = {}
    with open(path, "rb") as f:
        for raw in f:
            text = raw.split(b"#", 1)[0].split()
            if len(text) >= 2:
                table[int(text[0], 16)] = int(text[1], 16)
    return table
