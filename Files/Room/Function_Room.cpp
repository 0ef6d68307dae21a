// The room built-ins: requests to change room, the room order, and editing room templates at run
// time. Editing changes the template in the room table, never the running room: a change shows
// when the room next starts. A room or slot index that does not exist makes a built-in do nothing
// (or return its failure value) without a report, except where a message is given.
#include "Files/Room/Function_Room.h"

#include <algorithm>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Platform/Timing.h"

namespace {

// Gives the template for the room index in argument 0, or null when there is no such room. The
// setters test this before they fetch further arguments, so a bad room index also skips any error
// those arguments could raise.
CRoom* RoomArgument(const ScriptValue* args) { return Room_Data(VLGetInt32(args, 0)); }

// Slots 0..7, compared unsigned so that negative indices fail too.
bool SlotArgument(const ScriptValue* args, int i, int32_t* slot) {
    *slot = VLGetInt32(args, i);
    // The cast turns -1 into 4294967295, so a single comparison rejects both ends of the range.
    // The slot is written even when the check fails, so it may be used as an index only after a
    // true result.
    return static_cast<uint32_t>(*slot) < static_cast<uint32_t>(kRoomViewCount);
}

// This and the next three hand the request to the room flow and leave the result untouched.
void F_RoomGoto(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { Room_Goto(VLGetInt32(args, 0)); }
void F_RoomGotoNext(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Room_GotoNext(); }
void F_RoomGotoPrevious(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Room_GotoPrevious(); }
void F_RoomRestart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { Room_Restart(); }

void F_RoomNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t room = VLGetInt32(args, 0);
    // Room_Next is only asked when another room follows. The last room in the order and an unknown
    // index both give -1.
    Result_SetReal(result, Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1);
}

void F_RoomPrevious(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t room = VLGetInt32(args, 0);
    // The same at the other end of the order: the first room has none before it.
    Result_SetReal(result, Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1);
}

void F_RoomExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Room_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

// Also registered as room_get_name.
void F_RoomName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ScriptValue_SetString(&result, Room_GetName(VLGetInt32(args, 0)));
}

void F_RoomAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, Room_Add()); }

void F_RoomDuplicate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t source = VLGetInt32(args, 0);
    // An unknown source ends here, so no copy is added for it.
    if (!Room_Exists(source)) {
        Result_SetReal(result, -1);
        return;
    }
    int32_t added = Room_Duplicate(source);
    // The copy's view cameras must outlive the end of the room that is running now.
    if (CRoom* copy = Room_Data(added)) {
        for (const CRoomView& view : copy->views) {
            // -1 marks a view without a camera.
            if (view.cameraId == -1) continue;
            // A view may hold an id for which the manager has no camera, so the pointer is tested
            // before the mark is cleared.
            if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->roomCopy = 0;
        }
    }
    Result_SetReal(result, added);
}

void F_RoomAssign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Whether the two indices can be used is left to Room_Assign. Its false return is turned into
    // a report, where the setters below stay silent.
    if (!Room_Assign(VLGetInt32(args, 0), VLGetInt32(args, 1))) Error_Report("Error assigning a room.", false);
}

void F_RoomInstanceAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    // The position is read as floats here, while the tile adders read theirs as integers. Without
    // a room the later arguments are not fetched.
    Result_SetReal(result,
                   room ? room->AddInstanceRecord(VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetInt32(args, 3)) : -1);
}

// Placements stay: nothing in the template is removed.
void F_RoomInstanceClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Shared by the two tile adders: background, then room; -1 when either is missing.
void AddTileRecord(ScriptValue& result, const ScriptValue* args, float xscale, float yscale, uint32_t colour) {
    // Set before any check, so that both early returns leave -1 as the answer.
    Result_SetReal(result, -1);
    int32_t background = VLGetInt32(args, 1);
    int32_t width = 0, height = 0;
    // Only the return value matters: the size call serves as the test that the background exists,
    // and the width and height are not used further.
    if (!Background_Size(background, &width, &height)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    // Comes after the background check, so when both are missing the background is reported. A
    // missing room alone gives -1 without a message.
    CRoom* room = RoomArgument(args);
    if (!room) return;
    // The record takes its values in another order than the script gives them: arguments 6 and 7
    // come first, then the background, then 2 to 5, and 8 last. Mixing these up would still
    // compile, since they are all integers.
    int32_t id = room->AddTileRecord(VLGetInt32(args, 6), VLGetInt32(args, 7), background, VLGetInt32(args, 2),
                                     VLGetInt32(args, 3), VLGetInt32(args, 4), VLGetInt32(args, 5), VLGetInt32(args, 8),
                                     xscale, yscale, colour);
    Result_SetReal(result, id);
}

void F_RoomTileAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Neutral values: scale 1 both ways and a colour with all bits set, the same one
    // F_RoomTileAddExt builds for an alpha of 1.
    AddTileRecord(result, args, 1.0f, 1.0f, 0xFFFFFFFF);
}

void F_RoomTileAddExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    float alpha = VLGetFloat(args, 11);
    // The clamp must come before the conversion below, because turning a negative or NaN float
    // into an unsigned integer is undefined.
    alpha = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;  // NaN counts as 0
    // Alpha goes into the top byte above a white colour and is cut, not rounded: 0.5 * 255 = 127.5
    // gives 127, so the colour is 0x7FFFFFFF. With alpha between 0 and 1 the product stays within
    // 0 to 255 and fits the byte.
    uint32_t colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFF;
    AddTileRecord(result, args, VLGetFloat(args, 9), VLGetFloat(args, 10), colour);
}

void F_RoomTileClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->ClearTileRecords();
}

void F_RoomSetWidth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->width = VLGetInt32(args, 1);
}

void F_RoomSetHeight(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->height = VLGetInt32(args, 1);
}

void F_RoomSetCaption(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->caption = VLGetString(args, 1);
}

void F_RoomSetPersistent(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->persistent = VLGetBool(args, 1);
}

// Only the text: the creation code that runs stays the same.
void F_RoomSetCode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->creationCodeText = VLGetString(args, 1);
}

// Also registered as room_set_background_colour.
void F_RoomSetBackgroundColor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) {
        // The cast keeps the bits, so a script value of -1 is stored as 0xFFFFFFFF.
        room->colour = static_cast<uint32_t>(VLGetInt32(args, 1));
        room->showColour = VLGetBool(args, 2);
    }
}

void F_RoomSetBackground(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    int32_t slot = 0;
    // Room and slot are both checked before the first write, so a call with either one wrong
    // leaves the template unchanged.
    if (!room || !SlotArgument(args, 1, &slot)) return;
    CRoomBackground& background = room->backgrounds[slot];
    background.visible = VLGetBool(args, 2);
    background.foreground = VLGetBool(args, 3);
    background.index = VLGetInt32(args, 4);
    background.x = VLGetFloat(args, 5);
    background.y = VLGetFloat(args, 6);
    background.htiled = VLGetBool(args, 7);
    background.vtiled = VLGetBool(args, 8);
    background.hspeed = VLGetFloat(args, 9);
    background.vspeed = VLGetFloat(args, 10);
    background.alpha = VLGetFloat(args, 11);
    // The script cannot pass a scale here, so one left from the room data is reset to 1 with each
    // call.
    background.xscale = background.yscale = 1.0f;
}

void F_RoomSetView(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    int32_t slot = 0;
    if (!room || !SlotArgument(args, 1, &slot)) return;
    // Angle, surface and camera stay.
    CRoomView& view = room->views[slot];
    // The view's position and size are read as floats and can hold fractions. The port, borders
    // and speeds are integers.
    view.visible = VLGetBool(args, 2);
    view.viewX = VLGetFloat(args, 3);
    view.viewY = VLGetFloat(args, 4);
    view.viewWidth = VLGetFloat(args, 5);
    view.viewHeight = VLGetFloat(args, 6);
    view.portX = VLGetInt32(args, 7);
    view.portY = VLGetInt32(args, 8);
    view.portWidth = VLGetInt32(args, 9);
    view.portHeight = VLGetInt32(args, 10);
    view.borderX = VLGetInt32(args, 11);
    view.borderY = VLGetInt32(args, 12);
    view.speedX = VLGetInt32(args, 13);
    view.speedY = VLGetInt32(args, 14);
    view.followObject = VLGetInt32(args, 15);
}

void F_RoomSetViewEnabled(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CRoom* room = RoomArgument(args)) room->viewsEnabled = VLGetBool(args, 1);
}

void F_RoomSetViewport(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    int32_t slot = 0;
    if (!room || !SlotArgument(args, 1, &slot)) return;
    CRoomView& view = room->views[slot];
    // Writes the same fields as room_set_view does for visibility and port: arguments 3 to 6 here
    // match 7 to 10 there. The rest of the view stays as it was.
    view.visible = VLGetBool(args, 2);
    view.portX = VLGetInt32(args, 3);
    view.portY = VLGetInt32(args, 4);
    view.portWidth = VLGetInt32(args, 5);
    view.portHeight = VLGetInt32(args, 6);
}

void F_RoomGetViewport(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    int32_t slot = 0;
    // Cleared first, since both paths below build a new array in the result.
    ScriptValue_Clear(&result);
    if (!room || !SlotArgument(args, 1, &slot)) {
        // Failure also gives five values, so a script can index the answer without a check. It
        // looks like a hidden port of size zero.
        ScriptValue_MakeRealArray(&result, {0, 0, 0, 0, 0});
        return;
    }
    const CRoomView& view = room->views[slot];
    // The order is that of arguments 2 to 6 of room_set_viewport, so the values can be handed back
    // as they are.
    ScriptValue_MakeRealArray(&result, {view.visible ? 1.0 : 0.0, double(view.portX), double(view.portY),
                                        double(view.portWidth), double(view.portHeight)});
}

void F_RoomSetCamera(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    int32_t slot = 0;
    // The id is stored without asking the camera manager for it. -1 leaves the view without a
    // camera, as F_RoomDuplicate reads it.
    if (room && SlotArgument(args, 1, &slot)) room->views[slot].cameraId = VLGetInt32(args, 2);
}

void F_RoomGetCamera(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CRoom* room = RoomArgument(args);
    int32_t slot = 0;
    // The slot is only used after SlotArgument has filled it, thanks to the order of the && test.
    // -1 can mean a bad room, a bad slot or a view without a camera.
    Result_SetReal(result, room && SlotArgument(args, 1, &slot) ? room->views[slot].cameraId : -1);
}

void F_Sleep(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Milliseconds to microseconds in 32-bit arithmetic (wrapping as the original count did); the
    // wait itself is cut to three seconds and a negative count returns at once.
    uint32_t wrapped = static_cast<uint32_t>(VLGetInt32(args, 0)) * 1000u;
    // The product wraps in unsigned arithmetic, where overflow is defined, and is then read as
    // signed. 3000000 ms gives 3000000000, which turns into -1294967296 and so returns at once. Up
    // to 2147483 ms the product still fits.
    Timing_Sleep(static_cast<int64_t>(static_cast<int32_t>(wrapped)));
}

// Both transition built-ins answer -1 whatever they are given. That holds for transition_exists
// too, which does not answer 0 as room_exists does.
void F_TransitionDefine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, -1); }
void F_TransitionExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, -1); }

}  // namespace

// Each row holds the script name, the function and its argument count. The functions ignore the
// count they are called with, so the number here must cover the highest index they fetch:
// room_goto reads index 0 and has 1.
constexpr BuiltinRow kRoomFlowBuiltins[] = {
    {"room_goto", F_RoomGoto, 1},          {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0}, {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},          {"room_restart", F_RoomRestart, 0},
};
const BuiltinTable RoomFlow_Builtins = kRoomFlowBuiltins;

constexpr BuiltinRow kRoomTransitionBuiltins[] = {
    {"transition_define", F_TransitionDefine, 2},
    {"transition_exists", F_TransitionExists, 1},
    {"sleep", F_Sleep, 1},
};
const BuiltinTable RoomTransition_Builtins = kRoomTransitionBuiltins;

// room_set_background fetches up to index 11, hence 12. A function listed under two names must
// have the same count in both rows.
constexpr BuiltinRow kRoomBuiltins[] = {
    {"room_name", F_RoomName, 1},
    {"room_exists", F_RoomExists, 1},
    {"room_get_name", F_RoomName, 1},
    {"room_set_width", F_RoomSetWidth, 2},
    {"room_set_height", F_RoomSetHeight, 2},
    {"room_set_caption", F_RoomSetCaption, 2},
    {"room_set_persistent", F_RoomSetPersistent, 2},
    {"room_set_code", F_RoomSetCode, 2},
    {"room_set_background_color", F_RoomSetBackgroundColor, 3},
    {"room_set_background_colour", F_RoomSetBackgroundColor, 3},
    {"room_set_background", F_RoomSetBackground, 12},
};
const BuiltinTable Room_Builtins = kRoomBuiltins;

// F_RoomSetView fetches up to index 15, the object to follow, hence 16.
constexpr BuiltinRow kRoomLegacyViewBuiltins[] = {
    {"room_set_view", F_RoomSetView, 16},
};
const BuiltinTable Room_LegacyViewBuiltins = kRoomLegacyViewBuiltins;

constexpr BuiltinRow kRoomViewportBuiltins[] = {
    {"room_set_viewport", F_RoomSetViewport, 7},
    {"room_get_viewport", F_RoomGetViewport, 2},
};
const BuiltinTable Room_ViewportBuiltins = kRoomViewportBuiltins;

// The two tile adders share AddTileRecord, which reads up to index 8, hence 9. The extended one
// adds two scales and the alpha at 9 to 11, hence 12.
constexpr BuiltinRow kRoomEditBuiltins[] = {
    {"room_set_view_enabled", F_RoomSetViewEnabled, 2},
    {"room_add", F_RoomAdd, 0},
    {"room_duplicate", F_RoomDuplicate, 1},
    {"room_assign", F_RoomAssign, 2},
    {"room_instance_add", F_RoomInstanceAdd, 4},
    {"room_instance_clear", F_RoomInstanceClear, 1},
    {"room_tile_add", F_RoomTileAdd, 9},
    {"room_tile_add_ext", F_RoomTileAddExt, 12},
    {"room_tile_clear", F_RoomTileClear, 1},
};
const BuiltinTable Room_EditBuiltins = kRoomEditBuiltins;

// The getter stops at the slot, index 1, while the setter also reads the camera id at index 2.
constexpr BuiltinRow kRoomCameraBuiltins[] = {
    {"room_get_camera", F_RoomGetCamera, 2},
    {"room_set_camera", F_RoomSetCamera, 3},
};
const BuiltinTable Room_CameraBuiltins = kRoomCameraBuiltins;
