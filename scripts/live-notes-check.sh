#!/usr/bin/env bash
# The notes editor on a private X server (openbox, a throw-away HOME, its own network namespace):
# a stored note is opened on the notes page, `!` typed at its end (or the whole note copied and
# pasted at its end, keys typed and undone, an empty line made beside a lone CR, Ctrl+K, arrows in
# a right-to-left line, a flag at a cut, a deletion taken back), the program quit, and the saved
# body compared byte for byte with the stored one plus the edit. Screenshots of each note on
# screen go to the output folder.
#   scripts/live-notes-check.sh [brimlark binary] [output dir]
set -uo pipefail
app=$(realpath "${1:-build/brimlark}")
out_dir=$(realpath -m "${2:-build/live-notes}")
self=$(realpath "$0")
if [[ -z "${NOTES_LIVE_INSIDE:-}" ]]; then
    export NOTES_LIVE_INSIDE=1
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh \
        xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$self" "$app" "$out_dir"
fi
mkdir -p "$out_dir"
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
store=$XDG_DATA_HOME/com.brimlark.app
mkdir -p "$store" "$XDG_CONFIG_HOME/com.brimlark.app"
openbox >"$out_dir/openbox.log" 2>&1 &
wm=$!
sleep 1
status=0

# run <name> <python expression of the stored body> <python expression of the expected body> <keys...>
# A key "click:XxY" clicks there; "type:TEXT" types; "repeat:N:KEY" presses KEY N times;
# "shot:NAME" takes a screenshot then. NOTES_EXTRA (a JSON object) adds keys to the
# stored note, and NOTES_SECOND (a body) a second note after it.
run() {
    local name=$1 stored=$2 expected=$3
    shift 3
    python3 - "$store/notes.json" "$stored" "${NOTES_EXTRA:-null}" "${NOTES_SECOND:-}" <<'PY'
import json, sys
body = eval(sys.argv[2])
note = {"body": body, "id": "7d4c1d8e-9f6a-4c47-9a53-1c2f4e9b0a11", "updatedAt": "2026-12-01T10:00:00Z"}
note.update(json.loads(sys.argv[3]) or {})
notes = [note]
if sys.argv[4]:
    notes.append({"body": sys.argv[4], "id": "8d4c1d8e-9f6a-4c47-9a53-1c2f4e9b0a12", "updatedAt": "2026-12-01T09:00:00Z"})
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump(notes, f, ensure_ascii=False)
PY
    cp "$store/notes.json" "$out_dir/$name-stored.json"
    # Each run opens on the notes page, whichever page the last one left.
    printf '{"brimlark.onboarded": true, "brimlark.defaultOpenMode": "advanced", "brimlark.lastAdvancedPage": 0}\n' \
        >"$XDG_CONFIG_HOME/com.brimlark.app/defaults.json"
    : >"$out_dir/$name.log"
    QT_LOGGING_RULES="com.brimlark.app.*.debug=true" "$app" >>"$out_dir/$name.log" 2>&1 &
    local pid=$!
    for _ in $(seq 200); do grep -q "Brimlark bootstrapped" "$out_dir/$name.log" && break; sleep 0.1; done
    sleep 1
    xdotool key super+shift+n
    sleep 1.5
    xdotool mousemove 960 250 click 1
    sleep 0.5
    for key in "$@"; do
        case $key in
        type:*) xdotool type --delay 50 "${key#type:}" ;;
        shot:*) import -window root "$out_dir/$name-${key#shot:}.png" ;;
        repeat:*)
            count=${key#repeat:}
            xdotool key --repeat "${count%%:*}" --delay 15 "${count#*:}"
            ;;
        click:*)
            at=${key#click:}
            xdotool mousemove "${at%x*}" "${at#*x}" click 1
            ;;
        *) xdotool key "$key" ;;
        esac
        sleep 0.4
    done
    sleep 1.5
    import -window root "$out_dir/$name.png"
    kill -TERM "$pid"
    wait "$pid"
    echo "$name: exit status $?"
    cp "$store/notes.json" "$out_dir/$name-saved.json"
    python3 - "$store/notes.json" "$stored" "$expected" <<'PY' || status=1
import json, sys
stored = eval(sys.argv[2])
expected = eval(sys.argv[3])
raw = open(sys.argv[1], "rb").read()
saved = json.loads(raw)[0]["body"]
# byte for byte: the saved JSON string, and the body's UTF-8
same = saved.encode("utf-8") == expected.encode("utf-8")
print("  stored %d chars, saved %d chars, expected %d chars: %s" % (len(stored), len(saved), len(expected), "IDENTICAL" if same else "DIFFERENT"))
if not same:
    at = next((i for i, (a, b) in enumerate(zip(saved, expected)) if a != b), min(len(saved), len(expected)))
    print("  first difference at %d: saved %r, expected %r" % (at, saved[max(0, at - 10):at + 10], expected[max(0, at - 10):at + 10]))
    sys.exit(1)
PY
}

# A line past the length from which the editor holds it in pieces (20,000 characters).
long='"".join(("{\"ok\":true,\"item-37\":\"x\U0001F600\"} " if i % 2 else "abc def, ghi; ") for i in range(2000))[:25000]'
crlf="\"from a windows log\\r\\nline two\\r\\n\" + $long + \"\\r\\nlast line\""
run crlf-long-line "$crlf" "$crlf + '!'" ctrl+End type:!
run nbsp-ls '"prix\u00a0: 10\u00a0\u20ac\ttab\u2028after LS"' '"prix\u00a0: 10\u00a0\u20ac\ttab\u2028after LS!"' ctrl+End type:!
run copy-paste "$crlf" "$crlf + $crlf" ctrl+a ctrl+c ctrl+End ctrl+v
run long-line-top "$long" "$long + '!'" ctrl+End type:! ctrl+Home
run typed-and-undone "$crlf" "$crlf" ctrl+End type:ok BackSpace Return ctrl+z ctrl+z ctrl+z
# An empty line typed beside a lone CR line end, and the same note after a restart.
run lone-cr-return '"first\rsecond\r\nthird"' '"first\r\r\nsecond\r\nthird"' ctrl+Home Down Home Return
run lone-cr-restart '"first\r\r\nsecond\r\nthird"' '"first\r\r\nsecond\r\nthird!"' ctrl+End type:!
run lone-cr-backspace '"c\rX\nd"' '"c\r\r\nd"' ctrl+Home Down End BackSpace
# Ctrl+K takes the whole long line, over its cuts; a second one at its end takes nothing.
run ctrl-k "$long + '\\nnext'" "'!\\nnext'" ctrl+Home ctrl+k ctrl+k type:!
# In a right-to-left line of pieces, Right goes back in the text across the last cut.
hebrew='("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd " * 2100)[:20050]'
run rtl-arrows "$hebrew" "$hebrew[:-80] + '!' + $hebrew[-80:]" ctrl+End repeat:80:Right type:!
# A flag right where a line would be cut stays whole: the line's second cut would fall inside the
# flag, so the last piece starts after it; Left from there goes before all of it. (Not Ctrl+Left:
# with Ctrl the arrows page the panel.)
flag="'a' * 19999 + '\U0001F1EB\U0001F1F7' + 'b' * 8"
run flag-at-cut "$flag" "'a' * 19999 + '!' + '\U0001F1EB\U0001F1F7' + 'b' * 8" ctrl+End repeat:9:Left type:!
# Keys the note has beside body, id and updatedAt are saved with it.
NOTES_EXTRA='{"pinned": true, "color": "amber"}' run other-keys '"keep my keys"' '"keep my keys!"' ctrl+End type:!
python3 -c 'import json,sys; n=json.load(open(sys.argv[1]))[0]; sys.exit(0 if n.get("pinned") is True and n.get("color") == "amber" else 1)' \
    "$out_dir/other-keys-saved.json" && echo "  other keys kept" || { echo "  other keys LOST"; status=1; }
# Delete, then take it back with the header's undo; and with Ctrl+Z in the editor.
NOTES_SECOND="the second note" run delete-undo '"deleted, then back"' '"deleted, then back"' \
    click:${TRASH:-1295x88} shot:offer click:${UNDO:-1228x88}
NOTES_SECOND="the second note" run delete-ctrl-z '"deleted, then back"' '"deleted, then back"' \
    click:${TRASH:-1295x88} click:960x250 ctrl+z
kill "$wm"
rm -rf "$home"
exit $status
