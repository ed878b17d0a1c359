#!/bin/sh
# A new player with a touch screen: the real game under Xvfb against a local
# service of its own, played by presses alone (walkchat --input-script), every
# character typed on the on-screen keyboard. The first run opens the login
# window, registers "Annika" in the registration window (first with the
# password repeated wrongly: the error shows above the keyboard), is logged in
# with the new account and walks into the world. The second run logs in as
# Annika with a wrong password ("Wrong password!" above the open keyboard),
# then with the right one, and reaches the world. In the world no window is
# open: the keyboard went with the login window. The screenshots are kept in
# ARTEFACTS, with what a player can read in each (shots.txt).
# Usage: keyboard_only.sh WALKCHAT LOCAL_SERVICE ARTEFACTS
set -eu
. "$(dirname "$0")/local_service.sh"
dir=$(mktemp -d)
svc=
cleanup() {
  stop "$svc"
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

fail() {
  echo "keyboard_only: $*" >&2
  for f in "$dir"/service.log "$dir"/run1.out "$dir"/run2.out; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/shots.txt
start_local_service "$2"

# The script of one run, built step by step: `at N STEP` comes N frames after
# the step before; a key press every 3 frames; a page key waits for the page
# to slide in (half a second).
at() {
  f=$((f + $1))
  shift
  echo "$f $*" >>"$script"
}
keys() { for k in "$@"; do at 3 key "$k"; done; }
page() {
  at 3 key "$1"
  f=$((f + 33))
}
play() {  # play SCRIPT OUTPUT: the game until 5 frames after the last step
  KIVELO_HOST=127.0.0.1 KIVELO_PORT=$port KIVELO_FALLBACK_PORT=$port \
    timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$1" --input-script "$script" --frames $((f + 5)) >"$2" 2>&1 || fail "walkchat failed"
  grep '^shot ' "$2" >>"$out/shots.txt" || true
}
# The line of one screenshot must read as given (a grep pattern).
shows() { grep -q "^shot $out/$1: $2" "$out/shots.txt" || fail "$1 does not show: $2"; }

# Run 1: registration. The login screen comes after the logo, at frame 151.
script=$dir/run1.txt f=0
at 170 click 320 150 # the account button
at 45 shot "$out/01_login.png"
at 5 tap login.register
at 45 shot "$out/02_registration.png"
at 5 tap register.username
keys Shift A N N I K A
at 5 tap register.mail
keys A N N I K A
page 123
keys @
page ABC
keys E X A M P L E
page 123
keys .
page ABC
keys C O M
at 5 tap register.password
keys S E S A M E
page 123
keys 1 2
page ABC
at 5 tap register.password-again
keys S E S A M E
page 123
keys 1
at 5 tap register.register
at 60 shot "$out/03_registration_error.png"
page ABC # the repeat box is selected: typing replaces it
keys S E S A M E
page 123
keys 1 2
at 5 shot "$out/04_registration_filled.png"
at 5 tap register.register # registered, back to the login window, logged in
at 75 shot "$out/05_character_room.png"
at 5 click 320 290 # accept
at 75 shot "$out/06_world.png"
play "$1" "$dir/run1.out"
grep -qx "room rmWorld" "$dir/run1.out" || fail "run 1 did not reach the world room"
shows 01_login.png "room rmLogin; windows: login keyboard; texts: Login | Register | Login$"
shows 03_registration_error.png "room rmLogin; windows: register login keyboard; .*| The passwords aren't the same"
shows 04_registration_filled.png ".*texts: Register | Annika | annika@example.com | \*\*\*\*\*\*\*\* | \*\*\*\*\*\*\*\* | Register"
shows 05_character_room.png "room rmCharacter; windows: ; "
shows 06_world.png "room rmWorld; windows: ; "

# Run 2: a wrong password, then the right one.
script=$dir/run2.txt f=0
at 170 click 320 150
at 45 shot "$out/07_login.png"
keys Shift A N N I K A # the user-name box has the focus
at 60 shot "$out/08_login_name.png" # the account mode is in
at 5 tap login.password
keys W R O N G
page 123
keys 9 9
at 5 tap login.login
at 60 shot "$out/09_wrong_password.png"
page ABC # the password box is selected: typing replaces it
keys S E S A M E
page 123
keys 1 2
at 5 tap login.login
at 75 shot "$out/10_character_room.png"
at 5 click 320 290
at 75 shot "$out/11_world.png"
play "$1" "$dir/run2.out"
grep -qx "room rmWorld" "$dir/run2.out" || fail "run 2 did not reach the world room"
shows 08_login_name.png "room rmLogin; windows: login keyboard; texts: Login | Annika | Register | Login$"
shows 09_wrong_password.png "room rmLogin; windows: login keyboard; texts: Login | Annika | \*\*\*\*\*\*\* | .*| Wrong password!"
shows 10_character_room.png "room rmCharacter; windows: ; "
shows 11_world.png "room rmWorld; windows: ; "
