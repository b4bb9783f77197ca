"""Lists or closes top-level X windows of one process, the way a window manager's close button does.

Usage: x11_windows.py list <pid>          -> one line per window: "<id> <width>x<height> <title>"
       x11_windows.py close <window id>   -> sends WM_DELETE_WINDOW to that window
       x11_windows.py enter <window id>   -> sends a press and release of the Return key to that window
       x11_windows.py down <window id>    -> the same with the Down arrow key
       x11_windows.py alt <window id> <letter>  -> the same with that letter while Alt is held (a mnemonic)
       x11_windows.py click <window id> <x> <y>  -> clicks the left button at that point of the window (XTest)
       x11_windows.py rightclick <window id> <x> <y>  -> the same with the right button
       x11_windows.py popups                     -> one line per shown pop-up window (menus): "<id> <width>x<height>"
       x11_windows.py pixel <window id> <x> <y>  -> the colour at that point of the window as rrggbb
       x11_windows.py colours <window id> <x> <y> <width> <height>
           -> the distinct colours of that rectangle of the window, as rrggbb, most frequent first
       x11_windows.py watch <window id> <x> <y> <width> <height>
           -> raises the window, prints "ready" once that rectangle has kept its pixels for a fifth of a
              second, then until standard input closes prints the wall-clock ms of each change of them
Only libX11 and libXtst through ctypes; the display comes from $DISPLAY.
"""
import ctypes
import ctypes.util
import select
import sys
import time
import zlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("root", Window), ("subwindow", Window),
                ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("keycode", ctypes.c_uint),
                ("same_screen", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessageEvent), ("xkey", KeyEvent), ("pad", ctypes.c_long * 24)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
                                   ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(WindowAttributes)]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XRaiseWindow.argtypes = [ctypes.c_void_p, Window]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, up to the ones a pixel rectangle is read with."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


STABLE_MS = 200


def watch(display, window, x, y, width, height):
    x11.XRaiseWindow(display, window)  # there is no window manager under Xvfb
    x11.XSync(display, 0)

    def pixels():
        image = x11.XGetImage(display, window, x, y, width, height, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            sys.exit("cannot read the window")
        fields = ctypes.cast(image, ctypes.POINTER(XImage)).contents
        digest = zlib.crc32(ctypes.string_at(fields.data, fields.bytes_per_line * height))
        x11.XDestroyImage(image)
        return digest

    last, since = pixels(), time.time()
    while (time.time() - since) * 1000 < STABLE_MS:
        now = pixels()
        if now != last:
            last, since = now, time.time()
    print("ready", flush=True)
    while True:
        now = pixels()
        if now != last:
            print(f"{time.time() * 1000:.1f}", flush=True)
            last = now
        if select.select([sys.stdin], [], [], 0)[0] and not sys.stdin.read(1):
            break


def prop(display, window, name, kind, fmt):
    actual_type, actual_format = Atom(), ctypes.c_int()
    count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    status = x11.XGetWindowProperty(display, window, x11.XInternAtom(display, name, 0), 0, 1024, 0, kind,
                                    ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(count),
                                    ctypes.byref(after), ctypes.byref(data))
    if status != 0 or not data.value or count.value == 0:
        return None
    try:
        if fmt == 32:
            return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        return ctypes.string_at(data, count.value).decode("utf-8", "replace")
    finally:
        x11.XFree(data)


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open display")
    if sys.argv[1] == "list":
        pid = int(sys.argv[2])
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        utf8 = x11.XInternAtom(display, b"UTF8_STRING", 0)
        for i in range(count.value):
            window = children[i]
            if prop(display, window, b"_NET_WM_PID", 6, 32) != pid:  # 6: XA_CARDINAL
                continue
            attributes = WindowAttributes()
            x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
            if attributes.map_state != 2:  # IsViewable
                continue
            title = prop(display, window, b"_NET_WM_NAME", utf8, 8) or ""
            print(f"{window} {attributes.width}x{attributes.height} {title}")
    elif sys.argv[1] == "close":
        window = Window(int(sys.argv[2]))
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    elif sys.argv[1] in ("enter", "down", "alt"):
        window = Window(int(sys.argv[2]))
        if sys.argv[1] == "alt":
            keysym, state = x11.XStringToKeysym(sys.argv[3].encode()), 0x8  # Mod1Mask: Alt
        else:
            keysym, state = (0xFF0D if sys.argv[1] == "enter" else 0xFF54), 0  # XK_Return, XK_Down
        x11.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime: there is no window manager
        for kind, mask in ((2, 1), (3, 2)):  # KeyPress with KeyPressMask, KeyRelease with KeyReleaseMask
            event = XEvent()
            event.xkey.type = kind
            event.xkey.display = display
            event.xkey.window = window
            event.xkey.root = x11.XDefaultRootWindow(display)
            event.xkey.keycode = x11.XKeysymToKeycode(display, keysym)
            event.xkey.state = state
            event.xkey.same_screen = 1
            x11.XSendEvent(display, window, 1, mask, ctypes.byref(event))
        x11.XFlush(display)
    elif sys.argv[1] == "popups":
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        for i in range(count.value):
            attributes = WindowAttributes()
            x11.XGetWindowAttributes(display, children[i], ctypes.byref(attributes))
            if attributes.map_state == 2 and attributes.override_redirect:  # IsViewable
                print(f"{children[i]} {attributes.width}x{attributes.height}")
    elif sys.argv[1] in ("click", "rightclick"):
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        x11.XTranslateCoordinates(display, Window(int(sys.argv[2])), x11.XDefaultRootWindow(display), int(sys.argv[3]),
                                  int(sys.argv[4]), ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
        xtst.XTestFakeMotionEvent(display, -1, x.value, y.value, 0)
        button = 1 if sys.argv[1] == "click" else 3
        xtst.XTestFakeButtonEvent(display, button, 1, 0)
        xtst.XTestFakeButtonEvent(display, button, 0, 0)
        x11.XFlush(display)
    elif sys.argv[1] == "pixel":
        image = x11.XGetImage(display, Window(int(sys.argv[2])), int(sys.argv[3]), int(sys.argv[4]), 1, 1,
                              0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            sys.exit("no image")
        print(f"{x11.XGetPixel(image, 0, 0) & 0xFFFFFF:06x}")
        x11.XDestroyImage(image)
    elif sys.argv[1] == "colours":
        x, y, width, height = (int(value) for value in sys.argv[3:7])
        image = x11.XGetImage(display, Window(int(sys.argv[2])), x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            sys.exit("no image")
        counts = {}
        for row in range(height):
            for column in range(width):
                colour = x11.XGetPixel(image, column, row) & 0xFFFFFF
                counts[colour] = counts.get(colour, 0) + 1
        x11.XDestroyImage(image)
        print(" ".join(f"{colour:06x}" for colour, _ in sorted(counts.items(), key=lambda item: -item[1])))
    elif sys.argv[1] == "watch":
        watch(display, Window(int(sys.argv[2])), *(int(value) for value in sys.argv[3:7]))


main()
