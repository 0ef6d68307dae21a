// Systems, their emitters, their layer elements and their moves between rooms.
#include "Files/Particle/ParticleSystem.h"

#include <algorithm>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Object/Instance.h"
#include "Files/Particle/ParticleTables.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/Room_Layers.h"

// The one state that the functions below share, built on the first call. Systems are held by
// pointer, so a ParticleSystem* stays valid when the table grows, until that system is destroyed.
ParticleTableState& ParticleTables() {
    static ParticleTableState state;
    return state;
}

namespace {

bool NewerModel() { return g_InstanceNewerModel; }

// The caller has to put the element on a layer or hand it back with LayerElement_GiveBack.
CLayerParticleElement* NewElement(int32_t system) {
    auto* element = static_cast<CLayerParticleElement*>(LayerElement_Take(LAYER_ELEMENT_PARTICLES));
    element->systemIndex = system;
    return element;
}

// Adds the element to a layer of the depth in the room (an automatic layer is made when none has
// it); false (and the element given back) when there is no room.
bool AddAtDepth(CRoom* room, int32_t depth, CLayerParticleElement* element) {
    if (room && Layer_AddElementAtDepth(room, depth, element, true, true) >= 0) return true;
    LayerElement_GiveBack(element);
    return false;
}

// The system's element in the current room, when it is still the system's.
CLayerParticleElement* OwnElement(int32_t s, const ParticleSystem& ps, CLayer** layer = nullptr) {
    if (ps.layerElement < 0) return nullptr;
    CLayerElement* element = Layer_FindElement(Room_Current(), ps.layerElement, layer);
    // A stored id can outlive its element, so the kind is checked before the cast and the owner
    // after it. Without this a system could remove an element that belongs to another.
    if (!element || element->kind != LAYER_ELEMENT_PARTICLES) return nullptr;
    auto* own = static_cast<CLayerParticleElement*>(element);
    return own->systemIndex == s ? own : nullptr;
}

// The id is reset even when no element was found: ParticleSystem_RoomStart takes -1 as the sign
// that a system needs a new place.
void LeaveLayer(int32_t s, ParticleSystem& ps) {
    if (OwnElement(s, ps)) Layer_RemoveElement(Room_Current(), ps.layerElement, true, false);
    ps.layerElement = -1;
}

// Call LeaveLayer first, since this overwrites the id without removing the old element. The cast
// cuts the fraction, so depth 77.9 looks for a layer at 77. On failure the id keeps its value.
void PlaceAtDepth(int32_t s, ParticleSystem& ps) {
    CLayerParticleElement* element = NewElement(s);
    if (AddAtDepth(Room_Current(), static_cast<int32_t>(ps.depth), element)) ps.layerElement = element->id;
}

}  // namespace

// ---- systems ---------------------------------------------------------------------------------

int32_t ParticleSystem_Create(int32_t layer, bool persistent) {
    CLayerParticleElement* element = nullptr;
    CLayer* given = nullptr;
    if (NewerModel()) {
        CRoom* current = Room_Current();
        if (layer == -1) {
            // The slot is not chosen yet, so -1 stands in as the owner until the index is filled
            // in below.
            element = NewElement(-1);
            if (!AddAtDepth(current, 0, element)) element = nullptr;
        } else {
            CRoom* target = Layer_GetTargetRoom();
            given = Layer_FindById(target, layer);
            // Failing here, before the table is touched, leaves no half-made system behind.
            if (!target || !given) return -1;
            element = NewElement(-1);
            if (target != current) {
                if (!AddAtDepth(current, 0, element)) element = nullptr;
            } else if (Layer_AddElement(target, given, element, true) < 0) {
                LayerElement_GiveBack(element);
                return -1;
            }
        }
    }

    auto& systems = ParticleTables().systems;
    // The lowest empty slot is taken: with systems 0, 1 and 2 and 1 destroyed, the next one gets
    // index 1. The table grows only when no slot is empty.
    int32_t slot = 0;
    while (slot < static_cast<int32_t>(systems.size()) && systems[slot]) ++slot;
    if (slot == static_cast<int32_t>(systems.size())) systems.emplace_back();
    systems[slot] = std::make_unique<ParticleSystem>();
    // Has to come before the element and the persistence are set, because clearing detaches the
    // system and turns destroyAtRoomEnd off.
    ParticleSystem_Clear(slot);

    if (NewerModel()) {
        ParticleSystem& ps = *systems[slot];
        if (element) {
            element->systemIndex = slot;
            ps.layerElement = element->id;
        }
        ps.destroyAtRoomEnd = !persistent;
        // With layer -1 no layer was given, and the depth stays at the 0 that clearing set.
        if (given) ps.depth = static_cast<float>(given->depth);
    }
    return slot;
}

ParticleSystem* ParticleSystem_Get(int32_t s) {
    auto& systems = ParticleTables().systems;
    return s >= 0 && s < static_cast<int32_t>(systems.size()) ? systems[s].get() : nullptr;
}

bool ParticleSystem_Exists(int32_t s) { return ParticleSystem_Get(s) != nullptr; }

void ParticleSystem_Clear(int32_t s) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps) return;
    ps->particles = {};
    ps->count = 0;
    ps->emitters = {};
    ps->drawOldToNew = true;
    ps->depth = 0;
    ps->x = ps->y = 0;
    ps->automaticUpdate = true;
    ps->automaticDraw = true;
    // The older model has no layer elements, so there is nothing to detach.
    if (NewerModel()) {
        LeaveLayer(s, *ps);
        ps->destroyAtRoomEnd = false;
    }
}

void ParticleSystem_Destroy(int32_t s) {
    if (!ParticleSystem_Exists(s)) return;
    // Clearing first takes the element out of the room; freeing the system alone would leave an
    // element that names an empty slot. The slot itself stays, so the other systems keep their
    // indices.
    ParticleSystem_Clear(s);
    ParticleTables().systems[s].reset();
}

void ParticleSystem_DestroyAll() {
    auto& systems = ParticleTables().systems;
    for (int32_t s = 0; s < static_cast<int32_t>(systems.size()); ++s) ParticleSystem_Destroy(s);
    systems.clear();
    systems.shrink_to_fit();
    // Indices still queued would otherwise apply to new systems that take the same slots.
    ParticleTables().depthQueue.clear();
}

int32_t ParticleSystem_Count() {
    int32_t n = 0;
    // Destroyed slots are null and add nothing, so the count can be lower than the table's size.
    for (const auto& system : ParticleTables().systems) n += system != nullptr;
    return n;
}

void ParticleSystem_SetDrawOrder(int32_t s, bool oldToNew) {
    if (ParticleSystem* ps = ParticleSystem_Get(s)) ps->drawOldToNew = oldToNew;
}

void ParticleSystem_SetPosition(int32_t s, float x, float y) {
    if (ParticleSystem* ps = ParticleSystem_Get(s)) {
        ps->x = x;
        ps->y = y;
    }
}

void ParticleSystem_SetAutomaticUpdate(int32_t s, bool on) {
    if (ParticleSystem* ps = ParticleSystem_Get(s)) ps->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t s, bool on) {
    if (ParticleSystem* ps = ParticleSystem_Get(s)) ps->automaticDraw = on;
}

void ParticleSystem_SetDepth(int32_t s, float depth) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps) return;
    ps->depth = depth;
    auto& queue = ParticleTables().depthQueue;
    // A system is queued once however often its depth changes. Setting 5 and then 9 in one frame
    // gives one move, straight to 9, because the depth is read when the queue is drained.
    if (std::find(queue.begin(), queue.end(), s) == queue.end()) queue.push_back(s);
}

void ParticleSystem_ApplyDepth(int32_t s) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    // In the older model, or with no current room, the stored depth is all that changes;
    // ParticleSystem_RoomStart uses it when it places a system later.
    if (!ps || !NewerModel() || !Room_Current()) return;
    LeaveLayer(s, *ps);
    PlaceAtDepth(s, *ps);
}

void ParticleSystem_ApplyQueuedDepths() {
    std::vector<int32_t> queue;
    // Swapping empties the shared queue before the moves start, so a depth set during them would
    // wait for the next drain and not disturb this loop.
    queue.swap(ParticleTables().depthQueue);
    for (int32_t s : queue) ParticleSystem_ApplyDepth(s);
}

int32_t ParticleSystem_GetLayer(int32_t s) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    CLayer* layer = nullptr;
    // -1 also covers a system whose stored element is gone from the current room or belongs to
    // another system.
    if (!ps || !OwnElement(s, *ps, &layer) || !layer) return -1;
    return layer->id;
}

void ParticleSystem_SetLayer(int32_t s, int32_t layerId) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps || !NewerModel()) return;
    // The old element goes first, whatever becomes of the new layer, so the system never holds
    // two.
    LeaveLayer(s, *ps);
    CRoom* current = Room_Current();
    CRoom* target = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindById(target, layerId);
    if (layer && target == current) {
        CLayerParticleElement* element = NewElement(s);
        if (Layer_AddElement(current, layer, element, true) >= 0) {
            ps->layerElement = element->id;
            // The depth follows the layer, so a later placement by depth looks for the same value.
            ps->depth = static_cast<float>(layer->depth);
            return;
        }
        LayerElement_GiveBack(element);
    }
    // Reached when the layer is missing, lies in a room other than the current one or refuses the
    // element: the system goes to a layer at the depth it already has.
    PlaceAtDepth(s, *ps);
}

void ParticleSystem_ClearParticles(int32_t s) {
    if (ParticleSystem* ps = ParticleSystem_Get(s)) {
        ps->particles = {};
        ps->count = 0;
    }
}

int32_t ParticleSystem_CountParticles(int32_t s) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    return ps ? ps->count : 0;
}

void ParticleSystem_RoomEnd() {
    if (!NewerModel()) return;
    auto& tables = ParticleTables();
    // One entry for each slot, empty ones too, so that names and systems share their index. An
    // empty name means placement by depth.
    tables.roomLayerNames.assign(tables.systems.size(), std::string());
    for (int32_t s = 0; s < static_cast<int32_t>(tables.systems.size()); ++s) {
        ParticleSystem* ps = ParticleSystem_Get(s);
        if (!ps) continue;
        std::string name;
        CLayer* layer = nullptr;
        // The name is copied before LeaveLayer, which resets the id needed to find the layer.
        // Automatic and unnamed layers leave it empty.
        if (OwnElement(s, *ps, &layer) && layer && !layer->automatic && layer->name) name = layer->name;
        LeaveLayer(s, *ps);
        if (ps->destroyAtRoomEnd) {
            // Destroying only empties the slot, so the table keeps its size and the loop can go
            // on.
            ParticleSystem_Destroy(s);
            continue;
        }
        tables.roomLayerNames[s] = name;
    }
}

void ParticleSystem_RoomStart() {
    auto& tables = ParticleTables();
    CRoom* room = Room_Current();
    if (NewerModel() && room) {
        for (int32_t s = 0; s < static_cast<int32_t>(tables.systems.size()); ++s) {
            ParticleSystem* ps = ParticleSystem_Get(s);
            // A system that already has an element, such as one created since the room end, stays
            // where it is.
            if (!ps || ps->layerElement != -1) continue;
            // The names cover the slots that existed at room end. With three slots then, a system
            // created later at index 3 has no entry, and without the bound check this would read
            // past the end.
            const bool named =
                s < static_cast<int32_t>(tables.roomLayerNames.size()) && !tables.roomLayerNames[s].empty();
            CLayer* layer = nullptr;
            if (named) {
                const char* name = tables.roomLayerNames[s].c_str();
                layer = Layer_FindByName(room, name);
                // A system from "Weather" at depth 300 entering a room without that layer gets a
                // new "Weather" at 300. A later system with the same name then finds it and joins
                // it.
                if (!layer) layer = Layer_Create(room, static_cast<int32_t>(ps->depth), name);
            }
            CLayerParticleElement* element = NewElement(s);
            if (layer && Layer_AddElement(room, layer, element, true) >= 0) {
                // If the layer refuses the element, the same element is tried by depth. When that
                // fails too it has been given back, and the id stays -1 for the next room start.
                ps->layerElement = element->id;
            } else if (AddAtDepth(room, static_cast<int32_t>(ps->depth), element)) {
                ps->layerElement = element->id;
            }
        }
    }
    // Names serve one room change only; kept longer, they could go to other systems that reuse the
    // slots.
    tables.roomLayerNames.clear();
}

// ---- emitters --------------------------------------------------------------------------------

int32_t ParticleEmitter_Create(int32_t s) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps) return -1;
    // Slots are reused as for systems, lowest first. Growing the vector can move the emitters, so
    // a ParticleEmitter* must not be kept across this call.
    int32_t e = 0;
    while (e < static_cast<int32_t>(ps->emitters.size()) && ps->emitters[e].exists) ++e;
    if (e == static_cast<int32_t>(ps->emitters.size())) ps->emitters.emplace_back();
    // Wipes the region and stream that a destroyed emitter left in the slot.
    ps->emitters[e] = ParticleEmitter{};
    ps->emitters[e].exists = true;
    return e;
}

ParticleEmitter* ParticleEmitter_Get(int32_t s, int32_t e) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps || e < 0 || e >= static_cast<int32_t>(ps->emitters.size()) || !ps->emitters[e].exists) return nullptr;
    return &ps->emitters[e];
}

bool ParticleEmitter_Exists(int32_t s, int32_t e) { return ParticleEmitter_Get(s, e) != nullptr; }

void ParticleEmitter_Clear(int32_t s, int32_t e) {
    if (ParticleEmitter* emitter = ParticleEmitter_Get(s, e)) {
        *emitter = ParticleEmitter{};
        // The defaults include exists = false, which would turn clearing into destroying.
        emitter->exists = true;
    }
}

void ParticleEmitter_Destroy(int32_t s, int32_t e) {
    // Only the mark goes: the slot still counts towards the size, and its settings stay until
    // ParticleEmitter_Create takes it again.
    if (ParticleEmitter* emitter = ParticleEmitter_Get(s, e)) emitter->exists = false;
}

void ParticleEmitter_DestroyAll(int32_t s) {
    // Drops the slots themselves, so numbering starts again at 0.
    if (ParticleSystem* ps = ParticleSystem_Get(s)) ps->emitters = {};
}

void ParticleEmitter_SetRegion(int32_t s, int32_t e, float xmin, float xmax, float ymin, float ymax, int32_t shape,
                               int32_t distribution) {
    ParticleEmitter* emitter = ParticleEmitter_Get(s, e);
    if (!emitter) return;
    // The bounds are stored as given, with no ordering of minimum and maximum.
    emitter->xmin = xmin;
    emitter->xmax = xmax;
    emitter->ymin = ymin;
    emitter->ymax = ymax;
    emitter->shape = shape;
    emitter->distribution = distribution;
}

void ParticleEmitter_SetStream(int32_t s, int32_t e, int32_t type, int32_t number) {
    ParticleSystem* ps = ParticleSystem_Get(s);
    if (!ps) {
        ReleaseConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    // Checks the range only, since ParticleEmitter_Get would refuse a slot not in use. A stream
    // stored in such a slot is lost when ParticleEmitter_Create reuses it.
    if (e < 0 || e >= static_cast<int32_t>(ps->emitters.size())) {
        ReleaseConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    ps->emitters[e].streamType = type;
    ps->emitters[e].streamNumber = number;
}
