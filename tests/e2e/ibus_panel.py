#!/usr/bin/python3
"""Stands in for the desktop's IBus panel: selects the user's engine when an
input context first takes the focus, as the panel does from the user's
settings, and writes down what IBus tells a panel to the file REPORT, one
line each:

    panel ready                    on the bus, serving as the panel
    engine NAME                    the engine now serving the focused context
    cursor X Y WIDTH HEIGHT        the cursor's box a program handed IBus
                                   (screen pixels), where the candidate
                                   window opens
    candidates SHOWN TEXT...       the candidate list, SHOWN 1 or 0
    mode SYMBOL                    the engine's input mode (あ, _A, ...)

    ibus_panel.py ENGINE REPORT     (the IBus bus from the environment)

It ends when the bus goes. It needs the system's python3, whose GObject
bindings know IBus.
"""
import os
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, IBus  # noqa: E402

WAIT_FOR_DAEMON_S = 20


def give_up():
    print(f"no IBus daemon after {WAIT_FOR_DAEMON_S} s", file=sys.stderr, flush=True)
    os._exit(1)


def connect(bus, loop):
    """Waits for the daemon, which writes its address when it is ready."""
    if bus.is_connected():
        return
    bus.connect("connected", lambda _bus: loop.quit())
    waiting = GLib.timeout_add_seconds(WAIT_FOR_DAEMON_S, give_up)
    loop.run()
    GLib.source_remove(waiting)


def main():
    engine = sys.argv[1]
    report = open(sys.argv[2], "w", encoding="utf-8")

    def say(*words):
        print(*words, file=report, flush=True)

    IBus.init()
    bus = IBus.Bus()
    loop = GLib.MainLoop()
    connect(bus, loop)
    bus.connect("disconnected", lambda _bus: loop.quit())
    panel = IBus.PanelService.new(bus.get_connection())
    chosen = False

    def focus_in(_panel, _context):
        nonlocal chosen
        if chosen:
            return
        chosen = True
        bus.set_global_engine(engine)
        current = bus.get_global_engine()
        say("engine", current.get_name() if current else "none")

    def lookup_table(_panel, table, visible):
        count = table.get_number_of_candidates()
        texts = [table.get_candidate(i).get_text() for i in range(count)]
        say("candidates", 1 if visible else 0, *texts)

    def property_changed(_panel, prop):
        if prop.get_key() == "InputMode" and prop.get_symbol():
            say("mode", prop.get_symbol().get_text())

    panel.connect("focus-in", focus_in)
    panel.connect("set-cursor-location", lambda _p, x, y, w, h: say("cursor", x, y, w, h))
    panel.connect("update-lookup-table", lookup_table)
    panel.connect("update-property", property_changed)
    bus.request_name(IBus.SERVICE_PANEL, IBus.BusNameFlag.REPLACE_EXISTING)
    say("panel ready")
    loop.run()


if __name__ == "__main__":
    main()
