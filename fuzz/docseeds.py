# Writes the .doc files given into the fuzz_doc target's own form, one file each in the folder
# given last: a 4-byte length and the WordDocument stream, a 4-byte length and the table stream,
# then the Data stream. Reads the compound files itself (version 3 and 4, FAT chains, mini stream).
import os
import struct
import sys


def streams(path):
    data = open(path, 'rb').read()
    sector = 1 << struct.unpack_from('<H', data, 30)[0]
    mini = 1 << struct.unpack_from('<H', data, 32)[0]
    dir_start, = struct.unpack_from('<I', data, 48)
    mini_cutoff, mini_fat_start = struct.unpack_from('<II', data, 56)
    difat = list(struct.unpack_from('<109I', data, 76))
    at = lambda s: sector + s * sector
    fat = []
    for s in difat:
        if s < 0xFFFFFFFA:
            fat += struct.unpack_from('<%dI' % (sector // 4), data, at(s))

    def chain(start, table, size, read):
        out = b''
        s = start
        while s < 0xFFFFFFFA and len(out) < (1 << 26):
            out += read(s, size)
            s = table[s]
        return out

    big = lambda s, n: data[at(s):at(s) + n]
    directory = chain(dir_start, fat, sector, big)
    entries = {}
    for i in range(0, len(directory), 128):
        e = directory[i:i + 128]
        length, = struct.unpack_from('<H', e, 64)
        name = e[:max(length - 2, 0)].decode('utf-16-le')
        kind = e[66]
        start, size = struct.unpack_from('<IQ', e, 116)
        entries[name] = (kind, start, size & 0xFFFFFFFF)
    root = entries['Root Entry']
    ministream = chain(root[1], fat, sector, big)
    minifat = list(struct.unpack('<%dI' % (len(chain(mini_fat_start, fat, sector, big)) // 4),
                                 chain(mini_fat_start, fat, sector, big)))
    small = lambda s, n: ministream[s * mini:s * mini + n]

    def read(name):
        if name not in entries:
            return b''
        kind, start, size = entries[name]
        if size < mini_cutoff:
            return chain(start, minifat, mini, small)[:size]
        return chain(start, fat, sector, big)[:size]
    return read


for path in sys.argv[1:-1]:
    read = streams(path)
    main = read('WordDocument')
    table = read('1Table' if main[11] & 0x02 else '0Table')
    with open(os.path.join(sys.argv[-1], os.path.basename(path) + '.bin'), 'wb') as out:
        out.write(struct.pack('<I', len(main)) + main + struct.pack('<I', len(table)) + table + read('Data'))
