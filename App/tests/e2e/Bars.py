#!/usr/bin/python3
"""Golden-image test of the bars of the release program under Xvfb, in a temporary program folder:
the main window with its docked tool bars and the edit bar of the Single Line tool (the idle tool),
after the View bar was dragged off its dock with Ctrl held, so that it floats over the drawing.
Three screenshots are compared with their golden images within a tolerance: the main window with
the floating bar over it, the floating bar's own window, the band of the edit bar (the second row
of the top dock, below the first row of tool bars), and the fly-out menu of the Line bar's tools,
drawn as buttons, that holding the Single Line button of the Insert Entity bar opens.

    Bars.py PROGRAM GOLDENFOLDER OUTFOLDER [--update]

With --update the screenshots become the golden images (bars-*.png in GOLDENFOLDER). On a mismatch
the screenshots and difference images are written to OUTFOLDER. Needs python3-xlib and
python3-pil (with XCB) and a display.
"""
import os
import shutil
import sys
import time

try:
    from Xlib import X, XK, display
    from Xlib.ext import xtest
except ImportError:
    sys.exit("The bars test needs python3-xlib (Debian package python3-xlib)")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import DrawLine  # noqa: E402  (grab, move, start, wait_window, floating_frames, finish)
import Smoke  # noqa: E402  (the program folder, the window lookups, the golden comparison)

# In pixels of the main window: a point on the View bar's empty left border (the bar docks on the
# right), where a drag picks the bar up, and where it is dropped with Ctrl held.
VIEW_BAR_BORDER = (611, 150)
DROP_AT = (300, 250)
# The Single Line button of the Insert Entity bar, a fly-out button: held, it opens the menu of the
# Line bar's tools.
LINE_FLY_OUT = (371, 31)
# The edit bar's band: the second row of the top dock.
EDIT_BAR_BAND = (0, 43, 640, 67)


def drag_with_ctrl(dpy, start, end):
    ctrl = dpy.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    DrawLine.move(dpy, start)
    xtest.fake_input(dpy, X.ButtonPress, 1)
    dpy.sync()
    time.sleep(0.2)
    for i in range(1, 11):
        DrawLine.move(dpy, (start[0] + (end[0] - start[0]) * i // 10, start[1] + (end[1] - start[1]) * i // 10))
    xtest.fake_input(dpy, X.KeyPress, ctrl)
    dpy.sync()
    time.sleep(0.2)
    xtest.fake_input(dpy, X.ButtonRelease, 1)
    dpy.sync()
    time.sleep(0.2)
    xtest.fake_input(dpy, X.KeyRelease, ctrl)
    dpy.sync()
    time.sleep(1)


def viewable_windows(dpy):
    """The ids of the viewable top-level windows."""
    ids = set()
    for window in dpy.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state == X.IsViewable:
                ids.add(window.id)
        except Exception:
            pass
    return ids


def hold_fly_out(dpy, at):
    """Holds the mouse on a fly-out button until its menu opens; the menu's screenshot, and the menu
    closed again with Esc."""
    before = viewable_windows(dpy)
    DrawLine.move(dpy, at)
    xtest.fake_input(dpy, X.ButtonPress, 1)
    dpy.sync()
    time.sleep(1.0)
    menus = viewable_windows(dpy) - before
    shot = DrawLine.grab(dpy, dpy.create_resource_object("window", menus.pop()))[0] if menus else None
    DrawLine.key(dpy, "Escape")
    xtest.fake_input(dpy, X.ButtonRelease, 1)
    dpy.sync()
    time.sleep(0.5)
    return shot


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    program, goldens, out = sys.argv[1], sys.argv[2], sys.argv[3]
    update = "--update" in sys.argv[4:]
    os.makedirs(out, exist_ok=True)
    folder = Smoke.program_folder(program)
    env = Smoke.program_env()
    process = DrawLine.start(folder, program, ["-Defaults"], env)
    dpy = display.Display()
    try:
        window = DrawLine.wait_window(dpy, process)
        before = DrawLine.floating_frames(dpy, window)
        _, origin = DrawLine.grab(dpy, window)
        at = lambda p: (origin[0] + p[0], origin[1] + p[1])  # noqa: E731
        drag_with_ctrl(dpy, at(VIEW_BAR_BORDER), at(DROP_AT))
        DrawLine.move(dpy, at((560, 8)))  # the pointer off the bars and the view (no tip, no hover)
        time.sleep(1)
        frames = [f for f in DrawLine.floating_frames(dpy, window) if f.id not in [b.id for b in before]]
        if not frames:
            sys.exit("FAIL: the View bar did not float")
        shot, _ = DrawLine.grab(dpy, window)
        floating, _ = DrawLine.grab(dpy, frames[0])
        menu = hold_fly_out(dpy, at(LINE_FLY_OUT))
        if menu is None:
            sys.exit("FAIL: holding the Single Line fly-out button opened no menu")
        DrawLine.finish(dpy, window, process)
    finally:
        if process.poll() is None:
            process.kill()
        shutil.rmtree(folder, ignore_errors=True)

    for name, image in (("bars-main-window", shot), ("bars-floating", floating),
                        ("bars-edit-bar", shot.crop(EDIT_BAR_BAND)), ("bars-fly-out", menu)):
        share = Smoke.compare_with_golden(image, os.path.join(goldens, name + ".png"), out, name, update)
        if not update:
            print("%s matches its golden image (%.3f%% of the pixels differ)" % (name, share * 100))
    if not update:
        print("bars test passed: the docked bars, the floating bar and the edit bar look as they should")


if __name__ == "__main__":
    main()
