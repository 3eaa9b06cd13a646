#include "commands/desktop_notice.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#ifdef DIARY98_WITH_MESSAGE_BOX
#include <SDL.h>
#endif

namespace {

constexpr char application_name[] = "diary98";
constexpr char icon_name[] = "diary98";
// A notification service that has not answered by then is not there.
constexpr int call_timeout_ms = 5000;

// Only a session bus the session made: without one, GIO would start a bus
// of its own through dbus-launch, which nothing would show or end.
bool session_bus_is_there()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

// A desktop notification: the Notify call of org.freedesktop.Notifications.
bool notify(const std::string& summary, const std::string& body)
{
    if (!session_bus_is_there()) return false;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* arguments = g_variant_new("(susssasa{sv}i)", application_name, 0u, icon_name,
                                        summary.c_str(), body.c_str(), nullptr, nullptr, -1);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", arguments, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_object_unref(bus);
    return reply != nullptr;
}

bool show_message_box(const std::string& summary, const std::string& body)
{
#ifdef DIARY98_WITH_MESSAGE_BOX
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, summary.c_str(), body.c_str(), nullptr) ==
           0;
#else
    (void)summary;
    (void)body;
    return false;
#endif
}

}  // namespace

bool standard_error_is_unseen() { return !isatty(STDERR_FILENO); }

bool tell_on_desktop(const std::string& summary, const std::string& body)
{
    return notify(summary, body) || show_message_box(summary, body);
}
