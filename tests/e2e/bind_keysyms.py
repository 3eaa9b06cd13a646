#!/usr/bin/env python3
"""Gives every character of a text a key code of its own in the X server's
keyboard map, on key codes that have none, and leaves them there.

xdotool types a character missing from the map by binding it to a spare key
code for the one keystroke and unbinding it straight after. A client that
fetches the map late (it is read lazily after the change notice) then finds
the key code empty and the character is lost. With the characters bound
beforehand, xdotool finds them in the map and changes nothing.

    bind_keysyms.py TEXT            (DISPLAY from the environment)
"""
import ctypes
import ctypes.util
import sys

NO_SYMBOL = 0


def keysym_of(character):
    code = ord(character)
    return code if code < 0x100 else 0x01000000 + code


def main():
    xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_int)]
    xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int)]
    xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")

    low, high = ctypes.c_int(), ctypes.c_int()
    xlib.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    per_code = ctypes.c_int()
    table = xlib.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per_code))
    width = per_code.value
    bound = set()
    free = []
    for i in range(count):
        syms = [table[i * width + j] for j in range(width)]
        bound.update(s for s in syms if s != NO_SYMBOL)
        if all(s == NO_SYMBOL for s in syms):
            free.append(low.value + i)
    xlib.XFree(table)

    wanted = []
    for character in sys.argv[1]:
        keysym = keysym_of(character)
        if keysym not in bound and keysym not in wanted:
            wanted.append(keysym)
    if len(wanted) > len(free):
        sys.exit(f"{len(wanted)} characters to bind, {len(free)} free key codes")
    for keycode, keysym in zip(free, wanted):
        syms = (ctypes.c_ulong * 2)(keysym, keysym)
        xlib.XChangeKeyboardMapping(display, keycode, 2, syms, 1)
    xlib.XSync(display, 0)


if __name__ == "__main__":
    main()
