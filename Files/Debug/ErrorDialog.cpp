#include "Files/Debug/ErrorDialog.h"

#include <optional>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics/Window/Window.h"
#include "Platform/Timing.h"
#include "host/clipboard/Clipboard.h"
#include "host/dialog/ErrorDialog.h"
#include "host/os/DebugTrap.h"

namespace {

constexpr const char* kCaption = "Code Error";
constexpr int64_t kSettleMicroseconds = 100000;

bool g_breakOnError = false;

int Unanswered(bool canIgnore) { return canIgnore ? 0 : 1; }

}  // namespace

int ErrorDialog_Show(const ErrorForm& form) {
    if (g_breakOnError) HostOs_BreakIfTraced();
    if (!HostErrorDialog_CanShow()) return Unanswered(form.canIgnore);
    // Let the window settle (and keys held down arrive) before the box takes the input.
    Timing_Sleep(kSettleMicroseconds);
    Window_ProcessMessages();
    Timing_Sleep(kSettleMicroseconds);
    Window_ProcessMessages();

    // The box's own record: Clear empties it, and Copy then has nothing to copy.
    std::optional<std::string> record = form.text;
    for (;;) {
        const char* shown = record ? record->c_str() : " ";
        switch (HostErrorDialog_Ask(kCaption, shown, form.canIgnore)) {
            case kHostErrorAbort: return 1;
            case kHostErrorIgnore:
                if (form.canIgnore) return 0;
                break;
            case kHostErrorCopy:
                if (record) HostClipboard_SetText(record->c_str());
                break;
            case kHostErrorClear: record.reset(); break;
            default: return Unanswered(form.canIgnore);  // the box could not be shown
        }
    }
}

void ErrorDialog_SetBreakOnError(bool on) { g_breakOnError = on; }
bool ErrorDialog_BreakOnError() { return g_breakOnError; }

void ErrorDialog_Reset() { g_breakOnError = false; }
