# The settings file through the runner: the picture size from it, and the
# environment and the runner's option winning over it; a bad line reported
# with the file and its line while the run goes on; the mouse's scales
# turning the chase camera.
. "$(dirname "$0")/lib.sh"
CONF=$XDG_CONFIG_HOME/skyvex/skyvex.conf
size() { convert "$1" -format '%wx%h' info:; }
last_capture() { ls "$1"/frame-*.png | tail -1; }

# The picture's size: the file, SKYVEX_RESOLUTION over it, --resolution
# over both.
echo "resolution = 800x600" | settings_file
while IFS='|' read -r name env opts want; do
  rm -rf "$WORK/shots"
  env $env "$RUN" --frames 2 --seed 7 $opts --capture "$WORK/shots" >/dev/null; rc=$?
  check "$name: exit code" 0 "$rc"
  check "$name" "$want" "$(size "$(last_capture "$WORK/shots")")"
done <<'TABLE'
resolution = 800x600 in the file: an 800 x 600 capture|-u SKYVEX_RESOLUTION||800x600
SKYVEX_RESOLUTION wins over the file|SKYVEX_RESOLUTION=400x300||400x300
--resolution wins over both|SKYVEX_RESOLUTION=400x300|--resolution 320x240|320x240
TABLE

# A bad line 4: one line on the console (the runner's standard output,
# after the working directory) and on standard error, naming the file and
# line 4; the run goes on and the line after it is used.
printf '# my settings\nvsync = yes\n\ncolour = blue\nresolution = 800x600\n' | settings_file
rm -rf "$WORK/shots"
env -u SKYVEX_RESOLUTION "$RUN" --frames 3 --seed 7 --capture "$WORK/shots" >"$WORK/out" 2>"$WORK/err"; rc=$?
problem="$CONF:4: unknown name \"colour\", line ignored"
check "bad line 4: the run goes on to its end" 0 "$rc"
check "bad line 4: the console's second line" "$problem" "$(sed -n 2p "$WORK/out")"
check "bad line 4: the console goes on as usual" \
  "Please wait.  Terraforming.  Hit Caps to gain keyboard usage" "$(sed -n 3p "$WORK/out")"
check "bad line 4: standard error" "skyvex: $problem" "$(cat "$WORK/err")"
check "bad line 4: the line after it is used" 800x600 "$(size "$(last_capture "$WORK/shots")")"

# The mouse: one move of 3 counts across and 5 toward the user, with the
# ship taken over so that only the mouse turns the camera once it has
# settled behind it. The mouse's turn is the last change of the camera's
# dyaw and dpitch between two dumps.
turn() {  # turn SETTINGS: "DYAW DPITCH" of the mouse's turn
  printf "$1" | settings_file
  "$RUN" --frames 30 --seed 7 --key 1:caps --key 2:y --mouse 20:3,5 --dump-every 1 |
    awk '$1 == "camera" {
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      if (seen && (v["dyaw"] != yaw || v["dpitch"] != pitch))
        printf "%.3f %.3f\n", v["dyaw"] - yaw, v["dpitch"] - pitch
      yaw = v["dyaw"]; pitch = v["dpitch"]; seen = 1 }' | tail -1
}
while IFS='|' read -r name settings want; do
  check "$name" "$want" "$(turn "$settings")"
done <<'TABLE'
no settings: 10 yaw steps a count across, one pitch step a count down||30.000 5.000
mouse_y_scale = 10: ten times as far up and down|mouse_y_scale = 10\n|30.000 50.000
mouse_x_scale = 2, a fifth as far across|mouse_x_scale = 2\n|6.000 5.000
invert_mouse_y: the other way up and down|invert_mouse_y = yes\nmouse_y_scale = 3\n|30.000 -15.000
TABLE

finish
