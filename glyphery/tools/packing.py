"""The packed form of a character set: the set's image, run-length coded in (count, value) pairs."""


def set_image(members):
    """The image of a set of UTF-16 units: an 8-byte little-endian page mask, then 128 bytes for
    every page of 1,024 units that has a member, in ascending page order."""
    pages = {}
    for ch in members:
        if not 0 <= ch <= 0xFFFF:
            raise ValueError("U+%X is no UTF-16 unit" % ch)
        block = pages.setdefault(ch >> 10, bytearray(128))
        offset = ch & 1023
        block[offset >> 3] |= 1 << (offset & 7)
    mask = 0
    for page in pages:
        mask |= 1 << page
    image = bytearray(mask.to_bytes(8, "little"))
    for page in sorted(pages):
        image += pages[page]
    return bytes(image)


def pack(data):
    """Greedy packing: every maximal run of equal bytes becomes (count, value) pairs of at most 255."""
    out = bytearray()
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] == data[i]:
            j += 1
        run = j - i
        while run > 0:
            n = min(run, 255)
            out += bytes((n, data[i]))
            run -= n
        i = j
    return bytes(out)


def expand(packed):
    if len(packed) % 2:
        raise ValueError("odd length")
    out = bytearray()
    for k in range(0, len(packed), 2):
        out += bytes((packed[k + 1],)) * packed[k]
    return bytes(out)
