/*
 * Implements the drag-and-drop actions as built-ins: a table pairs each action name with a small
 * handler that reads its arguments, applies the shared relative flag where the action supports it,
 * and hands the work to the motion, instance, drawing, particle, sound or room code. The flag is
 * set by action_set_relative and stays in force for later actions until that action runs again.
 * Question actions write a result value, while most others leave the result untouched. The
 * particle actions also share one record of a system, particle types and emitters, which is filled
 * on first use and put back to its defaults by the two functions at the end.
 */
#include "Files/Function/Function_Action.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueText.h"
#include "Files/Dialog/Dialog.h"
#include "Files/File/LoadSave.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/IO_Input.h"
#include "Files/Motion/CollisionQueries.h"
#include "Files/Motion/MotionCommands.h"
#include "Files/Motion/Motion_Plan.h"
#include "Files/OS/OS_Url.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Option/Options.h"
#include "Files/Particle/Effects.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Path/Path_Follow.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/File/LoadedGame.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/CD_Audio.h"
#include "Files/Sound/LegacySound.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_Random.h"
#include "Files/Support/Support_Various.h"
#include "Platform/Timing.h"

// State kept between particle actions: the index of one particle system, plus a type and an
// emitter index per slot. A negative type or emitter entry means the slot holds none, and system
// -1 means no system has been made.
ActionParticles g_ActionParticles;

namespace {

using Args = ScriptValue*;

// Gives each handler the signature that the table rows need. Handlers index args without looking
// at argc, so the caller must supply at least as many values as the number in the action's row.
// self can be null, which is why most handlers that change the instance test it first.
#define ACTION(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args)
// For handlers that read no arguments. The casts only silence warnings about unused parameters, so
// a handler may still use self after this line.
#define UNUSED_ACTION_ARGS (void)result, (void)self, (void)other, (void)argc, (void)args

// Numbers passed with EVENT_OTHER when lives or health drop to zero or below; see A_SetLife and
// A_SetHealth.
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;
constexpr uint32_t kWhite = 0xFFFFFF;

// The flag is global and no handler clears it after use, so an action sees whatever the last
// action_set_relative left behind.
bool Relative() { return g_ArgumentRelative; }
float F(Args args, int i) { return VLGetFloat(args, i); }
double R(Args args, int i) { return VLGetReal(args, i); }
int32_t I(Args args, int i) { return VLGetInt32(args, i); }

// A coordinate pair, moved by the self instance's position while the relative flag is set.
struct Point {
    float x, y;
};
// Reads the pair at args[i] and args[i + 1]. With the flag set and the instance at (100, 50), the
// arguments (10, 20) give (110, 70). Without an instance the pair stays absolute even while the
// flag is set.
Point At(CInstance* self, Args args, int i) {
    Point p{F(args, i), F(args, i + 1)};
    if (Relative() && self) {
        p.x += self->x;
        p.y += self->y;
    }
    return p;
}
// A value, plus the current one while the relative flag is set.
template <typename T>
T Rel(T value, T current) {
    // Both parameters deduce the same T, so value and current must have exactly the same type: a
    // float speed needs F, an integer score needs I, a double health needs R. With the flag set,
    // value 5 and current 3 give 8.
    return Relative() ? value + current : value;
}

// The text form of a value; '#' becomes a line break where the model reads it so.
std::string TextOf(const ScriptValue& value, bool hashBreaks) {
    // Works for any kind of value, since the value is turned into text first. A_DrawVariable
    // passes false for hashBreaks so that a '#' inside the value is shown as it is.
    TextBuffer buffer(16);
    ScriptValue_AppendText(buffer, value);
    // The conversion edits the characters in place, so it needs a buffer that really holds
    // storage.
    if (hashBreaks && buffer.base) Text_ConvertHashNewlines(buffer.base, Game_IsNewerModel());
    return buffer.Text();
}
std::string HashText(const char* text) {
    // Converts a copy, so the text owned by the argument stays unchanged. Null is treated as an
    // empty text.
    std::string copy = text ? text : "";
    if (!copy.empty()) Text_ConvertHashNewlines(copy.data(), Game_IsNewerModel());
    return copy.c_str();  // the conversion may shorten the text
}

// Comparisons of the score, lives and health questions: 1 less, 2 greater, others equal.
bool Compare(double current, double value, int32_t operation) {
    // Operations other than 1 and 2 test for exact equality, without the epsilon that A_IfVariable
    // uses.
    if (operation == 1) return current < value;
    if (operation == 2) return current > value;
    return current == value;
}

// ---- motion ------------------------------------------------------------------------------------

// The direction grid: bottom row left to right, middle row, top row; cell 4 stops.
constexpr float kGridDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};

// Picks one of the marked directions at random. The first argument is a text of nine cells in the
// order of kGridDirections, where '1' marks an allowed direction: "000000011" allows cells 7 and
// 8, so the instance goes to 90 or 45 degrees with equal chance. The second argument is the speed.
ACTION(A_Move) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const char* cells = args[0].Kind() == VALUE_STRING ? VLGetString(args, 0) : nullptr;
    // The length must be exactly nine, because the drawn cell indexes both this text and
    // kGridDirections. A value that is not a string is reported in the same way.
    if (!cells || std::string(cells).size() != 9) {
        Error_Report("Wrong argument to action_move().", false);
        return;
    }
    // Without a marked cell the loop below would never end. The return comes before the speed is
    // touched, so the instance keeps its motion.
    if (std::string(cells).find('1') == std::string::npos) return;
    self->SetSpeed(Rel(F(args, 1), self->speed));
    int32_t cell;
    // Draws again until it hits a marked cell, which gives each marked cell the same chance.
    do {
        cell = static_cast<int32_t>(Random_IRandom(9));
    } while (cells[cell] != '1');
    // Cell 4 is the centre and means stop. It overrides the speed set above, also when that speed
    // was relative.
    if (cell == 4) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(kGridDirections[cell]);
    }
}

// With the flag set, the arguments are one motion that AddMotion combines with the current one;
// the numbers are not added to direction and speed separately. Otherwise they replace direction
// and speed.
ACTION(A_SetMotion) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    if (Relative()) {
        self->AddMotion(F(args, 0), F(args, 1));
    } else {
        self->SetDirection(F(args, 0));
        self->SetSpeed(F(args, 1));
    }
}
// Only the target point follows the relative flag; the speed argument is used as given.
ACTION(A_MovePoint) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const Point p = At(self, args, 0);
    Motion_TowardsPoint(self, p.x, p.y, F(args, 2));
}
ACTION(A_SetHspeed) {
    (void)result, (void)other, (void)argc;
    if (self) self->SetHspeed(Rel(F(args, 0), self->hspeed));
}
ACTION(A_SetVspeed) {
    (void)result, (void)other, (void)argc;
    if (self) self->SetVspeed(Rel(F(args, 0), self->vspeed));
}
// The flag applies to the direction as well as to the strength: starting from direction 0, a
// relative 90 applied twice gives 180.
ACTION(A_SetGravity) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    self->gravityDirection = Rel(F(args, 0), self->gravityDirection);
    self->gravity = Rel(F(args, 1), self->gravity);
}
ACTION(A_SetFriction) {
    (void)result, (void)other, (void)argc;
    if (self) self->friction = Rel(F(args, 0), self->friction);
}
ACTION(A_ReverseX) {
    UNUSED_ACTION_ARGS;
    if (self) self->SetHspeed(-self->hspeed);
}
ACTION(A_ReverseY) {
    UNUSED_ACTION_ARGS;
    if (self) self->SetVspeed(-self->vspeed);
}
ACTION(A_MoveTo) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const Point p = At(self, args, 0);
    self->SetPosition(p.x, p.y);
}
ACTION(A_MoveStart) {
    UNUSED_ACTION_ARGS;
    if (self) self->SetPosition(self->xstart, self->ystart);
}

// A draw over a range; a range of width 0 takes its low end.
int32_t RandomIn(int32_t low, int32_t high) {
    // An inverted range also gives its low end, so Random_IRandom is not asked for a zero or
    // negative range. A_MoveRandom gets such a range when the bounding box is wider or higher than
    // the room.
    return high > low ? low + static_cast<int32_t>(Random_IRandom(high - low)) : low;
}

// Tries up to 99 random positions and takes the first free one. If none is free, the instance
// stays where it is and nothing is reported.
ACTION(A_MoveRandom) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const int32_t hsnap = I(args, 0), vsnap = I(args, 1);
    int32_t width = 0, height = 0;
    Motion_RoomSize(&width, &height);
    int32_t xLow = 0, xHigh = width, yLow = 0, yHigh = height;
    // With a sprite or mask the range is narrowed so that the bounding box fits in the room. If
    // the box reaches 16 pixels to each side of the origin and the room is 640 wide, xLow is 16
    // and xHigh is 640 - 16 = 624. Without either, the whole room is the range.
    if (Sprite_Exists(self->spriteIndex) || Sprite_Exists(self->maskIndex)) {
        // The box edges are used as offsets from x and y, so a stale box has to be recomputed
        // before they are read.
        if (self->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(self, true);
        xLow = static_cast<int32_t>(std::lround(self->x - self->bboxLeft));
        xHigh = static_cast<int32_t>(std::lround(width + self->x - self->bboxRight));
        yLow = static_cast<int32_t>(std::lround(self->y - self->bboxTop));
        yHigh = static_cast<int32_t>(std::lround(height + self->y - self->bboxBottom));
    }
    for (int tries = 0; tries < 99; ++tries) {
        float x = static_cast<float>(RandomIn(xLow, xHigh));
        float y = static_cast<float>(RandomIn(yLow, yHigh));
        // Rounds down to a multiple of the grid: with hsnap 32, x 100 becomes 96. A snap of 0 or
        // less leaves that axis alone. This happens before the test below, so the position tested
        // is the one used.
        if (hsnap > 0) x = static_cast<float>(hsnap * std::floor(x / hsnap));
        if (vsnap > 0) y = static_cast<float>(vsnap * std::floor(y / vsnap));
        if (Place_Free(self, x, y)) {
            self->SetPosition(x, y);
            return;
        }
    }
}

ACTION(A_Snap) {
    (void)result, (void)other, (void)argc;
    if (self) Motion_Snap(self, F(args, 0), F(args, 1));
}
// Argument 0 sets the first of the two flags, 1 the second and 2 both. Other values set neither.
ACTION(A_Wrap) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const int32_t direction = I(args, 0);
    Motion_Wrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}
ACTION(A_MoveContact) {
    (void)result, (void)other, (void)argc;
    if (self) Motion_Contact(self, F(args, 0), F(args, 1), VLGetBool(args, 2));
}
ACTION(A_Bounce) {
    (void)result, (void)other, (void)argc;
    if (self) Motion_Bounce(self, VLGetBool(args, 0), VLGetBool(args, 1));
}
// The arguments come in another order than Instance_StartPath takes them: the third goes last, and
// the fourth is inverted on the way.
ACTION(A_Path) {
    (void)result, (void)other, (void)argc;
    if (self) Instance_StartPath(self, I(args, 0), F(args, 1), 1.0f, 0.0f, !VLGetBool(args, 3), I(args, 2));
}
// Ends the path through the same call that starts one, with -1 as the path index.
ACTION(A_PathEnd) {
    UNUSED_ACTION_ARGS;
    if (self) Instance_StartPath(self, -1, 0.0f, 1.0f, 0.0f, false, 0);
}
ACTION(A_PathPosition) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    // An instance without a path record counts as being at position 0.
    const float current = self->path ? self->path->position : 0.0f;
    float position = Rel(F(args, 0), current);
    // Clamped after the relative sum, so 0.8 plus a relative 0.5 gives 1.
    position = position < 0 ? 0 : (position > 1 ? 1 : position);
    Instance_SetPathPosition(self, position);
}
ACTION(A_PathSpeed) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    // The record is used without a null test, so this relies on Instance_PathRecord giving one
    // even where self->path is still null.
    InstancePath* record = Instance_PathRecord(self);
    record->speed = Rel(F(args, 0), record->speed);
}
// One handler for both planned steps; the template argument picks Motion_LinearStep or
// Motion_PotentialStep. The goal follows the relative flag, the step size does not. The bool that
// Step returns is dropped, so the action gives no result.
template <bool (*Step)(CInstance*, float, float, float, int32_t, bool)>
ACTION(A_PlannedStep) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const Point p = At(self, args, 0);
    Step(self, p.x, p.y, F(args, 2), TARGET_ALL, I(args, 3) > 0);
}
// For action names that are accepted but have no effect here, such as action_path_old. The result
// stays as the caller set it.
ACTION(A_Nothing) { UNUSED_ACTION_ARGS; }

// ---- instances ---------------------------------------------------------------------------------

bool ObjectMissing(int32_t object) {
    // Returns true after reporting, so that the caller can leave at once. The message is a
    // temporary that lives until Error_Report returns, which keeps the c_str pointer valid during
    // the call.
    if (Object_Exists(object)) return false;
    Error_Report(("Creating instance for non-existing object: " + std::to_string(object)).c_str(), false);
    return true;
}

ACTION(A_CreateObject) {
    (void)result, (void)other, (void)argc;
    const int32_t object = I(args, 0);
    const Point p = At(self, args, 1);
    Instance_Create(object, p.x, p.y);
}
// Does the steps of a creation itself instead of calling Instance_Create, because the motion has
// to be in place before the creation events run.
ACTION(A_CreateObjectMotion) {
    (void)result, (void)other, (void)argc;
    const int32_t object = I(args, 0);
    const Point p = At(self, args, 1);
    const float speed = F(args, 3), direction = F(args, 4);
    if (ObjectMissing(object)) return;
    CRoom* room = Room_Current();
    // Without a current room nothing is made, and the action ends quietly.
    CInstance* made = room ? room->CreateInstance(p.x, p.y, object) : nullptr;
    if (!made) return;
    // Set before the events below, so that the new instance's creation code can read this motion
    // and also replace it.
    made->SetSpeed(speed);
    made->SetDirection(direction);
    // The new instance is both self and other in its own events. The flag that marks it as created
    // is set only after both have run.
    Instance_PerformEvent(made, made, EVENT_PRECREATE, 0);
    Instance_PerformEvent(made, made, EVENT_CREATE, 0);
    made->instanceFlags |= INSTANCE_CREATED;
}
// Creates one of up to four objects. Entries that do not exist are skipped: with 3, -1, -1, 5 and
// only 3 and 5 existing, each of the two is equally likely. An object listed twice gets twice the
// chance.
ACTION(A_CreateObjectRandom) {
    (void)result, (void)other, (void)argc;
    int32_t objects[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        objects[i] = I(args, i);
        any = any || Object_Exists(objects[i]);
    }
    const Point p = At(self, args, 4);
    // If none of the four exists, the loop below could not end.
    if (!any) return;
    int32_t chosen;
    do {
        chosen = objects[Random_IRandom(4)];
    } while (!Object_Exists(chosen));
    Instance_Create(chosen, p.x, p.y);
}
ACTION(A_ChangeObject) {
    (void)result, (void)other, (void)argc;
    if (self) Instance_Change(self, I(args, 0), VLGetBool(args, 1));
}
ACTION(A_KillObject) {
    UNUSED_ACTION_ARGS;
    Instance_Destroy(self);
}
ACTION(A_KillPosition) {
    (void)result, (void)other, (void)argc;
    const Point p = At(self, args, 0);
    Instance_DestroyAtPosition(p.x, p.y);
}
ACTION(A_SetAlarm) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    int32_t steps = I(args, 0);
    const int32_t alarm = I(args, 1);
    // Steps are added only to an alarm that is not negative. With the alarm at -1, a relative 30
    // gives 30 and not 29; with 10 steps left it gives 40.
    if (Relative()) {
        const int32_t current = self->GetAlarm(alarm);
        if (current >= 0) steps += current;
    }
    self->SetAlarm(alarm, steps);
}
ACTION(A_SpriteSet) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const int32_t sprite = I(args, 0), subimage = I(args, 1);
    const float speed = F(args, 2);
    Instance_SetSprite(self, sprite);
    // A negative subimage keeps the image index. The assignment follows Instance_SetSprite, so a
    // requested subimage holds whatever that call does to the index.
    if (subimage >= 0) self->imageIndex = static_cast<float>(subimage);
    self->imageSpeed = speed;
}
ACTION(A_SetSprite) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const int32_t sprite = I(args, 0);
    const float scale = F(args, 1);
    Instance_SetSprite(self, sprite);
    // A scale of 0 or less means that the current scale is kept.
    if (scale > 0) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}
ACTION(A_SpriteTransform) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    float xscale = F(args, 0), yscale = F(args, 1);
    const float angle = F(args, 2);
    const int32_t mirror = I(args, 3);
    // Mirror 1 negates the x scale, 2 the y scale and 3 both; other values change nothing. Scales
    // 2 and 1 with mirror 3 become -2 and -1.
    if (mirror == 1 || mirror == 3) xscale = -xscale;
    if (mirror == 2 || mirror == 3) yscale = -yscale;
    self->SetImageXScale(xscale);
    self->SetImageYScale(yscale);
    self->SetImageAngle(angle);
}
ACTION(A_SpriteColour) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    // Keeps the low 24 bits only, so 0xFF102030 is stored as 0x102030.
    self->SetImageBlend(VLGetUint32(args, 0) & 0xFFFFFFu);
    self->SetImageAlpha(F(args, 1));
}
ACTION(A_Inherited) {
    UNUSED_ACTION_ARGS;
    ZSL_event_inherited(self, other);
}
// Runs a script with the five values after the script index as its arguments and hands back what
// the script returns. The global argument count and error flag are saved around the run, because
// the calling code may still depend on them.
ACTION(A_ExecuteScript) {
    (void)argc;
    const int32_t script = I(args, 0);
    if (!Script_Exists(script)) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // The script works on these copies, so assigning to an argument does not replace the caller's
    // value. Each copy is freed at the end while the caller still frees its own args, so the
    // assignment has to give each side its own hold on shared contents.
    ScriptValue copies[5];
    for (int i = 0; i < 5; ++i) copies[i] = args[i + 1];
    // Starts as 0, so there is a defined value to return even if the script stores none.
    ScriptValue local = ScriptValue::Real(0);
    ScriptArgumentRow row{5, copies};
    const int32_t savedCount = g_CurrentArgumentCount;
    const bool savedSeen = g_ErrorSeen;
    // Cleared so that the test after the run sees only an error raised by this script, not an
    // earlier one.
    g_ErrorSeen = false;
    Script_Run(script, self, other, 5, &local, &row);
    // The nested run can change the global count, and the code that called this action needs its
    // own back.
    g_CurrentArgumentCount = savedCount;
    if (g_ErrorSeen) Error_Report(g_LastError.c_str(), false);
    // An error seen before the run stays recorded, and one raised by the script is added to it.
    g_ErrorSeen = savedSeen || g_ErrorSeen;
    // The result takes its value before local is freed; the other order would read a released
    // value.
    result = local;
    ScriptValue_Free(&local);
    for (ScriptValue& copy : copies) ScriptValue_Free(&copy);
}

// ---- questions ---------------------------------------------------------------------------------

ACTION(A_If) {
    (void)self, (void)other, (void)argc;
    // Passes the value through as it is, without turning it into a boolean, so the caller decides
    // what counts as true.
    result = args[0];
}
ACTION(A_IfVariable) {
    (void)self, (void)other, (void)argc;
    // The sign of comparison tells the order of the two values, with g_MathEpsilon as tolerance.
    // Codes 1 to 4 ask for less, greater, at most and at least, and others for equal: 5 against 3
    // gives true for codes 2 and 4.
    const int comparison = ScriptValue_Compare(args[0], args[1], g_MathEpsilon, 0);
    bool truth;
    switch (I(args, 2)) {
        case 1: truth = comparison < 0; break;
        case 2: truth = comparison > 0; break;
        case 3: truth = comparison <= 0; break;
        case 4: truth = comparison >= 0; break;
        default: truth = comparison == 0; break;
    }
    Result_SetBool(result, truth);
}
// Shared by A_IfEmpty and A_IfCollision, which return opposite answers. A third argument above 0
// selects Place_Empty with TARGET_ALL, otherwise Place_Free decides. Without an instance the place
// counts as empty, so the first answers true and the second false.
bool PlaceIsEmpty(CInstance* self, Args args) {
    const Point p = At(self, args, 0);
    if (!self) return true;
    return I(args, 2) > 0 ? Place_Empty(self, p.x, p.y, TARGET_ALL) : Place_Free(self, p.x, p.y);
}
ACTION(A_IfEmpty) {
    (void)other, (void)argc;
    Result_SetBool(result, PlaceIsEmpty(self, args));
}
ACTION(A_IfCollision) {
    (void)other, (void)argc;
    Result_SetBool(result, !PlaceIsEmpty(self, args));
}
ACTION(A_IfObject) {
    (void)other, (void)argc;
    const int32_t object = I(args, 0);
    const Point p = At(self, args, 1);
    // Without an instance the answer is false, and Place_Meeting is not called.
    Result_SetBool(result, self && Place_Meeting(self, object, p.x, p.y));
}
ACTION(A_IfNumber) {
    (void)self, (void)other, (void)argc;
    const int32_t count = Instance_Number(I(args, 0));
    const int32_t number = I(args, 1);
    // The number of instances stands on the left: 3 instances against the number 5 is true for
    // operation 1 (less).
    Result_SetBool(result, Compare(count, number, I(args, 2)));
}
// Compares with the nearest multiple and allows a deviation below 0.001, because positions are
// floats that rarely hit a multiple exactly. With snap 32, 63.9995 is 0.0005 away from 64 and
// counts as aligned, while 65 does not. A snap of 0 or less ignores that axis.
bool Aligned(float coordinate, int32_t snap) {
    if (snap <= 0) return true;
    const double multiple = std::round(static_cast<double>(coordinate) / snap);
    return std::fabs(coordinate - multiple * snap) < 0.001;
}
ACTION(A_IfAligned) {
    (void)other, (void)argc;
    const int32_t hsnap = I(args, 0), vsnap = I(args, 1);
    Result_SetBool(result, self && Aligned(self->x, hsnap) && Aligned(self->y, vsnap));
}
ACTION(A_IfDice) {
    (void)self, (void)other, (void)argc;
    const double sides = R(args, 0);
    // One side or fewer always succeeds, which also keeps zero and negative limits away from the
    // draw below.
    if (sides <= 1) {
        Result_SetBool(result, true);
        return;
    }
    // The sides are scaled by 1000 so that fractions count: 2.5 sides draw with limit 2500. With 2
    // sides the limit is 2000 and results below 1001 succeed, about one in two.
    Result_SetBool(result, Random_IRandom(static_cast<int32_t>(std::lround(sides * 1000))) < 1001);
}
ACTION(A_IfQuestion) {
    (void)self, (void)other, (void)argc;
    Result_SetBool(result, Dialog_Question("", TextOf(args[0], true).c_str()));
    // Drops the input state once the dialog closes, so that the key or click that answered it does
    // not also act in the game.
    IO_Clear();
}
ACTION(A_IfMouse) {
    (void)self, (void)other, (void)argc;
    const int32_t button = I(args, 0);
    // Buttons 1 to 3 are passed on as they are; any other number becomes 0.
    Result_SetBool(result, Mouse_CheckButton(0, button >= 1 && button <= 3 ? button : 0));
}
ACTION(A_IfSound) {
    (void)self, (void)other, (void)argc;
    const int32_t index = I(args, 0);
    // The newer audio system is asked by sound index. The older one knows a sound by its file name
    // and the value from Prepare, so the sound record has to be looked up first, and a missing
    // record answers false.
    if (Audio_IsNewSystem()) {
        Result_SetBool(result, Audio_IsPlaying(index));
        return;
    }
    CSound* sound = Sound_Get(index);
    Result_SetBool(result, sound && LegacySound_IsPlaying(sound->fileName.c_str(), sound->Prepare()));
}
ACTION(A_IfScore) {
    (void)self, (void)other, (void)argc;
    // The score is an integer, but the argument is read as a double, so a fraction is compared as
    // given: a score of 10 is less than 10.5.
    Result_SetBool(result, Compare(g_GameValues.score, R(args, 0), I(args, 1)));
}
ACTION(A_IfLife) {
    (void)self, (void)other, (void)argc;
    Result_SetBool(result, Compare(g_GameValues.lives, R(args, 0), I(args, 1)));
}
ACTION(A_IfHealth) {
    (void)self, (void)other, (void)argc;
    Result_SetBool(result, Compare(g_GameValues.health, R(args, 0), I(args, 1)));
}
ACTION(A_IfNextRoom) {
    (void)self, (void)other, (void)argc, (void)args;
    Result_SetBool(result, Room_CurrentIndex() != Room_Last());
}
ACTION(A_IfPreviousRoom) {
    (void)self, (void)other, (void)argc, (void)args;
    Result_SetBool(result, Room_CurrentIndex() != Room_First());
}

// ---- score, lives, health and caption ----------------------------------------------------------

ACTION(A_SetScore) {
    (void)result, (void)self, (void)other, (void)argc;
    g_GameValues.score = Rel(I(args, 0), g_GameValues.score);
}
ACTION(A_SetLife) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t previous = g_GameValues.lives;
    g_GameValues.lives = Rel(I(args, 0), previous);
    // Fires only on the step from at least 1 down to 0 or less. Going from 1 by a relative -1
    // raises the event, but a further -1 from 0 does not. The new value is stored first, so the
    // event code sees it.
    if (previous >= 1 && g_GameValues.lives <= 0) Instance_PerformEventAll(EVENT_OTHER, kOtherNoMoreLives);
}
ACTION(A_SetHealth) {
    (void)result, (void)self, (void)other, (void)argc;
    const double previous = g_GameValues.health;
    g_GameValues.health = Rel(R(args, 0), previous);
    // As with lives, only the crossing counts, but health is a double, so a previous value of 0.5
    // is still above zero and can trigger the event.
    if (previous > 0 && g_GameValues.health <= 0) Instance_PerformEventAll(EVENT_OTHER, kOtherNoMoreHealth);
}
ACTION(A_SetCaption) {
    (void)result, (void)self, (void)other, (void)argc;
    // The six arguments are three pairs of a show flag and a caption, for score, lives and health
    // in that order.
    g_GameValues.showScore = VLGetBool(args, 0);
    GameValues_SetCaption(&g_GameValues.captionScore, VLGetString(args, 1));
    g_GameValues.showLives = VLGetBool(args, 2);
    GameValues_SetCaption(&g_GameValues.captionLives, VLGetString(args, 3));
    g_GameValues.showHealth = VLGetBool(args, 4);
    GameValues_SetCaption(&g_GameValues.captionHealth, VLGetString(args, 5));
    g_GameValues.showScoreSet = true;
}
// Draws the caption directly followed by the number: "Score: " and 50 give "Score: 50". Line
// breaks are converted in the caption only, before the number is added.
void DrawCaptioned(CInstance* self, Args args, int32_t value) {
    const Point p = At(self, args, 0);
    // A 32-bit number needs at most 11 characters and the closing zero, so 32 bytes are enough.
    char number[32];
    std::snprintf(number, sizeof number, "%d", value);
    const std::string text = HashText(VLGetString(args, 2)) + number;
    Text_Draw(p.x, p.y, text.c_str(), -1, -1);
}
ACTION(A_DrawScore) {
    (void)result, (void)other, (void)argc;
    DrawCaptioned(self, args, g_GameValues.score);
}
ACTION(A_DrawLife) {
    (void)result, (void)other, (void)argc;
    DrawCaptioned(self, args, g_GameValues.lives);
}
ACTION(A_DrawLifeImages) {
    (void)result, (void)other, (void)argc;
    const Point p = At(self, args, 0);
    CSprite* sprite = Sprite_Data(I(args, 2));
    // A missing sprite is skipped without a report, unlike in A_DrawSprite.
    if (!sprite) return;
    // One picture per life, side by side: at x 10 with a width of 16, three lives are drawn at 10,
    // 26 and 42. With zero or negative lives nothing is drawn.
    for (int32_t i = 0; i < g_GameValues.lives; ++i) {
        sprite->Draw(0, p.x + static_cast<float>(i * sprite->width), p.y, 1, 1, 0, kWhite, 1);
    }
}

// Shared by the two colour functions below, which count differently: entry 0 is index 1 for the
// background and index 2 for the bar.
constexpr uint32_t kHealthColours[16] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000,
                                         0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
                                         0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

ACTION(A_DrawHealth) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0);
    const Point b = At(self, args, 2);
    // Index 0 means no background: it still gets a colour from Action_HealthBackColour, but back
    // != 0 then passes false to the bar.
    const int32_t back = I(args, 4);
    uint32_t minimum, middle, maximum;
    Action_HealthBarColours(I(args, 5), &minimum, &middle, &maximum);
    Draw_Healthbar(a.x, a.y, b.x, b.y, static_cast<float>(g_GameValues.health), Action_HealthBackColour(back), minimum,
                   middle, maximum, 0, back != 0, true);
}
ACTION(A_HighscoreShow) {
    UNUSED_ACTION_ARGS;
    int32_t width = 0, height = 0;
    Motion_RoomSize(&width, &height);
    // The table is drawn in a box of 200 by 200 around the room centre, whatever arguments are
    // given. A room of 640 by 480 gives (220, 140) to (420, 340).
    const int32_t x = width / 2, y = height / 2;
    Interaction_DrawHighscore(x - 100, y - 100, x + 100, y + 100);
}
ACTION(A_HighscoreClear) {
    UNUSED_ACTION_ARGS;
    HighScore_Clear();
}

// ---- timelines ---------------------------------------------------------------------------------

void SetFlag(CInstance* self, uint32_t flag, bool on) {
    // Changes only the bits in flag, so the other instance flags packed in the same field survive.
    if (on)
        self->instanceFlags |= flag;
    else
        self->instanceFlags &= ~flag;
}
ACTION(A_SetTimeline) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    // The index is set first and the position after it, so the requested position is the one that
    // remains. Running is switched on last.
    Instance_SetTimelineIndex(self, I(args, 0));
    Instance_PathRecord(self)->timelinePosition = F(args, 1);
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, true);
}
ACTION(A_TimelineSet) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    Instance_SetTimelineIndex(self, I(args, 0));
    Instance_PathRecord(self)->timelinePosition = F(args, 1);
    // The two arguments are read in opposite senses: the timeline runs when the third is 0, and
    // loops only when the fourth is exactly 1.
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, I(args, 2) == 0);
    SetFlag(self, INSTANCE_TIMELINE_LOOPS, I(args, 3) == 1);
}
ACTION(A_SetTimelinePosition) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    // Read before Instance_PathRecord is called, because an instance without a record counts as
    // being at -1: a relative 5 then gives 4. A_SetTimelineSpeed reads its current speed in the
    // same way.
    const float current = self->path ? self->path->timelinePosition : -1.0f;
    const float position = Rel(F(args, 0), current);
    Instance_PathRecord(self)->timelinePosition = position;
}
ACTION(A_SetTimelineSpeed) {
    (void)result, (void)other, (void)argc;
    if (!self) return;
    const float current = self->path ? self->path->timelineSpeed : -1.0f;
    const float speed = Rel(F(args, 0), current);
    Instance_PathRecord(self)->timelineSpeed = speed;
}
ACTION(A_TimelineStart) {
    UNUSED_ACTION_ARGS;
    if (self) SetFlag(self, INSTANCE_TIMELINE_RUNNING, true);
}
// Leaves the position alone, so A_TimelineStart goes on from the same place. A_TimelineStop also
// sets the position back to 0.
ACTION(A_TimelinePause) {
    UNUSED_ACTION_ARGS;
    if (self) SetFlag(self, INSTANCE_TIMELINE_RUNNING, false);
}
ACTION(A_TimelineStop) {
    UNUSED_ACTION_ARGS;
    if (!self) return;
    Instance_PathRecord(self)->timelinePosition = 0;
    SetFlag(self, INSTANCE_TIMELINE_RUNNING, false);
}

// ---- rooms and game ----------------------------------------------------------------------------

ACTION(A_AnotherRoom) {
    (void)result, (void)self, (void)other, (void)argc;
    Room_Goto(I(args, 0));
}
// Turns a function without parameters or result into an action. The function is a template
// argument, so each table row gets a handler of its own and needs no extra data.
template <void (*Command)()>
ACTION(A_Command) {
    UNUSED_ACTION_ARGS;
    Command();
}
ACTION(A_SaveGame) {
    (void)result, (void)self, (void)other, (void)argc;
    Game_Save(VLGetString(args, 0));
}
ACTION(A_LoadGame) {
    (void)result, (void)self, (void)other, (void)argc;
    Game_Load(VLGetString(args, 0));
}
ACTION(A_Sleep) {
    (void)result, (void)self, (void)other, (void)argc;
    const double milliseconds = R(args, 0);
    if (VLGetBool(args, 1)) {
        // Shows the current state of the room before the pause; otherwise the screen would keep
        // the previous frame during the sleep. End_Frame closes this extra frame, and Start_Frame
        // opens one for the drawing that follows.
        DrawRoom();
        End_Frame(true);
        Start_Frame();
    }
    // The argument is in milliseconds and is multiplied by 1000 for the timer, so 500 becomes
    // 500000. Rounding happens after the scaling, which keeps fractions of a millisecond.
    Timing_Sleep(static_cast<int64_t>(std::llround(milliseconds * 1000)));
}
ACTION(A_Message) {
    (void)result, (void)self, (void)other, (void)argc;
    Dialog_MessageBox(TextOf(args[0], true).c_str());
    // Input that was used to close the message should not reach the game.
    IO_Clear();
}
ACTION(A_ShowInfo) {
    // Shows nothing; it only clears the input state.
    UNUSED_ACTION_ARGS;
    IO_Clear();
}
ACTION(A_ShowVideo) {
    (void)result, (void)self, (void)other, (void)argc;
    (void)VLGetString(args, 0);
    // No video is played. The full-screen choice is stored in the splash settings, and the other
    // two arguments are read and dropped.
    g_SplashSettings.fullScreen = VLGetBool(args, 1);
    (void)VLGetBool(args, 2);
    IO_Clear();
}
// The address is the one argument of xdg-open, never part of a command line.
ACTION(A_Webpage) {
    (void)result, (void)self, (void)other, (void)argc;
    // A value that is not a string is replaced by an empty address instead of going through
    // VLGetString.
    if (!OS_StartBrowser(args[0].Kind() == VALUE_STRING ? VLGetString(args, 0) : "")) {
        Error_Report("Failed to open the webpage.", false);
    }
}
ACTION(A_Snapshot) {
    (void)result, (void)self, (void)other, (void)argc;
    Screen_Save(VLGetString(args, 0));
}
ACTION(A_Fullscreen) {
    (void)result, (void)self, (void)other, (void)argc;
    // 1 asks for a window and 2 for full screen; any other value switches to the opposite of the
    // current state.
    const int32_t mode = I(args, 0);
    if (mode == 1)
        Window_SetFullscreen(false);
    else if (mode == 2)
        Window_SetFullscreen(true);
    else
        Window_SetFullscreen(!Window_GetFullscreen());
}
ACTION(A_SetCursor) {
    (void)result, (void)self, (void)other, (void)argc;
    g_GameValues.cursorSprite = I(args, 0);
    g_WindowSettings.showCursor = I(args, 1) > 0;
    // The sprite that follows the mouse and the window's own cursor are separate settings, so both
    // can be visible at once. 0 is passed to show the window cursor and -1 to hide it.
    Window_SetCursor(g_WindowSettings.showCursor ? 0 : -1);
}
ACTION(A_Effect) {
    (void)result, (void)other, (void)argc;
    const Point p = At(self, args, 1);
    // The sixth argument goes first in the call. Only the position follows the relative flag; size
    // and colour are used as given.
    Effect_Create(VLGetBool(args, 5), I(args, 0), p.x, p.y, I(args, 3), VLGetUint32(args, 4));
}

// ---- drawing -----------------------------------------------------------------------------------

ACTION(A_Colour) {
    (void)result, (void)self, (void)other, (void)argc;
    Draw_SetColour(VLGetUint32(args, 0));
}
ACTION(A_Font) {
    (void)result, (void)self, (void)other, (void)argc;
    Text_SetFont(I(args, 0));
    Text_SetHAlign(I(args, 1));
}
ACTION(A_DrawText) {
    (void)result, (void)other, (void)argc;
    const Point p = At(self, args, 1);
    Text_Draw(p.x, p.y, TextOf(args[0], true).c_str(), -1, -1);
}
ACTION(A_DrawTextTransformed) {
    (void)result, (void)other, (void)argc;
    const Point p = At(self, args, 1);
    // The flag has moved the position only; both scales and the angle are passed on unchanged.
    Text_DrawTransformed(p.x, p.y, TextOf(args[0], true).c_str(), -1, -1, F(args, 3), F(args, 4), F(args, 5));
}
// Differs from A_DrawText only in leaving '#' in the text alone, so the exact value is shown.
ACTION(A_DrawVariable) {
    (void)result, (void)other, (void)argc;
    const Point p = At(self, args, 1);
    Text_Draw(p.x, p.y, TextOf(args[0], false).c_str(), -1, -1);
}
ACTION(A_DrawSprite) {
    (void)result, (void)other, (void)argc;
    CSprite* sprite = Sprite_Data(I(args, 0));
    const Point p = At(self, args, 1);
    const int32_t subimage = I(args, 3);
    if (!sprite) {
        Error_Report("Trying to draw a non-existing sprite.", false);
        return;
    }
    // A negative subimage means the current image of the instance. Without an instance the
    // negative number itself is passed on.
    const float frame = subimage < 0 && self ? self->GetImageIndex() : static_cast<float>(subimage);
    sprite->Draw(frame, p.x, p.y, 1, 1, 0, kWhite, 1);
}
ACTION(A_DrawBackground) {
    (void)result, (void)other, (void)argc;
    CBackground* background = Background_Data(I(args, 0));
    const Point p = At(self, args, 1);
    // One argument switches tiling for both axes. The room size is passed as the area to cover.
    const bool tiled = I(args, 3) > 0;
    if (!background) {
        Error_Report("Trying to draw a non-existing background.", false);
        return;
    }
    int32_t width = 0, height = 0;
    Motion_RoomSize(&width, &height);
    background->DrawTiled(p.x, p.y, 1, 1, tiled, tiled, 0, 0, static_cast<float>(width), static_cast<float>(height),
                          kWhite, 1);
}
// Both corners go through At, so with the flag set the shape moves with the instance and keeps its
// size. The ellipse, line, arrow and gradient actions read their corners in the same way.
ACTION(A_DrawRectangle) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0), b = At(self, args, 2);
    Draw_Rectangle(a.x, a.y, b.x, b.y, I(args, 4) > 0);
}
ACTION(A_DrawEllipse) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0), b = At(self, args, 2);
    Draw_Ellipse(a.x, a.y, b.x, b.y, I(args, 4) > 0);
}
ACTION(A_DrawLine) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0), b = At(self, args, 2);
    Draw_Line(a.x, a.y, b.x, b.y);
}
ACTION(A_DrawArrow) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0), b = At(self, args, 2);
    // The size of the head is a plain length and does not follow the relative flag.
    Draw_Arrow(a.x, a.y, b.x, b.y, F(args, 4));
}
// With true the first colour is on the left and the second on the right; with false the first is
// at the top and the second at the bottom. Each colour is given to two neighbouring corners to get
// this.
template <bool kHorizontal>
ACTION(A_DrawGradient) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0), b = At(self, args, 2);
    const uint32_t c1 = VLGetUint32(args, 4), c2 = VLGetUint32(args, 5);
    // Corners: top-left, top-right, bottom-right, bottom-left.
    if (kHorizontal)
        Draw_RectangleColour(a.x, a.y, b.x, b.y, c1, c2, c2, c1, false);
    else
        Draw_RectangleColour(a.x, a.y, b.x, b.y, c1, c1, c2, c2, false);
}
ACTION(A_DrawEllipseGradient) {
    (void)result, (void)other, (void)argc;
    const Point a = At(self, args, 0), b = At(self, args, 2);
    Draw_EllipseColour(a.x, a.y, b.x, b.y, VLGetUint32(args, 4), VLGetUint32(args, 5), false);
}

// ---- particles ---------------------------------------------------------------------------------

ActionParticles& P() { return g_ActionParticles; }
// The slot number comes from the game, so it is checked before it indexes the types or emitters.
// Most particle actions ignore a number outside the table without a report.
bool SlotValid(int32_t slot) { return slot >= 0 && slot < ActionParticles::kSlots; }

// Makes the particle system on first use and returns the same index until it is forgotten by
// A_PartSystDestroy or a reset. Actions that need a system can therefore run without
// action_partsyst_create.
int32_t System() {
    if (P().system == -1) P().system = ParticleSystem_Create(-1, true);
    return P().system;
}
// The type of a slot, made on first use; -1 for a slot outside the table.
int32_t TypeOf(int32_t slot) {
    if (!SlotValid(slot)) return -1;
    // A type is kept in its slot after it is made, so later actions on the same slot change that
    // type further.
    if (P().types[slot] < 0) P().types[slot] = ParticleType_Create();
    return P().types[slot];
}

// Reuses a system that is already there: it is cleared, gets the new depth, and the slots are
// emptied so that their next use makes new types and emitters.
ACTION(A_PartSystCreate) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t s = System();
    ParticleSystem_Clear(s);
    ParticleSystem_SetDepth(s, F(args, 0));
    for (int i = 0; i < ActionParticles::kSlots; ++i) P().types[i] = P().emitters[i] = -1;
}
ACTION(A_PartSystDestroy) {
    UNUSED_ACTION_ARGS;
    // The remembered index may belong to a system that was destroyed in another way, so its
    // existence is checked first. The index is forgotten in either case.
    if (P().system != -1 && ParticleSystem_Exists(P().system)) ParticleSystem_Destroy(P().system);
    P().system = -1;
}
ACTION(A_PartSystClear) {
    UNUSED_ACTION_ARGS;
    // Does not go through System(), so clearing never makes a system just to empty it.
    if (P().system != -1 && ParticleSystem_Exists(P().system)) ParticleSystem_ClearParticles(P().system);
}
ACTION(A_PartTypeCreate) {
    (void)result, (void)self, (void)other, (void)argc;
    // Called only for its effect: the system then exists even if the slot turns out to be out of
    // range.
    System();
    const int32_t slot = I(args, 0);
    if (!SlotValid(slot)) return;
    const int32_t t = TypeOf(slot);
    // The arguments give the shape before the sprite, while the sprite is set first here, so the
    // shape is the later of the two settings.
    ParticleType_SetSprite(t, I(args, 2), true, false, false);
    ParticleType_SetShape(t, I(args, 1));
    ParticleType_SetSize(t, F(args, 3), F(args, 4), F(args, 5), 0);
}
ACTION(A_PartTypeCreateOld) {
    (void)result, (void)self, (void)other, (void)argc;
    System();
    const int32_t slot = I(args, 0);
    if (!SlotValid(slot)) return;
    const int32_t t = TypeOf(slot);
    ParticleType_SetShape(t, I(args, 1));
    // This form has no argument for growth, so 0 is passed; its last two arguments are colours
    // instead.
    ParticleType_SetSize(t, F(args, 2), F(args, 3), 0, 0);
    ParticleType_SetColour2(t, I(args, 4), I(args, 5));
}
ACTION(A_PartTypeColour) {
    (void)result, (void)self, (void)other, (void)argc;
    System();
    const int32_t slot = I(args, 0);
    if (!SlotValid(slot)) return;
    const int32_t t = TypeOf(slot);
    // Mode 0 hands the two colours to ParticleType_SetColourMix, any other mode to
    // ParticleType_SetColour2.
    if (I(args, 1) == 0)
        ParticleType_SetColourMix(t, I(args, 2), I(args, 3));
    else
        ParticleType_SetColour2(t, I(args, 2), I(args, 3));
    ParticleType_SetAlpha2(t, F(args, 4), F(args, 5));
}
ACTION(A_PartTypeLife) {
    (void)result, (void)self, (void)other, (void)argc;
    System();
    const int32_t slot = I(args, 0);
    if (SlotValid(slot)) ParticleType_SetLife(TypeOf(slot), I(args, 1), I(args, 2));
}
ACTION(A_PartTypeSpeed) {
    (void)result, (void)self, (void)other, (void)argc;
    System();
    const int32_t slot = I(args, 0);
    if (!SlotValid(slot)) return;
    const int32_t t = TypeOf(slot);
    // The last argument works as friction, so its sign is turned for the speed change per step:
    // 0.1 becomes -0.1 and the particles slow down.
    ParticleType_SetSpeed(t, F(args, 1), F(args, 2), -F(args, 5), 0);
    ParticleType_SetDirection(t, F(args, 3), F(args, 4), 0, 0);
}
ACTION(A_PartTypeGravity) {
    (void)result, (void)self, (void)other, (void)argc;
    System();
    const int32_t slot = I(args, 0);
    if (SlotValid(slot)) ParticleType_SetGravity(TypeOf(slot), F(args, 1), F(args, 2));
}
// The type a slot holds now, without making one; -1 for a slot outside the table.
int32_t HeldType(int32_t slot) { return SlotValid(slot) ? P().types[slot] : -1; }
// The type of the main slot is made if needed, but the step and death types have to be there
// already, since HeldType gives -1 for an empty slot. A slot may name itself, because its own type
// is made before the lookup.
ACTION(A_PartTypeSecondary) {
    (void)result, (void)self, (void)other, (void)argc;
    System();
    const int32_t slot = I(args, 0);
    if (!SlotValid(slot)) return;
    const int32_t t = TypeOf(slot);
    // Each pair of arguments gives the slot first and the number second; the calls take them the
    // other way round.
    ParticleType_SetStep(t, I(args, 2), HeldType(I(args, 1)));
    ParticleType_SetDeath(t, I(args, 4), HeldType(I(args, 3)));
}
ACTION(A_PartEmitCreate) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t s = System();
    const int32_t slot = I(args, 0);
    if (!SlotValid(slot)) return;
    // An emitter already in the slot is kept and only gets the new region. The region is in room
    // coordinates and ignores the relative flag.
    if (P().emitters[slot] < 0) P().emitters[slot] = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, P().emitters[slot], F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 1), 0);
}
// The slot is emptied too, so that the next create makes a new emitter.
ACTION(A_PartEmitDestroy) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t s = System();
    const int32_t slot = I(args, 0);
    // An empty slot is left alone without a report, unlike in A_PartEmit.
    if (!SlotValid(slot) || P().emitters[slot] < 0) return;
    ParticleEmitter_Destroy(s, P().emitters[slot]);
    P().emitters[slot] = -1;
}
// One handler for burst and stream, chosen by the template argument. A missing particle type is
// made on the spot by TypeOf, but a missing emitter is an error, because it would have no region
// to emit from.
template <void (*Emit)(int32_t, int32_t, int32_t, int32_t)>
ACTION(A_PartEmit) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t s = System();
    const int32_t slot = I(args, 0), typeSlot = I(args, 1), number = I(args, 2);
    if (!SlotValid(slot) || !SlotValid(typeSlot)) return;
    if (P().emitters[slot] < 0) {
        Error_Report("The particle emitter must first be created.", false);
        return;
    }
    Emit(s, P().emitters[slot], TypeOf(typeSlot), number);
}

// ---- sounds and CD -----------------------------------------------------------------------------

ACTION(A_Sound) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t index = I(args, 0);
    const bool loop = VLGetBool(args, 1);
    // The newer system is given the index alone and does its own lookup; the checks below apply to
    // the older one.
    if (Audio_IsNewSystem()) {
        Audio_PlaySound(index, 1, loop ? 1 : 0);
        return;
    }
    CSound* sound = Sound_Get(index);
    if (!sound) {
        Error_Report("Trying to play non-existing sound.", false);
        return;
    }
    // Tested after the lookup, so a missing sound is reported even when audio is off. A_EndSound
    // keeps the same order.
    if (Audio_NoAudio()) return;
    LegacySound_Play(sound->fileName.c_str(), sound->Prepare(), loop);
}
ACTION(A_EndSound) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t index = I(args, 0);
    if (Audio_IsNewSystem()) {
        Audio_StopSound(index);
        return;
    }
    CSound* sound = Sound_Get(index);
    if (!sound) {
        Error_Report("Trying to stop non-existing sound.", false);
        return;
    }
    if (Audio_NoAudio()) return;
    LegacySound_Stop(sound->fileName.c_str(), sound->Prepare());
}
// The checks the three replace actions share; false after reporting.
bool ReplaceAllowed(bool exists, const char* file) {
    // The file is checked first, so if file and resource are both missing, only the file is
    // reported.
    if (!File_Exists(file)) {
        Error_Report("File does not exist.", false);
        return false;
    }
    if (!exists) {
        Error_Report("Trying to replace non-existing resource.", false);
        return false;
    }
    return true;
}
ACTION(A_ReplaceSound) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t index = I(args, 0);
    const char* file = VLGetString(args, 1);
    CSound* sound = Sound_Get(index);
    // The check also guards the pointer: sound is read only after ReplaceAllowed has confirmed
    // that it is not null. The old kind and preload settings are passed on, so only the data
    // changes.
    if (ReplaceAllowed(sound != nullptr, file)) Sound_Replace(index, file, sound->kind, sound->preload);
}
ACTION(A_ReplaceSprite) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t index = I(args, 0);
    const char* file = VLGetString(args, 1);
    const int32_t frames = I(args, 2);
    CSprite* s = Sprite_Data(index);
    if (ReplaceAllowed(s != nullptr, file)) {
        // The origin and the other settings are taken from the sprite being replaced; only the
        // file and the number of frames come from the action.
        Sprite_Replace(index, file, frames, s->precise, s->transparent, s->smooth, s->preload, s->xOrigin, s->yOrigin);
    }
}
ACTION(A_ReplaceBackground) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t index = I(args, 0);
    const char* file = VLGetString(args, 1);
    CBackground* b = Background_Data(index);
    if (ReplaceAllowed(b != nullptr, file)) Background_Replace(index, file, b->transparent, b->smooth, b->preload);
}
ACTION(A_CdPlay) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t first = I(args, 0);
    CD_Play(first, I(args, 1));
}
// Turns a yes-or-no function into a question action, as A_Command does for functions without a
// result.
template <bool (*Query)()>
ACTION(A_CdQuery) {
    (void)self, (void)other, (void)argc, (void)args;
    Result_SetBool(result, Query());
}

ACTION(A_SetRelative) {
    (void)result, (void)self, (void)other, (void)argc;
    // Stays set until this action runs again, so code that wants one relative action has to turn
    // the flag on before it and off after it.
    g_ArgumentRelative = VLGetBool(args, 0);
}

// Maps each action name to its handler and argument count. A count has to cover the highest index
// that the handler reads, so the two must be changed together. Color and colour spellings share
// one handler, and names without an effect point to A_Nothing.
constexpr BuiltinRow kActionBuiltins[] = {
    // motion and position
    {"action_move", A_Move, 2},
    {"action_set_motion", A_SetMotion, 2},
    {"action_move_point", A_MovePoint, 3},
    {"action_set_hspeed", A_SetHspeed, 1},
    {"action_set_vspeed", A_SetVspeed, 1},
    {"action_set_gravity", A_SetGravity, 2},
    {"action_set_friction", A_SetFriction, 1},
    {"action_reverse_xdir", A_ReverseX, 0},
    {"action_reverse_ydir", A_ReverseY, 0},
    {"action_move_to", A_MoveTo, 2},
    {"action_move_start", A_MoveStart, 0},
    {"action_move_random", A_MoveRandom, 2},
    {"action_snap", A_Snap, 2},
    {"action_wrap", A_Wrap, 1},
    {"action_move_contact", A_MoveContact, 3},
    {"action_bounce", A_Bounce, 2},
    {"action_path", A_Path, 4},
    {"action_path_end", A_PathEnd, 0},
    {"action_path_position", A_PathPosition, 1},
    {"action_path_speed", A_PathSpeed, 1},
    {"action_linear_step", A_PlannedStep<Motion_LinearStep>, 4},
    {"action_potential_step", A_PlannedStep<Motion_PotentialStep>, 4},
    {"action_path_old", A_Nothing, 3},
    // instances
    {"action_create_object", A_CreateObject, 3},
    {"action_create_object_motion", A_CreateObjectMotion, 5},
    {"action_create_object_random", A_CreateObjectRandom, 6},
    {"action_change_object", A_ChangeObject, 2},
    {"action_kill_object", A_KillObject, 0},
    {"action_kill_position", A_KillPosition, 2},
    {"action_set_alarm", A_SetAlarm, 2},
    {"action_sprite_set", A_SpriteSet, 3},
    {"action_set_sprite", A_SetSprite, 2},
    {"action_sprite_transform", A_SpriteTransform, 4},
    {"action_sprite_color", A_SpriteColour, 2},
    {"action_sprite_colour", A_SpriteColour, 2},
    {"action_inherited", A_Inherited, 0},
    {"action_execute_script", A_ExecuteScript, 6},
    // questions
    {"action_if", A_If, 1},
    {"action_if_variable", A_IfVariable, 3},
    {"action_if_empty", A_IfEmpty, 3},
    {"action_if_collision", A_IfCollision, 3},
    {"action_if_object", A_IfObject, 3},
    {"action_if_number", A_IfNumber, 3},
    {"action_if_aligned", A_IfAligned, 2},
    {"action_if_dice", A_IfDice, 1},
    {"action_if_question", A_IfQuestion, 1},
    {"action_if_mouse", A_IfMouse, 1},
    {"action_if_sound", A_IfSound, 1},
    {"action_if_score", A_IfScore, 2},
    {"action_if_life", A_IfLife, 2},
    {"action_if_health", A_IfHealth, 2},
    {"action_if_next_room", A_IfNextRoom, 0},
    {"action_if_previous_room", A_IfPreviousRoom, 0},
    // score, lives, health and caption
    {"action_set_score", A_SetScore, 1},
    {"action_set_life", A_SetLife, 1},
    {"action_set_health", A_SetHealth, 1},
    {"action_set_caption", A_SetCaption, 6},
    {"action_draw_score", A_DrawScore, 3},
    {"action_draw_life", A_DrawLife, 3},
    {"action_draw_life_images", A_DrawLifeImages, 3},
    {"action_draw_health", A_DrawHealth, 6},
    {"action_highscore_show", A_HighscoreShow, 11},
    {"action_highscore_clear", A_HighscoreClear, 0},
    {"action_highscore", A_Nothing, 0},
    // timelines
    {"action_set_timeline", A_SetTimeline, 2},
    {"action_timeline_set", A_TimelineSet, 4},
    {"action_set_timeline_position", A_SetTimelinePosition, 1},
    {"action_set_timeline_speed", A_SetTimelineSpeed, 1},
    {"action_timeline_start", A_TimelineStart, 0},
    {"action_timeline_pause", A_TimelinePause, 0},
    {"action_timeline_stop", A_TimelineStop, 0},
    // rooms and game
    {"action_another_room", A_AnotherRoom, 1},
    {"action_current_room", A_Command<Room_Restart>, 0},
    {"action_next_room", A_Command<Room_GotoNext>, 0},
    {"action_previous_room", A_Command<Room_GotoPrevious>, 0},
    {"action_restart_game", A_Command<Game_Restart>, 0},
    {"action_end_game", A_Command<Game_RequestEnd>, 0},
    {"action_save_game", A_SaveGame, 1},
    {"action_load_game", A_LoadGame, 1},
    {"action_sleep", A_Sleep, 2},
    {"action_message", A_Message, 1},
    {"action_show_info", A_ShowInfo, 0},
    {"action_show_video", A_ShowVideo, 3},
    {"action_webpage", A_Webpage, 1},
    {"action_snapshot", A_Snapshot, 1},
    {"action_fullscreen", A_Fullscreen, 1},
    {"action_set_cursor", A_SetCursor, 2},
    {"action_effect", A_Effect, 6},
    // drawing
    {"action_color", A_Colour, 1},
    {"action_colour", A_Colour, 1},
    {"action_font", A_Font, 2},
    {"action_draw_text", A_DrawText, 3},
    {"action_draw_text_transformed", A_DrawTextTransformed, 6},
    {"action_draw_variable", A_DrawVariable, 3},
    {"action_draw_sprite", A_DrawSprite, 4},
    {"action_draw_background", A_DrawBackground, 4},
    {"action_draw_rectangle", A_DrawRectangle, 5},
    {"action_draw_ellipse", A_DrawEllipse, 5},
    {"action_draw_line", A_DrawLine, 4},
    {"action_draw_arrow", A_DrawArrow, 5},
    {"action_draw_gradient_hor", A_DrawGradient<true>, 6},
    {"action_draw_gradient_vert", A_DrawGradient<false>, 6},
    {"action_draw_ellipse_gradient", A_DrawEllipseGradient, 6},
    {"action_draw_font", A_Nothing, 1},
    {"action_draw_font_old", A_Nothing, 6},
    {"action_fill_color", A_Nothing, 1},
    {"action_fill_colour", A_Nothing, 1},
    {"action_line_color", A_Nothing, 1},
    {"action_line_colour", A_Nothing, 1},
    // particles
    {"action_partsyst_create", A_PartSystCreate, 1},
    {"action_partsyst_destroy", A_PartSystDestroy, 0},
    {"action_partsyst_clear", A_PartSystClear, 0},
    {"action_parttype_create", A_PartTypeCreate, 6},
    {"action_parttype_create_old", A_PartTypeCreateOld, 6},
    {"action_parttype_color", A_PartTypeColour, 6},
    {"action_parttype_colour", A_PartTypeColour, 6},
    {"action_parttype_life", A_PartTypeLife, 3},
    {"action_parttype_speed", A_PartTypeSpeed, 6},
    {"action_parttype_gravity", A_PartTypeGravity, 3},
    {"action_parttype_secondary", A_PartTypeSecondary, 5},
    {"action_partemit_create", A_PartEmitCreate, 6},
    {"action_partemit_destroy", A_PartEmitDestroy, 1},
    {"action_partemit_burst", A_PartEmit<ParticleEmitter_Burst>, 3},
    {"action_partemit_stream", A_PartEmit<ParticleEmitter_SetStream>, 3},
    // sounds and CD
    {"action_sound", A_Sound, 2},
    {"action_end_sound", A_EndSound, 1},
    {"action_replace_sound", A_ReplaceSound, 2},
    {"action_replace_sprite", A_ReplaceSprite, 3},
    {"action_replace_background", A_ReplaceBackground, 2},
    {"action_cd_play", A_CdPlay, 2},
    {"action_cd_stop", A_Command<CD_Stop>, 0},
    {"action_cd_pause", A_Command<CD_Pause>, 0},
    {"action_cd_resume", A_Command<CD_Resume>, 0},
    {"action_cd_present", A_CdQuery<CD_Present>, 0},
    {"action_cd_playing", A_CdQuery<CD_Playing>, 0},
    {"action_set_relative", A_SetRelative, 1},
};

}  // namespace

// The handlers sit in an unnamed namespace, so code elsewhere reaches them only through this
// table.
const BuiltinTable Action_Builtins = kActionBuiltins;

// Indices 1 to 16 select entries 0 to 15, so 4 gives 0xFFFFFF. Anything else, including the 0 that
// means no background, gives black.
uint32_t Action_HealthBackColour(int32_t index) {
    return index >= 1 && index <= 16 ? kHealthColours[index - 1] : 0x000000;
}

// Writes the colours for low, middle and full health. Index 0 and 1 are ramps of three different
// colours. Indices 2 to 17 use one table colour for all three, so 5 takes entry 3, and other
// indices give black.
void Action_HealthBarColours(int32_t index, uint32_t* minimum, uint32_t* middle, uint32_t* maximum) {
    if (index == 0) {
        *minimum = 0x0000FF, *middle = 0x00FFFF, *maximum = 0x00FF00;
    } else if (index == 1) {
        *minimum = 0x000000, *middle = 0x808080, *maximum = 0xFFFFFF;
    } else {
        *minimum = *middle = *maximum = index >= 2 && index <= 17 ? kHealthColours[index - 2] : 0x000000;
    }
}

// Adds no rows to a function table itself; it only puts the shared particle state back to its
// defaults.
void Action_RegisterBuiltins() { g_ActionParticles = ActionParticles{}; }

// Forgets the stored indices without destroying what they refer to, so the next particle action
// starts with empty slots and makes a system of its own.
void Action_Reset() { g_ActionParticles = ActionParticles{}; }
