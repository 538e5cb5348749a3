#!/usr/bin/python3
"""Smoke test of the release program, started as ./run.sh starts it but in a temporary program
folder, under Xvfb: its main window shows with the start-up drawing, looks like the golden image
(within a tolerance: the clock pane shows the time of the run), and the program ends cleanly when
the window is closed. The warning of the missing default template, which a start without one gives
once, is closed first.

    Smoke.py PROGRAM GOLDEN.png OUTFOLDER [--update]

With --update the screenshot becomes the golden image. On a mismatch the screenshot and a difference
image are written to OUTFOLDER. Needs python3-xlib and python3-pil (with XCB) and a display.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, display, protocol
except ImportError:
    sys.exit("The smoke test needs python3-xlib (Debian package python3-xlib)")
try:
    from PIL import Image, ImageChops, ImageGrab
except ImportError:
    sys.exit("The smoke test needs PIL (Debian package python3-pil)")

TITLE = "Zandorin Edrion 3.0"
# The message boxes carry the product's name.
MESSAGE_TITLE = "Zandorin Edrion"
# Pixels that may differ (the clock pane) and how far a channel may be off.
MOST_DIFFERENT = 0.01
CHANNEL_TOLERANCE = 48


def program_folder(program):
    """A temporary program folder: the program copied, everything beside it linked."""
    folder = tempfile.mkdtemp(prefix="kdw-smoke-")
    source = os.path.dirname(os.path.abspath(program))
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if name == os.path.basename(program):
            shutil.copy2(path, os.path.join(folder, name))
        elif name != "KDW30.INI" and os.path.isfile(path):
            os.symlink(path, os.path.join(folder, name))
    return folder


def program_env():
    """The environment the program runs in under test: the X server, 96 dots per inch, no scaling."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_FONT_DPI="96", LANG="C.UTF-8")
    env.pop("QT_SCALE_FACTOR", None)
    return env


def find_windows(dpy, accept):
    found = []
    for window in dpy.screen().root.query_tree().children:
        try:
            name = window.get_wm_name()
            if name and accept(name) and window.get_attributes().map_state == X.IsViewable:
                found.append(window)
        except Exception:
            pass
    return found


def find_window(dpy):
    """The main window: its title is the program's, with the maximized drawing's after it."""
    windows = find_windows(dpy, lambda name: name == TITLE or name.startswith(TITLE + " - "))
    return windows[0] if windows else None


def close_messages(dpy):
    """Closes the message boxes that are up; answers how many there were."""
    boxes = find_windows(dpy, lambda name: name == MESSAGE_TITLE)
    for box in boxes:
        close_window(dpy, box)
    return len(boxes)


def close_window(dpy, window):
    protocols = dpy.intern_atom("WM_PROTOCOLS")
    delete = dpy.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    dpy.flush()


def compare_with_golden(shot, golden, out, name, update):
    """Compares a screenshot with its golden image within the tolerance; with update (or without a
    golden image) the screenshot becomes the golden image. On a mismatch the screenshot and a
    difference image are written to out and the test fails."""
    shot.save(os.path.join(out, name + ".png"))
    if update or not os.path.exists(golden):
        shot.save(golden)
        print("golden image written:", golden)
        return 0.0
    expected = Image.open(golden).convert("RGB")
    if expected.size != shot.size:
        sys.exit("FAIL: %s is %dx%d, the golden image %dx%d (see %s)" % ((name,) + shot.size + expected.size + (out,)))
    diff = ImageChops.difference(expected, shot)
    different = sum(1 for p in diff.getdata() if max(p) > CHANNEL_TOLERANCE)
    share = different / float(shot.size[0] * shot.size[1])
    if share > MOST_DIFFERENT:
        diff.point(lambda v: 255 if v > CHANNEL_TOLERANCE else 0).save(os.path.join(out, name + "-diff.png"))
        sys.exit("FAIL: %.2f%% of the pixels of %s differ from the golden image (see %s)" % (share * 100, name, out))
    return share


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    program, golden, out = sys.argv[1], sys.argv[2], sys.argv[3]
    update = "--update" in sys.argv[4:]
    os.makedirs(out, exist_ok=True)
    folder = program_folder(program)
    env = program_env()
    process = subprocess.Popen([os.path.join(folder, os.path.basename(program)), "-Defaults"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    dpy = display.Display()
    try:
        window = None
        deadline = time.time() + 30
        while window is None and time.time() < deadline and process.poll() is None:
            time.sleep(0.2)
            window = find_window(dpy)
        if window is None:
            output = process.stdout.read().decode(errors="replace") if process.poll() is not None else ""
            sys.exit("FAIL: the main window did not show\n" + output)
        time.sleep(2)  # painting settles
        while close_messages(dpy):
            time.sleep(1)
        geometry = window.get_geometry()
        origin = window.translate_coords(dpy.screen().root, 0, 0)
        x, y = -origin.x, -origin.y
        shot = ImageGrab.grab(bbox=(x, y, x + geometry.width, y + geometry.height),
                              xdisplay=os.environ.get("DISPLAY")).convert("RGB")
        close_window(dpy, window)
        try:
            code = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            sys.exit("FAIL: the program did not end when its window was closed")
        output = process.stdout.read().decode(errors="replace")
        if code != 0:
            sys.exit("FAIL: the program ended with %d\n%s" % (code, output))
        if not os.path.isfile(os.path.join(folder, "KDW30.INI")):
            sys.exit("FAIL: the program wrote no settings file")
    finally:
        if process.poll() is None:
            process.kill()
        shutil.rmtree(folder, ignore_errors=True)

    share = compare_with_golden(shot, golden, out, "main-window", update)
    if update:
        return
    print("smoke test passed: the main window showed and the program ended cleanly (%.3f%% of the pixels differ)"
          % (share * 100))


if __name__ == "__main__":
    main()
