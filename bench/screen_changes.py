"""Watches a rectangle of a window on the X screen and reports when its pixels change.

Usage: screen_changes.py WINDOW X Y WIDTH HEIGHT

Raises the window (there is no window manager under Xvfb), prints "ready" once the rectangle has kept
the same pixels for a fifth of a second, then reads it again and again until standard input closes,
printing the wall-clock time in ms of every change as it sees it, one per line. Only libX11 through
ctypes.
"""
import ctypes
import ctypes.util
import select
import sys
import time
import zlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
libc = ctypes.CDLL(None)
Window = ctypes.c_ulong


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XRaiseWindow.argtypes = [ctypes.c_void_p, Window]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]

STABLE_MS = 200


def main():
    window, x, y, width, height = (int(value) for value in sys.argv[1:6])
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open display")
    x11.XRaiseWindow(display, Window(window))
    x11.XSync(display, 0)

    def pixels():
        image = x11.XGetImage(display, Window(window), x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            sys.exit("cannot read the window")
        digest = zlib.crc32(ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height))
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


main()
