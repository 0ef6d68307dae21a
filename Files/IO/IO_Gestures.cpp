/*
 * Turns the button and position state of the pointer devices into tap, double tap, drag and flick
 * events, and delivers them to instances and in a global form. Each pass destroys the previous
 * pass's event maps, steps the live gestures as small state machines, dispatches what they queued,
 * drops the finished ones and begins a new one for each pressed device without any. A press begins
 * as an UnknownGesture, which hands over to a DragGesture or a TapGesture once time, motion or
 * release decides. Times are in microseconds and motion limits in inches. The state lives in
 * unlocked globals.
 */
#include "Files/IO/IO_Gestures.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_EventWorld.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"

GestureSettings g_GestureSettings;

namespace {

constexpr int kTrackSamples = 64;

// MakeSample fills this by position, so the field order matters.
struct Sample {
    int64_t time;
    int x, y;
    float nx, ny;  // inches
};

// One continuous press of a device. After release the track stays in the list, marked as ended,
// until the next pass erases it.
struct TouchTrack {
    int device;
    int id;
    Sample start;
    std::deque<Sample> samples;
    bool ended = false;
    int64_t endTime = 0;
};

// Instances are held as ids, not pointers, so one that disappears before dispatch is just not
// found. The map belongs to this entry until DeleteEvents destroys it.
struct GestureEvent {
    int type;
    int map;
    std::vector<int> instances;
};

struct Point {
    int x = 0, y = 0;
};

int g_trackCounter = 0;
// Every Gesture object takes a number, the undecided first stage too, so the ids that events carry
// can have gaps.
int g_gestureCounter = 0;
// Instances with a later stamp are skipped both when collected and when dispatched, so one created
// by a gesture event gets no events from the same pass.
int64_t g_passStamp = 0;
std::vector<TouchTrack> g_tracks;
std::vector<GestureEvent> g_events;

// Button 1 sits at index 0. The device is not range-checked here, so callers must pass 0 to
// kIODeviceCount - 1.
bool ButtonDown(int device) { return g_Input.buttonDown[device][0] != 0; }
Point DevicePosition(int device) { return {g_Input.deviceX[device], g_Input.deviceY[device]}; }

Sample MakeSample(int64_t now, Point p) {
    float dx, dy;
    InputServices_Dpi(&dx, &dy);
    return {now, p.x, p.y, float(p.x) / dx, float(p.y) / dy};
}

// Scales each axis by its own density before taking the length. At 96 dots an inch, 10 pixels are
// about 0.104 inch, just over the default 0.1 limits, and 9 pixels are about 0.094.
float InchLength(int dx, int dy) {
    float px, py;
    InputServices_Dpi(&px, &py);
    return std::hypot(float(dx) / px, float(dy) / py);
}

// Applies a column-major 4x4 matrix to a point with z = 0, so only the x and y columns and the
// translation in m[12] and m[13] count.
void ToGui(Point p, float* gx, float* gy) {
    float m[16];
    InputServices_WindowToGui(m);
    *gx = m[0] * float(p.x) + m[4] * float(p.y) + m[12];
    *gy = m[1] * float(p.x) + m[5] * float(p.y) + m[13];
}

// Every unmarked instance created before the pass, of an object with gesture event `type`, whose
// mask contains the point. In append mode instances already listed are kept once.
void CollectInstances(int type, Point p, std::vector<int>& list) {
    IO_EventWorld* w = IO_GetEventWorld();
    if (!w) return;
    int rx, ry;
    IO_WindowToRoom(p.x, p.y, &rx, &ry);
    std::vector<CInstance*> instances;
    int objects = w->EventObjectCount(kEventGesture, type);
    for (int i = 0; i < objects; ++i) {
        instances.clear();
        w->ObjectInstances(w->EventObject(kEventGesture, type, i), instances);
        for (CInstance* inst : instances) {
            if (w->IsMarked(inst) || w->Stamp(inst) > g_passStamp) continue;
            if (!w->CollisionPoint(inst, rx, ry)) continue;
            int id = w->InstanceId(inst);
            if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
        }
    }
}

class Gesture;
// Declared ahead of the class because Gesture::Start appends to it.
std::vector<std::unique_ptr<Gesture>> g_gestures;

// Base of the state machines. Update runs once per pass, may queue events or start a successor,
// and sets state to -1 when done; the object itself is destroyed only after dispatch.
class Gesture {
public:
    Gesture(int device, int64_t now, Point start, Point current, Point previous)
        : id(g_gestureCounter++),
          device(device),
          startTime(now),
          lastUpdate(now),
          start(start),
          current(current),
          previous(previous) {}
    virtual ~Gesture() = default;
    virtual void Update(int64_t now) = 0;
    bool UsesTouch(int d) const { return device == d; }

    int id;
    int device;
    int state = 0;  // -1 finished
    int64_t startTime, lastUpdate;
    int view = -1;  // the view under the first position, -1 until known
    Point start, current, previous, delta;
    std::vector<int> instances;

protected:
    bool Down() const { return ButtonDown(device); }
    int64_t Elapsed(int64_t now) const { return now - startTime; }
    // Measures the last step only, not the distance from the start. A slow movement of 5 pixels
    // per pass at 96 dots an inch (0.052 inch) never exceeds the default limit, so it becomes a
    // drag through dragTime instead.
    float FrameMotion() const { return InchLength(delta.x, delta.y); }

    // Does nothing once the button is up, so current and previous keep the last two pressed
    // positions, from which a drag works out its release speed.
    void UpdateMotion(int64_t) {
        if (!Down()) return;
        previous = current;
        current = DevicePosition(device);
        delta = {current.x - previous.x, current.y - previous.y};
        // Looked up once and then kept, so a gesture goes on using the same view after the pointer
        // has left it.
        if (view == -1) view = IO_ViewUnderPoint(current.x, current.y);
    }

    void RoomOf(Point p, int* rx, int* ry) const {
        if (view == -1 || !Window_ViewToRoom(view, p.x, p.y, rx, ry)) IO_WindowToRoom(p.x, p.y, rx, ry);
    }

    // Queues an event at point p (previous point q) to the given instances, with one extra entry.
    void SendEvent(int type, Point p, Point q, const std::vector<int>& to, const char* extraKey = nullptr,
                   double extraValue = 0) {
        IO_EventWorld* w = IO_GetEventWorld();
        if (!w) return;
        int map = w->MapCreate();
        int rx, ry, qx, qy, sx, sy;
        RoomOf(p, &rx, &ry);
        RoomOf(q, &qx, &qy);
        RoomOf(start, &sx, &sy);
        float gx, gy, gqx, gqy, gsx, gsy;
        ToGui(p, &gx, &gy);
        ToGui(q, &gqx, &gqy);
        ToGui(start, &gsx, &gsy);
        const std::pair<const char*, double> entries[] = {{"gesture", id},
                                                          {"touch", device},
                                                          {"posX", rx},
                                                          {"posY", ry},
                                                          {"rawposX", p.x},
                                                          {"rawposY", p.y},
                                                          {"guiposX", gx},
                                                          {"guiposY", gy},
                                                          {"diffX", rx - qx},
                                                          {"diffY", ry - qy},
                                                          {"rawdiffX", p.x - q.x},
                                                          {"rawdiffY", p.y - q.y},
                                                          {"guidiffX", gx - gqx},
                                                          {"guidiffY", gy - gqy},
                                                          {"rawstartposX", start.x},
                                                          {"rawstartposY", start.y},
                                                          {"guistartposX", gsx},
                                                          {"guistartposY", gsy},
                                                          {"viewstartposX", sx},
                                                          {"viewstartposY", sy}};
        for (const auto& [key, value] : entries) w->MapAddReal(map, key, value);
        if (extraKey) w->MapAddReal(map, extraKey, extraValue);
        // Queued even when no instance was hit, because DispatchEvents still sends the global
        // form.
        g_events.push_back({type, map, to});
    }

    void SendTap(Point at, int count) {
        std::vector<int> to;
        CollectInstances(kGestureTap, at, to);
        SendEvent(kGestureTap, at, previous, to, "tapcount", count);
    }

    // Appends a successor that inherits the device and view but has its own id and start time. The
    // push may reallocate the vector, yet the calling gesture stays valid because the vector holds
    // pointers to heap objects.
    template <typename T>
    T* Start(Point s, Point c, Point p, int64_t now) {
        auto g = std::make_unique<T>(device, now, s, c, p);
        g->view = view;
        T* raw = g.get();
        g_gestures.push_back(std::move(g));
        return raw;
    }
};

// Sends the drag start in its first update, then a dragging event per moving pass, and on release
// the drag end and perhaps a flick.
class DragGesture : public Gesture {
public:
    using Gesture::Gesture;
    void Update(int64_t now) override {
        UpdateMotion(now);
        if (state == 0) {
            // Rewinds to the press point so the motion that triggered the drag is not lost. For x
            // positions 100, 140 and 200 on successive passes, the drag starts at 100 and the
            // first dragging event reports a difference of 100.
            current = previous = start;
            // The receivers are fixed here for the whole drag, so they keep getting events when
            // the pointer moves off them. The list mixes four event types; DispatchEvents filters
            // it by what each object handles.
            for (int type : {kGestureDragStart, kGestureDragging, kGestureDragEnd, kGestureFlick})
                CollectInstances(type, start, instances);
            SendEvent(kGestureDragStart, current, previous, instances);
            state = 1;
            return;
        }
        if (Down()) {
            if (delta.x != 0 || delta.y != 0) SendEvent(kGestureDragging, current, previous, instances);
            return;
        }
        // lastUpdate is still the previous pass's time here. A last step of 100 pixels over 16000
        // microseconds is 6250 pixels a second, about 65 inches at 96 dots an inch, well above the
        // default flickSpeed of 2. A pass spent still before release makes previous equal current,
        // so the speed is zero.
        double seconds = double(now - lastUpdate) / 1e6;
        int vx = seconds > 0 ? int((current.x - previous.x) / seconds) : 0;
        int vy = seconds > 0 ? int((current.y - previous.y) / seconds) : 0;
        bool flick = InchLength(vx, vy) > g_GestureSettings.flickSpeed;
        SendEvent(kGestureDragEnd, current, previous, instances, "isflick", flick ? 1 : 0);
        if (flick) {
            // A flick goes to the drag's receivers and also to instances under the release point.
            std::vector<int> to = instances;
            CollectInstances(kGestureFlick, current, to);
            SendEvent(kGestureFlick, current, previous, to);
        }
        state = -1;
    }
};

class TapGesture;

// Watches the second press of a pair. Release gives the double tap; holding too long or moving too
// fast ends it without one.
class DoubleTapGesture : public Gesture {
public:
    using Gesture::Gesture;
    void Update(int64_t now) override {
        UpdateMotion(now);
        const GestureSettings& s = g_GestureSettings;
        if (Down()) {
            if (Elapsed(now) <= s.dragTime && FrameMotion() <= s.dragDistance) return;
            // With tap counting on, the TapGesture is still alive and starts the drag itself.
            // Without it that gesture has already finished, so the drag and the withheld tap must
            // come from here.
            if (!s.tapCount) {
                Start<DragGesture>(start, start, start, now);
                SendTap(start, 1);
            }
            state = -1;
            return;
        }
        std::vector<int> to;
        CollectInstances(kGestureDoubleTap, current, to);
        SendEvent(kGestureDoubleTap, current, previous, to);
        state = -1;
    }
};

// Begins at the release of the first press and waits for another one. Counting mode reports each
// tap at once; the other mode holds the tap back until a double tap is ruled out.
class TapGesture : public Gesture {
public:
    using Gesture::Gesture;
    void Update(int64_t now) override {
        UpdateMotion(now);
        if (g_GestureSettings.tapCount)
            UpdateCounting(now);
        else
            UpdateSingle(now);
    }

private:
    int tapCount = 0;

    bool NearStart() const {
        return InchLength(current.x - start.x, current.y - start.y) < g_GestureSettings.doubleTapDistance;
    }

    // State 0 reports the first tap, 1 waits for the next press and 2 waits for its release.
    // startTime is reset at each change, so Elapsed measures the current phase.
    void UpdateCounting(int64_t now) {
        const GestureSettings& s = g_GestureSettings;
        switch (state) {
            case 0:
                tapCount = 1;
                SendTap(current, tapCount);
                startTime = now;
                state = 1;
                break;
            case 1:
                if (Elapsed(now) > s.doubleTapTime) {
                    state = -1;
                } else if (Down()) {
                    if (!NearStart()) {
                        // The button is still down, so Gestures_UpdateAt begins a fresh
                        // UnknownGesture for this press in the same pass.
                        state = -1;
                        break;
                    }
                    startTime = now;
                    state = 2;
                    // Only the second press can make a double tap; a third or later one just
                    // raises the count. The new gesture comes later in the list, so on release the
                    // tap is queued before the double tap.
                    if (tapCount == 1) Start<DoubleTapGesture>(current, current, current, now);
                }
                break;
            case 2:
                if (Down()) {
                    if (Elapsed(now) > s.dragTime || FrameMotion() > s.dragDistance) {
                        Start<DragGesture>(start, start, start, now);
                        state = -1;
                    }
                } else {
                    ++tapCount;
                    SendTap(current, tapCount);
                    startTime = now;
                    state = 1;
                }
                break;
        }
    }

    // startTime is the moment of release here, so the tap arrives only after doubleTapTime has run
    // out or a press lands too far away.
    void UpdateSingle(int64_t now) {
        const GestureSettings& s = g_GestureSettings;
        bool inTime = Elapsed(now) <= s.doubleTapTime;
        if (inTime && !Down()) return;
        if (inTime && Down() && NearStart()) {
            Start<DoubleTapGesture>(current, current, current, now);
        } else {
            SendTap(current, 1);
        }
        state = -1;
    }
};

// First stage of every press, which queues no events itself. With default settings and 16000
// microseconds a pass, a still press becomes a drag at 176000, the first pass beyond 160000.
class UnknownGesture : public Gesture {
public:
    using Gesture::Gesture;
    void Update(int64_t now) override {
        UpdateMotion(now);
        const GestureSettings& s = g_GestureSettings;
        if (Down()) {
            if (Elapsed(now) <= s.dragTime && FrameMotion() <= s.dragDistance) return;
            Start<DragGesture>(start, start, start, now);
        } else {
            // The tap's previous point is the origin, which shows in its first event's differences.
            Start<TapGesture>(start, current, Point{}, now);
        }
        state = -1;
    }
};

void UpdateTracks(int64_t now) {
    for (size_t i = 0; i < g_tracks.size();) {
        TouchTrack& t = g_tracks[i];
        if (t.ended) {
            // The index stays put, as the next track moves into this slot. Erasing before the scan
            // below lets a new press of the same device get a new track.
            g_tracks.erase(g_tracks.begin() + long(i));
            continue;
        }
        if (ButtonDown(t.device)) {
            if (t.samples.size() == kTrackSamples) t.samples.pop_front();
            t.samples.push_back(MakeSample(now, DevicePosition(t.device)));
        } else {
            t.ended = true;
            t.endTime = now;
        }
        ++i;
    }
    for (int d = 0; d < kIODeviceCount; ++d) {
        if (!ButtonDown(d)) continue;
        bool tracked =
            std::any_of(g_tracks.begin(), g_tracks.end(), [d](const TouchTrack& t) { return t.device == d; });
        if (tracked) continue;
        TouchTrack t;
        t.device = d;
        t.id = g_trackCounter++;
        t.start = MakeSample(now, DevicePosition(d));
        t.samples.push_back(t.start);
        g_tracks.push_back(std::move(t));
    }
}

void DeleteEvents() {
    IO_EventWorld* w = IO_GetEventWorld();
    for (GestureEvent& e : g_events)
        if (w) w->MapDestroy(e.map);
    g_events.clear();
}

// Sends each event to its instances and then globally. Instances are checked again because an
// earlier handler may have marked or removed them since they were collected.
void DispatchEvents() {
    IO_EventWorld* w = IO_GetEventWorld();
    if (!w) return;
    for (size_t i = 0; i < g_events.size(); ++i) {
        GestureEvent e = g_events[i];  // events may queue more; keep a copy
        w->SetEventData(e.map);
        for (int id : e.instances) {
            CInstance* inst = w->FindInstance(id);
            if (!inst || w->IsMarked(inst) || w->Stamp(inst) > g_passStamp) continue;
            if (!w->ObjectHasEvent(w->InstanceObject(inst), kEventGesture, e.type)) continue;
            w->PerformEvent(inst, kEventGesture, e.type);
        }
        IO_EventToAll(kEventGesture, kGestureGlobalOffset + e.type);
        w->SetEventData(-1);
    }
}

}  // namespace

void Gestures_Update() {
    if (!g_InputServices.newerModel) return;
    Gestures_UpdateAt(InputServices_Now());
}

// The order matters: old maps go first, and gestures run before dispatch so that handlers see a
// complete queue. The clock value must be in microseconds, as it is compared directly with the
// settings.
void Gestures_UpdateAt(int64_t now) {
    DeleteEvents();
    IO_EventWorld* w = IO_GetEventWorld();
    g_passStamp = w ? w->TakePassStamp() : 0;
    UpdateTracks(now);
    // Gestures started during this step are appended and updated in the same pass.
    for (size_t i = 0; i < g_gestures.size(); ++i) {
        Gesture* g = g_gestures[i].get();
        g->Update(now);
        g->lastUpdate = now;
    }
    DispatchEvents();
    // Removal comes before the scan below, so a device whose gesture just ended while still
    // pressed counts as free. The gesture added there gets its first update in the next pass.
    g_gestures.erase(std::remove_if(g_gestures.begin(), g_gestures.end(),
                                    [](const std::unique_ptr<Gesture>& g) { return g->state == -1; }),
                     g_gestures.end());
    for (int d = 0; d < kIODeviceCount; ++d) {
        if (!ButtonDown(d)) continue;
        bool used = std::any_of(g_gestures.begin(), g_gestures.end(),
                                [d](const std::unique_ptr<Gesture>& g) { return g->UsesTouch(d); });
        if (used) continue;
        Point p = DevicePosition(d);
        g_gestures.push_back(std::make_unique<UnknownGesture>(d, now, p, p, p));
    }
}

// Call this while the event world is still set, since DeleteEvents can destroy the maps only
// through it.
void Gestures_Shutdown() {
    DeleteEvents();
    g_gestures.clear();
    g_tracks.clear();
}

// Fractions of a microsecond are cut off; 0.5 seconds is stored as 500000.
void Gesture_SetTimeSeconds(int64_t* setting, double seconds) { *setting = int64_t(seconds * 1000000.0); }
double Gesture_GetTimeSeconds(int64_t setting) { return double(setting) / 1000000.0; }
