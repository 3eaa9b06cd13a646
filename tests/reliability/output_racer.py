# Another user of a shared folder: each time a file whose name starts with
# PREFIX appears there, it puts a link to VICTIM in its place, as soon as
# the kernel tells of the new name (inotify). Each name it took is written
# to LOG, which first gets "ready" once the folder is watched.
#   python3 output_racer.py FOLDER PREFIX VICTIM LOG
import ctypes
import os
import struct
import sys

folder, prefix, victim, log_path = sys.argv[1:5]
IN_CREATE = 0x100
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init1(0)
if watch < 0 or libc.inotify_add_watch(watch, folder.encode(), IN_CREATE) < 0:
    sys.exit("output_racer: cannot watch " + folder)
taken = set()
with open(log_path, "a", buffering=1) as log:
    log.write("ready\n")
    while True:
        events = os.read(watch, 65536)
        at = 0
        while at < len(events):
            _, _, _, length = struct.unpack_from("iIII", events, at)
            name = events[at + 16 : at + 16 + length].rstrip(b"\0").decode()
            at += 16 + length
            if not name.startswith(prefix) or name in taken:
                continue
            path = os.path.join(folder, name)
            try:
                os.unlink(path)
                os.symlink(victim, path)
            except OSError:
                continue
            taken.add(name)
            log.write(name + "\n")
