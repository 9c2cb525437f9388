"""The README's commands, typed in the repository's root as the README says:
each one that names a built program runs as written (an output folder or
file swapped for a scratch one) and gives what the README shows: the
pictures in docs/, the inspector's line, the model files. And its layout
section names every file of src/ and tools/, and only the backend's files
include SDL, as it says.

usage: readme_test.py BUILD-DIR SOURCE-DIR
"""
import os
import re
import subprocess
import sys
import tempfile

build, source = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []
readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
scratch = tempfile.mkdtemp(prefix="skyvex-readme-")


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def commands():
    """Every command in the README that starts a built program: code spans
    (which may run over a line break) and indented lines, a leading `$ `
    prompt taken off."""
    found = [" ".join(span.split()) for span in re.findall(r"`([^`]+)`", readme)]
    found += [line.strip() for line in readme.splitlines() if line.startswith("    ")]
    found = [c[2:] if c.startswith("$ ") else c for c in found]
    return [c.split("  #")[0].strip() for c in found if re.match(r"([A-Z_]+=\S+ )*build/", c)]


def run(command, **swaps):
    """Runs the command from the root, with build/ the build under test and
    each word in swaps replaced; returns (exit code, stdout, stderr)."""
    words = command.split()
    words = [swaps.get(w, w) for w in words]
    env = dict(os.environ)
    while "=" in words[0]:
        name, value = words.pop(0).split("=", 1)
        env[name] = value
    words[0] = os.path.join(build, words[0][len("build/"):])
    p = subprocess.run(words, cwd=source, env=env, capture_output=True, timeout=240)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def same_picture(made, doc):
    p = subprocess.run(["compare", "-metric", "AE", made, os.path.join(source, "docs", doc), "null:"],
                       capture_output=True)
    return p.returncode == 0 and p.stderr.strip() == b"0"


def capture(command, frame, doc):
    folder = tempfile.mkdtemp(dir=scratch)
    rc, _, err = run(command, DIR=folder)
    check(rc == 0 and "No model file" not in err, f"[{command}] runs, every model found ({err.strip()[:200]})")
    shot = os.path.join(folder, f"frame-{frame:06d}.png")
    check(os.path.exists(shot) and same_picture(shot, doc), f"[{command}] frame {frame} is docs/{doc}")


def plays(command, check_output=None):
    rc, out, err = run(command)
    check(rc == 0 and "No model file" not in err, f"[{command}] runs, every model found")
    if check_output:
        check_output(out, err)


def inspector(command):
    rc, out, _ = run(command)
    shown = re.search(r"^    \$ " + re.escape(command) + r"\n    (.*)$", readme, re.M).group(1)
    head = shown.split(", ...")[0]
    check(rc == 0 and out.startswith(head), f"[{command}] prints what the README shows: {head[:60]}...")


def pictures_of_models(command):
    for model in ["mainship", "enemy1", "tank", "laser1", "laser2"]:
        out = os.path.join(scratch, f"model-{model}.png")
        line = command.replace("tank", model)
        rc, _, _ = run(line, **{f"docs/model-{model}.png": out})
        check(rc == 0 and same_picture(out, f"model-{model}.png"), f"[{line}] draws docs/model-{model}.png")


def model_tool(command):
    out = os.path.join(scratch, "tank.lwo")
    rc, _, _ = run(command, **{"system/tank.lwo": out})
    same = open(out, "rb").read() == open(os.path.join(source, "system/tank.lwo"), "rb").read()
    check(rc == 0 and same, f"[{command}] makes system/tank.lwo")


def every_50(command):
    folder = os.path.join(scratch, "shots")
    rc, _, _ = run(command, shots=folder)
    got = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(rc == 0 and got == [f"frame-{f:06d}.png" for f in (50, 100, 150, 200)], f"[{command}] captures {got}")


def raster_scene(command):
    out = os.path.join(scratch, "scene.png")
    rc, _, _ = run(command, **{"OUT.png": out})
    check(rc == 0 and same_picture(out, "raster-scene.png"), f"[{command}] draws docs/raster-scene.png")


def play_pictures(command):
    for frame, doc in [(201, "play-chase.png"), (5201, "play-dogfight.png"), (5401, "play-explosion.png")]:
        capture(command.replace("201", str(frame)), frame, doc)


def board_look(command):
    """Frame 201 in the board's look beside the chase picture (frame 201 in
    full colour): the same part of each, enlarged three times with the
    pixels kept, side by side with a white gap, is docs/looks.png."""
    folder = tempfile.mkdtemp(dir=scratch)
    rc, _, _ = run(command, DIR=folder)
    shot = os.path.join(folder, "frame-000201.png")
    check(rc == 0 and os.path.exists(shot) and not same_picture(shot, "play-chase.png"),
          f"[{command}] frame 201 differs from the full-colour one")
    parts = []
    for i, picture in enumerate([os.path.join(source, "docs", "play-chase.png"), shot]):
        parts.append(os.path.join(folder, f"part{i}.png"))
        subprocess.run(["convert", picture, "-crop", "200x150+220+200", "-filter", "point", "-resize", "300%",
                        parts[-1]], check=True)
    side = os.path.join(folder, "side.png")
    subprocess.run(["convert", *parts, "-background", "white", "-splice", "8x0", "+append", "-chop", "8x0", side],
                   check=True)
    check(same_picture(side, "looks.png"), f"[{command}] beside the chase picture is docs/looks.png")


def record(command):
    """Records into a scratch file; it plays back in sync, and so does the
    README's --timedemo command, which then says how fast."""
    demo = os.path.join(scratch, "fight.dem")
    rc, _, _ = run(command, FILE=demo)
    check(rc == 0 and os.path.exists(demo), f"[{command}] records")
    rc, out, _ = run("build/skyvex-run --play FILE", FILE=demo)
    check(rc == 0 and "demo played: 600 frames, in sync" in out, f"[{command}] plays back in sync")
    rc, out, _ = run("build/skyvex-run --play FILE --timedemo", FILE=demo)
    check(rc == 0 and re.search(r"^timedemo: 600 frames, [0-9.]+ seconds, [0-9.]+ fps$", out, re.M) is not None,
          "[build/skyvex-run --play FILE --timedemo] says how fast")


def timing(out, err):
    check(re.search(r"^timing frames=5000 median_ms=", err, re.M) is not None, "--timing prints its line")


# What each command must give. Program names in the text and usage forms
# are no commands.
CHECKS = {
    "build/skyvex-run --frames 2 --seed 7 --capture DIR": lambda c: capture(c, 2, "world-start.png"),
    "build/skyvex-run --frames 1 --seed 7 --camera 12000,450,11000,16384,700 --capture DIR":
        lambda c: capture(c, 1, "landscape-mid.png"),
    "build/skyvex-run --frames 1 --seed 9 --camera 1500,350,1500,20480,32300 --resolution 2880x2160 --capture DIR":
        lambda c: capture(c, 1, "landscape-4k.png"),
    "build/skyvex-run --frames 7500 --seed 7": plays,
    "build/skyvex-run --frames 201 --seed 7 --capture DIR --capture-every 201": play_pictures,
    "build/raster-scene OUT.png": raster_scene,
    "SKYVEX_LOOK=board build/skyvex-run --frames 201 --seed 7 --capture DIR --capture-every 201": board_look,
    "build/skyvex-run --frames 200 --seed 7 --capture shots --capture-every 50": every_50,
    "build/skyvex-run --frames 5000 --seed 7 --threads 1 --timing": lambda c: plays(c, timing),
    "build/skyvex-model tools/models/tank.model system/tank.lwo": model_tool,
    "build/skyvex-lwo system/tank.lwo": inspector,
    "build/skyvex-lwo --picture docs/model-tank.png --size 192 system/tank.lwo": pictures_of_models,
    "build/skyvex-run --frames 600 --seed 7 --key 1:caps --key 2:y --hold 3-300:left --record FILE": record,
    "build/skyvex-run --play FILE --timedemo": None,  # run by record
    # Need a display: the window tests start them.
    "SKYVEX_RESOLUTION=native build/skyvex": None,
    "build/skyvex --record fight.dem": None,
    "build/skyvex --play fight.dem": None,
}
NAMES = {"build/", "build/skyvex", "build/skyvex-run", "build/skyvex-lwo FILE..."}

# The corner of the field, the second landscape command, is given as the
# options that differ from the first.
check("--seed 9 --camera 1500,350,1500,20480,32300" in readme, "the corner view's options are in the README")
capture("build/skyvex-run --frames 1 --seed 9 --camera 1500,350,1500,20480,32300 --capture DIR", 1,
        "landscape-wall.png")

# A player reads it from the top: what it is, then how to play, and the
# commands of built programs only after the section that builds them.
headings = re.findall(r"(?m)^## (.+)$", readme)
check(headings[:1] == ["Play"], f"the first section is Play: {headings[:1]}")
building = readme.find("\n## Building\n")
first_built = min(re.search(r"\s+".join(map(re.escape, c.split())), readme).start()
                  for c in commands() if c not in NAMES)
check(0 <= building < first_built, "no command of a built program comes before the Building section")

# The layout: each file of src/ and tools/ named by its name, its stem
# (Things_lwo for Things_lwo.cpp) or stem.* (for the .cpp and the .h).
layout = readme[readme.index("## Layout"):]
layout = layout[:layout.find("\n## ", 3) if "\n## " in layout[3:] else len(layout)]
for top in ("src", "tools"):
    for folder, _, files in os.walk(os.path.join(source, top)):
        if os.path.relpath(folder, source).startswith(os.path.join("tools", "models")):
            continue
        for name in files:
            stem = name.split(".")[0]
            named = re.search(r"(?<![\w.-])(" + re.escape(name) + "|" + re.escape(stem) + r"(\.\*)?)(?![\w-])", layout)
            check(named is not None, f"the README's layout names {os.path.relpath(os.path.join(folder, name), source)}")
            if name.endswith((".cpp", ".h")) and "backend" not in folder.split(os.sep):
                text = open(os.path.join(folder, name), encoding="utf-8").read()
                check(re.search(r"#include [<\"]SDL", text) is None, f"{name} includes no SDL header")

seen = set()
for command in commands():
    if command in NAMES or command in seen:
        continue
    seen.add(command)
    if command not in CHECKS:
        check(False, f"the README's command [{command}] has a check here")
    elif CHECKS[command]:
        CHECKS[command](command)
for command in CHECKS:
    check(command in seen, f"[{command}] is still in the README")

subprocess.run(["rm", "-rf", scratch])
if failures:
    print(f"{len(failures)} failed")
    sys.exit(1)
print("all passed")
