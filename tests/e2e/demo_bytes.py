"""Where things are in a demo file, read as docs/demos.md lays it out.

demo_bytes.py FILE FRAME WHAT prints the byte offset, in FILE, of frame
FRAME's (from 1) record (WHAT = record), of the key code of its first
message (key), or of the X movement of its first mouse read (mouse).
"""
import struct
import sys

READ_VALUES = {1: 2, 2: 1, 3: 10, 4: 13}


def header_end(b):
    at = 10
    at += 1 + b[at]  # the program's version
    at += 4  # the picture size
    models = b[at]
    at += 1
    for _ in range(models):
        at += 1 + b[at] + 1 + 8
    at += 4 + 8 + 4  # the seed, the mouse scales, four flags
    at += 1 + b[at]  # the key places
    return at + 4


def main():
    path, frame, what = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    b = open(path, "rb").read()
    at = header_end(b)
    for _ in range(frame - 1):
        at += 5 + struct.unpack_from("<I", b, at + 1)[0]
    body = at + 5
    if what == "record":
        print(at)
        return
    messages = struct.unpack_from("<H", b, body + 16)[0]
    if what == "key":
        if messages == 0:
            sys.exit("frame %d has no message" % frame)
        print(body + 16 + 2 + 1)
        return
    reads_at = body + 16 + 2 + 4 * messages
    reads = struct.unpack_from("<H", b, reads_at)[0]
    at = reads_at + 2
    for _ in range(reads):
        if b[at] == 1:
            print(at + 1)
            return
        at += 1 + 4 * READ_VALUES[b[at]]
    sys.exit("frame %d has no mouse read" % frame)


main()
