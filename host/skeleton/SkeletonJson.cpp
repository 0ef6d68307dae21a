// Reading skeleton data from its JSON description (json-c). Every name that refers to something
// else must exist, every index must lie inside its table, and nesting is limited, so a hostile
// description is refused before anything reads outside it.

#include <json-c/json.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/skeleton/Skeleton.h"

namespace host::skeleton {

namespace {

// Handed to the tokener, so deeper nesting fails as a parse error before any of the readers below
// run.
constexpr int kMaxDepth = 64;

// Carries the message from Refuse up to SkeletonJson_Read, the one place that catches it.
struct ReadError {
    std::string reason;
};

// Never returning lets the readers treat whatever follows a check as already valid, without
// passing error codes back through every level.
[[noreturn]] void Refuse(const std::string& reason) { throw ReadError{reason}; }

// Refuses with the key in quotes ahead of the reason. Appended into one string: GCC's bounds check
// misreads a chain of + on a string built from a literal.
[[noreturn]] void RefuseKey(const char* key, const char* reason) {
    std::string text = "\"";
    text += key;
    text += "\" ";
    text += reason;
    Refuse(text);
}

// The result is borrowed from the tree and must not be released on its own. json-c hands out a
// JSON null as a null pointer, so a key set to null reads as absent, and so does any key asked of
// something that is not an object.
json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    if (!object || !json_object_is_type(object, json_type_object)) return nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// The fallback covers only a missing key or a null; a value of the wrong type is refused rather
// than replaced.
float Number(json_object* object, const char* key, float fallback) {
    json_object* value = Member(object, key);
    if (!value) return fallback;
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int)) {
        RefuseKey(key, "is not a number");
    }
    const double d = json_object_get_double(value);
    // json-c can deliver NaN or infinity, and a NaN would slip through range tests such as time <
    // 0 in ReadKeys.
    if (!std::isfinite(d)) RefuseKey(key, "is not a finite number");
    return static_cast<float>(d);
}

// A whole number from the data, saturated to the int range (a plain cast of a large float is
// undefined).
int WholeNumber(float value) {
    // The negated comparison catches NaN as well as values at or below the lowest int; value !=
    // value then picks out NaN, which becomes 0.
    if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
    // 2147483648 is exact as a float whereas INT32_MAX is not, so the limit is tested with >=.
    // Below it the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int>(value);
}

std::string Text(json_object* object, const char* key, const char* fallback) {
    json_object* value = Member(object, key);
    if (!value || json_object_is_type(value, json_type_null)) return fallback ? fallback : "";
    if (!json_object_is_type(value, json_type_string)) RefuseKey(key, "is not a text");
    // The explicit length keeps a text whole even if it holds a zero character.
    return std::string(json_object_get_string(value), json_object_get_string_len(value));
}

// Asks only that the key is present; Text then checks its type. The what argument opens the
// message, as in: a bone without "name".
std::string RequiredText(json_object* object, const char* key, const char* what) {
    if (!Member(object, key)) {
        std::string text = what;
        text += " without \"";
        text += key;
        text += "\"";
        Refuse(text);
    }
    return Text(object, key, "");
}

// The array under key (empty when absent); anything else is refused.
size_t ArrayLength(json_object* object, const char* key, json_object** array) {
    *array = Member(object, key);
    // A missing list gives length 0, so the callers' loops simply do not run.
    if (!*array) return 0;
    if (!json_object_is_type(*array, json_type_array)) RefuseKey(key, "is not a list");
    return json_object_array_length(*array);
}

std::vector<float> Floats(json_object* object, const char* key) {
    json_object* array = nullptr;
    const size_t n = ArrayLength(object, key, &array);
    std::vector<float> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        json_object* item = json_object_array_get_idx(array, i);
        // One bad entry refuses the whole list. Skipping it would shift the later numbers and
        // break the pairing of x with y. A null entry is refused here too.
        if (!json_object_is_type(item, json_type_double) && !json_object_is_type(item, json_type_int)) {
            RefuseKey(key, "holds something other than numbers");
        }
        const double d = json_object_get_double(item);
        if (!std::isfinite(d)) RefuseKey(key, "holds a number that is not finite");
        out.push_back(static_cast<float>(d));
    }
    return out;
}

// "rrggbbaa" or "rrggbb".
Color ParseColour(json_object* object, const char* key, Color fallback) {
    json_object* value = Member(object, key);
    // Only a missing colour takes the fallback; a malformed one is refused.
    if (!value) return fallback;
    std::string text = Text(object, key, "");
    // The digits are checked before std::stoi sees them, because its own exceptions are not
    // ReadError and would pass the catch in SkeletonJson_Read.
    if ((text.size() != 8 && text.size() != 6) ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        Refuse("colour \"" + text + "\" is not rrggbbaa");
    }
    // Two hex digits become 0 to 1: "ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1
    // because six digits carry none.
    auto byte = [&](size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0f; };
    return {byte(0), byte(2), byte(4), text.size() == 8 ? byte(6) : 1.0f};
}

// Turns the -1 of FindBone into a refusal, so a stored bone index always names a bone already
// read.
int BoneIndex(const SkeletonData& data, const std::string& name) {
    const int index = data.FindBone(name);
    if (index < 0) Refuse("unknown bone \"" + name + "\"");
    return index;
}

int SlotIndex(const SkeletonData& data, const std::string& name) {
    const int index = data.FindSlot(name);
    if (index < 0) Refuse("unknown slot \"" + name + "\"");
    return index;
}

// Bones are looked up among those already added, so a parent must come earlier in the list and its
// index is smaller than the child's. For root, arm (parent root) and hand (parent arm), the arm
// gets parent 0 and the hand 1. Naming itself or a later bone is refused, which rules out cycles.
void ReadBones(json_object* root, SkeletonData& data) {
    json_object* bones = nullptr;
    const size_t n = ArrayLength(root, "bones", &bones);
    if (n == 0) Refuse("a skeleton needs bones");
    for (size_t i = 0; i < n; ++i) {
        json_object* b = json_object_array_get_idx(bones, i);
        BoneData bone;
        // The index equals the position in data.bones, which is what makes the result of FindBone
        // usable as a subscript.
        bone.index = static_cast<int>(i);
        bone.name = RequiredText(b, "name", "a bone");
        if (data.FindBone(bone.name) >= 0) Refuse("bone \"" + bone.name + "\" is named twice");
        const std::string parent = Text(b, "parent", "");
        // The first bone must not name a parent, while each later one must, so the skeleton has
        // exactly one root.
        if (i == 0 && !parent.empty()) Refuse("the first bone is the root and has no parent");
        if (i > 0) bone.parent = BoneIndex(data, RequiredText(b, "parent", "a bone after the root"));
        bone.length = Number(b, "length", 0);
        bone.x = Number(b, "x", 0);
        bone.y = Number(b, "y", 0);
        bone.rotation = Number(b, "rotation", 0);
        bone.scaleX = Number(b, "scaleX", 1);
        bone.scaleY = Number(b, "scaleY", 1);
        data.bones.push_back(bone);
    }
}

// Needs the bones in place, since each slot resolves its bone by name here.
void ReadSlots(json_object* root, SkeletonData& data) {
    json_object* slots = nullptr;
    const size_t n = ArrayLength(root, "slots", &slots);
    for (size_t i = 0; i < n; ++i) {
        json_object* s = json_object_array_get_idx(slots, i);
        SlotData slot;
        slot.index = static_cast<int>(i);
        slot.name = RequiredText(s, "name", "a slot");
        if (data.FindSlot(slot.name) >= 0) Refuse("slot \"" + slot.name + "\" is named twice");
        slot.bone = BoneIndex(data, RequiredText(s, "bone", "a slot"));
        slot.color = ParseColour(s, "color", Color{});
        // Presence of the key decides hasDark, so a dark colour of black still counts as one. A
        // null counts as absent.
        slot.hasDark = Member(s, "dark") != nullptr;
        slot.dark = ParseColour(s, "dark", Color{0, 0, 0, 1});
        slot.attachmentName = Text(s, "attachment", "");
        const std::string blend = Text(s, "blend", "normal");
        // An unrecognised blend name falls back to Normal, unlike an unknown attachment type,
        // which is refused.
        slot.blendMode = blend == "additive"   ? BlendMode::Additive
                         : blend == "multiply" ? BlendMode::Multiply
                         : blend == "screen"   ? BlendMode::Screen
                                               : BlendMode::Normal;
        data.slots.push_back(slot);
    }
}

// Builds one attachment for ReadSkins. Regions and meshes keep a pointer to the atlas and an index
// into its regions, so the atlas must outlive the skeleton data and its regions must keep their
// order.
std::unique_ptr<Attachment> ReadAttachment(json_object* a, const SkeletonData& data, const Atlas& atlas,
                                           const std::string& name) {
    const std::string type = Text(a, "type", "region");
    auto attachment = std::make_unique<Attachment>();
    attachment->name = name;
    attachment->color = ParseColour(a, "color", Color{});
    if (type == "region" || type == "mesh") {
        // Without a path, the attachment's own name is looked up in the atlas.
        attachment->path = Text(a, "path", name.c_str());
        attachment->atlas = &atlas;
        const AtlasRegion* region = atlas.FindRegion(attachment->path);
        if (!region) Refuse("no atlas region \"" + attachment->path + "\" for attachment \"" + name + "\"");
        // Subtracting the start of the array turns the found pointer into an index, the form
        // Attachment::Page checks and uses.
        attachment->region = static_cast<int>(region - atlas.regions.data());
    }
    if (type == "region") {
        // A region is built by its own factory, so the colour already parsed is copied over, and
        // the factory's width and height serve as fallbacks for missing keys.
        std::unique_ptr<Attachment> region = Attachment_CreateRegion(atlas, name, attachment->path);
        region->color = attachment->color;
        region->x = Number(a, "x", 0);
        region->y = Number(a, "y", 0);
        region->rotation = Number(a, "rotation", 0);
        region->scaleX = Number(a, "scaleX", 1);
        region->scaleY = Number(a, "scaleY", 1);
        region->width = Number(a, "width", region->width);
        region->height = Number(a, "height", region->height);
        // Comes last, once position, rotation, scale and size hold their final values.
        RegionAttachment_UpdateOffset(*region);
        return region;
    }
    if (type != "mesh" && type != "boundingbox" && type != "clipping")
        Refuse("unknown attachment type \"" + type + "\"");
    attachment->type = type == "mesh"          ? AttachmentType::Mesh
                       : type == "boundingbox" ? AttachmentType::BoundingBox
                                               : AttachmentType::Clipping;
    attachment->vertices = Floats(a, "vertices");
    // Vertices are x, y pairs, so an odd count means a torn pair, and fewer than three points
    // enclose no area.
    const size_t points = attachment->vertices.size() / 2;
    if (attachment->vertices.size() % 2 != 0 || points < 3)
        Refuse("attachment \"" + name + "\" needs three or more x, y points");
    // Triangle indices are stored as uint16_t; with at most 65535 points the highest index is
    // 65534.
    if (points > 65535) Refuse("attachment \"" + name + "\" has more points than indices can name");
    if (attachment->type == AttachmentType::Mesh) {
        attachment->regionUVs = Floats(a, "uvs");
        if (attachment->regionUVs.size() != attachment->vertices.size()) {
            Refuse("mesh \"" + name + "\" needs one u, v pair per point");
        }
        for (float index : Floats(a, "triangles")) {
            // Indices arrive as floats, which hold whole numbers of this size exactly. With 4
            // points, 3 is accepted while 4, -1 and 2.5 are refused, so the cast below loses
            // nothing.
            if (index < 0 || index >= float(points) || index != std::floor(index)) {
                Refuse("mesh \"" + name + "\" names point " + std::to_string(index) + " of " + std::to_string(points));
            }
            attachment->triangles.push_back(static_cast<uint16_t>(index));
        }
        if (attachment->triangles.empty() || attachment->triangles.size() % 3 != 0) {
            Refuse("mesh \"" + name + "\" needs whole triangles");
        }
        // Mesh coordinates run from 0 to 1 across the region and are mapped onto the page: with u
        // 0.25 and u2 0.75, a value of 0.5 becomes 0.5 and 0 becomes 0.25. The region's own
        // coordinates must therefore be set before the skeleton is read.
        const AtlasRegion& region = atlas.regions[attachment->region];
        for (size_t i = 0; i < attachment->regionUVs.size(); i += 2) {
            attachment->meshUVs.push_back(region.u + attachment->regionUVs[i] * (region.u2 - region.u));
            attachment->meshUVs.push_back(region.v + attachment->regionUVs[i + 1] * (region.v2 - region.v));
        }
    } else if (attachment->type == AttachmentType::Clipping) {
        // The end is stored as a slot index, which SkeletonClipping_ClipEnd compares with each
        // slot's index.
        attachment->endSlot = SlotIndex(data, RequiredText(a, "end", "a clipping attachment"));
    }
    return attachment;
}

// Runs after ReadSlots, because attachments name their slot and clips name their end slot.
void ReadSkins(json_object* root, SkeletonData& data, const Atlas& atlas) {
    json_object* skins = nullptr;
    const size_t n = ArrayLength(root, "skins", &skins);
    for (size_t i = 0; i < n; ++i) {
        json_object* s = json_object_array_get_idx(skins, i);
        auto skin = std::make_unique<Skin>();
        skin->name = RequiredText(s, "name", "a skin");
        if (data.FindSkin(skin->name)) Refuse("skin \"" + skin->name + "\" is named twice");
        json_object* attachments = nullptr;
        const size_t count = ArrayLength(s, "attachments", &attachments);
        for (size_t k = 0; k < count; ++k) {
            json_object* a = json_object_array_get_idx(attachments, k);
            const int slot = SlotIndex(data, RequiredText(a, "slot", "an attachment"));
            const std::string name = RequiredText(a, "name", "an attachment");
            // Attachments are keyed by slot and name together, so two slots may share a name. A
            // repeated pair replaces the earlier attachment.
            skin->attachments[{slot, name}] = ReadAttachment(a, data, atlas, name);
        }
        // The skin lives on the heap, so this pointer stays good when the unique_ptr moves into
        // the vector below.
        if (skin->name == "default") data.defaultSkin = skin.get();
        data.skins.push_back(std::move(skin));
    }
}

// Events are held by unique_ptr so that their addresses stay fixed; the event keys of animations
// point at them.
void ReadEvents(json_object* root, SkeletonData& data) {
    json_object* events = nullptr;
    const size_t n = ArrayLength(root, "events", &events);
    for (size_t i = 0; i < n; ++i) {
        json_object* e = json_object_array_get_idx(events, i);
        auto event = std::make_unique<EventData>();
        event->name = RequiredText(e, "name", "an event");
        event->intValue = WholeNumber(Number(e, "int", 0));
        event->floatValue = Number(e, "float", 0);
        event->stringValue = Text(e, "string", "");
        data.events.push_back(std::move(event));
    }
}

// Keys of one timeline, in time order; each key's time must not be negative.
template <typename ReadKey>
std::vector<float> ReadKeys(json_object* owner, const char* key, float& duration, ReadKey readKey) {
    json_object* keys = nullptr;
    const size_t n = ArrayLength(owner, key, &keys);
    std::vector<float> times;
    for (size_t i = 0; i < n; ++i) {
        json_object* k = json_object_array_get_idx(keys, i);
        const float time = Number(k, "time", 0);
        // Equal times are allowed; only a step back or a negative time is refused.
        if (time < 0 || (!times.empty() && time < times.back())) RefuseKey(key, "keys out of time order");
        times.push_back(time);
        // The duration grows to cover the last key: starting at 1, keys at 0, 0.5 and 2 leave it
        // at 2.
        if (time > duration) duration = time;
        // Runs once per accepted key, so what the caller stores stays in step with the returned
        // times.
        readKey(k);
    }
    return times;
}

// Comes last among the readers because timelines refer to bones, slots and events by name. One
// duration variable is passed through every ReadKeys call, so it ends as the larger of the stated
// duration and the latest key.
void ReadAnimations(json_object* root, SkeletonData& data) {
    json_object* animations = nullptr;
    const size_t n = ArrayLength(root, "animations", &animations);
    for (size_t i = 0; i < n; ++i) {
        json_object* a = json_object_array_get_idx(animations, i);
        auto animation = std::make_unique<Animation>();
        animation->name = RequiredText(a, "name", "an animation");
        if (data.FindAnimation(animation->name)) Refuse("animation \"" + animation->name + "\" is named twice");
        float duration = Number(a, "duration", 0);
        json_object* bones = nullptr;
        const size_t boneCount = ArrayLength(a, "bones", &bones);
        for (size_t b = 0; b < boneCount; ++b) {
            json_object* entry = json_object_array_get_idx(bones, b);
            const int bone = BoneIndex(data, RequiredText(entry, "bone", "a bone timeline"));
            // The fallback is the value that changes nothing: 0 for angles and offsets, 1 for
            // scale. A null second key means one value per key instead of two, so three translate
            // keys store six values and three rotate keys store three.
            const struct {
                const char* key;
                BoneTimeline::Kind kind;
                const char* first;
                const char* second;
                float fallback;
            } kinds[] = {{"rotate", BoneTimeline::Rotate, "angle", nullptr, 0},
                         {"translate", BoneTimeline::Translate, "x", "y", 0},
                         {"scale", BoneTimeline::Scale, "x", "y", 1}};
            for (const auto& kind : kinds) {
                if (!Member(entry, kind.key)) continue;
                BoneTimeline timeline;
                timeline.kind = kind.kind;
                timeline.bone = bone;
                timeline.times = ReadKeys(entry, kind.key, duration, [&](json_object* k) {
                    timeline.values.push_back(Number(k, kind.first, kind.fallback));
                    if (kind.second) timeline.values.push_back(Number(k, kind.second, kind.fallback));
                });
                // An empty key list adds no timeline, so a stored timeline has at least one key.
                if (!timeline.times.empty()) animation->bones.push_back(std::move(timeline));
            }
        }
        json_object* slots = nullptr;
        const size_t slotCount = ArrayLength(a, "slots", &slots);
        for (size_t s = 0; s < slotCount; ++s) {
            json_object* entry = json_object_array_get_idx(slots, s);
            const int slot = SlotIndex(data, RequiredText(entry, "slot", "a slot timeline"));
            // Attachment and colour are tested independently, so one entry may yield two timelines
            // for its slot.
            if (Member(entry, "attachment")) {
                SlotTimeline timeline;
                timeline.kind = SlotTimeline::Attachment;
                timeline.slot = slot;
                // A key without a name stores an empty text, keeping names and times the same
                // length.
                timeline.times = ReadKeys(entry, "attachment", duration,
                                          [&](json_object* k) { timeline.names.push_back(Text(k, "name", "")); });
                if (!timeline.times.empty()) animation->slots.push_back(std::move(timeline));
            }
            if (Member(entry, "color")) {
                SlotTimeline timeline;
                timeline.kind = SlotTimeline::Colour;
                timeline.slot = slot;
                timeline.times = ReadKeys(entry, "color", duration, [&](json_object* k) {
                    timeline.colours.push_back(ParseColour(k, "color", Color{}));
                });
                if (!timeline.times.empty()) animation->slots.push_back(std::move(timeline));
            }
        }
        // The returned times are dropped, since each event stores its own; the call still enforces
        // time order and extends the duration.
        ReadKeys(a, "events", duration, [&](json_object* k) {
            const std::string name = RequiredText(k, "name", "an event key");
            const EventData* eventData = nullptr;
            // The search runs to the end, so among events sharing a name the last one is used.
            for (const auto& e : data.events) {
                if (e->name == name) eventData = e.get();
            }
            if (!eventData) Refuse("unknown event \"" + name + "\"");
            Event event;
            event.data = eventData;
            event.time = Number(k, "time", 0);
            // A key that leaves out its numbers inherits those of the event it names.
            event.intValue = WholeNumber(Number(k, "int", float(eventData->intValue)));
            event.floatValue = Number(k, "float", eventData->floatValue);
            // Tells a key that gives an empty string from one that gives none, as stringValue is
            // empty in both cases.
            event.hasString = Member(k, "string") != nullptr;
            event.stringValue = Text(k, "string", "");
            animation->events.push_back(event);
        });
        // Stored only now, after all timelines and event keys have had their chance to extend it.
        animation->duration = duration;
        data.animations.push_back(std::move(animation));
    }
}

}  // namespace

// Returns -1 when nothing matches. While ReadBones is still running it sees only the bones added
// so far, which the parent and duplicate checks rely on.
int SkeletonData::FindBone(const std::string& name) const {
    for (const BoneData& bone : bones) {
        if (bone.name == name) return bone.index;
    }
    return -1;
}

int SkeletonData::FindSlot(const std::string& name) const {
    for (const SlotData& slot : slots) {
        if (slot.name == name) return slot.index;
    }
    return -1;
}

// The skin stays owned by the skeleton data, so the pointer is good until SkeletonData_Dispose.
// Null means no such skin.
const Skin* SkeletonData::FindSkin(const std::string& name) const {
    for (const auto& skin : skins) {
        if (skin->name == name) return skin.get();
    }
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(const std::string& name) const {
    for (const auto& animation : animations) {
        if (animation->name == name) return animation.get();
    }
    return nullptr;
}

// Parses the whole text into a tree, checks that nothing follows it, then lets the readers fill
// the data. The result is complete or null, with the reason in error if one was passed. The caller
// owns it and frees it with SkeletonData_Dispose.
SkeletonData* SkeletonJson_Read(const char* text, const Atlas& atlas, std::string* error) {
    if (!text) {
        if (error) *error = "no description";
        return nullptr;
    }
    const size_t length = std::strlen(text);
    // The tokener takes its length as an int, and one more is added below for the terminator, so
    // the limit itself is refused too.
    if (length >= size_t(INT_MAX)) {
        if (error) *error = "the description is too long";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new_ex(kMaxDepth);
    // Including the terminator tells the tokener that the text is over; without it a bare number
    // at the end would be reported as unfinished.
    json_object* root = json_tokener_parse_ex(tokener, text, static_cast<int>(length + 1));
    // The status and the end position live in the tokener, so both are read before it is freed.
    const json_tokener_error status = json_tokener_get_error(tokener);
    const size_t end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    if (!root || status != json_tokener_success) {
        if (error) *error = std::string("the description is not JSON: ") + json_tokener_error_desc(status);
        if (root) json_object_put(root);
        return nullptr;
    }
    // A text that ends inside a comment leaves the parse end past the terminator.
    if (end > length) {
        if (error) *error = "the description is not JSON: it ends inside a comment";
        json_object_put(root);
        return nullptr;
    }
    // Only white space may follow the value. For "{} x" the parse ends at 2, one blank is skipped,
    // and the x causes the refusal.
    if (text[end + std::strspn(text + end, " \t\r\n")] != '\0') {
        if (error) *error = "the description has text after its JSON";
        json_object_put(root);
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    try {
        if (!json_object_is_type(root, json_type_object)) Refuse("the description is not a JSON object");
        // The order matters: slots look up bones, skins look up slots, and animations look up
        // bones, slots and events.
        ReadBones(root, *data);
        ReadSlots(root, *data);
        ReadSkins(root, *data, atlas);
        ReadEvents(root, *data);
        ReadAnimations(root, *data);
    } catch (const ReadError& failure) {
        if (error) *error = failure.reason;
        // The half-filled data is freed by its unique_ptr, but the tree is counted by json-c and
        // has to be released by hand.
        json_object_put(root);
        return nullptr;
    }
    // The readers copied their texts and numbers out, so nothing in the data refers to the tree
    // any more.
    json_object_put(root);
    return data.release();
}

// Frees the skins, events and animations along with the data, and accepts null. The atlas is
// separate and is left alone.
void SkeletonData_Dispose(SkeletonData* data) { delete data; }

}  // namespace host::skeleton
