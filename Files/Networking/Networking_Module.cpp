/*
 * Ties the networking area into its module record: Install applies the start options, and the
 * record also carries the reset and the hook slots.
 */
#include "Files/Base/AreaModule.h"
#include "Files/Base/StartOptions.h"
#include "Files/Base/RunHooks.h"
#include "Files/Networking/Http.h"
#include "Files/Networking/NetTable.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Networking/Networking_Module.h"

namespace {

void Install(const StartOptions& options) {
    Network_InstallServices(options.networkDebug);
    // Zero or a negative number keeps the limit already set.
    if (options.httpTimeLimitSeconds > 0) g_HttpLimits.timeLimitSeconds = options.httpTimeLimitSeconds;
}

const HookSlot kHooks[] = {
    AREA_HOOK(g_SpriteHost.httpGet),
    AREA_HOOK(g_SpriteHost.httpReportErrors),
};

}  // namespace

const AreaModule Networking_Module = {"Networking", {}, Install, Networking_Reset, kHooks};
