/*
 * Reads and writes the view slots of the current room. Both accessors find their slot through
 * RoomViews_Get, which asks the RoomViews_Current hook for the table on each call, so pointing the
 * hook at another room takes effect at once. Until it is repointed, the table kept here answers.
 */
#include "Files/Graphics/CameraViews.h"

#include <cmath>
#include <cstdint>

namespace {

RoomView g_views[kRoomViewCount];

RoomView* StandInViews() { return g_views; }

// NaN becomes 0, and values beyond int32 saturate before the cast, which would be undefined for
// them. 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    double rounded = std::nearbyint(value);
    if (rounded <= -2147483648.0) return INT32_MIN;
    if (rounded >= 2147483647.0) return INT32_MAX;
    return int32_t(rounded);
}

}  // namespace

RoomView* (*RoomViews_Current)() = StandInViews;

RoomView* RoomViews_Get(int index) {
    RoomView* views = RoomViews_Current ? RoomViews_Current() : nullptr;
    if (!views) return nullptr;
    if (index < 0 || index >= kRoomViewCount) index = 0;
    return &views[index];
}

void RoomViews_Reset() {
    for (RoomView& v : g_views) v = RoomView{};
}

double ViewVariable_Get(ViewField field, int index) {
    const RoomView* v = RoomViews_Get(index);
    // Without a table the ids read as -1 and the other properties as 0.
    if (!v) return field == ViewField::Camera || field == ViewField::SurfaceId ? -1.0 : 0.0;
    switch (field) {
        case ViewField::Camera: return v->cameraId;
        case ViewField::Visible: return v->visible ? 1.0 : 0.0;
        case ViewField::PortX: return v->portX;
        case ViewField::PortY: return v->portY;
        case ViewField::PortWidth: return v->portWidth;
        case ViewField::PortHeight: return v->portHeight;
        case ViewField::SurfaceId: return v->surfaceId;
    }
    return 0.0;
}

void ViewVariable_Set(ViewField field, int index, double value) {
    RoomView* v = RoomViews_Get(index);
    if (!v) return;
    int32_t n = RoundHalfEven(value);
    switch (field) {
        case ViewField::Camera: v->cameraId = n; break;
        // Tests the rounded number, so 0.5 hides the view and 0.6 shows it.
        case ViewField::Visible: v->visible = n != 0; break;
        case ViewField::PortX: v->portX = n; break;
        case ViewField::PortY: v->portY = n; break;
        case ViewField::PortWidth: v->portWidth = n; break;
        case ViewField::PortHeight: v->portHeight = n; break;
        case ViewField::SurfaceId: v->surfaceId = n; break;
    }
}
