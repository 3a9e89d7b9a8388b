#!/usr/bin/python3
"""Starts a headless GNOME Shell session and checks Brimlark in it, as a user would use it.

Runs as the session's user, inside the root that scripts/check-gnome.sh prepared, with the
session's environment set (XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, ...) and
  BRIMLARK_PROGRAM  the program to start
  BRIMLARK_SOURCE   the clone it was built from (the fake music player is in its build folder)
  CHECK_OUT         where the screenshots and logs go
  SHORTCUTS_CHOICE  `dialog` (the default): GNOME's "Add Keyboard Shortcuts" dialog is answered
                    with Add when it shows; `seed`: the choice it would store is written beforehand.
The shell is driven through its own D-Bus interfaces: org.gnome.Shell.Eval (allowed by a small
extension that puts the shell in unsafe mode) for a virtual pointer and keyboard and the window
list, org.gnome.Shell.Screenshot for the screenshots. Brimlark's state is read from its debug log
(the interaction engine logs each mode change), from the effects of its actions (the fake player's
commands, a `shortcuts` program on PATH that logs its arguments, a probe application in the app
batch) and from its accessible tree. Prints PASS or FAIL per step; exits 1 when any step failed.
"""
import base64
import glob
import json
import os
import re
import subprocess
import sys
import time
import uuid

import dbus

OUT = os.environ["CHECK_OUT"]
HOME = os.environ["HOME"]
PROGRAM = os.environ["BRIMLARK_PROGRAM"]
SOURCE = os.environ["BRIMLARK_SOURCE"]
RUNTIME = os.environ["XDG_RUNTIME_DIR"]
WAYLAND_DISPLAY = "wayland-brimlark"
SCREEN_W, SCREEN_H = 1920, 1080

BRIMLARK_LOG = os.path.join(OUT, "brimlark.log")
PLAYER_LOG = os.path.join(OUT, "fake-player.log")
SHORTCUTS_LOG = os.path.join(OUT, "shortcuts-program.log")
PROBE_LOG = os.path.join(OUT, "probe-launched.log")

# evdev key codes
KEY = {"esc": 1, "ctrl": 29, "shift": 42, "alt": 56, "super": 125, "left": 105, "right": 106}
KEY.update({c: code for c, code in zip("qwertyuiop", range(16, 26))})
KEY.update({c: code for c, code in zip("asdfghjkl", range(30, 39))})
KEY.update({c: code for c, code in zip("zxcvbnm", range(44, 51))})
KEY.update({c: code for c, code in zip("1234567890", range(2, 12))})
KEY.update({"up": 103, "down": 108, "page_up": 104, "page_down": 109, "home": 102, "end": 107, "space": 57,
            "return": 28, "tab": 15, "minus": 12, "equal": 13, "comma": 51, "period": 52, "slash": 53})
KEY.update({"f%d" % n: code for n, code in zip(range(1, 13), list(range(59, 69)) + [87, 88])})

# Carbon (macOS) key codes of the letters the stored shortcuts use.
CARBON = {"p": 35, "j": 38, "h": 4, "m": 46, "f": 3, "b": 11, "y": 16, "u": 32, "i": 34, "o": 31,
          "r": 15, "g": 5}
CMD_CONTROL = 256 | 4096  # Command+Control: Super+Ctrl here

# The sixteen names and the keys that press them: the four with a default keep it, the other
# twelve get Super+Ctrl+letter (away from GNOME's own Super+Ctrl bindings: 1-9, arrows).
SHORTCUTS = [
    ("toggleBasic", ["super", "alt", "n"], None),
    ("toggleAdvanced", ["super", "shift", "n"], None),
    ("nextPage", ["super", "right"], None),
    ("prevPage", ["super", "left"], None),
    ("playPause", ["super", "ctrl", "p"], "p"),
    ("nextTrack", ["super", "ctrl", "j"], "j"),
    ("prevTrack", ["super", "ctrl", "h"], "h"),
    ("muteMic", ["super", "ctrl", "m"], "m"),
    ("cycleFocus", ["super", "ctrl", "f"], "f"),
    ("toggleDND", ["super", "ctrl", "b"], "b"),
    ("timer15", ["super", "ctrl", "y"], "y"),
    ("timer30", ["super", "ctrl", "u"], "u"),
    ("timer60", ["super", "ctrl", "i"], "i"),
    ("openNotes", ["super", "ctrl", "o"], "o"),
    ("openMirror", ["super", "ctrl", "r"], "r"),
    ("launchAppBatch", ["super", "ctrl", "g"], "g"),
]

ACCELERATOR = {"super": "<Super>", "alt": "<Alt>", "shift": "<Shift>", "ctrl": "<Control>", "left": "Left",
               "right": "Right"}


def accelerator(keys):
    # The modifiers come first in SHORTCUTS, as GTK writes them.
    return "".join(ACCELERATOR.get(k, k) for k in keys)


VERBOSE = os.environ.get("CHECK_VERBOSE") == "1"
# Combinations mutter keeps for itself (tiling), whatever an application asks for.
GNOME_KEEPS = [["super", "left"], ["super", "right"]]
MODIFIER = {"super": "super", "alt": "alt", "shift": "shift", "control": "ctrl", "ctrl": "ctrl",
            "primary": "ctrl"}


def keys_of_accelerator(text):
    """GTK's notation ("<Alt><Super>n") as the keys to press, or None for a key this check has not."""
    modifiers = [MODIFIER.get(m.lower()) for m in re.findall(r"<([^>]+)>", text)]
    key = re.sub(r"<[^>]+>", "", text).lower()
    if None in modifiers or key not in KEY:
        return None
    return modifiers + [key]


def normalized(name):
    return re.sub(r"[^a-z0-9]", "", name.lower())


def desktop_assigned():
    """What GNOME keeps for Brimlark's global shortcuts, by normalised id: its accelerators, or None."""
    stored = subprocess.run(["gsettings", "get", "org.gnome.settings-daemon.global-shortcuts.application:"
                             "/org/gnome/settings-daemon/global-shortcuts/com.brimlark.app/", "shortcuts"],
                            capture_output=True, text=True).stdout
    assigned = {}
    for ident, accelerators in re.findall(r"\('([^']+)', \{'shortcuts': <(?:@as )?\[([^\]]*)\]>", stored):
        assigned[normalized(ident)] = re.findall(r"'([^']*)'", accelerators)
    return assigned or None


results = []
children = []


def stamp():
    now = time.time()
    return time.strftime("%H:%M:%S", time.localtime(now)) + ".%03d" % (now % 1 * 1000)


def say(text):
    print("check-gnome: %s %s" % (stamp(), text), flush=True)


def check(name, ok, detail=""):
    results.append((name, bool(ok)))
    print("%s  %s%s" % ("PASS" if ok else "FAIL", name, " — " + detail if detail else ""), flush=True)
    return ok


def start(args, log, env=None, **kw):
    handle = open(log, "ab")
    proc = subprocess.Popen(args, stdout=handle, stderr=subprocess.STDOUT, env=env, stdin=subprocess.DEVNULL,
                            **kw)
    children.append(proc)
    return proc


def wait_until(predicate, timeout, interval=0.1):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value
        time.sleep(interval)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Log:
    """New lines of a growing log file since the last mark."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def mark(self):
        self.offset = len(read(self.path))

    def since(self):
        return read(self.path)[self.offset:]

    def wait(self, pattern, timeout):
        found = wait_until(lambda: re.search(pattern, self.since()), timeout)
        return found.group(0) if found else None


# ---------------------------------------------------------------------------------------------
# The session


def prepare_home():
    ext = os.path.join(HOME, ".local/share/gnome-shell/extensions/brimlark-unsafe@localhost")
    os.makedirs(ext, exist_ok=True)
    with open(os.path.join(ext, "metadata.json"), "w") as f:
        json.dump({"uuid": "brimlark-unsafe@localhost", "name": "Unsafe mode for the check",
                   "description": "Lets the check drive the shell through Eval", "shell-version": ["48"]}, f)
    with open(os.path.join(ext, "extension.js"), "w") as f:
        f.write("import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';\n"
                "export default class UnsafeMode extends Extension {\n"
                "    enable() { global.context.unsafe_mode = true; }\n"
                "    disable() { global.context.unsafe_mode = false; }\n"
                "}\n")
    bin_dir = os.path.join(HOME, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    # What Brimlark runs for the mic, focus and do-not-disturb actions: logged, and succeeding.
    with open(os.path.join(bin_dir, "shortcuts"), "w") as f:
        f.write('#!/bin/sh\necho "$*" >> %s\nexit 0\n' % SHORTCUTS_LOG)
    probe = os.path.join(bin_dir, "brimlark-probe")
    with open(probe, "w") as f:
        f.write('#!/bin/sh\ndate +%%T >> %s\n' % PROBE_LOG)
    for p in (os.path.join(bin_dir, "shortcuts"), probe):
        os.chmod(p, 0o755)
    apps = os.path.join(HOME, ".local/share/applications")
    os.makedirs(apps, exist_ok=True)
    probe_entry = os.path.join(apps, "brimlark-probe.desktop")
    with open(probe_entry, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Brimlark probe\nExec=%s\nTerminal=false\n" % probe)

    # Onboarding finished, the twelve names without a default bound, the probe in the app batch.
    defaults = {"brimlark.onboarded": True}
    for name, _keys, letter in SHORTCUTS:
        if letter:
            defaults["KeyboardShortcuts_" + name] = json.dumps(
                {"carbonKeyCode": CARBON[letter], "carbonModifiers": CMD_CONTROL}, separators=(",", ":"))
    batch = [{"id": str(uuid.uuid4()).upper(), "bookmark": base64.b64encode(probe_entry.encode()).decode(),
              "displayName": "Brimlark probe"}]
    defaults["brimlark.appBatch"] = {"$data": base64.b64encode(json.dumps(batch).encode()).decode()}
    config = os.path.join(HOME, ".config/com.brimlark.app")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump(defaults, f, indent=2)


def gsettings(*args):
    subprocess.run(["gsettings", "set"] + list(args), check=False)


def start_session():
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    start(["dbus-daemon", "--session", "--address=" + address, "--nofork", "--nopidfile"],
          os.path.join(OUT, "session-bus.log"))
    wait_until(lambda: os.path.exists(os.path.join(RUNTIME, "bus")), 10)
    gsettings("org.gnome.shell", "enabled-extensions", "['brimlark-unsafe@localhost']")
    gsettings("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'")
    gsettings("org.gnome.desktop.session", "idle-delay", "uint32 0")
    gsettings("org.gnome.desktop.screensaver", "lock-enabled", "false")
    gsettings("org.gnome.desktop.interface", "toolkit-accessibility", "true")
    if os.environ.get("SHORTCUTS_CHOICE", "dialog") == "seed":
        # What GNOME stores when the user answers its dialog with Add: it then binds without asking.
        gsettings("org.gnome.settings-daemon.global-shortcuts", "applications", "['com.brimlark.app']")
        stored = ", ".join("('%s', {'shortcuts': <['%s']>, 'description': <'%s'>})" % (name, accelerator(keys), name)
                           for name, keys, _ in SHORTCUTS)
        gsettings("org.gnome.settings-daemon.global-shortcuts.application:"
                  "/org/gnome/settings-daemon/global-shortcuts/com.brimlark.app/", "shortcuts", "[%s]" % stored)
    start(["gnome-shell", "--headless", "--wayland", "--virtual-monitor", "%dx%d" % (SCREEN_W, SCREEN_H),
           "--wayland-display", WAYLAND_DISPLAY], os.path.join(OUT, "gnome-shell.log"))


class Shell:
    def __init__(self):
        self.bus = dbus.SessionBus()

    def eval(self, code):
        obj = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
        ok, value = obj.Eval(code, dbus_interface="org.gnome.Shell")
        if not ok:
            raise RuntimeError("Eval failed: %s (%s)" % (value, code[:80]))
        return json.loads(value) if value else None

    def ready(self):
        try:
            return self.eval("1 + 1") == 2
        except Exception:
            return False

    def screenshot(self, name):
        path = os.path.join(OUT, name + ".png")
        obj = self.bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
        ok, used = obj.Screenshot(False, False, path, dbus_interface="org.gnome.Shell.Screenshot")
        if not ok:
            say("the screenshot %s failed" % name)
            return None
        say("screenshot %s" % os.path.basename(str(used)))
        return str(used)

    def set_up_input(self):
        self.eval("const C = imports.gi.Clutter; const seat = C.get_default_backend().get_default_seat();"
                  "global._brimlarkPointer = seat.create_virtual_device(C.InputDeviceType.POINTER_DEVICE);"
                  "global._brimlarkKeys = seat.create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); true")

    def move(self, x, y):
        # A hand moves the pointer through the points between, in some tenths of a second.
        start = self.eval("global.get_pointer().slice(0, 2)") or [x, y]
        steps = max(1, min(12, int(max(abs(x - start[0]), abs(y - start[1])) / 40)))
        for i in range(1, steps + 1):
            self.eval("global._brimlarkPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), %d, %d);"
                      " true" % (start[0] + (x - start[0]) * i // steps, start[1] + (y - start[1]) * i // steps))
            time.sleep(0.02)
        time.sleep(0.15)

    def button(self, number, pressed):
        self.eval("const C = imports.gi.Clutter; global._brimlarkPointer.notify_button("
                  "imports.gi.GLib.get_monotonic_time(), %d, C.ButtonState.%s); true"
                  % (number, "PRESSED" if pressed else "RELEASED"))

    def click(self, number=1):
        self.button(number, True)
        time.sleep(0.06)
        self.button(number, False)

    def scroll(self, direction="DOWN"):
        self.eval("const C = imports.gi.Clutter; global._brimlarkPointer.notify_discrete_scroll("
                  "imports.gi.GLib.get_monotonic_time(), C.ScrollDirection.%s, C.ScrollSource.WHEEL); true"
                  % direction)

    def key(self, code, pressed):
        self.eval("const C = imports.gi.Clutter; global._brimlarkKeys.notify_key("
                  "imports.gi.GLib.get_monotonic_time(), %d, C.KeyState.%s); true"
                  % (code, "PRESSED" if pressed else "RELEASED"))

    def press(self, keys):
        for k in keys:
            self.key(KEY[k], True)
            time.sleep(0.03)
        time.sleep(0.05)
        for k in reversed(keys):
            self.key(KEY[k], False)
            time.sleep(0.03)

    def windows(self):
        return self.eval(
            "global.get_window_actors().map(a => { const w = a.meta_window; const r = w.get_frame_rect();"
            " return {id: w.get_id(), title: w.get_title() || '', wmclass: w.get_wm_class() || '',"
            " wayland: w.get_client_type() === 0, x: r.x, y: r.y, w: r.width, h: r.height,"
            " above: w.is_above(), sticky: w.is_on_all_workspaces(), focus: w.has_focus(),"
            " type: w.get_window_type(), pid: w.get_pid()}; })") or []

    def focus(self):
        return self.eval("const w = global.display.focus_window; w ? {title: w.get_title() || '',"
                         " wmclass: w.get_wm_class() || '', wayland: w.get_client_type() === 0} : null")

    def activate(self, window_id):
        return self.eval("const a = global.get_window_actors().find(a => a.meta_window.get_id() === %d);"
                         " if (a) a.meta_window.activate(global.get_current_time()); !!a" % window_id)

    def close(self, window_id):
        self.eval("const a = global.get_window_actors().find(a => a.meta_window.get_id() === %d);"
                  " if (a) a.meta_window.delete(global.get_current_time()); true" % window_id)

    def tidy(self):
        # The overview at start and the notifications (unsafe mode's among them) cover the desktop.
        self.eval("Main.overview.hide(); Main.messageTray.getSources().forEach(s => s.destroy()); true")

    def environment(self, name):
        return self.eval("imports.gi.GLib.getenv('%s')" % name)


# ---------------------------------------------------------------------------------------------
# Reading the screen


def is_black(p):
    # Black to the eye: the notch's own shading runs from a dark grey at its top to black; the
    # desktop behind it is coloured.
    return max(p[:3]) < 48 and max(p[:3]) - min(p[:3]) < 10


def find_notch(path):
    """The top bar's height and the black shape right below it at the top centre, from a screenshot."""
    from PIL import Image
    img = Image.open(path).convert("RGB")
    px = img.load()
    width, height = img.size
    cx = width // 2
    # The bar: black rows at the top, read left of the clock where the bar is empty.
    bar = 0
    while bar < 100 and is_black(px[width // 3, bar]):
        bar += 1
    y = bar + 2
    left = right = cx
    while left > 0 and is_black(px[left - 1, y]):
        left -= 1
    while right < width - 1 and is_black(px[right + 1, y]):
        right += 1
    bottom = bar
    while bottom < height and is_black(px[cx, bottom]):
        bottom += 1
    shape = {"bar": bar, "left": left, "right": right, "width": right - left + 1 if is_black(px[cx, y]) else 0,
             "height": bottom - bar, "below": px[cx, y]}
    return shape


# ---------------------------------------------------------------------------------------------
# Accessibility


def accessible_names(app_pattern, role_names=None):
    """Names of the accessible objects of the applications whose name matches, with their roles."""
    try:
        import pyatspi
    except ImportError:
        return []
    found = []

    def walk(node, depth):
        if node is None or depth > 40:
            return
        try:
            role = node.getRoleName()
            name = node.name or ""
        except Exception:
            return
        if role_names is None or role in role_names:
            found.append((role, name, node))
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(min(count, 400)):
            try:
                walk(node.getChildAtIndex(i), depth + 1)
            except Exception:
                pass

    try:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and re.search(app_pattern, app.name or "", re.I):
                walk(app, 0)
    except Exception as e:
        say("AT-SPI: %s" % e)
    return found


def is_shortcuts_dialog(window):
    return "Shortcut" in window["title"] or "global-shortcuts" in window["wmclass"].lower()


def answer_shortcuts_dialog(shell, known):
    """GNOME's "Add Keyboard Shortcuts" dialog, when it shows: its Add button, through AT-SPI.

    Without a parent window GNOME does not raise the dialog but posts a notification that it is
    ready: that notification is opened first, as the user would."""
    notified = []

    def dialog_or_notification():
        dialogs = [w for w in shell.windows() if is_shortcuts_dialog(w)]
        if dialogs:
            return dialogs
        if not notified:
            note = shell.eval("const n = Main.messageTray.getSources().flatMap(s => s.notifications)"
                              ".find(n => /Shortcuts/.test((n.title || '') + ' ' + (n.body || '')));"
                              " n ? [n.title || '', n.body || ''] : null")
            if note:
                notified.append(note)
                say("GNOME's notification: %s — %s; opening it" % tuple(note))
                shell.screenshot("05-shortcuts-notification")
                shell.eval("const n = Main.messageTray.getSources().flatMap(s => s.notifications)"
                           ".find(n => /Shortcuts/.test((n.title || '') + ' ' + (n.body || '')));"
                           " if (n) n.activate(); true")
        return None

    dialog = wait_until(dialog_or_notification, 20, 0.5)
    others = [w for w in shell.windows() if w["id"] not in known and not is_shortcuts_dialog(w)]
    if others:
        say("other new windows: %s" % ", ".join("%r (%s)" % (w["title"], w["wmclass"]) for w in others))
    if not dialog:
        say("no 'Add Keyboard Shortcuts' dialog appeared within 20 s")
        return None
    say("GNOME's dialog is up: %r (%s)" % (dialog[0]["title"], dialog[0]["wmclass"]))
    time.sleep(1)
    shell.screenshot("05-shortcuts-dialog")
    buttons = wait_until(lambda: [n for role, name, n in accessible_names(".", {"push button", "button"})
                                  if name == "Add"], 10, 0.5)
    if not buttons:
        say("its Add button was not found through AT-SPI")
        return False
    buttons[0].queryAction().doAction(0)
    gone = wait_until(lambda: not [w for w in shell.windows() if is_shortcuts_dialog(w)], 10, 0.3)
    say("Add pressed; the dialog %s" % ("closed" if gone else "is still there"))
    return True


# ---------------------------------------------------------------------------------------------
# The checks

def current_mode(log_text):
    modes = re.findall(r"mode [^\n]*? → ([^\n]+)", log_text)
    return modes[-1].strip() if modes else "hidden"


def main():
    os.makedirs(OUT, exist_ok=True)
    prepare_home()
    start_session()
    shell = Shell()
    if not wait_until(shell.ready, 90, 0.5):
        check("GNOME Shell answers Eval (unsafe mode)", False, "see gnome-shell.log")
        return 1
    version = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout.strip()
    say("%s is up (headless, %dx%d virtual monitor)" % (version, SCREEN_W, SCREEN_H))
    time.sleep(2)
    shell.tidy()
    shell.set_up_input()
    shell.move(SCREEN_W // 2, SCREEN_H - 100)
    display = shell.environment("DISPLAY")
    auth = sorted(glob.glob(os.path.join(RUNTIME, ".mutter-Xwaylandauth.*")), key=os.path.getmtime)
    say("Xwayland display %s, cookie %s" % (display, auth[-1] if auth else "none"))

    env = dict(os.environ)
    env.update({"WAYLAND_DISPLAY": WAYLAND_DISPLAY, "DISPLAY": display or ":0",
                "PATH": os.path.join(HOME, "bin") + ":" + env.get("PATH", "/usr/bin:/bin")})
    if auth:
        env["XAUTHORITY"] = auth[-1]
    env.pop("QT_QPA_PLATFORM", None)
    app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_LOGGING_RULES="com.brimlark.*=true",
                   QT_MESSAGE_PATTERN="%{time hh:mm:ss.zzz} %{category}: %{message}")

    log = Log(BRIMLARK_LOG)
    brimlark = start([PROGRAM], BRIMLARK_LOG, env=app_env, cwd=HOME)
    if not check("Brimlark starts (onboarding finished beforehand)", log.wait(r"Brimlark bootstrapped", 60),
                 "see brimlark.log"):
        return 1
    time.sleep(2)
    own = [w for w in shell.windows() if w["pid"] == brimlark.pid]
    say("Brimlark's windows: %s" % ", ".join("%r %s %dx%d+%d+%d" % (w["title"], "Wayland" if w["wayland"]
                                                                     else "X11", w["w"], w["h"], w["x"], w["y"])
                                              for w in own))
    dialog = answer_shortcuts_dialog(shell, {w["id"] for w in own})
    time.sleep(1)
    for line in re.findall(r"[^\n]*(?:hot keys|global shortcuts)[^\n]*", read(BRIMLARK_LOG)):
        say("Brimlark: " + line.split(": ", 1)[-1] if ": " in line else line)
    shell.tidy()
    time.sleep(1)

    # --- The closed notch
    shot = shell.screenshot("10-closed")
    shape = find_notch(shot) if shot else None
    if shape:
        say("top bar %d px; right below it at the top centre: %s" % (
            shape["bar"], "black, %d px wide from x=%d, %d px tall" % (shape["width"], shape["left"], shape["height"])
            if shape["width"] else "the desktop's colour %s" % (shape["below"],)))
    visible = bool(shape and 120 <= shape["width"] <= 320 and shape["height"] >= 8)
    check("the closed notch is visible below the top bar", visible,
          "a %d×%d black shape under the %d px bar" % (shape["width"], shape["height"], shape["bar"])
          if visible else "nothing of it below the %s px bar" % (shape["bar"] if shape else "?"))
    bar = shape["bar"] if shape else 32
    target = (SCREEN_W // 2, bar + (min(shape["height"], 32) // 2 if visible else 16))
    away = (300, SCREEN_H - 200)

    # --- Hover opens, leaving closes
    shell.move(*away)
    time.sleep(0.5)
    log.mark()
    shell.move(*target)
    opened = log.wait(r"mode hidden → basic", 3)
    shell.screenshot("11-hover-open")
    check("hover on the notch opens the panel", opened, "at %d,%d" % target)
    log.mark()
    shell.move(*away)
    closed = log.wait(r"→ hidden", 3) if opened else None
    shell.screenshot("12-pointer-left")
    check("the pointer leaving closes a hover-opened panel", closed, "" if opened else "it never opened")
    if opened and not closed:
        # Still open: the user's next move, a click on the desktop, should close it.
        log.mark()
        shell.click(1)
        check("a click on the desktop closes a hover-opened panel", log.wait(r"→ hidden", 3))

    def is_open():
        return current_mode(read(BRIMLARK_LOG)) != "hidden"

    def close_while_resting():
        """Closes the panel with the pointer left where it is; says how, or None when nothing did."""
        if not is_open():
            return "it was closed"
        ways = [("Escape", lambda: shell.press(["esc"])),
                ("the toggleBasic shortcut", lambda: shell.press(SHORTCUTS[0][1]))]
        for how, act in ways:
            act()
            if wait_until(lambda: not is_open(), 2):
                return "closed by " + how
        return None

    # --- A panel a hover opened stays while the pointer rests on it, above the clear window that
    # catches the pointer leaving it, and its buttons take clicks.
    shell.move(*away)
    time.sleep(0.5)
    close_while_resting()
    log.mark()
    shell.move(*target)
    opened = log.wait(r"mode hidden → basic", 3)
    inside = (target[0], target[1] + 40)
    shell.move(*inside)
    time.sleep(0.5)
    log.mark()
    time.sleep(3)
    changes = re.findall(r"mode [^\n]*", log.since())
    shell.screenshot("16-hover-rest")
    check("the hover panel stays open for 3 s while the pointer rests on it", opened and not changes,
          "it never opened" if not opened else "%d mode change(s): %s" % (len(changes), "; ".join(changes[:4]))
          if changes else "no close or reopen in the log")
    # The shell lists window actors bottom to top.
    own = [w for w in shell.windows() if w["pid"] == brimlark.pid]
    order = [w["title"] for w in own]
    panel_at = max((i for i, w in enumerate(own) if w["title"] == "Brimlark" and w["h"] > 32), default=-1)
    outside_at = next((i for i, w in enumerate(own) if w["title"] == "Brimlark outside"), -1)
    check("the hover-opened panel lies above the outside window", 0 <= outside_at < panel_at,
          "bottom to top: %s" % ", ".join(order))
    button = None
    if opened:
        found = wait_until(lambda: [n for role, name, n in accessible_names("brimlark", {"push button", "button"})
                                    if name == "open advanced mode"], 5, 0.5)
        if found:
            import pyatspi
            box = found[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            button = (box.x + box.width // 2, box.y + box.height // 2)
    if button:
        shell.move(*button)
        time.sleep(0.3)
        log.mark()
        shell.click(1)
        acted = log.wait(r"mode basic → advanced[^\n]*", 3)
        shell.screenshot("17-hover-button")
        check("a click on a panel button acts while the outside window is up", acted,
              "%s at %d,%d" % (acted or "nothing in the log", button[0], button[1]))
    else:
        check("a click on a panel button acts while the outside window is up", False,
              "the panel never opened" if not opened else "its 'open advanced mode' button was not found")
    close_while_resting()
    shell.move(*away)
    time.sleep(0.5)

    # --- A click opens it, Escape closes what a click opened, a scroll opens it. A panel a hover
    # opened leaves the keyboard where it was, so Escape is pressed on one a click opened. The
    # pointer rests on the notch, so that a hover does not open it first: it enters the notch once,
    # and the panel is closed before each opening without moving it.
    shell.move(*target)

    def scroll():
        # Either way a wheel turns: the one that opens is named in the result.
        for direction in ("DOWN", "UP"):
            shell.scroll(direction)
            if log.wait(r"mode hidden → \S+", 1.5):
                return "a wheel turn " + direction.lower()
        return None

    for what, act, shot in (("a click", lambda: shell.click(1), "13-click-open"),
                            ("a scroll", scroll, "13-scroll-open")):
        time.sleep(0.5)
        how = close_while_resting()
        if how is None:
            check("%s on the notch opens the panel" % what, False,
                  "not judged: nothing closed the panel with the pointer on the notch (Escape, toggleBasic)")
            continue
        time.sleep(0.5)
        log.mark()
        way = act()
        opened = log.wait(r"mode hidden → \S+", 3)
        shell.screenshot(shot)
        check("%s on the notch opens the panel" % what, opened, ", ".join(filter(None, [way, "%s first" % how])))
        if what == "a click" and opened:
            time.sleep(0.5)
            log.mark()
            shell.press(["esc"])
            check("Escape closes the panel a click opened", log.wait(r"→ hidden", 3))

    shell.move(*away)
    time.sleep(1)
    close_while_resting()

    # --- A right click opens the settings
    before = {w["id"] for w in shell.windows()}
    shell.move(*target)
    time.sleep(0.2)
    shell.click(3)
    new = wait_until(lambda: [w for w in shell.windows() if w["id"] not in before and w["pid"] == brimlark.pid
                              and w["w"] > 300], 5, 0.3)
    shell.screenshot("14-right-click")
    check("a right click on the notch opens the settings", new,
          "%r %dx%d" % (new[0]["title"], new[0]["w"], new[0]["h"]) if new else "no new window")
    if new:
        w = new[0]
        check("the settings window is an ordinary window", not w["above"] and not w["sticky"],
              "above all windows: %s, on every workspace: %s" % (w["above"], w["sticky"]))
        shell.close(w["id"])
        time.sleep(1)
    else:
        # Whatever took the click instead (the desktop's menu, the calendar) would hold the pointer.
        shell.press(["esc"])
    shell.move(*away)
    time.sleep(0.5)

    # --- Without a tray, starting Brimlark again from its menu entry is a way in: it opens the panel
    entry = os.path.join(HOME, ".local/share/applications/com.brimlark.app.desktop")
    log.mark()
    with open(os.path.join(OUT, "second-start.log"), "ab") as second:
        subprocess.run(["gio", "launch", entry], env=app_env, stdout=second, stderr=subprocess.STDOUT, timeout=30)
    opened = log.wait(r"mode hidden → \S+", 5)
    shell.screenshot("15-started-again")
    check("starting Brimlark again from its menu entry opens the panel", opened)
    if current_mode(read(BRIMLARK_LOG)) != "hidden":
        shell.press(["esc"])
        time.sleep(0.5)

    # --- The sixteen shortcuts while a native Wayland window has the keyboard
    # The window that has the keyboard while the shortcuts are pressed: a native Wayland one unless
    # KEYBOARD_HOLDER=x11 (an X11 one, as a control of the check itself).
    x11_holder = os.environ.get("KEYBOARD_HOLDER", "wayland") == "x11"
    holder_title = "Keyboard holder"
    holder = {}

    def start_holder():
        start(["zenity", "--info", "--title=" + holder_title, "--text=This window has the keyboard"],
              os.path.join(OUT, "zenity.log"), env=dict(env, GDK_BACKEND="x11" if x11_holder else "wayland"))
        found = wait_until(lambda: [w for w in shell.windows() if w["title"] == holder_title], 15, 0.3)
        holder.update(found[0] if found else {})
        return found

    up = start_holder()
    if not check("a native %s window (zenity, GTK 4) is up" % ("X11" if x11_holder else "Wayland"),
                 up and up[0]["wayland"] != x11_holder):
        return finish()

    def give_keyboard_to_holder():
        # Escape closes zenity: should a key reach it, it is started again.
        if not shell.activate(holder["id"]):
            start_holder()
            shell.activate(holder["id"])
        return wait_until(lambda: (shell.focus() or {}).get("title") == holder_title, 3, 0.1)

    def close_panel():
        # Escape only while the panel is open: otherwise it would reach the holder.
        if current_mode(read(BRIMLARK_LOG)) != "hidden":
            shell.press(["esc"])
            time.sleep(0.5)

    give_keyboard_to_holder()
    shell.screenshot("20-keyboard-holder")
    player = None
    shortcut_log = Log(SHORTCUTS_LOG)
    player_log = Log(PLAYER_LOG)
    probe_log = Log(PROBE_LOG)
    keys_of = {name: keys for name, keys, _ in SHORTCUTS}
    # Through the desktop portal, the combinations are the ones GNOME assigned (the user may have
    # changed them in its dialog): those are pressed, and a name it holds none for is left out.
    assigned = desktop_assigned()
    unassigned = set()
    if assigned is not None:
        say("GNOME keeps these for Brimlark: %s" % ", ".join(
            "%s=%s" % (ident, "|".join(acc) or "none") for ident, acc in sorted(assigned.items())))
        for name, keys, _ in SHORTCUTS:
            given = assigned.get(normalized(name))
            if not given:
                unassigned.add(name)
            elif keys_of_accelerator(given[0]):
                keys_of[name] = keys_of_accelerator(given[0])
            else:
                say("%s: GNOME's %s is no key this check can press; pressing %s" % (name, given[0], "+".join(keys)))
    fired = {}
    skipped = set()

    def press(name, observe, timeout=3, keep_panel=False):
        # The holder gets the keyboard back whenever the panel is closed; paging keys go to an
        # open panel right after the key that opened it, as a user presses them.
        if name in unassigned and keys_of[name] in GNOME_KEEPS:
            # Mutter tiles windows with these whatever the portal accepted: no application gets them.
            print("SKIP  shortcut %-14s %-18s is GNOME's own (tiling); Brimlark rightly does not ask for it"
                  % (name, "+".join(keys_of[name])), flush=True)
            skipped.add(name)
            return None
        if name in unassigned:
            # Brimlark has a combination for every name here: one GNOME does not hold cannot fire.
            fired[name] = False
            check("shortcut %-14s is bound through the desktop portal" % name, False,
                  "GNOME holds no combination for it; not pressed")
            return None
        if not keep_panel:
            give_keyboard_to_holder()
        focus = shell.focus() or {}
        log.mark()
        shortcut_log.mark()
        player_log.mark()
        probe_log.mark()
        if VERBOSE:
            say("pressing %s" % "+".join(keys_of[name]))
        shell.press(keys_of[name])
        effect = observe(timeout)
        held_by = "%s (%s)" % (focus.get("title") or focus.get("wmclass"),
                               "Wayland" if focus.get("wayland") else "X11") if focus else "nothing"
        fired[name] = fired.get(name, True) and bool(effect)
        check("shortcut %-14s %-18s fires with %s focused" % (name, "+".join(keys_of[name]), held_by), effect,
              effect if isinstance(effect, str) else "")
        return effect

    def mode_becomes(pattern):
        return lambda t: log.wait(r"mode [^\n]*→ " + pattern, t)

    press("toggleBasic", mode_becomes(r"basic"))
    press("toggleBasic", mode_becomes(r"hidden"))
    opened = press("toggleAdvanced", mode_becomes(r"advanced\(page: \d+\)"))
    page = int(re.search(r"page: (\d+)", opened).group(1)) if opened else 0

    def reopen_advanced():
        # The paging keys act on an open advanced panel only.
        if not current_mode(read(BRIMLARK_LOG)).startswith("advanced"):
            say("the advanced panel is not open; toggleAdvanced pressed again for the paging keys")
            shell.press(keys_of["toggleAdvanced"])
            log.wait(r"mode [^\n]*→ advanced", 3)

    reopen_advanced()
    press("nextPage", mode_becomes(r"advanced\(page: (?!%d\))\d+\)" % page), keep_panel=True)
    reopen_advanced()
    press("prevPage", mode_becomes(r"advanced\(page: %d\)" % page), keep_panel=True)
    press("toggleAdvanced", mode_becomes(r"(hidden|advanced\S*)"), keep_panel=True)
    close_panel()
    press("openNotes", mode_becomes(r"advanced\(page: 0\)"))
    shell.screenshot("21-notes")
    close_panel()

    player = start([os.path.join(SOURCE, "build/tests/fake_mpris_player")], PLAYER_LOG, env=env)
    Log(PLAYER_LOG).wait("ready", 10)
    time.sleep(2)
    press("playPause", lambda t: player_log.wait(r"command PlayPause", t))
    press("nextTrack", lambda t: player_log.wait(r"command Next", t))
    press("prevTrack", lambda t: player_log.wait(r"command Previous", t))
    player.terminate()
    time.sleep(1)

    # The mic's action runs the user's shortcut or, in its default mode, mutes the app's audio input
    # (which this session has none of: it says so).
    def mic(t):
        def seen():
            found = (re.search(r"run \S*[Mm]ic\S*", shortcut_log.since())
                     or re.search(r"[^\n]*(mic engine|microphone)[^\n]*", log.since()))
            return found.group(0).strip() if found else None
        return wait_until(seen, t)

    press("muteMic", mic)
    press("cycleFocus", lambda t: shortcut_log.wait(r"run \S*Focus\S*", t))
    press("toggleDND", lambda t: shortcut_log.wait(r"run \S*(DND|DnD|dnd)\S*", t))

    def timer_shows(pattern):
        def observe(t):
            def pill():
                names = [name for role, name, n in accessible_names("brimlark") if name.startswith("timer")]
                return next((n for n in names if re.search(pattern, n)), None)
            return wait_until(pill, t, 0.5)
        return observe

    press("timer15", timer_shows(r"\b1[45]:\d\d"), timeout=6)
    press("timer30", timer_shows(r"\b(2[89]|30):\d\d"), timeout=6)
    press("timer60", timer_shows(r"\b(59:\d\d|1:00:00|60:00)"), timeout=6)
    shell.screenshot("22-timer")

    before = {w["id"] for w in shell.windows()}

    def mirror(t):
        def seen():
            new = [w for w in shell.windows() if w["id"] not in before]
            if new:
                return "window %r" % new[0]["title"]
            line = re.search(r"[^\n]*(camera|[Mm]irror)[^\n]*", log.since())
            return line.group(0).strip() if line else None
        return wait_until(seen, t, 0.3)

    press("openMirror", mirror, timeout=5)
    shell.screenshot("23-mirror")
    press("launchAppBatch", lambda t: probe_log.wait(r"\d\d:\d\d:\d\d", t), timeout=5)

    count = sum(1 for ok in fired.values() if ok)
    say("%d of %d shortcuts fired while the %s window had the keyboard%s"
        % (count, len(fired), "X11" if x11_holder else "Wayland",
           "; %s not pressed: GNOME keeps their combinations" % ", ".join(sorted(skipped)) if skipped else ""))
    say("GNOME's shortcuts dialog: %s" % {None: "did not appear", True: "answered with Add",
                                          False: "appeared, not answered"}[dialog])
    return finish()


def finish():
    failed = [name for name, ok in results if not ok]
    print("%d passed, %d failed" % (len(results) - len(failed), len(failed)), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    status = 2
    try:
        status = main()
    finally:
        for proc in reversed(children):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(children):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
    sys.exit(status)
