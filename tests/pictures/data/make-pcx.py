#!/usr/bin/python3
"""Writes the PCX pictures of this folder, as other programs write them.

runs-across-lines.pcx: 8 bits, one plane, 5 x 4 pixels in lines of 6 bytes, its compressed runs
    going on from one line into the next.
palette-then-bytes.pcx: 8 bits, one plane, 7 x 3 pixels; after the 256-colour palette come a
    few bytes more.

Pixel (x, y) has the index (x * 3 + y * 40) % 256 (a run of equal bytes where x repeats, see
`pixels`); palette entry i is (i, 255 - i, i * 7 % 256). The tests compute the same.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(width, height, bytes_per_line):
    h = struct.pack('<BBBBHHHHHH', 0x0A, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    h += bytes(48)  # 16-colour palette, unused at 8 bits
    h += struct.pack('<BBHH', 0, 1, bytes_per_line, 1)
    return h + bytes(128 - len(h))


def palette():
    return bytes([0x0C]) + b''.join(bytes([i, 255 - i, i * 7 % 256]) for i in range(256))


def encode(stream):
    """Runs over the whole stream, not line by line; every byte of 0xC0 and up as a run."""
    out = bytearray()
    i = 0
    while i < len(stream):
        j = i
        while j < len(stream) and stream[j] == stream[i] and j - i < 63:
            j += 1
        count = j - i
        if count > 1 or stream[i] >= 0xC0:
            out += bytes([0xC0 | count, stream[i]])
        else:
            out.append(stream[i])
        i = j
    return bytes(out)


def pixels(width, height, bytes_per_line, index):
    stream = bytearray()
    for y in range(height):
        for x in range(bytes_per_line):
            stream.append(index(min(x, width - 1), y))  # the padding repeats the last pixel
    return bytes(stream)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


# Long runs of one value across lines: each line ends in the value the next begins with.
runs = pixels(5, 4, 6, lambda x, y: 200 if (y % 2 == 0 and x >= 2) or (y % 2 == 1 and x <= 2) else (x * 3 + y * 40) % 256)
encoded = encode(runs)
write('runs-across-lines.pcx', header(5, 4, 6) + encoded + palette())

plain = pixels(7, 3, 8, lambda x, y: (x * 3 + y * 40) % 256)
write('palette-then-bytes.pcx', header(7, 3, 8) + encode(plain) + palette() + b'\x00\x1a\x00\x00\x00\x00')
