#!/usr/bin/env python3
"""The loudness of a runner's sound recording over time, against the
sounds the game started, as a PNG.

usage: sound-picture.py RECORDING.wav DUMP.txt PICTURE.png

RECORDING.wav and DUMP.txt come from one run of
    skyvex-run --frames N --audio RECORDING.wav --dump-every 1 > DUMP.txt
(16 ms frames, the default step). Time runs left to right, a tick every
second and a long one every five. The upper band is the loudness of each
frame's sound (its RMS, from -48 dB at the band's foot to 0 dB at its top).
The lower band has one mark for each sound the game started in that frame,
as tall as the loudness it is placed at (its distance from the camera):
magenta a single shot, yellow a twin shot, red a hit (an explosion light
appeared). Sounds from beyond hearing make no mark.
"""
import array
import math
import struct
import sys
import wave
import zlib

FRAME = 768        # stereo frames of sound per 16 ms frame
REACH = 12469      # no sound is heard from farther away
FLOOR_DB = -48     # the loudness band's foot
WIDTH, LOUD_H, MARK_H, GAP = 960, 160, 60, 8
HEIGHT = LOUD_H + GAP + MARK_H + 12
BACK, AXIS, FILL = (250, 250, 250), (90, 90, 90), (70, 110, 170)
SINGLE, TWIN, HIT = (200, 40, 200), (220, 170, 0), (210, 30, 30)


def frame_loudness(path):
    with wave.open(path) as w:
        s = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        s.byteswap()
    out = []
    for f in range(len(s) // (2 * FRAME)):
        chunk = s[2 * f * FRAME:2 * (f + 1) * FRAME]
        out.append(math.sqrt(sum(x * x for x in chunk) / len(chunk)) / 32768)
    return out


def sounds(path):
    """(frame, colour, placed loudness) for each sound started."""
    out, entities = [], []
    for line in open(path):
        words = line.split()
        if line.startswith("entity "):
            entities.append(dict(w.split("=", 1) for w in words[3:]))
        elif line.startswith("camera "):
            camera = dict(w.split("=", 1) for w in words[1:])
        elif line.startswith("end "):
            f, seen = int(words[1]), set()
            for e in entities:
                life = float(e["thinktime"]) - f * 0.016
                kind = int(e["movetype"])
                colour = None
                if kind == 3 and abs(life - 3) < 0.0005:
                    colour = SINGLE
                elif kind == 3 and abs(life - 4) < 0.0005 and e["owner"] not in seen:
                    colour = TWIN
                    seen.add(e["owner"])
                elif kind == 4 and e["light"] == "1" and min(abs(life - 8), abs(life - 10)) < 0.0005:
                    colour = HIT
                if colour:
                    d = math.dist(*[[float(x[k]) for k in "xyz"] for x in (e, camera)])
                    out.append((f, colour, max(0.0, 1 - d / REACH) ** 2))
            entities = []
    return out


def png(path, pixels):
    rows = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    wav, dump, out = sys.argv[1:4]
    loud = frame_loudness(wav)
    frames = len(loud)
    pixels = [[BACK] * WIDTH for _ in range(HEIGHT)]
    column = lambda f: min(WIDTH - 1, int(f * WIDTH / frames))
    # Loudness: the loudest frame of each column, in dB.
    top = [0.0] * WIDTH
    for f, r in enumerate(loud):
        db = 20 * math.log10(r) if r > 0 else FLOOR_DB
        top[column(f)] = max(top[column(f)], min(1.0, max(0.0, 1 - db / FLOOR_DB)))
    for x in range(WIDTH):
        for y in range(LOUD_H - int(top[x] * LOUD_H), LOUD_H):
            pixels[y][x] = FILL
    base = LOUD_H + GAP + MARK_H
    for f, colour, g in sounds(dump):
        if g > 0:
            for y in range(base - max(1, int(g * MARK_H)), base):
                pixels[y][column(f - 1)] = colour
    # Axes and a tick a second (62.5 frames), a long one every five.
    for x in range(WIDTH):
        pixels[LOUD_H][x] = pixels[base][x] = AXIS
    seconds = frames * 0.016
    for s in range(int(seconds) + 1):
        x = min(WIDTH - 1, int(s / seconds * WIDTH))
        for y in range(base, base + (10 if s % 5 == 0 else 4)):
            pixels[y][x] = AXIS
    png(out, pixels)


main()
