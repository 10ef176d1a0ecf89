#!/usr/bin/python3
"""Expected results of the Vietnamese rewriting, from Python's unicodedata.

Prints one case a line, "input;expected", each as UTF-16 units in hexadecimal. The expected text
is the canonical composition (NFC) of the input with each tone-marked Vietnamese vowel written as
its base letter followed by its tone mark. Inputs use only BMP characters that UnicodeData.txt
(argument 1, version 5.2) assigns, on which Python's newer data agrees.
"""

import random
import sys
import unicodedata

TONES = [0x0301, 0x0300, 0x0309, 0x0303, 0x0323]
BASES = [0x41, 0x61, 0xC2, 0xE2, 0x102, 0x103, 0x45, 0x65, 0xCA, 0xEA, 0x49, 0x69, 0x4F, 0x6F, 0xD4, 0xF4,
         0x1A0, 0x1A1, 0x55, 0x75, 0x1AF, 0x1B0, 0x59, 0x79]


def assigned_characters(path):
    codes = set()
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = line.split(";")
            code = int(fields[0], 16)
            if code > 0xFFFF:
                break
            if not fields[1].endswith(("First>", "Last>")):
                codes.add(code)
    codes.update(range(0xAC00, 0xD7A4))
    return codes


def units(text):
    data = text.encode("utf-16-be")
    return " ".join("%02X%02X" % (data[i], data[i + 1]) for i in range(0, len(data), 2))


def main():
    assigned = assigned_characters(sys.argv[1])
    composites = {}
    for base in BASES:
        for tone in TONES:
            composite = unicodedata.normalize("NFC", chr(base) + chr(tone))
            assert len(composite) == 1
            composites[composite] = chr(base) + chr(tone)
    assert len(composites) == 120

    def expected(text):
        return "".join(composites.get(c, c) for c in unicodedata.normalize("NFC", text))

    cases = []
    for composite, parts in composites.items():
        cases += [composite, unicodedata.normalize("NFD", composite), parts]
    # Every canonical decomposition, composed and decomposed.
    for code in sorted(assigned):
        c = chr(code)
        decomposition = unicodedata.decomposition(c)
        if decomposition and not decomposition.startswith("<"):
            cases += [c, unicodedata.normalize("NFD", c)]
    # Letters with several marks in any order, so that ordering and blocking are exercised.
    marks = sorted(c for c in assigned if unicodedata.combining(chr(c)))
    letters = BASES + [0x1100, 0x1161, 0x11A8, 0xAC00, 0x0915, 0x05D0, 0x0627, 0x3046, 0x0020]
    generator = random.Random(1258)
    for _ in range(3000):
        text = chr(generator.choice(letters))
        for _ in range(generator.randrange(0, 4)):
            text += chr(generator.choice(marks + TONES + TONES + [0x0302, 0x0306, 0x031B] + letters))
        cases.append(text)
    cases += ["", "Ti\u1EBFng Vi\u1EC7t", unicodedata.normalize("NFD", "Ti\u1EBFng Vi\u1EC7t"), "\u0144"]
    for text in cases:
        print("%s;%s" % (units(text), units(expected(text))))


if __name__ == "__main__":
    main()
