/*
 * Moves and turns instances on behalf of the script and action commands. Contact, outside and
 * bounce probe places through Motion_IsFree and act on the answer, while random placement probes
 * with Place_Free. Wrapping and random placement start from Motion_RoomSize. Changes go through
 * the instance's own setters rather than its fields, so their order matters wherever one setter
 * recomputes what another has set.
 */
#include "Files/Motion/MotionCommands.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/WindowMapping.h"
#include "Files/Motion/CollisionQueries.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_Random.h"

namespace {

constexpr float kPi = 3.1415927f;

// Positions, speeds and snaps come from scripts: NaN and values past the coordinate range must not
// reach a plain cast to int.
int32_t Nearest(float value) { return Math_CoordinateRound(value); }

// low plus a random whole step shorter than the distance to high (none when they are equal); the
// distance between two coordinates may exceed an int32.
float RandomBetween(int32_t low, int32_t high) {
    // From -2000000000 to 2000000000 the distance is 4000000000, which is cut to 2147483647 before
    // it is narrowed to int32.
    const int64_t range = std::clamp<int64_t>(int64_t{high} - low, INT32_MIN, INT32_MAX);
    return float(int64_t{low} + int64_t{Random_IRandom(int32_t(range))});
}

// The unit step of a direction: radians in single precision, sine and cosine narrowed back.
void UnitStep(float degrees, float* dx, float* dy) {
    const float radians = degrees * kPi / 180.0f;
    *dx = static_cast<float>(std::cos(radians));
    *dy = -static_cast<float>(std::sin(radians));
}

// Ties go to the even number, so 2.5 allows 2 steps and 3.5 allows 4. A positive maximum below a
// half rounds to 0 and allows none.
int32_t StepLimit(float maximum) { return maximum <= 0 ? 1000 : Nearest(maximum); }

}  // namespace

bool Motion_RoomSize(int32_t* width, int32_t* height) {
    RoomMappingInfo room;
    // The outputs are set to 0 on failure too, so callers that ignore the return value still work
    // with defined sizes.
    if (!g_MappingRoomHook || !g_MappingRoomHook(&room)) {
        *width = *height = 0;
        return false;
    }
    *width = room.width;
    *height = room.height;
    return true;
}

bool Motion_IsFree(CInstance* instance, float x, float y, bool all) {
    return all ? Place_Empty(instance, x, y, TARGET_ALL) : Place_Free(instance, x, y);
}

void Motion_Contact(CInstance* instance, float direction, float maximum, bool all) {
    const int32_t steps = StepLimit(maximum);
    float dx, dy;
    UnitStep(direction, &dx, &dy);
    if (!Motion_IsFree(instance, instance->x, instance->y, all)) return;
    for (int32_t i = 0; i < steps; ++i) {
        const float x = instance->x + dx, y = instance->y + dy;
        // The next place is tested before moving, so the instance stops at the last free one. A 16
        // wide box walking right to a wall at 100 stops at 84, covering 84 to 99.
        if (!Motion_IsFree(instance, x, y, all)) return;
        instance->SetPosition(x, y);
    }
}

void Motion_Outside(CInstance* instance, float direction, float maximum, bool all) {
    const int32_t steps = StepLimit(maximum);
    float dx, dy;
    UnitStep(direction, &dx, &dy);
    if (Motion_IsFree(instance, instance->x, instance->y, all)) return;
    for (int32_t i = 0; i < steps; ++i) {
        // The reverse order of Motion_Contact: move, then test. If the steps run out first, the
        // instance stays where it got to, still touching.
        instance->SetPosition(instance->x + dx, instance->y + dy);
        if (Motion_IsFree(instance, instance->x, instance->y, all)) return;
    }
}

void Motion_Bounce(CInstance* instance, bool advanced, bool all) {
    bool collided = false;
    if (!Motion_IsFree(instance, instance->x, instance->y, all)) {
        // Already touching something: go back to the previous position and bounce from there. The
        // advanced form also remembers this, so that it turns even if the neighbouring directions
        // are free.
        instance->SetPosition(instance->xprevious, instance->yprevious);
        collided = true;
    }
    const float x0 = instance->x, y0 = instance->y;
    if (advanced) {
        const float speed = instance->speed;
        auto freeAt = [&](float degrees) {
            float dx, dy;
            UnitStep(degrees, &dx, &dy);
            // Probes one full step at the current speed, measured from the place the bounce starts
            // at.
            return Motion_IsFree(instance, x0 + dx * speed, y0 + dy * speed, all);
        };
        // Directions are searched in steps of 10 degrees from the rounded direction: 15 gives 1.5,
        // rounded to 2, so base is 20.
        const float base = 10.0f * float(Nearest(instance->direction / 10.0f));
        // The value kept when no angle is free. With high at base + 350 the two offsets cancel,
        // and the new direction is base + 180.
        float low = base - 350.0f;
        for (int k = 1; k <= 35; ++k) {
            const float angle = base - 10.0f * float(k);
            if (freeAt(angle)) {
                low = angle;
                break;
            }
            collided = true;
        }
        float high = base + 350.0f;
        bool firstHighFree = false;
        for (int k = 1; k <= 35; ++k) {
            const float angle = base + 10.0f * float(k);
            if (freeAt(angle)) {
                high = angle;
                firstHighFree = k == 1;
                break;
            }
            collided = true;
        }
        // True only when the first angle on both sides was free and no step back was needed; the
        // motion then stays as it was.
        if (firstHighFree && !collided) return;
        // With base 30 and the first free angles at -90 and 90, this gives -90 + 90 + 180 - 30 =
        // 150, the mirror image at an upright wall.
        instance->SetDirection(low + high + 180.0f - base);
        return;
    }
    // Copied before any setter runs, so that both probes and both reversals use the incoming
    // speeds.
    const float hs = instance->hspeed, vs = instance->vspeed;
    const bool horizontalFree = Motion_IsFree(instance, x0 + hs, y0, all);
    const bool verticalFree = Motion_IsFree(instance, x0, y0 + vs, all);
    if (horizontalFree && verticalFree) {
        // Each side is free by itself but the diagonal place may not be, as when heading straight
        // for a corner; then both components reverse.
        if (Motion_IsFree(instance, x0 + hs, y0 + vs, all)) return;
        instance->SetHspeed(-hs);
        instance->SetVspeed(-vs);
    } else if (horizontalFree) {
        instance->SetVspeed(-vs);
    } else if (verticalFree) {
        instance->SetHspeed(-hs);
    } else {
        instance->SetHspeed(-hs);
        instance->SetVspeed(-vs);
    }
}

void Motion_TowardsPoint(CInstance* instance, float x, float y, float speed) {
    // The offsets serve only to set the direction. Speed must come last, because the component
    // setters overwrite it with the distance.
    instance->SetHspeed(x - instance->x);
    instance->SetVspeed(y - instance->y);
    instance->SetSpeed(speed);
}

void Motion_Snap(CInstance* instance, float hsnap, float vsnap) {
    float x = instance->x, y = instance->y;
    // At x 24 with snap 16, 1.5 rounds to 2 and gives 32; a snap of 0 or less leaves that
    // coordinate alone.
    if (hsnap > 0) x = float(Nearest(x / hsnap)) * hsnap;
    if (vsnap > 0) y = float(Nearest(y / vsnap)) * vsnap;
    instance->SetPosition(x, y);
}

void ZSL_move_snap(CInstance* instance, float hsnap, float vsnap) { Motion_Snap(instance, hsnap, vsnap); }

void Motion_Random(CInstance* instance, int32_t hsnap, int32_t vsnap) {
    int32_t width, height;
    Motion_RoomSize(&width, &height);
    int32_t x1 = 0, x2 = width, y1 = 0, y2 = height;
    if (Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex)) {
        // The box edges are read just below, so a box marked out of date has to be recomputed
        // first.
        if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
        // The limits are for the position, not the box. In a room 640 wide, a box from x to x + 15
        // gives 0 and 625, and the upper end is never drawn, so 624 is the last place.
        x1 = Nearest(instance->x - float(instance->bboxLeft));
        x2 = Nearest(float(width) + instance->x - float(instance->bboxRight));
        y1 = Nearest(instance->y - float(instance->bboxTop));
        y2 = Nearest(float(height) + instance->y - float(instance->bboxBottom));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A range of 0 leaves the single position at its low end.
        float x = RandomBetween(x1, x2);
        float y = RandomBetween(y1, y2);
        // Rounds down, unlike Motion_Snap, and before the test, so the place tested is exactly the
        // place taken.
        if (hsnap > 0) x = float(hsnap) * std::floor(x / float(hsnap));
        if (vsnap > 0) y = float(vsnap) * std::floor(y / float(vsnap));
        if (Place_Free(instance, x, y)) {
            instance->SetPosition(x, y);
            return;
        }
    }
}

void Motion_MoveWrap(CInstance* instance, bool horizontal, bool vertical, float margin) {
    int32_t width, height;
    Motion_RoomSize(&width, &height);
    if (horizontal) {
        // At most one of the two tests applies: a position below -margin lands below width +
        // margin. In a 640 room with margin 10, 660 becomes 660 - 640 - 20 = 0.
        if (instance->x < -margin) instance->SetPosition(float(width) + instance->x + 2 * margin, instance->y);
        if (instance->x > float(width) + margin) {
            instance->SetPosition(instance->x - float(width) - 2 * margin, instance->y);
        }
    }
    if (vertical) {
        if (instance->y < -margin) instance->SetPosition(instance->x, float(height) + instance->y + 2 * margin);
        if (instance->y > float(height) + margin) {
            instance->SetPosition(instance->x, instance->y - float(height) - 2 * margin);
        }
    }
}

void Motion_Wrap(CInstance* instance, bool horizontal, bool vertical) {
    int32_t width, height;
    Motion_RoomSize(&width, &height);
    float w = 0, h = 0;
    // Without a sprite the size stays 0 and the wrap is by the room alone.
    if (const CSprite* sprite = Sprite_Data(instance->spriteIndex)) {
        w = float(sprite->width) * instance->imageXScale;
        h = float(sprite->height) * instance->imageYScale;
    }
    if (horizontal) {
        // Checking the motion keeps the instance from wrapping straight back: moving left in a 640
        // room with a 16 wide sprite, -4 becomes 652, which is past the width but not moving
        // right.
        if (instance->hspeed < 0 && instance->x < 0) instance->SetPosition(float(width) + instance->x + w, instance->y);
        if (instance->hspeed > 0 && instance->x >= float(width)) {
            instance->SetPosition(instance->x - float(width) - w, instance->y);
        }
    }
    if (vertical) {
        if (instance->vspeed < 0 && instance->y < 0)
            instance->SetPosition(instance->x, float(height) + instance->y + h);
        if (instance->vspeed > 0 && instance->y >= float(height)) {
            instance->SetPosition(instance->x, instance->y - float(height) - h);
        }
    }
}
