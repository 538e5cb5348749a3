#!/usr/bin/python3
"""End-to-end test of the release program under Xvfb, in a temporary program folder: started with
-Defaults it shows its start-up drawing; two clicks in the drawing window give one line (the
Single Line tool is the idle tool); a circle tool chosen from the Insert menu shows its preview
while the pointer moves; Ctrl+S saves the drawing under a typed name, and the program started
again on that file shows the line where it was drawn.

    DrawLine.py PROGRAM OUTFOLDER

Screenshots of both runs go to OUTFOLDER. Needs python3-xlib and python3-pil (with XCB) and a
display.
"""
import os
import random
import shutil
import string
import subprocess
import sys
import time

try:
    from Xlib import X, XK, display
    from Xlib.ext import xtest
except ImportError:
    sys.exit("The end-to-end test needs python3-xlib (Debian package python3-xlib)")
try:
    from PIL import ImageGrab
except ImportError:
    sys.exit("The end-to-end test needs PIL (Debian package python3-pil)")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import Smoke  # noqa: E402  (the program folder, the window lookups)

# The two points of the line, in pixels of the main window (inside the paper of the start-up
# drawing), and how dark a pixel of the drawn line is.
START = (150, 150)
END = (450, 330)
DARK = 100
# A circle chosen from the Insert menu (Alt+I, Circle/Ellipse, Center and Point): its centre and a
# point on it; with the pointer there the preview passes through the point opposite.
CENTER = (480, 150)
ON_CIRCLE = (540, 150)
OPPOSITE = (420, 150)


def grab(dpy, window):
    geometry = window.get_geometry()
    origin = window.translate_coords(dpy.screen().root, 0, 0)
    x, y = -origin.x, -origin.y
    return ImageGrab.grab(bbox=(x, y, x + geometry.width, y + geometry.height),
                          xdisplay=os.environ.get("DISPLAY")).convert("RGB"), (x, y)


def click(dpy, at):
    xtest.fake_input(dpy, X.MotionNotify, x=at[0], y=at[1])
    dpy.sync()
    time.sleep(0.2)
    xtest.fake_input(dpy, X.ButtonPress, 1)
    dpy.sync()
    time.sleep(0.1)
    xtest.fake_input(dpy, X.ButtonRelease, 1)
    dpy.sync()
    time.sleep(0.4)


def move(dpy, at):
    xtest.fake_input(dpy, X.MotionNotify, x=at[0], y=at[1])
    dpy.sync()
    time.sleep(0.2)


def key(dpy, name, modifier=None):
    code = dpy.keysym_to_keycode(XK.string_to_keysym(name))
    mod = dpy.keysym_to_keycode(XK.string_to_keysym(modifier)) if modifier else None
    if mod:
        xtest.fake_input(dpy, X.KeyPress, mod)
    xtest.fake_input(dpy, X.KeyPress, code)
    xtest.fake_input(dpy, X.KeyRelease, code)
    if mod:
        xtest.fake_input(dpy, X.KeyRelease, mod)
    dpy.sync()
    time.sleep(0.05)


def type_text(dpy, text):
    names = {"/": "slash", ".": "period", "-": "minus"}
    for ch in text:
        if ch == "_":
            key(dpy, "minus", "Shift_L")
        elif ch.isupper():
            key(dpy, ch.lower(), "Shift_L")
        else:
            key(dpy, names.get(ch, ch))


def dark_near(shot, at):
    """Whether a pixel at or next to the point (window pixels) is dark."""
    return min(sum(shot.getpixel((at[0] + dx, at[1] + dy))) / 3 for dx in (-1, 0, 1) for dy in (-1, 0, 1)) < DARK


def line_pixels(shot, a, b):
    """How many pixels along the segment from a to b (window pixels) are dark."""
    dark = 0
    steps = 40
    for i in range(4, steps - 4):
        x = a[0] + (b[0] - a[0]) * i / steps
        y = a[1] + (b[1] - a[1]) * i / steps
        best = min(sum(shot.getpixel((int(x) + dx, int(y) + dy))) / 3 for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        if best < DARK:
            dark += 1
    return dark


def floating_frames(dpy, main):
    """The viewable tool windows besides the main window: the floating frames."""
    window_type = dpy.intern_atom("_NET_WM_WINDOW_TYPE")
    utility = dpy.intern_atom("_NET_WM_WINDOW_TYPE_UTILITY")
    frames = []
    for window in dpy.screen().root.query_tree().children:
        try:
            if window.id == main.id or window.get_attributes().map_state != X.IsViewable:
                continue
            kinds = window.get_full_property(window_type, X.AnyPropertyType)
            if kinds is not None and utility in kinds.value:
                frames.append(window)
        except Exception:
            pass
    return frames


def start(folder, program, args, env):
    return subprocess.Popen([os.path.join(folder, os.path.basename(program))] + args, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def wait_window(dpy, process):
    window = None
    deadline = time.time() + 30
    while window is None and time.time() < deadline and process.poll() is None:
        time.sleep(0.2)
        window = Smoke.find_window(dpy)
    if window is None:
        output = process.stdout.read().decode(errors="replace") if process.poll() is not None else ""
        sys.exit("FAIL: the main window did not show\n" + output)
    time.sleep(2)
    while Smoke.close_messages(dpy):
        time.sleep(1)
    return window


def finish(dpy, window, process):
    Smoke.close_window(dpy, window)
    try:
        code = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit("FAIL: the program did not end when its window was closed")
    if code != 0:
        sys.exit("FAIL: the program ended with %d\n%s" % (code, process.stdout.read().decode(errors="replace")))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    folder = Smoke.program_folder(program)
    # A file name of plain letters, so that it can be typed key by key.
    name = "e2e" + "".join(random.choice(string.ascii_lowercase) for _ in range(6))
    drawing = os.path.join(folder, name + ".kdw")
    env = Smoke.program_env()
    dpy = display.Display()
    process = None
    try:
        process = start(folder, program, ["-Defaults"], env)
        window = wait_window(dpy, process)
        before, (ox, oy) = grab(dpy, window)
        if line_pixels(before, START, END) != 0:
            sys.exit("FAIL: the new drawing is not empty where the line goes")
        click(dpy, (ox + START[0], oy + START[1]))
        move(dpy, (ox + (START[0] + END[0]) // 2, oy + (START[1] + END[1]) // 2))
        click(dpy, (ox + END[0], oy + END[1]))
        move(dpy, (ox + 600, oy + 100))
        drawn, _ = grab(dpy, window)
        drawn.save(os.path.join(out, "drawn.png"))
        if line_pixels(drawn, START, END) < 25:
            sys.exit("FAIL: two clicks drew no line (see %s)" % out)
        # A tool from the menu shows its preview on the screen while the pointer moves.
        key(dpy, "i", "Alt_L")
        time.sleep(0.5)
        key(dpy, "c")
        time.sleep(0.3)
        key(dpy, "c")
        time.sleep(0.5)
        click(dpy, (ox + CENTER[0], oy + CENTER[1]))
        move(dpy, (ox + ON_CIRCLE[0] - 10, oy + ON_CIRCLE[1]))
        move(dpy, (ox + ON_CIRCLE[0], oy + ON_CIRCLE[1]))
        time.sleep(0.5)
        preview, _ = grab(dpy, window)
        preview.save(os.path.join(out, "circle-preview.png"))
        if not dark_near(preview, OPPOSITE):
            sys.exit("FAIL: the circle tool shows no preview (see %s)" % out)
        click(dpy, (ox + ON_CIRCLE[0], oy + ON_CIRCLE[1]))
        # Ctrl+S: an untitled drawing asks for its name.
        key(dpy, "s", "Control_L")
        time.sleep(2)
        type_text(dpy, drawing)
        key(dpy, "Return")
        # The Summary Info dialog of a first save is taken as it comes (OK).
        for attempt in range(3):
            deadline = time.time() + 5
            while not os.path.exists(drawing) and time.time() < deadline:
                time.sleep(0.3)
            if os.path.exists(drawing):
                break
            grab(dpy, dpy.screen().root)[0].save(os.path.join(out, "save%d.png" % attempt))
            key(dpy, "Return")
        if not os.path.exists(drawing):
            grab(dpy, dpy.screen().root)[0].save(os.path.join(out, "save.png"))
            sys.exit("FAIL: the drawing was not saved as %s (the folder holds %s; see %s)"
                     % (drawing, sorted(os.listdir(folder)), out))
        time.sleep(1)
        finish(dpy, window, process)

        # The saved drawing opens showing the line where it was drawn.
        process = start(folder, program, ["-Defaults", drawing], env)
        window = wait_window(dpy, process)
        reopened, _ = grab(dpy, window)
        reopened.save(os.path.join(out, "reopened.png"))
        if line_pixels(reopened, START, END) < 25:
            sys.exit("FAIL: the reopened drawing does not show the line (see %s)" % out)
        finish(dpy, window, process)
    finally:
        if process is not None and process.poll() is None:
            process.kill()
        shutil.rmtree(folder, ignore_errors=True)
    print("end-to-end test passed: two clicks drew a line, it was saved and came back")


if __name__ == "__main__":
    main()
