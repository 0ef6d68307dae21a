// Skeleton descriptions and atlas texts (".json" and ".atlas" files that may sit in the save area,
// and the skeleton sprite records of the data file): the atlas is read from the input's first
// line block, the description from the rest, and a skeleton is posed and animated from them.
#include <cstring>
#include <string>

#include "host/skeleton/Skeleton.h"
#include "tests/fuzz/Fuzz.h"

namespace sk = host::skeleton;

// Every input runs the same fixed sequence. A null atlas ends the run, while a null description
// result skips the posing but still reaches the atlas's disposal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first blank line is the border: "a\n\nb" splits at 1, giving atlas text "a" and
    // description "b". Without one, the whole input is the description and the atlas text is
    // empty.
    const size_t split = input.find("\n\n");
    const std::string atlasText = split == std::string::npos ? std::string() : input.substr(0, split);
    const std::string description = split == std::string::npos ? input : input.substr(split + 2);
    sk::Atlas* atlas = sk::Atlas_Create(atlasText.data(), atlasText.size(), "", {}, nullptr);
    if (!atlas) return 0;
    sk::SkeletonData* skeletonData = sk::SkeletonJson_Read(description.c_str(), *atlas, nullptr);
    if (skeletonData) {
        sk::Skeleton* skeleton = sk::Skeleton_Create(*skeletonData);
        if (skeletonData->defaultSkin) sk::Skeleton_SetSkinByName(*skeleton, "default");
        sk::Skeleton_SetSlotsToSetupPose(*skeleton);
        sk::AnimationStateData stateData;
        stateData.data = skeletonData;
        sk::AnimationState state;
        state.data = &stateData;
        state.listener = [](sk::AnimationState*, int, sk::TrackEntry*, const sk::Event*) {};
        // Each animation gets its own track, numbered like its index, so five animations fill
        // tracks 0, 1 and 2 and the last two are left out.
        for (size_t i = 0; i < skeletonData->animations.size() && i < 3; ++i) {
            sk::AnimationState_SetAnimation(state, int(i), skeletonData->animations[i].get(), true);
        }
        // 0.7 lies past the seed's attachment and event keys at 0.5 and between its rotation keys
        // at 0 and 1.
        sk::AnimationState_Update(state, 0.7f);
        sk::AnimationState_Apply(state, *skeleton);
        sk::Skeleton_UpdateWorldTransform(*skeleton);
        sk::SkeletonBounds bounds;
        // The bounds are taken from the posed skeleton, so this follows the world transform
        // update.
        sk::SkeletonBounds_Update(bounds, *skeleton, true);
        sk::SkeletonBounds_ContainsPoint(bounds, 1, 2);
        sk::SkeletonBounds_IntersectsSegment(bounds, -5, -5, 5, 5);
        // Released in reverse order of creation: the skeleton was built from the data, and the
        // data was read against the atlas.
        sk::Skeleton_Dispose(skeleton);
        sk::SkeletonData_Dispose(skeletonData);
    }
    sk::Atlas_Dispose(atlas);
    return 0;
}

// The atlas text already ends in a newline, so the one added here forms the blank line the split
// looks for.
std::vector<FuzzSeed> Fuzz_Seeds() {
    const std::string atlas = "page p.png 32 32\nregion body 0 0 16 16\nregion hand 0 16 8 8\n";
    // The box spans x -8 to 8 and y 0 to 24 on the unmoved root, so the point (1, 2) falls inside
    // and the segment from (-5, -5) to (5, 5) crosses its lower edge.
    const std::string description = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 8}],
 "slots": [{"name": "body", "bone": "root", "attachment": "body"}, {"name": "hand", "bone": "arm", "attachment": "hand"},
           {"name": "box", "bone": "root", "attachment": "box"}],
 "skins": [{"name": "default", "attachments": [
   {"slot": "body", "name": "body", "width": 16, "height": 16},
   {"slot": "hand", "name": "hand", "type": "mesh", "vertices": [0, 0, 8, 0, 0, 8], "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2]},
   {"slot": "box", "name": "box", "type": "boundingbox", "vertices": [-8, 0, 8, 0, 8, 24, -8, 24]}]}],
 "events": [{"name": "step", "int": 1}],
 "animations": [{"name": "walk", "bones": [{"bone": "arm", "rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}],
                 "slots": [{"slot": "hand", "attachment": [{"time": 0.5, "name": null}]}],
                 "events": [{"time": 0.5, "name": "step"}]}]})";
    return {{"hero.txt", Fuzz_Bytes(atlas + "\n" + description)}};
}
