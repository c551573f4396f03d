#!/bin/sh
# A working session with the whole program under an X server, driven by real
# mouse and key events (xdotool), in a temporary home that holds the language
# choice, "donation_shown" and "startup_sound_off":
#   first run: one channel of every kind added through the New Channel window,
#   the project saved under a new name (the window title then carries it), a
#   Channel Strip inserted from Audio 1's slot menu with its editor opened and
#   a knob turned in it, Audio 1's fader moved, the mixer stored as scene
#   "Stored", the fader moved again, the scene recalled and the project saved
#   (the stored fader value is the one in the file), undo and redo, another
#   theme (the window's background changes), Bahasa Indonesia and back
#   (the notice comes in each language), the Key Commands window and the
#   Plug-In Manager opened and closed, and Quit from the File menu;
#   second run: the last project is opened again at start, File > New then
#   File > Open read it once more, and saved under another name it has the
#   same channels, scenes and values as the file the first run wrote.
# It fails on a sanitizer report in the program's output, on a status other
# than 0 at either quit, on any failed check (naming the step), and when the
# whole session takes longer than 2 minutes.
# Usage: session_under_x.sh PROGRAM (under the caller's X server; without
# DISPLAY it starts one of its own, 1920 x 1080, with tests/support/own-display). A
# sanitizer build of PROGRAM runs the same way. SESSION_SKIP=name,name leaves steps out (channels, save,
# insert, knob, fader, store, recall, undo, theme, language, keys, plugins,
# reopen), to see that the checks which depend on them fail; SESSION_SHOT=file.png keeps a picture of
# the screen at a failure.
set -u
if [ -z "${DISPLAY:-}" ]; then
    exec sh "$(dirname "$0")/../support/own-display" sh "$0" "$@"
fi
program="$1"
skip_list=",${SESSION_SKIP:-},"
private_home="$(dirname "$0")/../support/private-home"
eval "$(sh "$private_home" make)" || exit 1
root="$ZANTU_TEST_ROOT"
pid=""
trap '[ -n "$pid" ] && { kill -9 "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$root"' EXIT
export ZANTU_AUDIO_DEVICES=offline
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
lib="$XDG_DATA_HOME/ZantuMixDuvu"
projects="$XDG_MUSIC_DIR/ZantuMix-Duvu"
mkdir -p "$XDG_CONFIG_HOME/ZantuMix" "$lib"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="helpLang" val="en"/>\n</PROPERTIES>\n' \
    > "$XDG_CONFIG_HOME/ZantuMix/Zantu Mix.settings"
: > "$lib/donation_shown"
: > "$lib/startup_sound_off"

session_start=$(date +%s)
deadline=$((session_start + 115))
step="start"
log=""

fail() {
    echo "FAIL in step '$step': $*"
    [ -n "${main:-}" ] && echo "main window title: $(xdotool getwindowname "$main" 2>/dev/null)"
    echo "visible windows:"
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
        echo "  '$(xdotool getwindowname "$w" 2>/dev/null)' at ${X:-?},${Y:-?} ${WIDTH:-?}x${HEIGHT:-?}"
    done
    [ -n "${SESSION_SHOT:-}" ] && import -window root "$SESSION_SHOT" 2>/dev/null
    [ -n "$log" ] && tail -n 30 "$log"
    exit 1
}
skipped() { case "$skip_list" in *",$1,"*) return 0 ;; esac; return 1; }
begin() {
    step="$1"
    echo "step: $1 ($(( $(date +%s) - session_start )) s)"
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails the step
# with WHAT after SECONDS, when the program has ended, or when the session's 2 minutes are up.
wait_until() {
    limit=$(( $(date +%s) + $1 ))
    what="$2"
    shift 2
    while ! "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting: $what"
        now=$(date +%s)
        [ "$now" -lt "$deadline" ] || fail "the session took more than 2 minutes, waiting: $what"
        [ "$now" -lt "$limit" ] || fail "$what"
        sleep 0.1
    done
}

# The id of the mapped window whose whole name is $1 (a regular expression).
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
is_shown() { [ -n "$(shown "$1")" ]; }
is_gone() { [ -z "$(shown "$1")" ]; }
# click_until_gone TITLE X Y: clicks the screen point X,Y (a button of window TITLE) until the
# window has gone, three times at most.
click_until_gone() {
    for attempt in 1 2 3; do
        xdotool mousemove "$2" "$3" click 1
        for i in $(seq 1 20); do
            is_gone "$1" && return 0
            sleep 0.1
        done
    done
    fail "the window '$1' did not close"
}
# return_until_gone TITLE: presses Return (the default button of notice TITLE) until the notice
# has gone, three times at most: a loaded machine may give the notice the keyboard late.
return_until_gone() {
    for attempt in 1 2 3; do
        keys Return
        for i in $(seq 1 30); do
            is_gone "$1" && return 0
            sleep 0.1
        done
    done
    fail "the notice '$1' did not close"
}
# wait_shown SECONDS WHAT TITLE: waits for the window and gives it a moment to take input.
wait_shown() {
    wait_until "$1" "$2" is_shown "$3"
    sleep 0.3
}
only_main_shown() { [ "$(xdotool search --onlyvisible --class "Zantu Mix Duvu" 2>/dev/null | wc -l)" = 1 ]; }
main_title() { xdotool getwindowname "$main" 2>/dev/null; }
title_is() { [ "$(main_title)" = "$1" ]; }
title_changed() { case "$(main_title)" in *" *") return 0 ;; esac; return 1; }

# geometry ID PREFIX: sets PREFIX_x, PREFIX_y, PREFIX_w and PREFIX_h of a window.
geometry() {
    X="" Y="" WIDTH="" HEIGHT=""
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    [ -n "$X" ] && [ -n "$WIDTH" ] || fail "the window $1 has gone"
    eval "$2_x=$X $2_y=$Y $2_w=$WIDTH $2_h=$HEIGHT"
}
# pixel_at X Y: the colour (#rrggbb) of the screen at a point relative to the main window.
pixel_at() {
    import -window root -crop "1x1+$((main_x + $1))+$((main_y + $2))" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}
# Pointer actions at a point relative to the main window (in its 1472 x 1080 layout).
click_at() { xdotool mousemove $((main_x + $1)) $((main_y + $2)) click 1; sleep 0.2; }
point_at() { xdotool mousemove $((main_x + $1)) $((main_y + $2)); }
# drag X Y DY: presses at X,Y, moves DY pixels up (negative) or down in ten steps and lets go.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove "$1" $(($2 + $3 * i / 10))
        sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.2
}
drag_right() {
    xdotool mousemove "$1" "$2" mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $(($1 + $3 * i / 10)) "$2"
        sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.2
}
keys() {
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.08
    done
}
# Keys for the main window: a click on an empty part of the strip area gives it the keyboard
# (without a window manager a closed dialog may leave the focus nowhere).
rest_pointer() { click_at 1420 600; }
# A menu opened while no window of the program has the keyboard closes itself at once, so a click
# that opens one waits until the main window has it.
main_has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ]; }
focus_main() {
    rest_pointer
    wait_until 10 "the main window did not take the keyboard" main_has_keys
}
# menu INDEX: opens the menu bar's INDEX-th menu (0 File, 1 Edit, 2 View, 3 Setup, 4 Help) by
# clicking File and stepping right, whatever the language's titles are.
menu() {
    # A click that lands while the window is still busy with the last step (File > New
    # rebuilding the mixer under ASan, say) can be lost: the menu bar gets one more click.
    # Each try moves the pointer off the menu bar first, so a window left under it
    # (a tooltip, say) cannot take the click.
    for attempt in 1 2 3 4; do
        if [ "$attempt" -gt 1 ]; then
            point_at 1420 600
            sleep 0.5
            # The click may only have come late: a menu it opened meanwhile is taken as it is,
            # where another click would close it again.
            is_shown menu && break
            echo "the menu bar click was lost (try $attempt)"
        fi
        click_at 20 11
        for i in $(seq 1 30); do
            is_shown menu && break 2
            sleep 0.1
        done
    done
    wait_until 5 "the File menu did not open" is_shown menu
    sleep 0.1
    for i in $(seq 1 "$1"); do keys Right; done
    sleep 0.2
}
# down N: N steps down a menu.
down() { for i in $(seq 1 "$1"); do keys Down; done; }
# menus_shown: how many menu windows are open.
menus_shown() { xdotool search --onlyvisible --name "^menu\$" 2>/dev/null | wc -l; }
# choose_language STEPS NOTICE MESSAGE: Setup > Language, STEPS down its submenu, Return, and
# the notice titled NOTICE shows. The submenu is waited for (a loaded machine opens it late,
# and a Return before it is there is lost); when no notice has come and a menu is still open,
# the menus are closed and the choice made again (three times at most).
choose_language() {
    for attempt in 1 2 3; do
        menu 3
        down 6
        keys Right
        for i in $(seq 1 50); do
            [ "$(menus_shown)" -ge 2 ] && break
            sleep 0.1
        done
        sleep 0.1
        down "$1"
        keys Return
        for i in $(seq 1 50); do
            is_shown "$2" && break 2
            sleep 0.1
        done
        is_shown menu || break
        echo "the language menu stayed open without '$2' (try $attempt)"
        keys Escape Escape Escape
        sleep 0.5
    done
    wait_shown 10 "$3" "$2"
}
# open_from_menu N STEPS TITLE MESSAGE: the Nth menu, STEPS down, Return, and the window TITLE
# shows. A loaded machine can lose a key while a menu window is replaced; when the window has
# not come and a menu is still open, the menus are closed and the choice made again (three
# times at most).
open_from_menu() {
    for attempt in 1 2 3; do
        menu "$1"
        down "$2"
        keys Return
        for i in $(seq 1 50); do
            is_shown "$3" && break 2
            sleep 0.1
        done
        is_shown menu || break
        echo "the menu stayed open without '$3' (try $attempt)"
        keys Escape Escape Escape
        sleep 0.5
    done
    wait_shown 10 "$4" "$3"
}

# choose_file TITLE PATH: types PATH into the file dialog TITLE's name field. A typed path takes
# the dialog to its folder with the file chosen; Return again confirms it.
choose_file() {
    geometry "$(shown "$1")" dialog
    xdotool mousemove $((dialog_x + dialog_w / 2)) $((dialog_y + dialog_h - 63)) click 1
    sleep 0.2
    keys ctrl+a
    xdotool type --delay 20 "$2"
    keys Return
    sleep 0.5
    is_shown "$1" && keys Return
    wait_until 10 "the dialog '$1' did not close" is_gone "$1"
}
# save_as PATH: File > Save As with Shift+Ctrl+S, to PATH (the program adds the extension).
save_as() {
    # A key pressed while the window is still busy with the last step (a project opening under
    # ASan, say) can be lost: it is pressed again when no dialog came (three times at most).
    for attempt in 1 2 3; do
        [ "$attempt" -gt 1 ] && echo "the save key was lost (try $attempt)"
        rest_pointer
        keys ctrl+shift+s
        for i in $(seq 1 50); do
            is_shown "Save Zantu Mix Duvu file" && break 2
            sleep 0.1
        done
    done
    wait_shown 10 "the save dialog did not open" "Save Zantu Mix Duvu file"
    choose_file "Save Zantu Mix Duvu file" "$1"
}

# The project file as the program wrote it, read with a plist reader: one line per scene with its
# channels (kind, number, name, fader, first insert and its first value), then the active scene.
project_summary() {
    python3 - "$1" << 'EOF'
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    project = plistlib.load(f)
for scene in project["scenes"]:
    strips = []
    for s in scene["state"]["strips"]:
        settings = s.get("settings", {})
        inserts = settings.get("insertId", [])
        params = settings.get("insertParams", [[]])
        first = params[0][0] if params and params[0] else ""
        strips.append("%s/%s/%s/%s/%s/%s" % (s["type"], s["index"], s.get("name", ""), settings.get("fader"),
                                              inserts[0] if inserts else "", first))
    print(scene["name"] + ": " + " ".join(strips))
print("active: %d" % project["activeScene"])
EOF
}
# strip_value FILE SCENE STRIP FIELD: a strip's fader ("fader") or its first insert's first
# parameter ("param"), as the file holds it in the named scene.
strip_value() {
    python3 - "$@" << 'EOF'
import plistlib, sys
path, scene_name, strip_name, field = sys.argv[1:5]
with open(path, "rb") as f:
    project = plistlib.load(f)
for scene in project["scenes"]:
    if scene["name"] != scene_name:
        continue
    for s in scene["state"]["strips"]:
        if s.get("name") == strip_name:
            settings = s["settings"]
            print(settings["fader"] if field == "fader" else settings["insertParams"][0][0])
            sys.exit(0)
sys.exit(1)
EOF
}
# What a sanitizer prints when it reports (errors, warnings and fatal stops of any of them).
report_re='(ERROR|WARNING|FATAL): [A-Za-z]*Sanitizer|runtime error:'
# Whether the two values are finite numbers apart (a value that is no number is not "moved").
differs() { python3 -c "import math,sys; a,b=map(float,sys.argv[1:3]); sys.exit(0 if math.isfinite(a) and abs(a-b)>=1e-6 else 1)" "$1" "$2" 2>/dev/null; }
same_number() { python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) - float(sys.argv[2])) < 1e-6 else 1)" "$1" "$2"; }
# brightness X Y: mean brightness 0..255 of a 20 x 20 patch of the main window.
brightness() {
    import -window root -crop 20x20+$((main_x + $1))+$((main_y + $2)) -colorspace Gray -format '%[fx:int(255*mean)]' info: 2>/dev/null
}

# start_program LOG: starts the program and waits for its main window to stay mapped.
start_program() {
    log="$1"
    sh "$private_home" run "$program" > "$log" 2>&1 &
    pid=$!
    main=""
    # The main window carries the project's name; a bare "Zantu Mix Duvu" is the splash's.
    wait_until 40 "the main window did not show" is_shown 'Zantu Mix Duvu - .*'
    main=$(shown 'Zantu Mix Duvu - .*')
    # The splash is modal until it has faded out over the window: clicks wait for it to go.
    wait_until 10 "the splash stayed over the main window" only_main_shown
    sleep 0.3
    geometry "$main" main
    [ "$main_w" -ge 1400 ] && [ "$main_h" -ge 1000 ] || fail "the main window is ${main_w}x$main_h, not the default size"
}
# quit_program: File > Quit, then the program must end with status 0.
# The program's exit watchdog ends it with status 0 six seconds into its shutdown, which would cut
# off a sanitizer's report at exit: an end that late fails too.
quit_program() {
    menu 0
    keys Up Return
    quit_start=$(date +%s%N)
    for i in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after File > Quit"
    wait "$pid"
    status=$?
    pid=""
    quit_ms=$(( ($(date +%s%N) - quit_start) / 1000000 ))
    echo "ended $quit_ms ms after File > Quit"
    [ "$status" = 0 ] || fail "the program ended with status $status"
    [ "$quit_ms" -lt 5500 ] || fail "the program took $quit_ms ms to end: the exit watchdog may have cut its shutdown short"
}
check_sanitizers() {
    if grep -E -n "$report_re" "$1" > /dev/null; then
        grep -E -n -A 30 "$report_re" "$1" | head -n 80
        fail "a sanitizer report in $1"
    fi
}

# ------------------------------------------------------------------------------------------------
begin "first start"
start_program "$root/first.log"
title_is "Zantu Mix Duvu - My Preset" || fail "the first start does not show the factory project"
rest_pointer

if ! skipped channels; then
    begin "add one channel of each kind"
    click_at 136 39
    wait_shown 10 "the New Channel window did not open" "New Channel"
    geometry "$(shown "New Channel")" wizard
    # The kinds' cards (Audio, Instrument, Aux, Group, Master) down the left, "+" and Create below.
    for card in 75 137 199 261 323; do
        xdotool mousemove $((wizard_x + 100)) $((wizard_y + card)) click 1
        sleep 0.15
        xdotool mousemove $((wizard_x + 394)) $((wizard_y + 385)) click 1
        sleep 0.15
    done
    xdotool mousemove $((wizard_x + 610)) $((wizard_y + 385)) click 1
    wait_until 10 "the New Channel window did not close after Create" is_gone "New Channel"
    wait_until 10 "adding channels did not mark the project changed" title_changed
fi

project="$projects/SessionTest.zantulite"
if ! skipped save; then
    begin "save the project under a new name"
    rest_pointer
    save_as "$projects/SessionTest"
fi
begin "check: the title after the save names the project"
wait_until 10 "the window title does not name the saved project" title_is "Zantu Mix Duvu - SessionTest"
[ -f "$project" ] || fail "no project file at $project"

begin "check: every kind of channel was added"
summary=$(project_summary "$project") || fail "the project file cannot be read"
for added in "0/5/Audio 5" "1/2/Inst 2" "2/2/Aux 2" "3/2/Group 2" "4/2/Master 2"; do
    echo "$summary" | grep -q "^Scene 1: .* $added/" || fail "the saved project has no channel $added: $summary"
done

if ! skipped insert; then
    begin "insert a Channel Strip in Audio 1's first slot and open its editor"
    for attempt in 1 2 3; do
        [ "$attempt" -gt 1 ] && echo "the slot menu did not stay open (try $attempt)"
        focus_main
        click_at 75 231
        for i in $(seq 1 30); do
            is_shown menu && break 2
            sleep 0.1
        done
    done
    wait_until 5 "Audio 1's slot menu did not open" is_shown menu
    sleep 0.2
    # The menu starts on the current "- Empty -": Default Plug-In, then its second row.
    keys Down Right
    sleep 0.3
    keys Down Return
    wait_shown 10 "the Channel Strip editor did not open" "Audio 1 - Channel Strip"
    editor=$(shown "Audio 1 - Channel Strip")
    geometry "$editor" editor
    if ! skipped knob; then
        begin "turn the editor's TRIM knob"
        # The dedicated editor below the frame's 66 px bar: TRIM is the first cap knob.
        drag_right $((editor_x + 76)) $((editor_y + 66 + 117)) 60
    fi
    begin "close the editor with Ctrl+W"
    xdotool mousemove $((editor_x + editor_w / 2)) $((editor_y + 40))
    keys ctrl+w
    wait_until 5 "the editor did not close" is_gone "Audio 1 - Channel Strip"
fi

# Audio 1's fader cap stands at 0 dB, at (75, 686) in the window.
if ! skipped fader; then
    begin "move Audio 1's fader up"
    drag $((main_x + 75)) $((main_y + 686)) -48
fi

if ! skipped store; then
    begin "store the mixer as scene Stored"
    rest_pointer
    wait_until 5 "the fader move did not mark the project changed" title_changed
    click_at 466 39
    wait_shown 10 "the Store Scene dialog did not open" "Store Scene"
    keys ctrl+a
    xdotool type --delay 30 "Stored"
    keys Return
    wait_until 10 "the Store Scene dialog did not close" is_gone "Store Scene"
    # Storing saves the project.
    wait_until 10 "storing the scene did not save the project" title_is "Zantu Mix Duvu - SessionTest"
fi
stored_fader=$(strip_value "$project" Stored "Audio 1" fader) || fail "the project holds no scene Stored with Audio 1"
echo "stored: Audio 1's fader at $stored_fader dB"
differs "$stored_fader" 0 || fail "the fader drag left Audio 1 at 0 dB (or no number: $stored_fader)"
if ! skipped insert; then
    stored_trim=$(strip_value "$project" Stored "Audio 1" param) || fail "Audio 1 has no insert values in scene Stored"
    echo "stored: the Channel Strip's trim at $stored_trim dB"
    skipped knob || differs "$stored_trim" 0 || fail "the knob drag left the trim at 0 dB (or no number: $stored_trim)"
fi

begin "move Audio 1's fader down"
drag $((main_x + 75)) $((main_y + 640)) 100

if ! skipped recall; then
    begin "recall scene Stored (the previous scene, then the next one)"
    click_at 252 39
    sleep 0.5
    click_at 425 39
    sleep 0.5
fi

begin "save with Ctrl+S"
rest_pointer
wait_until 5 "the project is not marked changed before the save" title_changed
keys ctrl+s
wait_until 10 "Ctrl+S did not save the project" title_is "Zantu Mix Duvu - SessionTest"
begin "check: the recalled scene's fader value is the stored one"
recalled_fader=$(strip_value "$project" Stored "Audio 1" fader) || fail "the saved project lost scene Stored"
same_number "$recalled_fader" "$stored_fader" || fail "Audio 1's fader is saved at $recalled_fader dB, the scene stored $stored_fader dB"

if ! skipped undo; then
    begin "undo and redo"
    keys ctrl+z
    wait_until 5 "undo did not mark the project changed" title_changed
    # Each step's mixer is applied and has settled before the next key.
    sleep 0.7
    keys ctrl+shift+z
    sleep 0.7
    keys ctrl+s
    wait_until 10 "Ctrl+S after redo did not save the project" title_is "Zantu Mix Duvu - SessionTest"
    redone_fader=$(strip_value "$project" Stored "Audio 1" fader) || fail "the saved project lost scene Stored"
    same_number "$redone_fader" "$stored_fader" || fail "after undo and redo Audio 1's fader is saved at $redone_fader dB, not $stored_fader dB"
fi

if ! skipped theme; then
    begin "choose the Light theme from View > Theme"
    before=$(brightness 1410 590)
    menu 2
    down 10
    keys Right
    sleep 0.3
    down 3
    keys Return
    rest_pointer
    lighter() { after=$(brightness 1410 590); [ "$after" -gt $((before + 60)) ]; }
    wait_until 5 "the strip area's background stayed at brightness $before" lighter
fi

if ! skipped keys; then
    begin "open and close the Key Commands window"
    open_from_menu 3 12 "Key Commands" "the Key Commands window did not open"
    geometry "$(shown "Key Commands")" keywin
    # Its Close button, at the foot on the right.
    click_until_gone "Key Commands" $((keywin_x + keywin_w - 56)) $((keywin_y + keywin_h - 26))
fi

if ! skipped plugins; then
    begin "open and close the Plug-In Manager"
    open_from_menu 3 2 "Plug-In Manager" "the Plug-In Manager did not open"
    geometry "$(shown "Plug-In Manager")" manager
    xdotool mousemove $((manager_x + manager_w / 2)) $((manager_y + manager_h / 2))
    # Ctrl+W goes to the window with the keyboard: on a loaded machine the new window may take it
    # a moment after it shows, and a key sent before then would go to the main window.
    manager_id=$(shown "Plug-In Manager")
    manager_has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$manager_id" ]; }
    wait_until 10 "the Plug-In Manager did not take the keyboard" manager_has_keys
    keys ctrl+w
    wait_until 10 "the Plug-In Manager did not close" is_gone "Plug-In Manager"
fi

if ! skipped language; then
    begin "switch to Bahasa Indonesia and back to English"
    rest_pointer
    # A spot of the mixer that the Setup menu covers while it is open: once the menu has made
    # way for the notice, the spot reads as it did before (no menu left painted on the mixer).
    sleep 0.3
    under_menu=$(pixel_at 300 300)
    [ -n "$under_menu" ] || fail "the screen cannot be read"
    choose_language 1 "Bahasa berubah" "no notice in Bahasa Indonesia"
    menu_gone() { [ "$(pixel_at 300 300)" = "$under_menu" ]; }
    wait_until 3 "the Setup menu is left painted behind the notice ($(pixel_at 300 300), not $under_menu)" menu_gone
    return_until_gone "Bahasa berubah"
    choose_language 0 "Language changed" "no notice in English"
    return_until_gone "Language changed"
fi

begin "quit from the File menu"
rest_pointer
if title_changed; then
    keys ctrl+s
    wait_until 10 "Ctrl+S before quitting did not save the project" title_is "Zantu Mix Duvu - SessionTest"
fi
quit_program
check_sanitizers "$root/first.log"
first_summary=$(project_summary "$project") || fail "the project file cannot be read"

# ------------------------------------------------------------------------------------------------
begin "second start"
start_program "$root/second.log"
rest_pointer
reopened="$projects/Reopened.zantulite"
wait_until 10 "the second start does not show the last project" title_is "Zantu Mix Duvu - SessionTest"

begin "File > New"
menu 0
keys Down Return
not_session() { ! title_is "Zantu Mix Duvu - SessionTest"; }
wait_until 10 "File > New kept the project" not_session

if ! skipped reopen; then
    begin "File > Open of the saved project"
    # Should the new mixer count as changed, Open asks first: its changes are not kept.
    open_or_ask() { is_shown "Open Zantu Mix Duvu file" || is_shown "Unsaved Changes"; }
    # A loaded machine can lose a key of the choice, which leaves the menu open or closes it with
    # nothing chosen: the choice is made again when neither window came (three times at most).
    for attempt in 1 2 3; do
        menu 0
        keys Down Down Return
        for i in $(seq 1 100); do
            open_or_ask && break 2
            sleep 0.1
        done
        echo "File > Open showed neither window (try $attempt)"
        is_shown menu && keys Escape Escape Escape
        sleep 0.5
    done
    wait_until 10 "neither the open dialog nor the unsaved-changes question came" open_or_ask
    if is_shown "Unsaved Changes"; then
        echo "File > Open asks to save the new mixer: Don't Save"
        sleep 0.3
        geometry "$(shown "Unsaved Changes")" question
        click_until_gone "Unsaved Changes" $((question_x + question_w / 2)) $((question_y + question_h - 34))
    fi
    wait_shown 10 "the open dialog did not open" "Open Zantu Mix Duvu file"
    choose_file "Open Zantu Mix Duvu file" "$project"
    wait_until 10 "File > Open did not open the project" title_is "Zantu Mix Duvu - SessionTest"
fi

begin "save the reopened project under another name"
rest_pointer
save_as "$projects/Reopened"
wait_until 10 "the title does not name the project saved again" title_is "Zantu Mix Duvu - Reopened"

begin "quit the second run from the File menu"
quit_program
check_sanitizers "$root/second.log"

begin "check: the reopened project has the same channels, scenes and values"
[ -f "$reopened" ] || fail "no file at $reopened"
second_summary=$(project_summary "$reopened") || fail "the reopened project's file cannot be read"
if [ "$first_summary" != "$second_summary" ]; then
    echo "first run:"
    echo "$first_summary"
    echo "after reopening:"
    echo "$second_summary"
    fail "the project saved after reopening differs from the one the first run saved"
fi

echo "PASS ($(( $(date +%s) - session_start )) s)${SESSION_SKIP:+, steps left out: $SESSION_SKIP}"
