# Reads the runner's world dumps (--dump or --dump-every) and checks every
# frame set: coordinates finite, ships and tanks on the map, heights
# within the clamp, shots per shooter and the list's length within their
# bounds. Prints one "bad ..." line per fault and, at the end, a summary:
#   frames=N most=M most_shots=S laser1=A laser2=B tank_wrecks=C
#   ship_wrecks=D red_lights=E switches=F
# (counts of distinct entities seen over the run; switches counts the
# dumps in which the camera's next differs from the dump before).
# Set -v bound=N for the list bound and -v step=S for the seconds per
# frame, to find entities kept past their end time.
function field(name,   i) {
  for (i = 3; i <= NF; i++)
    if (index($i, name "=") == 1) return substr($i, length(name) + 2)
  return ""
}
function finite(v) { return v !~ /nan|inf/ }
# The heights the game allows. The ground lies between -510 (twice the
# lowest seed, 0, less the noise of every pass) and the walls' 1024. Ships
# and tanks rest on it raised by twice their radius (8 for the player's
# ship, 12 for the others), and ships hold their height in the air; pieces
# start there and a tank's red light rises at 150 against a fall of 80 a
# second (150^2 / 160 = 141 more); a single shot climbs at most 800 a
# second for 3 s, a twin shot 500 for 4 s.
function highest(mt, model) {
  if (mt == 1 || mt == 2) return 1024 + 2 * (model == "mainship.lwo" ? 8 : 12)
  if (mt == 4) return 1048 + 141
  if (mt == 3) return 1048 + 2400
  return 1048
}
/^entity / {
  n++
  mt = field("movetype"); x = field("x"); y = field("y"); z = field("z")
  if (!finite(x) || !finite(y) || !finite(z)) print "bad coordinate: " $0
  x += 0; y += 0; z += 0
  if ((mt == 1 || mt == 2) && (x < 0 || x >= 24768 || z < 0 || z >= 24768))
    print "bad: off the map: " $0
  if (y > highest(mt, $3) || y < -510) print "bad height: " $0
  t = field("thinktime") + 0
  if (t > 0 && (soonest == "" || t < soonest)) { soonest = t; soonestLine = $0 }
  # An entity is new when its list position holds another kind than
  # before or its thinktime changed; shots and pieces get a fresh end time.
  key = $3 " " mt " " field("thinktime")
  if (mt == 3) {
    shots++
    perOwner[field("owner")]++
    if (!(key in seen)) { seen[key] = 1; if ($3 == "laser1.lwo") laser1++; else if ($3 == "laser2.lwo") laser2++ }
  }
  if (mt == 4 && !(key in seen)) {
    seen[key] = 1
    if (field("light") == 1 && $3 == "-") red++
    else if ($3 == "tank.lwo") tankWrecks++
    else if ($3 != "-") shipWrecks++
  }
  next
}
/^camera / {
  nx = field("next")
  if (dumps > 0 && nx != lastNext) switches++
  lastNext = nx
  next
}
/^end / {
  frame = $2
  dumps++
  if (n > most) most = n
  if (shots > mostShots) mostShots = shots
  if (bound && n > bound) print "bad: " n " entities at frame " frame
  for (o in perOwner) if (perOwner[o] > 8) print "bad: " perOwner[o] " shots of entity " o " at frame " frame
  delete perOwner
  # After F frames of step seconds nothing whose end time has passed is left.
  if (step && soonest != "" && soonest < frame * step - 0.0005)
    print "bad: kept past its end time at frame " frame ": " soonestLine
  n = 0; shots = 0; soonest = ""
}
END {
  printf "frames=%d most=%d most_shots=%d laser1=%d laser2=%d tank_wrecks=%d ship_wrecks=%d red_lights=%d switches=%d\n",
    dumps, most, mostShots, laser1, laser2, tankWrecks, shipWrecks, red, switches
}
