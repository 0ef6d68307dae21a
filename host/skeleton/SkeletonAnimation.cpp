// Animation state: tracks of animations, mixing from the entry a track replaces, keyed events, and
// applying the tracks' timelines to a skeleton.

#include <algorithm>
#include <cmath>

#include "host/skeleton/Skeleton.h"

namespace host::skeleton {

namespace {

constexpr int kMaxLoopsPerUpdate = 100;

// The key at or before `time` and the fraction towards the next one.
int KeyBefore(const std::vector<float>& times, float time, float* fraction) {
    *fraction = 0;
    // With no key reached yet the answer is -1, and ApplyAnimation then skips the timeline,
    // leaving the property as it is rather than at its first key.
    if (times.empty() || time < times.front()) return -1;
    // The times have to be in ascending order for this search. With keys at 0, 1 and 3 and time 2,
    // next is 2, key is 1 and the fraction is (2 - 1) / (3 - 1) = 0.5. Of several keys at the same
    // time the last one counts, and past the final key the fraction stays 0, which holds its
    // value.
    const size_t next = std::upper_bound(times.begin(), times.end(), time) - times.begin();
    const size_t key = next - 1;
    if (next < times.size() && times[next] > times[key]) *fraction = (time - times[key]) / (times[next] - times[key]);
    return static_cast<int>(key);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The shortest turn from a to b.
float AngleLerp(float a, float b, float t) {
    // From 350 to 10 the difference is -340, which becomes +20, so halfway gives 360 and not 180.
    // The result is not wrapped back into 0..360.
    float delta = std::fmod(b - a, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    return a + delta * t;
}

// Blends from whatever the skeleton holds now: alpha 1 replaces the value, less keeps a part of
// what earlier entries or tracks wrote. The order of calls therefore decides the pose. Bone and
// slot indices are used unchecked, so the animation has to belong to the skeleton's data.
void ApplyAnimation(const Animation& animation, float time, float alpha, Skeleton& skeleton) {
    for (const BoneTimeline& timeline : animation.bones) {
        Bone& bone = skeleton.bones[timeline.bone];
        float f = 0;
        const int key = KeyBefore(timeline.times, time, &f);
        if (key < 0) continue;
        // At the last key there is no next one; next then equals key, and both interpolations read
        // the same value.
        const size_t next = std::min<size_t>(key + 1, timeline.times.size() - 1);
        const BoneData& setup = *bone.data;
        if (timeline.kind == BoneTimeline::Rotate) {
            // Keys are relative to the setup pose: setup 30 with keys 0 and 40 at fraction 0.5
            // aims at 50. Between keys the turn is plain linear, so keys 0 and 350 go the long way
            // round; only the blend with the current rotation takes the shortest way.
            const float target = setup.rotation + Lerp(timeline.values[key], timeline.values[next], f);
            bone.rotation = AngleLerp(bone.rotation, target, alpha);
        } else {
            const float x = Lerp(timeline.values[2 * key], timeline.values[2 * next], f);
            const float y = Lerp(timeline.values[2 * key + 1], timeline.values[2 * next + 1], f);
            if (timeline.kind == BoneTimeline::Translate) {
                bone.x = Lerp(bone.x, setup.x + x, alpha);
                bone.y = Lerp(bone.y, setup.y + y, alpha);
            } else {
                // Scale keys multiply the setup scale, where translate keys are added to the setup
                // position, so a key of 1 means unchanged.
                bone.scaleX = Lerp(bone.scaleX, setup.scaleX * x, alpha);
                bone.scaleY = Lerp(bone.scaleY, setup.scaleY * y, alpha);
            }
        }
    }
    for (const SlotTimeline& timeline : animation.slots) {
        Slot& slot = skeleton.slots[timeline.slot];
        float f = 0;
        const int key = KeyBefore(timeline.times, time, &f);
        if (key < 0) continue;
        if (timeline.kind == SlotTimeline::Attachment) {
            // Attachments switch at once, by the stronger side of a mix.
            if (alpha < 0.5f) continue;
            const std::string& name = timeline.names[key];
            if (name.empty()) {
                slot.attachment = nullptr;
            } else {
                const Attachment* found = Skin_GetAttachment(skeleton.skin, timeline.slot, name);
                if (!found) found = Skin_GetAttachment(skeleton.data->defaultSkin, timeline.slot, name);
                // A name that neither the current skin nor the default skin has leaves the slot's
                // attachment as it was.
                if (found) slot.attachment = found;
            }
        } else {
            const size_t next = std::min<size_t>(key + 1, timeline.times.size() - 1);
            const Color& a = timeline.colours[key];
            const Color& b = timeline.colours[next];
            // Colour keys are absolute: unlike the bone keys, they are not combined with the setup
            // colour.
            slot.color.r = Lerp(slot.color.r, Lerp(a.r, b.r, f), alpha);
            slot.color.g = Lerp(slot.color.g, Lerp(a.g, b.g, f), alpha);
            slot.color.b = Lerp(slot.color.b, Lerp(a.b, b.b, f), alpha);
            slot.color.a = Lerp(slot.color.a, Lerp(a.a, b.a, f), alpha);
        }
    }
}

// Keyed events in [from, to) of the animation's time, wrapping through the end when looping.
void CollectEvents(const TrackEntry& entry, float before, float after, std::vector<const Event*>& out) {
    const Animation& animation = *entry.animation;
    // A track that stands still or runs backwards fires nothing.
    if (animation.events.empty() || after <= before) return;
    const float duration = animation.duration;
    auto fireRange = [&](float from, float to) {
        for (const Event& event : animation.events) {
            if (event.time >= from && event.time < to) out.push_back(&event);
        }
    };
    if (!entry.loop || duration <= 0) {
        fireRange(std::min(before, duration), after >= duration ? duration + 1 : after);
        return;
    }
    // Whole loops passed in one update fire each event once per loop.
    const double loopsBefore = std::floor(before / duration), loopsAfter = std::floor(after / duration);
    // Times are folded into one loop. With duration 2, before 1.5 and after 5, the loops are 0 and
    // 2, start is 1.5 and end is 1: the ranges fired are 1.5 to 2, one whole loop, then 0 to 1.
    const float start = before - float(loopsBefore) * duration, end = after - float(loopsAfter) * duration;
    if (loopsBefore == loopsAfter) {
        fireRange(start, end);
        return;
    }
    fireRange(start, duration);
    // Whole loops in between fire their events, up to a bound that keeps one update short.
    const double whole = std::min(loopsAfter - loopsBefore - 1, double(kMaxLoopsPerUpdate));
    for (double loop = 0; loop < whole; ++loop) fireRange(0, duration);
    fireRange(0, end);
}

// The kind has to match as well: an animation that only translates a bone does not hold back the
// return of its rotation to the setup pose.
bool KeysBone(const Animation& animation, int bone, BoneTimeline::Kind kind) {
    for (const BoneTimeline& timeline : animation.bones) {
        if (timeline.bone == bone && timeline.kind == kind) return true;
    }
    return false;
}

bool KeysSlot(const Animation& animation, int slot, SlotTimeline::Kind kind) {
    for (const SlotTimeline& timeline : animation.slots) {
        if (timeline.slot == slot && timeline.kind == kind) return true;
    }
    return false;
}

// Moves what the replaced entries key, and the new animation does not, towards the setup pose by
// alpha: fully there once the mix is complete.
void MixOutToSetup(const TrackEntry& from, const Animation& to, float alpha, Skeleton& skeleton) {
    // One byte per bone or slot, with one bit per timeline kind (rotate 1, translate 2, scale 4).
    // A property keyed by several replaced entries must move only once: two moves at alpha 0.5
    // would bring it 0.75 of the way.
    std::vector<uint8_t> boneDone(skeleton.bones.size(), 0), slotDone(skeleton.slots.size(), 0);
    for (const TrackEntry* level = &from; level; level = level->mixingFrom.get()) {
        if (!level->animation) continue;
        for (const BoneTimeline& timeline : level->animation->bones) {
            if (timeline.bone < 0 || static_cast<size_t>(timeline.bone) >= skeleton.bones.size()) continue;
            const uint8_t bit = static_cast<uint8_t>(1u << static_cast<int>(timeline.kind));
            uint8_t& done = boneDone[static_cast<size_t>(timeline.bone)];
            if ((done & bit) || KeysBone(to, timeline.bone, timeline.kind)) continue;
            done |= bit;
            Bone& bone = skeleton.bones[static_cast<size_t>(timeline.bone)];
            const BoneData& setup = *bone.data;
            if (timeline.kind == BoneTimeline::Rotate) {
                bone.rotation = AngleLerp(bone.rotation, setup.rotation, alpha);
            } else if (timeline.kind == BoneTimeline::Translate) {
                bone.x = Lerp(bone.x, setup.x, alpha);
                bone.y = Lerp(bone.y, setup.y, alpha);
            } else {
                bone.scaleX = Lerp(bone.scaleX, setup.scaleX, alpha);
                bone.scaleY = Lerp(bone.scaleY, setup.scaleY, alpha);
            }
        }
        for (const SlotTimeline& timeline : level->animation->slots) {
            if (timeline.slot < 0 || static_cast<size_t>(timeline.slot) >= skeleton.slots.size()) continue;
            const uint8_t bit = static_cast<uint8_t>(1u << static_cast<int>(timeline.kind));
            uint8_t& done = slotDone[static_cast<size_t>(timeline.slot)];
            if ((done & bit) || KeysSlot(to, timeline.slot, timeline.kind)) continue;
            done |= bit;
            Slot& slot = skeleton.slots[static_cast<size_t>(timeline.slot)];
            const SlotData& setup = *slot.data;
            if (timeline.kind == SlotTimeline::Attachment) {
                // The same threshold as in ApplyAnimation, so the replaced attachment stays
                // visible for the first half of the mix.
                if (alpha < 0.5f) continue;
                const std::string& name = setup.attachmentName;
                // Here a setup name found in neither skin empties the slot, whereas ApplyAnimation
                // would keep the attachment.
                slot.attachment = name.empty() ? nullptr : Skin_GetAttachment(skeleton.skin, timeline.slot, name);
                if (!slot.attachment && !name.empty())
                    slot.attachment = Skin_GetAttachment(skeleton.data->defaultSkin, timeline.slot, name);
            } else {
                slot.color.r = Lerp(slot.color.r, setup.color.r, alpha);
                slot.color.g = Lerp(slot.color.g, setup.color.g, alpha);
                slot.color.b = Lerp(slot.color.b, setup.color.b, alpha);
                slot.color.a = Lerp(slot.color.a, setup.color.a, alpha);
            }
        }
    }
}

// The entries an entry mixes from, oldest first, then the entry over them by its mix.
void ApplyEntry(TrackEntry& entry, Skeleton& skeleton) {
    float alpha = 1;
    if (entry.mixingFrom) {
        // The recursion reaches the oldest entry first, which is applied at alpha 1; each newer
        // one is then blended over that result. Its depth is bounded by the cut at kMaxMixDepth in
        // AnimationState_SetAnimation.
        ApplyEntry(*entry.mixingFrom, skeleton);
        // With mixDuration 0.4 and mixTime 0.1 alpha is 0.25. A duration of 0 completes the mix at
        // the first apply.
        alpha = entry.mixDuration > 0 ? std::min(1.0f, entry.mixTime / entry.mixDuration) : 1.0f;
        MixOutToSetup(*entry.mixingFrom, *entry.animation, alpha, skeleton);
        // Set here and not in the update, because only now has the setup pose been written in
        // full. If the update dropped the replaced entry as soon as the time ran out, a property
        // that only it keyed would stay stuck partway.
        if (alpha >= 1) entry.mixedOut = true;
    }
    ApplyAnimation(*entry.animation, TrackEntry_AnimationTime(entry), alpha, skeleton);
}

}  // namespace

bool AnimationStateData_SetMixByName(AnimationStateData& data, const std::string& from, const std::string& to,
                                     float duration) {
    const Animation* a = data.data->FindAnimation(from);
    const Animation* b = data.data->FindAnimation(to);
    if (!a || !b) return false;
    // The pair is directed: a mix from walk to run says nothing about run to walk. A later call
    // for the same pair overwrites the duration.
    data.mixes[{a, b}] = duration;
    return true;
}

float AnimationStateData_GetMix(const AnimationStateData& data, const Animation* from, const Animation* to) {
    // Pairs are compared by address, so both animations have to be the very objects held by the
    // skeleton data.
    auto found = data.mixes.find({from, to});
    return found == data.mixes.end() ? data.defaultMix : found->second;
}

float TrackEntry_AnimationTime(const TrackEntry& entry) {
    const float duration = entry.animation ? entry.animation->duration : 0;
    if (duration <= 0) return 0;
    if (!entry.loop) return std::min(entry.trackTime, duration);
    // fmod keeps the sign of the track time: with duration 2, a time of -0.5 stays -0.5 and is
    // moved to 1.5. A time of exactly 2 wraps to 0.
    const float t = std::fmod(entry.trackTime, duration);
    return t < 0 ? t + duration : t;
}

TrackEntry* AnimationState_SetAnimation(AnimationState& state, int track, const Animation* animation, bool loop) {
    if (track < 0 || track >= kMaxTracks || !animation) return nullptr;
    if (track >= static_cast<int>(state.tracks.size())) state.tracks.resize(track + 1);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->trackIndex = track;
    entry->loop = loop;
    std::unique_ptr<TrackEntry>& slot = state.tracks[track];
    if (slot) {
        // Read before the old entry is moved away below, since its animation is half of the mix
        // pair. A negative mix counts as 0.
        entry->mixDuration =
            state.data ? std::max(0.0f, AnimationStateData_GetMix(*state.data, slot->animation, animation)) : 0;
        // The pose mid-mix is where the new entry starts from, so the whole chain is kept.
        int depth = 1;  // the new entry
        for (TrackEntry* level = slot.get(); level; level = level->mixingFrom.get()) {
            // The entry being replaced counts as 2, so the level that reaches 16 loses everything
            // older, and the chain holds at most 16 entries with the new one.
            if (++depth >= kMaxMixDepth) {
                level->mixingFrom.reset();
                break;
            }
        }
        entry->mixingFrom = std::move(slot);
    }
    slot = std::move(entry);
    // The state keeps ownership. The pointer survives growth of the track list and the entry's
    // move into a successor's mixingFrom, but not a clear of the track or the end of its mixing
    // out.
    return slot.get();
}

void AnimationState_ClearTrack(AnimationState& state, int track) {
    // Frees the entry with all it still mixes from. The skeleton is not touched, so the last
    // applied pose remains until something else writes it.
    if (track >= 0 && track < static_cast<int>(state.tracks.size())) state.tracks[track].reset();
}

void AnimationState_Update(AnimationState& state, float seconds) {
    const float delta = seconds * state.timeScale;
    // Walked by index with the size read anew each round, because a listener may add tracks and so
    // reallocate the list. A higher track added that way is still advanced in this same update.
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        TrackEntry* entry = state.tracks[i].get();
        if (!entry) continue;
        const float before = entry->trackTime;
        entry->trackTime += delta;
        for (TrackEntry* level = entry; level->mixingFrom; level = level->mixingFrom.get()) {
            // An entry leaves once its mixing out has been applied in full.
            if (level->mixedOut) {
                level->mixingFrom.reset();
                break;
            }
            // Replaced animations keep playing while they fade, but their keyed events stay
            // silent: events are collected for the track's current entry only.
            level->mixingFrom->trackTime += delta;
            level->mixTime += delta;
        }
        if (!state.listener) continue;
        std::vector<const Event*> events;
        // The events are gathered before the first listener call, because a listener may destroy
        // the entry. The pointers lead into the animation, not into the entry.
        CollectEvents(*entry, before, entry->trackTime, events);
        for (const Event* event : events) {
            // The listener may replace or clear the track: the rest of a gone entry's events lapse.
            if (i >= state.tracks.size() || state.tracks[i].get() != entry) break;
            state.listener(&state, kEventKeyed, entry, event);
        }
    }
}

void AnimationState_Apply(const AnimationState& state, Skeleton& skeleton) {
    for (const auto& entry : state.tracks) {
        // A const state does not make its entries const, so ApplyEntry can still mark them as
        // mixed out. A higher track with no mix under way overrides what lower tracks set for the
        // properties it has reached a key for.
        if (entry && entry->animation) ApplyEntry(*entry, skeleton);
    }
}

}  // namespace host::skeleton
