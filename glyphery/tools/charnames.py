"""The library's own short names of characters, built family by family from the character database.

Every family is a rule over a range of characters; a name that an earlier family already gave away
is not given again, so the order of the families below decides who keeps a contested name.
Names are bytes in code page 1251 (only the Cyrillic family uses bytes above 0x7F).
"""

import re

# Signs written after a Latin base letter, one per combining mark of the canonical decomposition.
LATIN_SIGNS = {
    0x0301: "/", 0x0300: "`", 0x0302: "^", 0x0303: "~", 0x0308: ":", 0x0306: "(", 0x030C: "v",
    0x0327: ",", 0x0328: ",", 0x0304: "-", 0x0307: ".", 0x030A: "o", 0x030B: '"', 0x0309: "?",
    0x0323: "_.", 0x031B: "horn",
}
# A caron that these letters carry is drawn as an apostrophe, and so is the cedilla of small g.
APOSTROPHE_CARON = {"d", "l", "L", "t"}

# Mnemonics of letters and signs that no decomposition describes. Several characters have two.
MNEMONICS = [
    (0x0020, "SPACE"), (0x007B, "bl"), (0x007D, "br"), (0x0060, "grave"),
    (0x00A0, "nbsp"), (0x00A1, "!1"), (0x00A2, "cent"), (0x00A3, "Pnd"), (0x00A4, "curr"),
    (0x00A5, "Yen"), (0x00A6, "|1"), (0x00A7, "par"), (0x00A8, "diaer"), (0x00A9, "(c)"),
    (0x00AA, "a_"), (0x00AB, "<<"), (0x00AC, "not"), (0x00AD, "shy"), (0x00AE, "(R)"),
    (0x00AF, "macron"), (0x00B0, "dg"), (0x00B1, "+-"), (0x00B2, "sup2"), (0x00B3, "sup3"),
    (0x00B4, "acute"), (0x00B5, "micro"), (0x00B6, "pilcrow"), (0x00B7, "mdot"), (0x00B8, "cedilla"),
    (0x00B9, "sup1"), (0x00BA, "o_"), (0x00BB, ">>"), (0x00BC, "1/4"), (0x00BD, "1/2"),
    (0x00BE, "3/4"), (0x00BF, "?1"), (0x00C6, "AE"), (0x00D0, "Eth"), (0x00D7, "x1"), (0x00D8, "O1"),
    (0x00DE, "Thorn"), (0x00DF, "ss"), (0x00E6, "ae"), (0x00F0, "eth"), (0x00F7, "/1"), (0x00F8, "o1"),
    (0x00FE, "thorn"), (0x0110, "D-1"), (0x0111, "d-1"), (0x0126, "H-1"), (0x0127, "h-1"),
    (0x0131, "i."), (0x0132, "IJ"), (0x0133, "ij"), (0x0138, "kra"), (0x0141, "L1"), (0x0142, "l1"),
    (0x0149, "'n"), (0x014A, "Eng"), (0x014B, "eng"), (0x0152, "OE"), (0x0153, "oe"), (0x0166, "T-1"),
    (0x0167, "t-1"), (0x017F, "f-"), (0x018F, "Schwa"), (0x0259, "schwa"), (0x0192, "florin"),
    (0x02C6, "circum"), (0x02C6, "^1"), (0x02C7, "caron"), (0x02C7, "vs"), (0x02D8, "breve"),
    (0x02D9, "dot"), (0x02DA, "ring"), (0x02DB, "ogonek"), (0x02DC, "tilde"), (0x02DD, "dblacute"),
    (0x2013, "--1"), (0x2014, "--"), (0x2018, "`1"), (0x2019, "'1"), (0x201A, ",1"), (0x201C, "``"),
    (0x201D, "''"), (0x201E, ",,"), (0x2020, "dag"), (0x2021, "ddag"), (0x2022, "blt"), (0x2026, "..."),
    (0x2030, "permil"), (0x2039, "<1"), (0x203A, ">1"), (0x20AC, "Euro"), (0x2122, "TM"),
    (0x221E, "inf"), (0xFFFD, "UNKNOWN"), (0xF8FE, "Empty"),
    # The library's own private-use letters.
    (0xE012, "G'2"), (0xE013, "g'2"), (0xE014, "O'"), (0xE015, "o'"),
    # Arrows by direction.
    (0x2190, "arr_L"), (0x2191, "arr_U"), (0x2192, "arr_R"), (0x2193, "arr_D"), (0x2194, "arr_LR"),
    (0x2195, "arr_UD"), (0x2196, "arr_NW"), (0x2197, "arr_NE"), (0x2198, "arr_SE"), (0x2199, "arr_SW"),
]

# Combining marks by the sign they add to a letter; the ogonek takes the variant of the cedilla.
COMBINING = [(cp, "comb_" + sign) for cp, sign in LATIN_SIGNS.items() if cp != 0x0328] + [(0x0328, "comb_,1")]

# Greek vowels carrying tonos take the Latin letter they look like, then "ton".
GREEK_TONOS_LETTER = {"ALPHA": "A", "EPSILON": "E", "ETA": "H", "IOTA": "I", "OMICRON": "O",
                      "UPSILON": "Y", "OMEGA": "W"}

# Armenian letters by their transliteration, with the signs of the Latin family for its diacritics.
ARMENIAN = ["a", "b", "g", "d", "e", "z", "e-", "e:", "t'", "zv", "i", "l", "x", "c", "k", "h", "j",
            "l1", "cv", "m", "y", "n", "sv", "o", "cv'", "p", "jv", "r.", "s", "v", "t", "r", "c'", "w",
            "p'", "k'", "o-", "f"]

# Words of Cyrillic letter names that a sign stands for, as in the Latin family.
CYRILLIC_SIGNS = {"DESCENDER": ",", "STROKE": "-1", "VERTICAL STROKE": "|", "HOOK": "?",
                  "MIDDLE HOOK": "?1", "TAIL": ";", "TICK": "'2"}

# The ideographs with a Japanese reading and a running number.
IDEOGRAPHS = [(0x53E3, "j_ko"), (0x5149, "j_ko-1"), (0x75C7, "j_sho-26")]


class NameTable:
    def __init__(self):
        self.by_name = {}

    def add(self, cp, name):
        data = name if isinstance(name, bytes) else name.encode("ascii")
        if not data or b" " in data or cp == 0 or data in self.by_name:
            return False
        self.by_name[data] = cp
        return True

    def has_char(self, cp):
        return cp in set(self.by_name.values())

    def first_name(self):
        """The name of each character that wins when a set is written out: the shortest, then the
        first in byte order."""
        best = {}
        for name, cp in self.by_name.items():
            if cp not in best or (len(name), name) < (len(best[cp]), best[cp]):
                best[cp] = name
        return best


def full_decomposition(ucd, cp):
    d = ucd.decomposition(cp)
    if not d or d[0].startswith("<"):
        return [cp]
    out = []
    for part in d:
        out += full_decomposition(ucd, int(part, 16))
    return out


def latin_name(ucd, cp):
    parts = full_decomposition(ucd, cp)
    if len(parts) < 2 or not (0x41 <= parts[0] <= 0x5A or 0x61 <= parts[0] <= 0x7A):
        return None
    base = chr(parts[0])
    signs = []
    for mark in parts[1:]:
        if mark not in LATIN_SIGNS:
            return None
        sign = LATIN_SIGNS[mark]
        if mark == 0x030C and base in APOSTROPHE_CARON:
            sign = "'"
        if mark == 0x0327 and base == "g":
            sign = "'"
        signs.append(sign)
    return base + "".join(signs)


def _words(name, prefix):
    return name[len(prefix):].lower().replace(" ", "_")


def build(ucd, cp1251):
    """ucd: a UcdData of version 5.2; cp1251: dict byte -> character of code page 1251."""
    table = NameTable()
    add = table.add
    names = ucd.names

    # Printable ASCII stands for itself, but for the four that have a mnemonic.
    for cp, name in MNEMONICS:
        add(cp, name)
    for cp in range(0x21, 0x7F):
        if cp not in (0x7B, 0x7D, 0x60):
            add(cp, chr(cp))

    # Latin letters with diacritics.
    for lo, hi in ((0x00C0, 0x024F), (0x1E00, 0x1EFF)):
        for cp in range(lo, hi + 1):
            name = latin_name(ucd, cp)
            if name:
                add(cp, name)

    for cp, name in COMBINING:
        add(cp, name)

    # IPA letters: "tr_" and the letter's description; an open vowel is the plain letter.
    for cp in range(0x0250, 0x02B0):
        n = names.get(cp, "")
        m = re.fullmatch(r"LATIN (?:SMALL )?LETTER (.*)", n)
        if m:
            desc = m.group(1)
            o = re.fullmatch(r"OPEN ([A-Z])", desc)
            add(cp, "tr_" + (o.group(1).lower() if o else desc.lower().replace(" ", "_")))

    # Greek.
    for cp in range(0x0370, 0x0400):
        n = names.get(cp, "")
        if n == "GREEK SMALL LETTER FINAL SIGMA":
            add(cp, "sigma1")
            continue
        m = re.fullmatch(r"GREEK (CAPITAL|SMALL) LETTER ([A-Z]+)( WITH .*)?", n)
        if not m:
            continue
        case, letter, extra = m.groups()
        word = letter.capitalize() if case == "CAPITAL" else letter.lower()
        if not extra:
            add(cp, word)
        elif extra == " WITH TONOS" and letter in GREEK_TONOS_LETTER:
            t = GREEK_TONOS_LETTER[letter]
            add(cp, (t if case == "CAPITAL" else t.lower()) + "ton")
        elif extra == " WITH DIALYTIKA":
            add(cp, word + ":")
        elif extra == " WITH DIALYTIKA AND TONOS":
            add(cp, word + ":ton")

    # Cyrillic: the letters of code page 1251 by their byte, the others by base letter and signs.
    byte_of = {ch: b for b, ch in cp1251.items() if b >= 0x80}
    cyr = {}
    for cp in sorted(byte_of):
        if 0x0400 <= cp <= 0x04FF:
            cyr[cp] = b"_" + bytes((byte_of[cp],))
    add(0x2116, bytes((byte_of[0x043D], byte_of[0x043C])))
    letter_by_name = {}
    cyr_ranges = [(0x0400, 0x0523), (0xA640, 0xA69F)]
    for lo, hi in cyr_ranges:
        for cp in range(lo, hi + 1):
            n = names.get(cp, "")
            if n.startswith("CYRILLIC ") and (" LETTER " in n or " LIGATURE " in n):
                letter_by_name[n] = cp
    for _ in range(3):
        for lo, hi in cyr_ranges:
            for cp in range(lo, hi + 1):
                if cp in cyr:
                    continue
                n = names.get(cp, "")
                m = re.fullmatch(r"CYRILLIC (?:(CAPITAL|SMALL) )?(?:LETTER|LIGATURE) (.*)", n)
                if not m:
                    continue
                case, desc = m.groups()
                parts = full_decomposition(ucd, cp)
                if len(parts) >= 2 and parts[0] in cyr and all(p in LATIN_SIGNS for p in parts[1:]):
                    cyr[cp] = cyr[parts[0]] + "".join(LATIN_SIGNS[p] for p in parts[1:]).encode()
                    continue
                w = re.fullmatch(r"(.*?) WITH (.*)", desc)
                if w and w.group(2) in CYRILLIC_SIGNS:
                    base = letter_by_name.get("CYRILLIC %s LETTER %s" % (case, w.group(1))) if case else None
                    if base in cyr:
                        cyr[cp] = cyr[base] + CYRILLIC_SIGNS[w.group(2)].encode()
                    continue
                words = desc.replace("-", " ").split()
                if case == "SMALL":
                    cyr[cp] = ("_" + "".join(x.lower() for x in words)).encode()
                else:
                    cyr[cp] = ("_" + "".join(x.capitalize() for x in words)).encode()
    for cp in sorted(cyr):
        add(cp, cyr[cp])

    # Armenian.
    for i, latin in enumerate(ARMENIAN):
        add(0x0531 + i, "ar_" + latin[0].upper() + latin[1:])
        add(0x0561 + i, "ar_" + latin)
    add(0x0587, "ar_ew")

    # Hebrew by letter names; a final form repeats its last letter.
    for cp in range(0x05D0, 0x05F5):
        n = names.get(cp, "")
        m = re.fullmatch(r"HEBREW (?:LETTER|PUNCTUATION|LIGATURE YIDDISH) (FINAL )?(.*)", n)
        if m:
            word = m.group(2).lower().replace(" ", "_")
            add(cp, word + word[-1] if m.group(1) else word)
    add(0x05BE, "maqaf")

    # Arabic letters, digits and signs, and the presentation forms by description.
    def arabic(cp):
        n = names.get(cp, "")
        m = re.fullmatch(r"(EXTENDED )?ARABIC-INDIC DIGIT (.*)", n)
        if m:
            return "arabic_" + ("ext_" if m.group(1) else "") + str(ucd.digit(cp))
        if not n.startswith("ARABIC "):
            return None
        rest = n[len("ARABIC "):]
        rest = re.sub(r"^(LETTER|LIGATURE) ", "", rest)
        rest = re.sub(r" FORM$", "", rest)
        return "arabic_" + rest.lower().replace(" ", "_")

    for lo, hi in ((0x0600, 0x06FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF)):
        for cp in range(lo, hi + 1):
            name = arabic(cp)
            if name:
                add(cp, name)

    # Devanagari.
    for cp in range(0x0900, 0x0980):
        n = names.get(cp, "")
        if not n.startswith("DEVANAGARI "):
            continue
        rest = n[len("DEVANAGARI "):]
        m = re.fullmatch(r"DIGIT .*", rest)
        if m:
            add(cp, "dev_%d" % ucd.digit(cp))
        else:
            add(cp, "dev_" + re.sub(r"^LETTER ", "", rest).lower().replace(" ", "_"))

    # Thai: consonants by their word, other characters by description, digits by value.
    for cp in range(0x0E01, 0x0E5C):
        n = names.get(cp, "")
        if not n.startswith("THAI "):
            continue
        if n.startswith("THAI DIGIT "):
            add(cp, "th_%d" % ucd.digit(cp))
            continue
        rest = re.sub(r"^(CHARACTER|CURRENCY SYMBOL) ", "", n[len("THAI "):])
        words = rest.lower().split()
        if cp <= 0x0E2E and len(words) == 2:
            add(cp, words[1])
        else:
            add(cp, "_".join(words))

    # Georgian.
    for cp in range(0x10A0, 0x1100):
        n = names.get(cp, "")
        m = re.fullmatch(r"GEORGIAN (CAPITAL )?LETTER (.*)", n)
        if m:
            word = m.group(2).lower().replace(" ", "_")
            add(cp, "ge_" + (word.capitalize() if m.group(1) else word))

    # Kana: a small letter in small letters, the others in capitals.
    for lo, hi, script, prefix in ((0x3041, 0x309F, "HIRAGANA", "hi_"), (0x30A1, 0x30FF, "KATAKANA", "ka_")):
        for cp in range(lo, hi + 1):
            n = names.get(cp, "")
            m = re.fullmatch(script + r" LETTER (SMALL )?(.*)", n)
            if m:
                word = m.group(2).replace(" ", "_")
                add(cp, prefix + (word.lower() if m.group(1) else word))

    # CJK punctuation, and the enclosed and parenthesized numbers.
    for cp in range(0x3000, 0x3040):
        n = names.get(cp, "")
        if n:
            add(cp, "j_" + re.sub(r"^IDEOGRAPHIC ", "", n).lower().replace(" ", "_").replace("-", "_"))
    for k in range(10):
        add(0x3220 + k, "j_paren%d" % (k + 1))
        add(0x2474 + k, "paren%d" % (k + 1))
        add(0x2776 + k, "inv_circ%d" % (k + 1))
    # Circled numbers count from circled one as circ0.
    circled = list(range(0x2460, 0x2474)) + list(range(0x3251, 0x3260)) + [0x32B1]
    for k, cp in enumerate(circled):
        add(cp, "circ%d" % k)
    for cp, name in IDEOGRAPHS:
        add(cp, name)

    for cp in range(0xFF01, 0xFF5F):
        add(cp, "full_width_" + chr(cp - 0xFEE0))

    # Mathematical operators and OCR signs by description.
    for cp in range(0x2200, 0x2300):
        n = names.get(cp, "")
        if n:
            add(cp, "math_" + re.sub(r" OF$", "", n).lower().replace(" ", "_"))
    for cp in range(0x2440, 0x244B):
        n = names.get(cp, "")
        if n.startswith("OCR "):
            add(cp, "ocr_" + n[4:].lower().replace(" ", "_"))

    return table
