// Where Asyncify keeps the program's stack while a wait is suspended: the
// page hands binaryen's asyncify_start_unwind this block (a two-word header,
// the next free byte and the end, then the room).
#include <cstdint>

namespace {
constexpr int asyncify_room = 256 * 1024;
struct AsyncifyData {
    uint32_t next;
    uint32_t end;
    unsigned char room[asyncify_room];
};
AsyncifyData data;
}  // namespace

extern "C" __attribute__((export_name("web_asyncify_data"))) void* web_asyncify_data()
{
    data.next = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.room));
    data.end = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.room + asyncify_room));
    return &data;
}
