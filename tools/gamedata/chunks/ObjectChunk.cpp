// "OBJT": the game objects with their sprite, mask, parent, depth, flags, physics properties and
// events. Each event names the code (function table index) it runs; a collision event may name its
// partner object by name ("with") instead of giving the partner's index as its subtype.

#include <algorithm>
#include <map>

#include "Files/Object/ObjectChunk.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Writes the game objects and prints parsed ones. WriteObjects first maps names to indices, then
// writes a table of references and one record per object: the fixed fields, the physics block from
// WritePhysics and the event table from WriteEventList. ReadEvents checks the events beforehand
// and uses the name map to resolve collision partners. The physics layout depends on the bytecode
// version in the build context, which must already be set.
constexpr int32_t kCollisionKind = 4;
constexpr int32_t kEventSlots = 15;    // create ... pre-create
constexpr uint32_t kActionBytes = 36;  // the code index is the word at byte 32

// One checked event. For a collision the subtype holds the index of the partner object.
struct EventDesc {
    int32_t kind, subtype, codeIndex;
};

// Builds the label for an object or one of its parts: object 3 is "OBJT#3", and its slot for kind
// 4 is "OBJT#3.slot4".
std::string Label(size_t object, const std::string& part) { return "OBJT#" + std::to_string(object) + part; }

std::vector<EventDesc> ReadEvents(DescObject& object, const std::map<std::string, int32_t>& indexOf) {
    std::vector<EventDesc> events;
    for (auto& event : object.Objects("events")) {
        if (!event) object.Fail("an event may not be null");
        EventDesc e{};
        e.codeIndex = static_cast<int32_t>(event->RequiredIndex("code_index", IndexTable::Code));
        if (event->Has("with")) {
            std::string partner = event->RequiredString("with");
            // The map covers the whole chunk, so the partner may be listed after this object, or
            // be this object itself.
            auto found = indexOf.find(partner);
            if (found == indexOf.end()) event->Fail("\"with\" names no object: " + partner);
            // With a partner name the type may be left out and becomes 4; any other explicit type
            // is refused.
            e.kind = static_cast<int32_t>(event->Int("type", kCollisionKind));
            if (e.kind != kCollisionKind) event->Fail("\"with\" is for collision events (type 4)");
            e.subtype = found->second;
        } else {
            e.kind = static_cast<int32_t>(event->RequiredInt("type"));
            e.subtype = static_cast<int32_t>(event->Int("subtype", 0));
        }
        // The kind decides the length of the slot table, so this range limits the table to 256
        // slots.
        if (e.kind < 0 || e.kind > 255) event->Fail("\"type\" must be 0 to 255");
        event->Finish();
        events.push_back(e);
    }
    return events;
}

void WritePhysics(DescObject& object, ChunkBlob& blob, const BuildContext& context) {
    // Read before the version test, so that a "physics" key in a file too old to hold it is
    // reported.
    std::optional<DescObject> physics = object.Object("physics");
    if (context.bytecodeVersion < kObjectPhysicsVersion) {
        if (physics) object.Fail("\"physics\" needs bytecode_version 6 or above");
        return;
    }
    const bool extra = context.bytecodeVersion >= kObjectPhysicsExtraVersion;
    // This branch writes the same fields in the same order as the one below, with the values that
    // branch uses for missing keys. The two have to be changed together.
    if (!physics) {
        // No physics: the loader's defaults.
        for (uint32_t word : {0u, 0u, 0u}) blob.U32(word);
        blob.F32(0.5f);
        blob.F32(0.1f);
        blob.U32(0);
        blob.F32(0.1f);
        blob.F32(0.1f);
        blob.U32(0);
        if (extra) {
            blob.F32(0.2f);
            blob.U32(1);
            blob.U32(0);
        }
        return;
    }
    DescObject& p = *physics;
    // Fetched early because the number of points comes before the optional extra fields, while the
    // coordinates come after them.
    auto points = p.Objects("points");
    blob.U32(p.Bool("uses_physics", false) ? 1 : 0);
    blob.U32(p.Bool("sensor", false) ? 1 : 0);
    blob.I32(static_cast<int32_t>(p.Int("shape", 0)));
    blob.F32(static_cast<float>(p.Number("density", 0.5)));
    blob.F32(static_cast<float>(p.Number("restitution", 0.1)));
    blob.I32(static_cast<int32_t>(p.Int("group", 0)));
    blob.F32(static_cast<float>(p.Number("linear_damping", 0.1)));
    blob.F32(static_cast<float>(p.Number("angular_damping", 0.1)));
    blob.U32(static_cast<uint32_t>(points.size()));
    if (extra) {
        blob.F32(static_cast<float>(p.Number("friction", 0.2)));
        blob.U32(p.Bool("awake", true) ? 1 : 0);
        blob.U32(p.Bool("kinematic", false) ? 1 : 0);
    } else if (p.Has("friction") || p.Has("awake") || p.Has("kinematic")) {
        p.Fail("\"friction\", \"awake\" and \"kinematic\" need bytecode_version 9 or above");
    }
    for (auto& point : points) {
        if (!point) p.Fail("a point may not be null");
        blob.F32(static_cast<float>(point->Number("x", 0)));
        blob.F32(static_cast<float>(point->Number("y", 0)));
        point->Finish();
    }
    p.Finish();
}

void WriteEventList(size_t index, const std::vector<EventDesc>& events, ChunkBlob& blob) {
    int32_t slots = kEventSlots;
    // The table grows for kinds past the usual ones: an event of kind 20 makes 21 slots, while an
    // object without events still gets 15.
    for (const EventDesc& e : events) slots = std::max(slots, e.kind + 1);
    blob.U32(static_cast<uint32_t>(slots));
    // Each kind gets a reference, even without events; its slot is then just a count of zero.
    for (int32_t kind = 0; kind < slots; ++kind) blob.Ref(AtLabel(Label(index, ".slot" + std::to_string(kind))));
    for (int32_t kind = 0; kind < slots; ++kind) {
        blob.Label(Label(index, ".slot" + std::to_string(kind)));
        // Keeps positions in the original list, not in the slot, so the event and action labels
        // below stay unique across all slots of the object.
        std::vector<size_t> ofKind;
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].kind == kind) ofKind.push_back(i);
        }
        blob.U32(static_cast<uint32_t>(ofKind.size()));
        for (size_t i : ofKind) blob.Ref(AtLabel(Label(index, ".event" + std::to_string(i))));
        for (size_t i : ofKind) {
            blob.Label(Label(index, ".event" + std::to_string(i)));
            blob.I32(events[i].subtype);
            // Each event is written with exactly one action.
            blob.U32(1);
            blob.Ref(AtLabel(Label(index, ".action" + std::to_string(i))));
            blob.Label(Label(index, ".action" + std::to_string(i)));
            // Only the code index is set in the action: 32 zero bytes, then the index in the last
            // four.
            blob.Zeros(kActionBytes - 4);
            blob.I32(events[i].codeIndex);
        }
    }
}

void WriteObjects(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    auto objects = entry.Objects("objects");
    // This pass has to be complete before any event is read, since an event can name an object
    // further down.
    std::map<std::string, int32_t> indexOf;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] && objects[i]->Has("name")) {
            // The name is read here through a separate DescObject; the writing pass reads it again
            // from the object itself.
            DescObject peek = objects[i]->Renamed(objects[i]->Path());
            // emplace leaves an existing key alone, so when two objects share a name, "with" finds
            // the first.
            indexOf.emplace(peek.RequiredString("name"), static_cast<int32_t>(i));
        }
    }
    blob.U32(static_cast<uint32_t>(objects.size()));
    // Null objects keep a zero slot, since events and parents refer to objects by index.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i])
            blob.Ref(AtLabel(Label(i, "")));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        DescObject& object = *objects[i];
        blob.Label(Label(i, ""));
        // An object may go without a name, but "with" can then not refer to it.
        const std::optional<std::string> name = object.OptionalString("name");
        blob.OptionalTextRef(name ? &*name : nullptr);
        blob.I32(static_cast<int32_t>(object.Index("sprite", IndexTable::Sprite)));
        blob.U32(object.Bool("visible", true) ? 1 : 0);
        blob.U32(object.Bool("solid", false) ? 1 : 0);
        blob.I32(static_cast<int32_t>(object.Int("depth", 0)));
        blob.U32(object.Bool("persistent", false) ? 1 : 0);
        blob.I32(static_cast<int32_t>(object.Index("parent", IndexTable::Object)));
        blob.I32(static_cast<int32_t>(object.Index("mask", IndexTable::Sprite)));
        WritePhysics(object, blob, context);
        // ReadEvents runs to its end before WriteEventList starts, so the slot count can take
        // every event into account.
        WriteEventList(i, ReadEvents(object, indexOf), blob);
        object.Finish();
    }
    entry.Finish();
}

bool DumpObjects(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<ObjectChunkRecord> records;
    // The version is handed to the parser because the size of the physics block, and so the place
    // of the events, depends on it.
    if (!ObjectChunk_Parse(chunk, info.bytecodeVersion, records)) return false;
    out.Line("objects %zu", records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const ObjectChunkRecord& r = records[i];
        if (!r.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s sprite %d mask %d parent %d depth %d%s%s%s", i, DumpText::Quote(r.name).c_str(), r.spriteIndex,
                 r.maskIndex, r.parentIndex, r.depth, r.visible ? " visible" : "", r.solid ? " solid" : "",
                 r.persistent ? " persistent" : "");
        // The block can be present but switched off, as it is for objects written without
        // "physics"; the line is then left out.
        if (r.hasPhysics && r.usesPhysics) {
            out.Line("  physics shape %d points %zu density %g restitution %g group %d%s", r.shape, r.points.size(),
                     r.density, r.restitution, r.group, r.sensor ? " sensor" : "");
        }
        for (const ObjectChunkEvent& e : r.events) {
            // A collision partner appears as its index in the second number, not by name.
            out.Line("  event %d %d code_index %d", e.kind, e.subtype, e.codeIndex);
        }
    }
    return true;
}

}  // namespace

extern const ChunkModule kObjectsModule = {{"OBJT", nullptr}, WriteObjects, DumpObjects};
