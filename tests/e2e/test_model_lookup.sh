# Where the runner finds the models when it is not started from its build
# folder: from the source tree's root and from any other folder it takes
# them from system/ beside its build folder; a runner with no models
# anywhere says so on standard error, naming every folder it searched.
. "$(dirname "$0")/lib.sh"
RUN=$(cd "$(dirname "$RUN")" && pwd)/$(basename "$RUN")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

# dump_from FOLDER COMMAND: the first frame's entities, run from FOLDER.
dump_from() {
  (cd "$1" && "$2" --frames 2 --seed 7 --dump 1) >"$WORK/out" 2>"$WORK/err"
  rc=$?
}
for from in root elsewhere; do
  if [ $from = root ]; then
    dump_from "$ROOT" "./${RUN#$ROOT/}"
  else
    mkdir -p "$WORK/elsewhere"
    dump_from "$WORK/elsewhere" "$RUN"
  fi
  check "from $from: exit code" 0 "$rc"
  check "from $from: the player's ship has its model" "entity 1 mainship.lwo" "$(grep '^entity 1 ' "$WORK/out" | cut -d' ' -f1-3)"
  check "from $from: no model missing on standard error" "" "$(grep 'No model file' "$WORK/err")"
done

# A copy of the runner in a folder with no system/ beside it.
mkdir -p "$WORK/lone/bin" "$WORK/lone/run"
LONE=$(cd "$WORK/lone" && pwd -P)  # as the program sees its own path
cp "$RUN" "$WORK/lone/bin/skyvex-run"
dump_from "$WORK/lone/run" "$WORK/lone/bin/skyvex-run"
check "no models: exit code" 0 "$rc"
check "no models: the player's ship has none" "entity 1 - movetype=1" "$(grep '^entity 1 ' "$WORK/out" | cut -d' ' -f1-4)"
check "no models: the missing ship's model on standard error, with every folder searched" \
  "skyvex: No model file mainship.lwo in ./ ../system/ $LONE/system/" \
  "$(grep 'mainship.lwo' "$WORK/err")"
check "no models: the same line on the console" \
  "No model file mainship.lwo in ./ ../system/ $LONE/system/" "$(grep 'No model file mainship' "$WORK/out")"

finish
