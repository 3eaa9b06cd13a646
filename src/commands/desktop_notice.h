// What a command started from the desktop's menu says when it fails: such
// a process has no terminal, and its standard error goes to a log nobody
// reads. The desktop's notifications (the org.freedesktop.Notifications
// service on the session's D-Bus) show it where the user looks; a desktop
// without that service (a bare window manager) gets a message box on the
// display instead, which waits for its OK.
#pragma once

#include <string>

// Whether nobody sees standard error: it is no terminal.
bool standard_error_is_unseen();

// Shows summary and body on the desktop, as a notification or else as a
// message box; false when there is neither (no session bus, no display).
bool tell_on_desktop(const std::string& summary, const std::string& body);
