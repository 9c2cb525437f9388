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


def run(*args):
    p = subprocess.run([tool, *args], capture_output=True, timeout=60)
    lines = [json.loads(l) for l in p.stdout.decode("utf-8").splitlines()]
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
