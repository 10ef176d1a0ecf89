#!/usr/bin/python3
"""Generates Glyphery's code-page tables from the published mapping files.

    gen_codepages.py [--data DIR] [--out DIR] [--check]

DIR defaults: the reference data folder (QUILLEX_REFERENCE_DATA, else ../shared/data next to the
repository) and glyphery/generated. For every page the output holds the byte-to-character tree,
the choices of the exact encoder where several sequences decode to one character, the best-fit
substitutes of the nearest encoder (for pages without a best-fit table: canonical decompositions,
then the <wide> and <narrow> ones, from UnicodeData.txt 5.2), and the packed set of the characters
the page represents.
The generator stops with an error when a table does not come out with the size it must have.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import codepage_emit  # noqa: E402
import mappings  # noqa: E402
from mappings import path_in  # noqa: E402
import packing  # noqa: E402
import ucd  # noqa: E402


class Page:
    def __init__(self, cp, decode, leads=(), choices=None, substitutes=None, hinted=()):
        self.id = cp
        self.decode = {s: v for s, v in decode.items() if s != 0 and v != 0}
        self.leads = set(leads)
        self.choices = dict(choices or {})  # value -> sequence, where several decode to it
        self.substitutes = dict(substitutes or {})  # value -> sequence, best fit only
        self.hinted = set(hinted)

    @property
    def multibyte(self):
        return bool(self.leads)

    def symbols(self):
        return set(self.decode.values())

    def sequences_of(self):
        by_value = {}
        for seq in sorted(self.decode):
            by_value.setdefault(self.decode[seq], []).append(seq)
        return by_value


def check(condition, message):
    if not condition:
        raise mappings.MappingError(message)


def byte_range(first, last):
    return list(range(first, last + 1))


def fill(table, bytes_, first_value):
    for i, b in enumerate(bytes_):
        table[b] = first_value + i


# Bytes that the published tables leave undefined and Windows maps to the C1 control of the same
# number, or to private-use characters; and the few bytes Windows maps otherwise.
C1_FILL = {
    869: byte_range(0x80, 0x85) + [0x87, 0x93, 0x94],
    874: byte_range(0x81, 0x84) + byte_range(0x86, 0x90) + byte_range(0x98, 0x9F),
    1250: [0x81, 0x83, 0x88, 0x90, 0x98],
    1251: [0x98],
    1252: [0x81, 0x8D, 0x8F, 0x90, 0x9D],
    1253: [0x81, 0x88, 0x8A] + byte_range(0x8C, 0x90) + [0x98, 0x9A] + byte_range(0x9C, 0x9F),
    1254: [0x81] + byte_range(0x8D, 0x90) + [0x9D, 0x9E],
    1255: [0x81, 0x8A] + byte_range(0x8C, 0x90) + [0x9A] + byte_range(0x9C, 0x9F),
    1257: [0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F],
    1258: [0x81, 0x8A] + byte_range(0x8D, 0x90) + [0x9A, 0x9D, 0x9E],
}


def windows_fill_ins(cp, standard):
    """The changes Windows makes to the published table of `cp`: byte -> value."""
    changes = {b: b for b in C1_FILL.get(cp, [])}
    pua = []
    if cp == 857:
        pua = [([0xD5, 0xE7, 0xF2], 0xF8BB)]
    elif cp == 874:
        pua = [(byte_range(0xDB, 0xDE), 0xF8C1), (byte_range(0xFC, 0xFF), 0xF8C5)]
    elif cp == 1253:
        pua = [([0xAA, 0xD2, 0xFF], 0xF8F9)]
    elif cp == 1255:
        pua = [(byte_range(0xD9, 0xDF), 0xF88D), ([0xFB, 0xFC, 0xFF], 0xF894)]
        changes[0xCA] = 0x05BA
    elif cp == 1257:
        pua = [([0xA1, 0xA5], 0xF8FC)]
    elif cp == 28593:
        pua = [([0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0], 0xF7F5)]
    elif cp == 28596:
        undefined = [b for b in range(256) if b not in standard]
        check(len(undefined) == 45, "28596: %d undefined bytes, 45 expected" % len(undefined))
        pua = [(undefined, 0xF7C8)]
    elif cp == 28597:
        pua = [([0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF], 0xF7C2)]
        changes.update({0xA1: 0x02BD, 0xA2: 0x02BC})
    elif cp == 28598:
        pua = [([0xA1] + byte_range(0xBF, 0xDE) + byte_range(0xFB, 0xFF), 0xF79C)]
        changes[0xAF] = 0x203E
    elif cp == 10004:
        bytes_ = (byte_range(0xA0, 0xA4) + byte_range(0xA6, 0xAB) + byte_range(0xAD, 0xAF) + [0xBA]
                  + byte_range(0xBC, 0xBE) + byte_range(0xDB, 0xDF) + byte_range(0xFB, 0xFD))
        pua = [(bytes_, 0xF827)]
        changes[0xC0] = 0x066D
    elif cp == 10005:
        bytes_ = (byte_range(0xA0, 0xA3) + [0xA5] + byte_range(0xA7, 0xC0) + byte_range(0xC2, 0xC4)
                  + [0xC7, 0xC8, 0xD6, 0xD7] + byte_range(0xFB, 0xFF))
        pua = [(bytes_, 0xF7FC)]
    for bytes_, first in pua:
        fill(changes, bytes_, first)
    return changes


MAC_CHANGES = {
    10000: {0xBD: 0x2126},
    10006: {0x9C: 0x00AD, 0xAF: 0x0387, 0xFF: 0xF8A0},
    10007: {0xA2: 0x00A2, 0xB6: 0x2202, 0xFF: 0x00A4},
    10079: {0xBD: 0x2126, 0xDB: 0x00A4},
    10081: {0xBD: 0x2126},
    10082: {0xBD: 0x2126, 0xDB: 0x00A4},
}
MAC_UNDEFINED = {10021: [0x7F, 0x90, 0x9F] + byte_range(0xFC, 0xFF)}

MAC_SINGLE_FILES = {
    10000: "ROMAN.TXT", 10004: "ARABIC.TXT", 10005: "HEBREW.TXT", 10006: "GREEK.TXT",
    10007: "CYRILLIC.TXT", 10021: "THAI.TXT", 10029: "CENTEURO.TXT", 10079: "ICELAND.TXT",
    10081: "TURKISH.TXT", 10082: "CROATIAN.TXT",
}
MAC_DOUBLE_FILES = {10001: "JAPANESE.TXT", 10002: "CHINTRAD.TXT", 10003: "KOREAN.TXT", 10008: "CHINSIMP.TXT"}
OEM_FILES = {cp: "CP%d.TXT" % cp for cp in (437, 737, 775, 850, 852, 855, 857, 862, 866, 869)}
ISO_FILES = {28590 + n: "8859-%d.TXT" % n for n in range(1, 10)}
BESTFIT_SINGLE = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
BESTFIT_DOUBLE = [932, 936, 949, 950, 1361]

# Where several sequences decode to one character and no best-fit table says which one the
# encoder writes.
EXACT_CHOICES = {
    # Apple's table adds a right-to-left dollar sign at 0xA4; the plain one stays the encoding.
    10005: {0x05B8: 0xDE, 0x0024: 0x24},
    10021: dict([(0x0E48 + i, 0xE8 + i) for i in range(5)] + [(0x0E4D, 0xED), (0x0E31, 0xD1), (0x0E47, 0xE7)]
                + [(0x0E34 + i, 0xD4 + i) for i in range(4)]),
    5002: {0x20: 0x20, 0x28: 0xA5, 0x29: 0xA4, 0x2C: 0xAB, 0x2E: 0xA9, 0x2026: 0xAE, 0x2013: 0xAC, 0x055A: 0xFE},
    5003: {0x055A: 0xFE},
    5004: {0x2014: 0x2D, 0x2013: 0x5F, 0x00AB: 0xAE, 0x00BB: 0xAF, 0x2026: 0xDE, 0x055A: 0xFE},
}

# Sizes the tables must come out with. 932 and 950 decode Windows' duplicates as well, which their
# encoders never write: 932 decodes 9,804 sequences and 950 19,849. The written counts are the
# sizes of the tables the exact encoders write back: one sequence per character, plus each lead
# byte that has no sequence written back, counted once as the lone byte it would be there
# (932's 0x85, 0x86 and 0xEB to 0xEF): 9,408 for 932.
SEQUENCE_COUNTS = {932: 9804, 936: 24069, 949: 17365, 950: 19849, 1361: 17394}
WRITTEN_COUNTS = {932: 9408, 936: 24069, 949: 17365, 950: 19839, 1361: 17394}
# The Macintosh double-byte pages come from Apple's tables, which differ from the Windows tables
# for these pages; these are the sizes Apple's tables give.
APPLE_SEQUENCE_COUNTS = {10001: 7372, 10002: 13624, 10003: 8988, 10008: 7643}
SYMBOL_COUNTS = {5000: 255, 5001: 255, 5002: 220, 5003: 254, 5004: 249, 5005: 255, 5006: 255,
                 5007: 255, 5008: 255, 5009: 255}
# The packed sets take 10 to 7,358 bytes; Apple's double-byte tables are left out of the
# upper bound, since they are not the tables that bound was measured on.
PACKED_SIZE_RANGE = (10, 7358)


def control_identity():
    return {b: b for b in list(range(0x20)) + [0x7F]}


def apply(table, changes):
    result = dict(table)
    for b, v in changes.items():
        if v is None:
            result.pop(b, None)
        else:
            result[b] = v
    return result


class Builder:
    def __init__(self, data_dir):
        self.data = data_dir
        self.pages = {}

    def std_windows(self, cp):
        return mappings.read_table(path_in(self.data, "other", "micsft-windows", "CP%d.TXT" % cp))

    # ---- Windows pages with a best-fit file

    def bestfit(self, cp):
        mb, dbcs, wc, ranges, unicode_default = mappings.read_bestfit(
            path_in(self.data, "windows-bestfit", "bestfit%d.txt" % cp))
        decode = {b: v for b, v in mb.items() if b != 0}
        leads = set()
        if ranges:
            # The tree decodes every sequence of Windows' table, its duplicates too (932's
            # NEC-selected IBM rows 0xED and 0xEE and the repeated signs of rows 0x87 and 0xFA, 950's
            # repeated signs), so that text written in any of them reads back; the exact encoder
            # still writes one preferred form per character (the choices below). A lead byte whose
            # row holds nothing but the page's default character decodes alone to it.
            for first, last in ranges:
                for lead in range(first, last + 1):
                    row = {s: v for s, v in dbcs.items() if s >> 8 == lead}
                    if any(v != unicode_default for v in row.values()):
                        leads.add(lead)
                        decode.update(row)
                    else:
                        decode[lead] = unicode_default
        else:
            standard = self.std_windows(cp)
            expected = apply(standard, windows_fill_ins(cp, standard))
            expected.pop(0, None)
            check(decode == expected, "%d: best-fit table differs from the published table plus fill-ins: %s"
                  % (cp, sorted(set(decode.items()) ^ set(expected.items()))[:8]))
        page = Page(cp, decode, leads)
        page.lead_range = {lead for first, last in ranges for lead in range(first, last + 1)}
        symbols = page.symbols()
        for value, seqs in page.sequences_of().items():
            if len(seqs) > 1:
                check(wc.get(value) in seqs, "%d: no encoder choice for U+%04X" % (cp, value))
                page.choices[value] = wc[value]
        page.substitutes = {v: s for v, s in wc.items()
                            if v not in symbols and v != 0 and s not in (0, 0x3F) and s in page.decode}
        page.bestfit = wc
        return page

    # ---- pages from published tables

    def from_table(self, cp, table):
        return Page(cp, apply(table, windows_fill_ins(cp, table)))

    def mac_single(self, cp):
        table, hinted = mappings.read_apple(path_in(self.data, "apple", MAC_SINGLE_FILES[cp]))
        base = control_identity()
        base.update(table)
        decode = apply(base, windows_fill_ins(cp, table))
        decode = apply(decode, MAC_CHANGES.get(cp, {}))
        decode = apply(decode, {b: None for b in MAC_UNDEFINED.get(cp, [])})
        return Page(cp, decode, hinted=hinted)

    def mac_double(self, cp):
        table, hinted = mappings.read_apple(path_in(self.data, "apple", MAC_DOUBLE_FILES[cp]))
        decode = control_identity()
        decode.update(table)
        leads = {s >> 8 for s in decode if s > 0xFF}
        for lead in leads:
            decode.pop(lead, None)
        return Page(cp, decode, leads, hinted=hinted)

    # ---- the library's own pages

    def own(self, cp, base_id, changes):
        base = self.pages[base_id]
        return Page(cp, apply(base.decode, changes))

    def own_pages(self):
        armenian_pairs = []
        for i in range(38):
            armenian_pairs += [0x0531 + i, 0x0561 + i]
        b5002 = {b: b for b in range(1, 0x80)}
        b5002.update({b: 0x20 for b in range(0x80, 0x9E)})
        b5002.update({0x85: 0x2026, 0x96: 0x2013, 0x9E: 0x0259, 0x9F: 0x018F, 0xA0: 0x00A0, 0xA1: 0x2741,
                      0xA2: 0x0587, 0xA3: 0x0589, 0xA4: 0x29, 0xA5: 0x28, 0xA6: 0x00BB, 0xA7: 0x00AB,
                      0xA8: 0x00AD, 0xA9: 0x2E, 0xAA: 0x055D, 0xAB: 0x2C, 0xAC: 0x2013, 0xAD: 0x058A,
                      0xAE: 0x2026, 0xAF: 0x055C, 0xB0: 0x055B, 0xB1: 0x055E, 0xFE: 0x055A, 0xFF: 0x055A})
        for i, v in enumerate(armenian_pairs):
            b5002[0xB2 + i] = v

        armenian_msdos = {0x15: 0x00A7, 0x27: 0x055B, 0x2D: 0x2014, 0x3A: 0x0589, 0x5F: 0x2013, 0x60: 0x055D,
                          0x7E: 0x055C, 0xDC: 0x2741, 0xDD: 0x058A, 0xDE: 0x2026, 0xDF: 0x055E, 0xFE: 0x055A,
                          0xFF: 0x055A}
        for i in range(23):
            armenian_msdos[0x80 + 2 * i] = 0x0531 + i
            armenian_msdos[0x81 + 2 * i] = 0x0561 + i
        for i in range(15):
            armenian_msdos[0xE0 + 2 * i] = 0x0548 + i
            armenian_msdos[0xE1 + 2 * i] = 0x0578 + i

        tatar = {0x80: 0x04D8, 0x8A: 0x04E8, 0x8C: 0x04AE, 0x8D: 0x0496, 0x8E: 0x04A2, 0x8F: 0x04BA,
                 0x90: 0x04D9, 0x9A: 0x04E9, 0x9C: 0x04AF, 0x9D: 0x0497, 0x9E: 0x04A3, 0x9F: 0x04BB}
        tatar_msdos = dict(zip(byte_range(0xF2, 0xFD), [0x04D8, 0x04E8, 0x04AE, 0x0496, 0x04A2, 0x04BA,
                                                         0x04D9, 0x04E9, 0x04AF, 0x0497, 0x04A3, 0x04BB]))
        bashkir = {0x80: 0x04D8, 0x81: 0x04E8, 0x83: 0x04A0, 0x8A: 0x0492, 0x8C: 0x04AA, 0x8D: 0x0498,
                   0x8E: 0x04BA, 0x8F: 0x04AE, 0x90: 0x04A2, 0x9A: 0x04D9, 0x9C: 0x04E9, 0x9D: 0x04A1,
                   0x9E: 0x0493, 0x9F: 0x04AB, 0xA1: 0x0499, 0xA2: 0x04BB, 0xA3: 0x04AF, 0xA5: 0x04A3}
        tajik = {0x2B: 0x04EF, 0x2D: 0x0493, 0x3D: 0x04EE, 0x5F: 0x0492, 0xD6: 0x049A, 0xD9: 0x04B2,
                 0xDB: 0x04B6, 0xDC: 0x04E2, 0xF6: 0x049B, 0xF9: 0x04B3, 0xFB: 0x04B7, 0xFC: 0x04E3}
        mathematical = {0x7F: 0x2260, 0x81: 0x2261, 0x87: 0x2264, 0x88: 0x2265, 0x8A: 0x2208, 0x8C: 0x2209,
                        0x8D: 0x220B, 0x8E: 0x220C, 0x8F: 0x2229, 0x90: 0x222A, 0x98: 0x2282, 0x9A: 0x2283,
                        0xAA: 0x221A, 0xAF: 0x2205, 0xD2: 0x222B, 0xFF: 0x221E}
        fill(mathematical, byte_range(0x9C, 0x9F), 0x2284)
        fill(mathematical, byte_range(0xDA, 0xDE), 0x0660)
        fill(mathematical, byte_range(0xFA, 0xFE), 0x0665)
        digits = {}
        fill(digits, byte_range(0x80, 0x89), 0x0660)
        fill(digits, byte_range(0x8A, 0x93), 0x06F0)
        hindi = {}
        for bytes_, first in [(byte_range(0x80, 0xB4), 0x0905), ([0xB5], 0x093D), (byte_range(0xB6, 0xB8), 0x093E),
                              (byte_range(0xB9, 0xBC), 0x0949), ([0xBD], 0x0950), (byte_range(0xBE, 0xC7), 0x0958),
                              (byte_range(0xC8, 0xD4), 0x0964), (byte_range(0xD5, 0xD7), 0x0901), ([0xD8], 0x093C),
                              (byte_range(0xD9, 0xE0), 0x0941), ([0xE1], 0x094D), (byte_range(0xE2, 0xE5), 0x0951),
                              ([0xE6], 0x0962), ([0xE7], 0x0963)]:
            fill(hindi, bytes_, first)

        armenian_mac = dict(armenian_msdos)
        armenian_mac.update({0xAE: 0x00AB, 0xAF: 0x00BB})
        return [
            (self.own(5000, 1251, tatar), 1251),
            (self.own(5001, 866, tatar_msdos), 866),
            (Page(5002, b5002), None),
            (self.own(5003, 850, armenian_msdos), 850),
            (self.own(5004, 10000, armenian_mac), 10000),
            (self.own(5005, 28591, hindi), 28591),
            (self.own(5006, 1251, bashkir), 1251),
            (self.own(5007, 1253, mathematical), 1253),
            (self.own(5008, 1252, digits), 1252),
            (self.own(5009, 1251, tajik), 1251),
        ]

    def own_substitutes(self, page, base_id):
        """Best fit for an own page: the substitutes of its base page's best-fit table, or where the
        base page has none, those of 1252 that write ASCII; each only where its byte still decodes
        to what it decodes to in the page the substitute comes from."""
        if base_id is not None and hasattr(self.pages[base_id], "bestfit"):
            source = self.pages[base_id]
            candidates = source.substitutes
        else:
            source = self.pages[1252]
            candidates = {v: s for v, s in source.substitutes.items() if 0x20 <= s <= 0x7E}
        symbols = page.symbols()
        return {v: s for v, s in candidates.items()
                if v not in symbols and page.decode.get(s) is not None and page.decode.get(s) == source.decode.get(s)}

    def decomposition_substitutes(self, page, decompositions):
        """Nearest forms for a page no best-fit table covers: a character it lacks is written as the
        character its decomposition leads to (see nearest_steps), followed down the decompositions
        to the first one the page encodes exactly; a character that reaches none has no nearest
        form."""
        symbols = page.symbols()
        exact = {v: page.choices.get(v, seqs[0]) for v, seqs in page.sequences_of().items()}
        substitutes = {}
        for c in decompositions:
            if c in symbols:
                continue
            d = c
            while d in decompositions and d not in symbols:
                d = decompositions[d]
            if d in symbols:
                substitutes[c] = exact[d]
        return substitutes

    def nearest_steps(self):
        """character -> the character its decomposition leads to, in the BMP: the first character of a
        canonical decomposition, or the one character of a <wide> or <narrow> decomposition, so
        that fullwidth and halfwidth forms reach their ordinary letters and signs. A character has
        one decomposition at most, so the canonical steps keep their results and the compatibility
        steps only add to them."""
        data = ucd.load(self.data, "5.2.0")
        steps = {}
        for c, fields in data.decomp.items():
            if c > 0xFFFF:
                continue
            if not fields[0].startswith("<"):
                steps[c] = int(fields[0], 16)
            elif fields[0] in ("<wide>", "<narrow>"):
                check(len(fields) == 2, "U+%04X: %s decomposition of several characters" % (c, fields[0]))
                steps[c] = int(fields[1], 16)
        return steps

    def build(self):
        for cp in BESTFIT_SINGLE + BESTFIT_DOUBLE:
            self.pages[cp] = self.bestfit(cp)
        for cp, name in OEM_FILES.items():
            self.pages[cp] = self.from_table(cp, mappings.read_table(path_in(self.data, "other", "micsft-pc", name)))
        # No mapping file of 720 is published beside the others; Python's codec of it was made
        # from Windows' own conversion.
        self.pages[720] = Page(720, mappings.read_python_codec("cp720"))
        for cp, name in ISO_FILES.items():
            self.pages[cp] = self.from_table(cp, mappings.read_table(path_in(self.data, "other", "iso8859", name)))
        self.pages[20866] = Page(20866, mappings.read_table(path_in(self.data, "other", "misc", "KOI8-R.TXT")))
        for cp in MAC_SINGLE_FILES:
            self.pages[cp] = self.mac_single(cp)
        self.pages[10017] = Page(10017, apply(self.pages[10007].decode, {0xA2: 0x0490, 0xB6: 0x0491}))
        for cp in MAC_DOUBLE_FILES:
            self.pages[cp] = self.mac_double(cp)
        for page, base_id in self.own_pages():
            self.pages[page.id] = page
            page.substitutes = self.own_substitutes(page, base_id)

        own_or_bestfit = set(BESTFIT_SINGLE + BESTFIT_DOUBLE) | set(range(5000, 5010))
        decomposed = [cp for cp in self.pages if cp not in own_or_bestfit]
        check(len(decomposed) == 36, "%d pages without a best-fit table" % len(decomposed))
        for cp, page in self.pages.items():
            choices = EXACT_CHOICES.get(cp, {})
            for value, seq in choices.items():
                check(page.decode.get(seq) == value, "%d: chosen 0x%X does not decode to U+%04X" % (cp, seq, value))
            page.choices.update(choices)
            for value, seqs in page.sequences_of().items():
                if len(seqs) > 1 and value not in page.choices:
                    # Apple's tables: the plain row before its hinted alternates.
                    plain = [s for s in seqs if s not in page.hinted]
                    check(cp in MAC_DOUBLE_FILES, "%d: U+%04X has %d sequences and no choice" % (cp, value, len(seqs)))
                    page.choices[value] = (plain or seqs)[0]
        steps = self.nearest_steps()
        for cp in decomposed:
            self.pages[cp].substitutes = self.decomposition_substitutes(self.pages[cp], steps)
        for cp, page in self.pages.items():
            for value, seq in page.substitutes.items():
                check(value not in page.symbols(), "%d: substitute for U+%04X, which the page has" % (cp, value))
        check(len(self.pages) == 61, "%d pages" % len(self.pages))
        self.check_counts()
        return self.pages

    def check_counts(self):
        for cp, page in self.pages.items():
            check(0xFFFF not in page.symbols(), "%d decodes to U+FFFF" % cp)
            count = len(page.decode)
            if cp in SEQUENCE_COUNTS:
                check(count == SEQUENCE_COUNTS[cp], "%d decodes %d sequences, %d expected" % (cp, count, SEQUENCE_COUNTS[cp]))
            if cp in WRITTEN_COUNTS:
                written = {page.choices.get(v, seqs[0]) for v, seqs in page.sequences_of().items()}
                unwritten_leads = page.lead_range - {s >> 8 for s in written}
                n = len(written) + len(unwritten_leads)
                check(n == WRITTEN_COUNTS[cp], "%d writes back %d sequences, %d expected" % (cp, n, WRITTEN_COUNTS[cp]))
            if cp in APPLE_SEQUENCE_COUNTS:
                check(count == APPLE_SEQUENCE_COUNTS[cp],
                      "%d decodes %d sequences, %d expected" % (cp, count, APPLE_SEQUENCE_COUNTS[cp]))
            if cp in SYMBOL_COUNTS:
                n = len(page.symbols())
                check(n == SYMBOL_COUNTS[cp], "%d represents %d characters, %d expected" % (cp, n, SYMBOL_COUNTS[cp]))
            if not page.multibyte:
                check(all(s < 0x100 for s in page.decode), "%d: single-byte page with longer sequences" % cp)
        sizes = {cp: len(packing.pack(packing.set_image(p.symbols()))) for cp, p in self.pages.items()}
        low, high = PACKED_SIZE_RANGE
        check(min(sizes.values()) == low, "smallest packed set %d bytes, %d expected" % (min(sizes.values()), low))
        for cp, size in sizes.items():
            check(size <= high or cp in MAC_DOUBLE_FILES, "%d: packed set of %d bytes" % (cp, size))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_data = os.environ.get("QUILLEX_REFERENCE_DATA") or os.path.normpath(
        os.path.join(here, "..", "..", "..", "shared", "data"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=default_data)
    parser.add_argument("--out", default=os.path.join(here, "..", "generated"))
    sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
    import generatorcheck
    generatorcheck.add_option(parser)
    args = parser.parse_args()
    try:
        pages = Builder(args.data).build()
    except mappings.MappingError as e:
        sys.exit("gen_codepages: %s" % e)
    return generatorcheck.generate_or_check(lambda out: codepage_emit.write_all(pages, out), args.out, args.check)


if __name__ == "__main__":
    sys.exit(main())
