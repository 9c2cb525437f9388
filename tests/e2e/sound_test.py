"""The game's sound through the runner's --audio recording: its form and
length, the same twice, loud where shots are fired and quiet between
fights (from the world dump), panned toward a shot on the camera's side,
pause, and the keys that leave it alone.

usage: sound_test.py SKYVEX-RUN
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

runner = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp()
failures = []
FRAME = 768             # stereo frames of sound per 16 ms frame at 48 kHz
REACH = 12469           # no sound is heard from farther away
SHOT_LIFE = {3: (3, 4)}                  # single shot, twin shot (seconds)
PIECE_LIFE = {4: (8, 10)}                # the light of a hit, of a ram
LONGEST_SOUND_FRAMES = 113               # a ship's blast, 1.8 s


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


# No settings file unless a test writes one.
os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")


def run(*args, name="a", settings=None):
    """Runs the runner from its own folder (where it finds the models),
    with a settings file of those lines if given; returns (exit code,
    standard output, the recording's path)."""
    wav = os.path.join(work, name + ".wav")
    env = dict(os.environ)
    if settings is not None:
        env["XDG_CONFIG_HOME"] = os.path.join(work, name + "-config")
        os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "skyvex"), exist_ok=True)
        with open(os.path.join(env["XDG_CONFIG_HOME"], "skyvex", "skyvex.conf"), "w") as f:
            f.write("".join(line + "\n" for line in settings))
    p = subprocess.run([runner, "--audio", wav, *args], capture_output=True, text=True,
                       cwd=os.path.dirname(runner), env=env, timeout=120)
    return p.returncode, p.stdout, wav


class Recording:
    def __init__(self, path):
        with wave.open(path) as w:
            self.params = (w.getnchannels(), w.getsampwidth(), w.getframerate())
            self.frames = w.getnframes()
            self.samples = array.array("h", w.readframes(self.frames))
        if sys.byteorder == "big":
            self.samples.byteswap()

    def rms(self, first, last, channel=None):
        """Loudness (0..1) of the sound that game frames first..last made
        (frame n makes samples (n-1)*FRAME to n*FRAME); both channels, or
        0 left and 1 right."""
        a, b = 2 * (first - 1) * FRAME, 2 * last * FRAME
        s = self.samples[a:b] if channel is None else self.samples[a + channel:b:2]
        return math.sqrt(sum(x * x for x in s) / max(1, len(s))) / 32768

    def peak(self, first, last):
        return max((abs(x) for x in self.samples[2 * (first - 1) * FRAME:2 * last * FRAME]), default=0)


def read_dump(text):
    """{frame: (entities, camera)} from --dump-every output."""
    dumps, entities = {}, []
    for line in text.splitlines():
        words = line.split()
        if line.startswith("entity "):
            e = dict(w.split("=", 1) for w in words[3:])
            e["model"] = words[2]
            entities.append(e)
        elif line.startswith("camera "):
            camera = dict(w.split("=", 1) for w in words[1:])
        elif line.startswith("end "):
            dumps[int(words[1])] = (entities, camera)
            entities = []
    return dumps


def place(e):
    return tuple(float(e[k]) for k in ("x", "y", "z"))


def sound_events(dumps):
    """Every sound the game made, from the dump: (frame, "shot" or "hit",
    position, distance from the camera). A shot or piece is new in frame F
    when its end time is F's game time plus its lifetime; a twin shot's
    two shots are one sound."""
    events = []
    for f, (entities, camera) in sorted(dumps.items()):
        now, heard = f * 0.016, set()
        for e in entities:
            movetype = int(e["movetype"])
            for life in {**SHOT_LIFE, **PIECE_LIFE}.get(movetype, ()):
                if abs(float(e["thinktime"]) - life - now) > 0.0005:
                    continue
                kind = "shot" if movetype == 3 else "hit"
                if kind == "shot" and life == 4 and (f, e["owner"]) in heard:
                    continue  # the twin's second shot
                heard.add((f, e["owner"]))
                events.append((f, kind, place(e), math.dist(place(e), place(camera))))
    return events


def gain(distance):
    return max(0.0, 1 - distance / REACH) ** 2


# --- The 1,500-frame run: 24 s, the same every time.
rc, out, first = run("--frames", "1500", "--seed", "7", "--dump-every", "1", name="seed7")
check(rc == 0, "1500-frame run exit code")
rec = Recording(first)
check(rec.params == (2, 2, 48000), "16-bit stereo at 48 kHz: %s" % (rec.params,))
check(rec.frames == 24 * 48000, "24 s long: %d frames" % rec.frames)
rc, _, again = run("--frames", "1500", "--seed", "7", name="seed7-again")
check(open(first, "rb").read() == open(again, "rb").read(), "the same recording twice")

# --- Loud where shots are fired, quiet between fights.
dumps = read_dump(out)
events = sound_events(dumps)
audible = [e for e in events if gain(e[3]) > 0.01]
near_shots = []
def still_heard(g, f):
    """Whether sound event g may still be heard at frame f."""
    return g[0] < f <= g[0] + (20 if g[1] == "shot" else LONGEST_SOUND_FRAMES)


# A shot well heard, with nothing but faint sounds (a quarter of its gain
# or less) about it.
for f, kind, _, distance in audible:
    others = [g for g in audible if (still_heard(g, f - 12) or still_heard(g, f)) and
              gain(g[3]) > gain(distance) / 4]
    if kind == "shot" and gain(distance) >= 0.3 and not others and f > 12:
        near_shots.append(f)
check(len(near_shots) >= 5, "shots close enough to hear well: %d" % len(near_shots))
for f in near_shots:
    before, after = rec.rms(f - 12, f - 1), rec.rms(f, f + 2)
    check(after > 1.6 * before, "frame %d's shot: loudness %.3f after, %.3f before" % (f, after, before))
quiet = [f for f in range(LONGEST_SOUND_FRAMES + 1, 1501, 3)
         if not any(f - LONGEST_SOUND_FRAMES <= e[0] <= f + 2 for e in audible)]
check(len(quiet) >= 30, "stretches with no fight within hearing: %d" % len(quiet))
loudest_quiet = max(rec.rms(f, f + 2) for f in quiet)
check(loudest_quiet < 0.03, "between fights only the engine hums: loudness at most %.3f" % loudest_quiet)
check(min(rec.rms(f, f + 2) for f in quiet) > 0.005, "the engine is heard between fights")
loudest_shot = max(rec.rms(f, f + 2) for f in near_shots)
check(loudest_shot > 1.5 * loudest_quiet,
      "the loudest shot (%.3f) above the loudest quiet stretch (%.3f)" % (loudest_shot, loudest_quiet))

# --- A shot on the camera's right is heard on the right. The camera is
# put beside a shot the world fires anyway (a camera without a target
# changes nothing in the world), 400 units to its left or right, facing +z
# (yaw 0, where +x is to the right): no other sound is within hearing then.
isolated = [e for e in events if e[1] == "shot" and e[0] > 20 and
            not any(g is not e and abs(g[0] - e[0]) <= 20 and math.dist(g[2], e[2]) < REACH + 800
                    for g in events)]
check(bool(isolated), "a shot far from every other sound")
if isolated:
    f, _, (x, y, z), _ = isolated[0]
    for side, dx, ear, other in (("right", -400, 1, 0), ("left", 400, 0, 1)):
        camera = "%.3f,%.3f,%.3f,0,0" % (x + dx, y, z)
        rc, out, path = run("--frames", str(f + 10), "--seed", "7", "--camera", camera,
                            "--dump", str(f), name="pan-" + side)
        shots = [place(e) for e in read_dump(out)[f][0] if int(e["movetype"]) == 3]
        check((x, y, z) in shots or any(math.dist(s, (x, y, z)) < 20 for s in shots),
              "%s: the shot is fired with the camera moved" % side)
        r = Recording(path)
        near, far = r.rms(f, f + 3, ear), r.rms(f, f + 3, other)
        check(near > 0.02 and near > 8 * far,
              "shot of frame %d on the camera's %s: %.4f on that side, %.4f on the other" % (f, side, near, far))
        check(r.peak(1, f - 1) == 0, "%s: silence before it (no target, nothing in hearing)" % side)

# --- Pause: nothing new is heard, what plays ends; O and U leave the sound
# alone.
rc, _, plain = run("--frames", "1000", "--seed", "7", "--key", "1:caps", name="plain")
rc, _, ou = run("--frames", "1000", "--seed", "7", "--key", "1:caps", "--key", "200:o",
                "--key", "400:u", name="ou")
check(open(plain, "rb").read() == open(ou, "rb").read(), "O and U do not change the sound")
rc, _, paused = run("--frames", "1000", "--seed", "7", "--key", "1:caps", "--key", "300:p",
                    "--key", "700:p", name="paused")
p, q = Recording(paused), Recording(plain)
check(p.frames == q.frames, "a paused run's recording is as long as its clock time")
check(p.samples[:2 * 300 * FRAME] == q.samples[:2 * 300 * FRAME], "the same sound up to the pause")
check(p.rms(301, 304) > 0, "what plays at the pause plays on")
check(p.peak(301 + LONGEST_SOUND_FRAMES + 5, 700) == 0, "then silence while paused")
check(p.rms(705, 720) > 0.005, "the engine hums again after the pause")

# --- The settings: sound off is silence the run's length; the volume
# scales it.
rc, _, off = run("--frames", "1000", "--seed", "7", name="off", settings=["sound = off"])
o = Recording(off)
check(rc == 0 and o.frames == q.frames, "sound off: a recording of the run's length (%d frames)" % o.frames)
check(o.peak(1, 1000) == 0, "sound off: silence")
rc, _, half = run("--frames", "1000", "--seed", "7", name="half", settings=["volume = 50"])
ratio = Recording(half).rms(1, 1000) / q.rms(1, 1000)
check(abs(ratio - 0.5) < 0.02, "volume 50: half as loud (%.3f)" % ratio)
rc, _, mute = run("--frames", "100", "--seed", "7", name="volume0", settings=["volume = 0"])
check(Recording(mute).peak(1, 100) == 0, "volume 0: silence")

# --- A file that cannot be written: a clear refusal before the run.
p = subprocess.run([runner, "--frames", "2", "--audio", os.path.join(work, "no", "such.wav")],
                   capture_output=True, text=True, cwd=os.path.dirname(runner), timeout=60)
check(p.returncode == 2 and "sound file" in p.stderr, "unwritable --audio: exit 2 and why (%d)" % p.returncode)

print("%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
