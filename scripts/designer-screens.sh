#!/usr/bin/env bash
# Pictures of Qt Designer with the library's plug-in, for the README: the
# widget box filtered to the "qvuteis" group beside a form using the widgets
# (examples/cadastro/cadastro.ui), the whole Designer window, and the example
# program running. Needs a build (build/plugins/designer, build/examples).
# Runs its own X server (Xvfb) with openbox; writes docs/screens/designer_*.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/docs/screens"
display=":${QV_SCREENS_DISPLAY:-93}"
designer="$(qmake6 -query QT_HOST_LIBEXECS 2>/dev/null)/../bin/designer"
[ -x "$designer" ] || designer=/usr/lib/qt6/bin/designer
tmp="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 & pids+=($!)
sleep 2
export DISPLAY="$display"
openbox >"$tmp/openbox.log" 2>&1 & pids+=($!)
sleep 1
shot() { xwd -root -silent >"$tmp/s.xwd"; python3 "$root/scripts/xwd2png.py" "$tmp/s.xwd" "$@"; }

drag() {
  xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.3
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10)); sleep 0.1
  done
  sleep 0.5; xdotool mouseup 1; sleep 1
}
designer_up() {
  for _ in $(seq 30); do xdotool search --onlyvisible --name "Qt Designer" >/dev/null 2>&1 && return; sleep 1; done
}
designer_down() {
  kill "${pids[-1]}" 2>/dev/null || true
  for _ in $(seq 10); do xdotool search --onlyvisible --name "Qt Designer" >/dev/null 2>&1 || return 0; sleep 1; done
}

# Designer as a new user meets it (its own settings, the user's language):
# a new dialog, the widget box filtered to the group, a CPF/CNPJ edit and a
# date edit dragged onto the dialog, the form saved (to $QV_SAVE_UI if set).
(cd "$tmp" && HOME="$tmp" LANG=pt_BR.UTF-8 QT_PLUGIN_PATH="$build/plugins" exec "$designer" >"$tmp/designer.log" 2>&1) &
pids+=($!)
designer_up
for _ in $(seq 10); do xdotool search --onlyvisible --name "New Form" >/dev/null 2>&1 && break; sleep 1; done
sleep 2
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "New Form" | head -1)"
xdotool key Return
sleep 2
xdotool mousemove 127 110 click 1
sleep 0.5
xdotool type --delay 100 "Qv"
sleep 1
shot "$out/designer_widgetbox.png" 0 0 762 420
drag 80 155 320 150
drag 80 179 320 210
xdotool mousemove 450 330 click 1
sleep 1
shot "$out/designer_drop.png" 0 0 762 420
xdotool key ctrl+s
sleep 2
xdotool type --delay 50 "${QV_SAVE_UI:-$tmp/novo.ui}"
xdotool key Return
sleep 2
designer_down

# A form made with the widgets, opened on the command line.
(cd "$tmp" && HOME="$tmp" LANG=pt_BR.UTF-8 QT_PLUGIN_PATH="$build/plugins" \
   exec "$designer" "$root/examples/cadastro/cadastro.ui" >"$tmp/designer.log" 2>&1) &
pids+=($!)
designer_up
sleep 3
shot "$out/designer_form.png"
designer_down

# The example program, the form compiled by uic, filled in with the keyboard.
(cd "$tmp" && LANG=pt_BR.UTF-8 exec "$build/examples/cadastro" >"$tmp/cadastro.log" 2>&1) & pids+=($!)
for _ in $(seq 30); do xdotool search --onlyvisible --name "Cadastro de clientes" >/dev/null 2>&1 && break; sleep 1; done
sleep 1
win="$(xdotool search --onlyvisible --name "Cadastro de clientes" | head -1)"
xdotool windowmove "$win" 40 40
xdotool windowactivate --sync "$win"
sleep 0.5
xdotool type --delay 60 "Maria da Silva"
xdotool key Return
xdotool type --delay 60 "11144477735"
xdotool key Return
xdotool type --delay 60 "5/3/75"
xdotool key Return
sleep 0.5
shot "$out/designer_example.png" 30 10 440 300
# Back to the date, and its calendar (Alt+Down).
xdotool key Up
xdotool key alt+Down
sleep 1
shot "$out/designer_calendar.png" 30 10 520 330
echo "wrote $out/designer_form.png designer_widgetbox.png designer_drop.png designer_example.png designer_calendar.png"
