"""The model inspector against the independent readings of the sample files,
on our own models, and on bad input.

usage: lwo_inspector_test.py SKYVEX-LWO SAMPLES-DIR SOURCE-DIR
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

tool, samples, source = sys.argv[1:4]
failures = []
DEFAULT = (200, 200, 200, 255)  # the loader's colour for a surface the file leaves without one


def check(ok, what):
    if not ok:
        failures.append(what)


def no_constant(name):
    raise ValueError(f"{name} is not JSON")


def run(*args, timeout=60):
    """Every line must be strict JSON in UTF-8: no NaN or Infinity, no byte
    that is not well-formed UTF-8."""
    p = subprocess.run([tool, *args], capture_output=True, timeout=timeout)
    lines = [json.loads(l, parse_constant=no_constant) for l in p.stdout.decode("utf-8").splitlines()]
    return p.returncode, lines


def expected_colour(reading, name):
    """The colour the loader gives surface `name`: the first SURF chunk of
    that name (letter case ignored), its sub-chunks in order."""
    for chunk in reading["surf_chunks"]:
        if chunk["name"].lower() != name.lower():
            continue
        r, g, b, a = DEFAULT
        for tag, _ in chunk["subchunks"]:
            if tag == "COLR":
                r, g, b, fourth = chunk["colr"]
                a = fourth or 255
            elif tag == "TRAN":
                a = chunk["tran"] & 0xFF
        return r, g, b, a
    return DEFAULT


# The sample files are not part of the project: without them their
# readings are skipped (exit code 77) and the rest still runs.
have_samples = os.path.isdir(samples)
if have_samples:
    names = sorted(f for f in os.listdir(samples) if f.endswith(".lwo"))
    check(len(names) == 15, f"15 sample files, found {len(names)}")
    rc, lines = run(*[os.path.join(samples, n) for n in names])
    check(rc == 0, f"exit code {rc} on the samples")
    check(len(lines) == len(names), "one line per sample")
    for name, got in zip(names, lines):
        with open(os.path.join(samples, "expected", name[:-4] + ".json"), encoding="utf-8") as f:
            want = json.load(f)
        at = name + ": "
        check(got["file"].endswith(name), at + "file")
        for key, ref in [("points", "points"), ("polygons", "polygons"), ("corners", "corner_total"),
                         ("index_sum", "index_sum")]:
            check(got[key] == want[ref], at + f"{key} {got[key]} != {want[ref]}")
        check(got["dropped"] == 0, at + "dropped")
        # The readings are of the file's points; the loader turns them half a
        # turn about y: x and z change sign, minimum and maximum swap.
        lo, hi = want["bbox"]["min"], want["bbox"]["max"]
        turned = {"min": [-hi[0], lo[1], -hi[2]], "max": [-lo[0], hi[1], -lo[2]]}
        for end in ("min", "max"):
            for k in range(3):
                g, w = got["bbox"][end][k], turned[end][k]
                check(abs(g - w) <= 1e-5 * (1 + abs(w)), at + f"bbox {end}[{k}] {g} != {w}")
        check([s["name"] for s in got["surfaces"]] == want["surfaces"], at + "surface names")
        for s in got["surfaces"]:
            colour = (s["r"], s["g"], s["b"], s["a"])
            check(colour == expected_colour(want, s["name"]), at + f"colour of {s['name']}: {colour}")

# Our own models: sizes within their boxes, every polygon kept.
boxes = {"mainship": (8, 4, 8), "enemy1": (10, 10, 10), "tank": (10, 10, 10), "laser2": (5, 5, 5),
         "laser1": (1, 1, 1)}
rc, lines = run(*[os.path.join(source, "system", m + ".lwo") for m in boxes])
check(rc == 0, "our models read")
for (model, box), got in zip(boxes.items(), lines):
    check(got["dropped"] == 0 and got["polygons"] > 0, model + " polygons")
    for k in range(3):
        check(-box[k] - 1e-4 <= got["bbox"]["min"][k] and got["bbox"]["max"][k] <= box[k] + 1e-4,
              f"{model} within +-{box[k]} on axis {k}")

with tempfile.TemporaryDirectory() as tmp:
    # Bad input: the line says what is wrong, the others are still read.
    rc, lines = run(os.path.join(tmp, "missing.lwo"), os.path.join(source, "README.md"),
                    os.path.join(source, "system", "laser2.lwo"))
    check(rc == 1, f"exit code {rc} with a missing file")
    check(len(lines) == 3, "a line for every file")
    if len(lines) == 3:
        check("cannot open" in lines[0].get("error", ""), "missing file reported")
        check(lines[1].get("error") == "no LWOB header", "non-LWOB file reported")
        check(lines[2].get("points") == 34, "the good file after them still read")
    # Points that are no finite numbers and names that are no UTF-8, from
    # our ship: the first point NaN, +inf, -inf; the names' bytes replaced,
    # each kept at its length; the file's own name not UTF-8 either.
    with open(os.path.join(source, "system", "mainship.lwo"), "rb") as f:
        ship = bytearray(f.read())
    at = ship.index(b"PNTS") + 8
    ship[at:at + 12] = struct.pack(">fff", float("nan"), float("inf"), float("-inf"))
    names = {b"Hull": b"\xed\xa0\x80H",          # a surrogate
             b"Wing": b"\xe0\x9f\xbfW",          # an overlong three-byte form
             b"Canopy": b"\xf5\x80\x80\x80Cy",  # above U+10FFFF
             b"Fin": b"\xc3\xa9n",               # well-formed: kept
             b"Exhaust": b"\xc0\xafExh\xffs"}    # an overlong two-byte form, FF
    srfs = ship.index(b"SRFS") + 8
    for old, new in names.items():
        at = ship.index(old + b"\0", srfs)
        ship[at:at + len(old)] = new
    bad = os.path.join(tmp.encode(), b"ship\xff.lwo")
    with open(bad, "wb") as f:
        f.write(ship)
    rc, lines = run(bad)
    check(rc == 0 and len(lines) == 1, f"odd numbers and names: exit code {rc}, {len(lines)} lines")
    if lines:
        got = lines[0]
        check(got["file"].endswith("ship\u00ff.lwo"), "the file name as Latin-1: " + got["file"])
        # The half turn spreads the first point's NaN to all its coordinates,
        # and the bounds start from it.
        check(got["bbox"] == {"min": [None] * 3, "max": [None] * 3}, f"bounds as null: {got['bbox']}")
        want = [n.decode("utf-8") if n == b"\xc3\xa9n" else n.decode("latin-1") for n in names.values()]
        check([s["name"] for s in got["surfaces"]] == want,
              f"names: {[s['name'] for s in got['surfaces']]} != {want}")

    # Files that are no regular files: refused at once, a FIFO not waited
    # on, a device not read without end.
    fifo = os.path.join(tmp, "fifo.lwo")
    os.mkfifo(fifo)
    for path in (fifo, "/dev/zero", tmp):
        rc, lines = run(path, timeout=10)
        check(rc == 1 and len(lines) == 1 and lines[0]["file"] == path and
              lines[0].get("error", "").startswith("cannot read: "), f"{path}: {rc} {lines}")

    for args in ([], ["--frobnicate", "x.lwo"], ["--size", "64", "x.lwo"], ["--picture"],
                 ["--picture", "a.png", "x.lwo", "y.lwo"], ["--picture", "a.png", "--size", "0", "x.lwo"],
                 ["--picture", "a.png", "--view", "side", "x.lwo"]):
        rc, _ = run(*args)
        check(rc == 2, f"usage error for {args}: exit code {rc}")

    # Pictures: the size asked for, the model drawn in its colours.
    for view, size, dims in (("quarter", "96", (96, 96)), ("chase", "200x150", (200, 150))):
        out = os.path.join(tmp, view + ".png")
        rc, _ = run("--picture", out, "--view", view, "--size", size,
                    os.path.join(source, "system", "mainship.lwo"))
        check(rc == 0 and os.path.exists(out), view + " picture written")
        if os.path.exists(out):
            with open(out, "rb") as f:
                head = f.read(24)
            check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == dims,
                  view + f" picture is {dims}")
    rc, _ = run("--picture", os.path.join(tmp, "no", "such", "dir.png"),
                os.path.join(source, "system", "laser2.lwo"))
    check(rc == 1, "unwritable picture is a failure")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
if not failures and not have_samples:
    print("skipped: no sample files in", samples)
    sys.exit(77)
sys.exit(1 if failures else 0)
