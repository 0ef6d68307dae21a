/*
 * Each script call comes through the table of rows to one of two stubs, which ignore their
 * arguments and write a fixed real: 0 for a push, after a line on the console, and -1 for the
 * rest. The frame hook does nothing.
 */
#include "Files/OS/Push.h"

#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/BuiltinResult.h"

namespace {

struct PendingNotification {
    std::string title, message, data;
    double fireTime = 0;
};
// Owned records; the table's own storage outlives the records.
std::vector<std::unique_ptr<PendingNotification>> g_pending;

void F_PushLocalNotification(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    DebugConsole->Output("Push notification functionality not supported on this platform\n");
    Result_SetReal(result, 0);
}

void F_PushUnsupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, -1); }

constexpr BuiltinRow kPushBuiltins[] = {
    {"push_local_notification", F_PushLocalNotification, 4},
    {"push_get_first_local_notification", F_PushUnsupported, 1},
    {"push_get_next_local_notification", F_PushUnsupported, 1},
    {"push_cancel_local_notification", F_PushUnsupported, 1},
    {"push_get_application_badge_number", F_PushUnsupported, 0},
    {"push_set_application_badge_number", F_PushUnsupported, 1},
};

}  // namespace

const BuiltinTable Push_Builtins = kPushBuiltins;

void Push_ProcessNotifications() {}

void Push_FreeNotifications() {
    // Only the records are freed; the vector keeps its now null slots. Push_PendingCount skips
    // null slots, so it gives 0 afterwards, and a second call changes nothing.
    for (auto& slot : g_pending) slot.reset();
}

int32_t Push_PendingCount() {
    int32_t count = 0;
    for (const auto& slot : g_pending) count += slot != nullptr;
    return count;
}
