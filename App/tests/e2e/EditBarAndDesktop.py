#!/usr/bin/python3
"""End-to-end test of the release program under Xvfb, in a temporary program folder, driven by the
mouse and the keyboard:
- points typed into the coordinate fields: Ctrl+R, "@10", Tab, "@5", Enter (10, 5 from the
  magnetic point, the origin), then "$0", "$0": a Single Line between them;
- a line by its length and angle: a click gives the first point of a Single Line, "2" typed in the
  view goes into the edit bar's Length field, Tab and "30" into Angle, Ctrl+L locks the angle and
  Ctrl+F (from the view it brings the field back, there it finishes) ends the line;
- the drawing saved as DXF (Ctrl+S), and the two lines read back from it;
- a tool bar dragged to the left side (the outline of its column shows on the way) and another off
  the frame to float (the half-tone outline of its floating frame); the program closed and started
  again shows both where they were, and the [Desktop] keys say so.

    EditBarAndDesktop.py PROGRAM OUTFOLDER

Screenshots go to OUTFOLDER. Needs python3-xlib, python3-pil (with XCB), python3-ezdxf and a display.
"""
import math
import os
import shutil
import sys
import time

try:
    from Xlib import X, display
    from Xlib.ext import xtest
except ImportError:
    sys.exit("The end-to-end test needs python3-xlib (Debian package python3-xlib)")
try:
    import ezdxf
except ImportError:
    sys.exit("The end-to-end test needs ezdxf (Debian package python3-ezdxf)")
from PIL import ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import DrawLine  # noqa: E402  (starting, driving and grabbing the program)
import Smoke  # noqa: E402

# Window pixels: the first point of the line (on the paper), the Standard bar's left border (docked
# first in the top row) and the View bar's left border (docked on the right side), where they go.
FIRST_POINT = (150, 150)
STANDARD_BORDER = (2, 31)
OVER_THE_LEFT_SIDE = (15, 250)
VIEW_BORDER = (611, 150)
OFF_THE_FRAME = (300, 250)
# Ids of the two bars in the settings file (the window id minus 59423).
STANDARD, VIEW = 11, 12
TOLERANCE = 1e-4


def fail(message, out):
    sys.exit("FAIL: %s (see %s)" % (message, out))


def press(dpy, at):
    DrawLine.move(dpy, at)
    xtest.fake_input(dpy, X.ButtonPress, 1)
    dpy.sync()
    time.sleep(0.2)


def drag(dpy, a, b, steps=6):
    for i in range(1, steps + 1):
        xtest.fake_input(dpy, X.MotionNotify, x=a[0] + (b[0] - a[0]) * i // steps, y=a[1] + (b[1] - a[1]) * i // steps)
        dpy.sync()
        time.sleep(0.05)
    time.sleep(0.3)


def release(dpy):
    xtest.fake_input(dpy, X.ButtonRelease, 1)
    dpy.sync()
    time.sleep(0.5)


def typed(dpy, text):
    """Keys of a text with "@" and "$" (shifted 2 and 4 of the US layout)."""
    for ch in text:
        if ch in "@$":
            DrawLine.key(dpy, "2" if ch == "@" else "4", "Shift_L")
        else:
            DrawLine.type_text(dpy, ch)
    time.sleep(0.2)


def outline(before, during):
    """The box of the pixels that turned black, and the share of black pixels along its left edge
    (1 for a solid border, about a half for the half-tone one)."""
    mask = ImageChops.difference(before, during).convert("L").point(lambda v: 255 if v > 60 else 0)
    black = during.convert("L").point(lambda v: 255 if v < 40 else 0)
    box = ImageChops.multiply(mask, black).getbbox()
    if box is None:
        return None, 0
    left = [during.getpixel((box[0], y)) for y in range(box[1], box[3])]
    return box, sum(1 for p in left if max(p) < 40) / float(len(left))


def floating_frames(dpy, main):
    """The places of the floating frames on the screen, in order."""
    found = []
    for frame in DrawLine.floating_frames(dpy, main):
        g = frame.get_geometry()
        found.append((g.x, g.y, g.width, g.height))
    return sorted(found)


def desktop(folder):
    keys = {}
    with open(os.path.join(folder, "KDW30.INI"), encoding="latin-1") as settings:
        section = ""
        for line in settings:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[Desktop]" and "=" in line:
                name, value = line.split("=", 1)
                keys[name] = value
    return keys


def bar_record(keys, bar):
    """The numbers of a bar's "Bar%d" key (read from the right: the title may hold commas)."""
    for i in range(int(keys.get("FrameBars", "0"))):
        fields = keys.get("Bar%d" % i, "").split(",")
        if len(fields) >= 9 and int(fields[-8]) == bar:
            return [int(f) for f in fields[-8:]]
    return None


def draw_by_keys(dpy, origin):
    """A line between two points typed into the coordinate fields, then the typed line."""
    for x, y in (("@10", "@5"), ("$0", "$0")):
        DrawLine.key(dpy, "r", "Control_L")
        typed(dpy, x)
        DrawLine.key(dpy, "Tab")
        typed(dpy, y)
        DrawLine.key(dpy, "Return")
        time.sleep(0.3)
    DrawLine.click(dpy, (origin[0] + FIRST_POINT[0], origin[1] + FIRST_POINT[1]))
    typed(dpy, "2")
    DrawLine.key(dpy, "Tab")
    typed(dpy, "30")
    DrawLine.key(dpy, "l", "Control_L")
    DrawLine.key(dpy, "f", "Control_L")
    DrawLine.key(dpy, "f", "Control_L")
    time.sleep(0.3)


def save_as_dxf(dpy, path, out):
    DrawLine.key(dpy, "s", "Control_L")
    time.sleep(2)
    DrawLine.type_text(dpy, path)
    DrawLine.key(dpy, "Return")
    for _ in range(3):  # the Summary Info dialog of a first save is taken as it comes
        deadline = time.time() + 5
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.3)
        if os.path.exists(path):
            break
        DrawLine.key(dpy, "Return")
    if not os.path.exists(path):
        DrawLine.grab(dpy, dpy.screen().root)[0].save(os.path.join(out, "save.png"))
        fail("the drawing was not saved as " + path, out)
    time.sleep(1)


def check_lines(path, out):
    lines = [(e.dxf.start, e.dxf.end) for e in ezdxf.readfile(path).modelspace() if e.dxftype() == "LINE"]
    if len(lines) != 2:
        fail("the saved drawing holds %d lines, not 2: %s" % (len(lines), lines), out)
    (typed_start, typed_end), (start, end) = lines
    angle = math.radians(30)
    if abs(end.x - start.x - 2 * math.cos(angle)) > TOLERANCE or abs(end.y - start.y - 2 * math.sin(angle)) > TOLERANCE:
        fail("the typed line runs from %s to %s, not 2 at 30 degrees" % (start, end), out)
    if abs(typed_start.x - 10) > TOLERANCE or abs(typed_start.y - 5) > TOLERANCE:
        fail("the point typed as @10,5 is %s" % typed_start, out)
    if abs(typed_end.x) > TOLERANCE or abs(typed_end.y) > TOLERANCE:
        fail("the point typed as $0,$0 is %s" % typed_end, out)


def move_bars(dpy, window, origin, out):
    """Standard to the left side, View off the frame; the outlines on the way."""
    at = lambda p: (origin[0] + p[0], origin[1] + p[1])  # noqa: E731
    def drag_bar(start, end, shot):
        """Drags a bar from start to end; the drag outline seen before the release."""
        before, _ = DrawLine.grab(dpy, window)
        press(dpy, at(start))
        drag(dpy, at(start), at(end))
        during, _ = DrawLine.grab(dpy, window)
        during.save(os.path.join(out, shot))
        release(dpy)
        return outline(before, during)

    box, solid = drag_bar(STANDARD_BORDER, OVER_THE_LEFT_SIDE, "docking.png")
    if box is None or box[0] > 40 or box[3] - box[1] < 2 * (box[2] - box[0]) or solid < 0.9:
        fail("no solid column outline over the left side while dragging (box %s, %.2f black)" % (box, solid), out)
    box, solid = drag_bar(VIEW_BORDER, OFF_THE_FRAME, "floating.png")
    if box is None or not box[0] < OFF_THE_FRAME[0] < box[2] or not 0.3 < solid < 0.7:
        fail("no half-tone outline of the floating frame while dragging (box %s, %.2f black)" % (box, solid), out)


def same_region(a, b, box):
    diff = ImageChops.difference(a.crop(box), b.crop(box))
    different = sum(1 for p in diff.getdata() if max(p) > Smoke.CHANNEL_TOLERANCE)
    return different <= 0.01 * (box[2] - box[0]) * (box[3] - box[1])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    folder = Smoke.program_folder(program)
    drawing = os.path.join(folder, "typed.dxf")
    env = Smoke.program_env()
    dpy = display.Display()
    process = None
    try:
        process = DrawLine.start(folder, program, ["-Defaults"], env)
        window = DrawLine.wait_window(dpy, process)
        _, origin = DrawLine.grab(dpy, window)
        draw_by_keys(dpy, origin)
        save_as_dxf(dpy, drawing, out)
        check_lines(drawing, out)

        move_bars(dpy, window, origin, out)
        frames = floating_frames(dpy, window)
        if len(frames) != 1:
            fail("the View bar does not float alone (floating frames: %s)" % frames, out)
        arranged, _ = DrawLine.grab(dpy, window)
        arranged.save(os.path.join(out, "arranged.png"))
        DrawLine.finish(dpy, window, process)
        keys = desktop(folder)
        dock1 = [int(v) for v in keys.get("Dock1", "0").split(",")]
        view = bar_record(keys, VIEW)
        if STANDARD not in dock1[2:]:
            fail("Dock1 does not list the Standard bar: " + keys.get("Dock1", ""), out)
        if view is None or view[1:3] != [1, 4]:
            fail("the View bar is not saved visible and floating: %s" % keys, out)
        # The frame was shown maximised (as the default desktop has it) and is saved so.
        if keys.get("FramePos", "").split(",")[1:2] != ["3"]:
            fail("the frame is not saved maximised: FramePos=" + keys.get("FramePos", ""), out)

        # Started again: both bars where they were.
        process = DrawLine.start(folder, program, ["-Defaults"], env)
        window = DrawLine.wait_window(dpy, process)
        again, _ = DrawLine.grab(dpy, window)
        again.save(os.path.join(out, "restarted.png"))
        if floating_frames(dpy, window) != frames:
            fail("the floating frame was at %s and is at %s" % (frames, floating_frames(dpy, window)), out)
        x, y, w, h = frames[0]
        left_side = (0, 60, 60, arranged.size[1] - 40)
        frame_box = (x - origin[0], y - origin[1], x - origin[0] + w, y - origin[1] + h)
        for name, box in (("left side", left_side), ("floating frame", frame_box)):
            if not same_region(arranged, again, box):
                fail("the %s looks different after the restart" % name, out)
        DrawLine.finish(dpy, window, process)
    finally:
        if process is not None and process.poll() is None:
            process.kill()
        shutil.rmtree(folder, ignore_errors=True)
    print("end-to-end test passed: a line typed into the edit bar, points typed into the coordinate fields,"
          " a docked and a floating bar that came back after a restart")


if __name__ == "__main__":
    main()
