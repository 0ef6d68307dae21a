/*
 * Checks a skeleton library from parsing to posed geometry, through its free functions. The
 * fixture reads an atlas, then a JSON description that refers to it, then builds a skeleton on
 * that data, and releases them in reverse order. Animation tests put animations on tracks, let
 * Update advance time and raise events, and let Apply write the pose into the bones' local values;
 * world positions need a separate transform update. The clipping and atlas folder tests build
 * their own small inputs instead of using the fixture.
 */
#include "host/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sk = host::skeleton;

namespace {

// Looks below the folder named by RUNNER_TEST_DATA, or below tests/fixtures relative to the
// working directory when that is unset. A file that cannot be opened yields an empty string, not
// an error, so the failure shows up later in the test that uses the text.
std::string ReadFixture(const char* name) {
    const char* root = std::getenv("RUNNER_TEST_DATA");
    const auto path = std::filesystem::path(root ? root : "tests/fixtures") / "skeleton" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects what the texture callbacks were asked to do, so tests can compare paths and count
// disposals without a graphics device.
struct PageLog {
    std::vector<std::string> paths;
    int disposed = 0;
};

// The lambdas capture nothing and reach the log through the user pointer. The log must therefore
// outlive every atlas made with these callbacks, because disposal writes to it as well.
sk::AtlasCallbacks Logging(PageLog& log) {
    sk::AtlasCallbacks callbacks;
    callbacks.createTexture = [](sk::AtlasPage& page, const std::string& path, void* user) {
        static_cast<PageLog*>(user)->paths.push_back(path);
        // The path is pushed before the size is read, so the first page gets id 41 and the second
        // 42.
        page.textureId = 40 + static_cast<int>(static_cast<PageLog*>(user)->paths.size());
    };
    callbacks.disposeTexture = [](sk::AtlasPage&, void* user) { ++static_cast<PageLog*>(user)->disposed; };
    callbacks.user = &log;
    return callbacks;
}

// Gives each test a fresh atlas, data and skeleton, with the default skin on and the slots in
// their setup pose.
class HeroSkeleton : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp early and skips the test body, but TearDown still runs. The
    // pointers start as null so that it never sees an uninitialised one.
    void SetUp() override {
        const std::string atlasText = ReadFixture("hero.atlas");
        std::string error;
        atlas = sk::Atlas_Create(atlasText.data(), atlasText.size(), "art/", Logging(pages), &error);
        ASSERT_NE(atlas, nullptr) << error;
        json = ReadFixture("hero.json");
        data = sk::SkeletonJson_Read(json.c_str(), *atlas, &error);
        ASSERT_NE(data, nullptr) << error;
        skeleton = sk::Skeleton_Create(*data);
        ASSERT_TRUE(sk::Skeleton_SetSkinByName(*skeleton, "default"));
        // Run after the skin is chosen, so that the setup attachments are looked up in that skin.
        sk::Skeleton_SetSlotsToSetupPose(*skeleton);
    }
    void TearDown() override {
        // The skeleton points into the data, and region attachments in the data point to the
        // atlas, so the users go before what they use.
        sk::Skeleton_Dispose(skeleton);
        sk::SkeletonData_Dispose(data);
        sk::Atlas_Dispose(atlas);
    }
    // Expects the description to be refused and hands back the error text. If it is accepted after
    // all, the expectation fails and the data is still released.
    std::string Refusal(const std::string& description) {
        std::string error;
        sk::SkeletonData* refused = sk::SkeletonJson_Read(description.c_str(), *atlas, &error);
        EXPECT_EQ(refused, nullptr) << description;
        sk::SkeletonData_Dispose(refused);
        return error;
    }

    // As a member it is still alive when TearDown disposes the atlas and the callback counts the
    // page.
    PageLog pages;
    sk::Atlas* atlas = nullptr;
    std::string json;
    sk::SkeletonData* data = nullptr;
    sk::Skeleton* skeleton = nullptr;
};

TEST_F(HeroSkeleton, ReadsBonesSlotsSkinsAnimationsAndPages) {
    EXPECT_EQ(pages.paths, (std::vector<std::string>{"art/hero.png"}));
    EXPECT_EQ(atlas->pages[0].textureId, 41);
    const sk::AtlasRegion* head = atlas->FindRegion("head");
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->u, 0.5f);
    EXPECT_FLOAT_EQ(head->v2, 0.5f);
    ASSERT_EQ(data->bones.size(), 2u);
    EXPECT_EQ(data->bones[1].parent, 0);
    ASSERT_EQ(data->slots.size(), 4u);
    EXPECT_EQ(data->slots[2].blendMode, sk::BlendMode::Additive);
    // Colour channels are bytes divided by 255, not 256, so 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(data->slots[1].color.g, 128 / 255.0f);
    ASSERT_NE(data->defaultSkin, nullptr);
    ASSERT_EQ(data->animations.size(), 2u);
    EXPECT_EQ(data->animations[0]->name, "idle");
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 1.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("walk")->duration, 2.0f);
    EXPECT_EQ(skeleton->slots[3].attachment->type, sk::AttachmentType::BoundingBox);
    EXPECT_EQ(skeleton->drawOrder.size(), 4u);
    // Disposed early to see the page callback run exactly once. Clearing the pointer keeps
    // TearDown from disposing the same atlas again.
    sk::Atlas_Dispose(atlas);
    atlas = nullptr;
    EXPECT_EQ(pages.disposed, 1);
}

// Pairs each broken description with a fragment of the expected message. Only that fragment is
// searched for, so the rest of the wording may change.
TEST_F(HeroSkeleton, RefusesBrokenDescriptionsWithAReason) {
    const std::string bones = R"("bones": [{"name": "root"}])";
    // 70 nested arrays must be refused while 40 must pass, which leaves the exact depth limit free
    // between the two.
    std::string deep = "{" + bones + R"(, "extra": )" + std::string(70, '[') + std::string(70, ']') + "}";
    std::string shallow = "{" + bones + R"(, "extra": )" + std::string(40, '[') + std::string(40, ']') + "}";
    struct Case {
        std::string description;
        const char* reason;
    } cases[] = {
        {R"({"bones": [{"name": "root"})", "not JSON"},
        {deep, "not JSON"},
        {"{" + bones + "} trailing", "after its JSON"},
        {"{" + bones + "}/* open", "ends inside a comment"},
        {"{" + bones + "}//", "ends inside a comment"},
        {"[1, 2]", "not a JSON object"},
        {R"({"bones": []})", "needs bones"},
        {R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "leg"}]})", "unknown bone \"leg\""},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "nobody"}]})", "unknown bone \"nobody\""},
        {"{" + bones + R"(, "skins": [{"name": "default", "attachments": [{"slot": "nowhere", "name": "a"}]}]})",
         "unknown slot \"nowhere\""},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "k", "attachments": [
            {"slot": "s", "name": "m", "type": "mesh", "path": "body", "vertices": [0, 0, 1, 0, 0, 1],
             "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 3]}]}]})",
         "names point 3"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "k", "attachments": [
            {"slot": "s", "name": "r", "path": "nothing"}]}]})",
         "no atlas region"},
        {"{" + bones + R"(, "animations": [{"name": "a", "events": [{"time": 0, "name": "ghost"}]}]})",
         "unknown event"},
        {"{" + bones +
             R"(, "animations": [{"name": "a", "bones": [{"bone": "root", "rotate": [{"time": 1}, {"time": 0}]}]}]})",
         "out of time order"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "root", "color": "12"}]})", "not rrggbbaa"},
    };
    // In the mesh case six vertex numbers make the points 0, 1 and 2, so a triangle naming point 3
    // has to be refused. The slot and skin cases likewise break one reference each.
    for (const Case& c : cases) {
        const std::string reason = Refusal(c.description);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.description << "\n gave: " << reason;
    }
    // The counterpart to the deep case: the same unknown key with 40 levels is accepted, so the
    // refusal above comes from the depth and not from the key.
    std::string error;
    sk::SkeletonData* fine = sk::SkeletonJson_Read(shallow.c_str(), *atlas, &error);
    EXPECT_NE(fine, nullptr) << error;
    sk::SkeletonData_Dispose(fine);
}

// The refused texts are names that lead out of the folder (parent steps, an absolute path, a drive
// prefix) and malformed lines: a region before any page, a region short of numbers and an unknown
// keyword. Each must return null and give a reason.
TEST(SkeletonAtlas, PageNamesStayInsideTheAtlasFolder) {
    for (const char* text : {"page ../secret.png\n", "page /etc/passwd\n", "page a/../../b.png\n", "page C:x.png\n",
                             "region r 0 0 1 1\n", "page p.png\nregion r 0 0\n", "pages p.png\n"}) {
        std::string error;
        sk::Atlas* atlas = sk::Atlas_Create(text, std::strlen(text), "", {}, &error);
        EXPECT_EQ(atlas, nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
        sk::Atlas_Dispose(atlas);
    }
    const char* fine = "page sub/p.png 8 8\nregion r 0 0 4 4\n";
    // Passes empty callbacks and no error string, so both have to be optional.
    sk::Atlas* atlas = sk::Atlas_Create(fine, std::strlen(fine), "", {}, nullptr);
    ASSERT_NE(atlas, nullptr);
    // The region is 4 wide on a page declared 8 wide, so its right edge is at 4 / 8.
    EXPECT_FLOAT_EQ(atlas->regions[0].u2, 0.5f);
    sk::Atlas_Dispose(atlas);
}

// y points down in the world: the root at (100, 50) puts the 24-high hit box above it.
TEST_F(HeroSkeleton, WorldTransformsTurnYDownAndBoundsFollow) {
    skeleton->x = 100;
    skeleton->y = 50;
    // Setting x and y changes only the skeleton's fields; the bones' world values, which the
    // bounds are computed from, follow with this call.
    sk::Skeleton_UpdateWorldTransform(*skeleton);
    sk::SkeletonBounds bounds;
    sk::SkeletonBounds_Update(bounds, *skeleton, true);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    // The box reaches 8 to each side of x 100, and from the root at y 50 up to 50 - 24 = 26.
    EXPECT_FLOAT_EQ(bounds.minX, 92);
    EXPECT_FLOAT_EQ(bounds.maxX, 108);
    EXPECT_FLOAT_EQ(bounds.minY, 26);
    EXPECT_FLOAT_EQ(bounds.maxY, 50);
    // Height 40 lies within 26 to 50 and height 60 lies below the box, for the point as well as
    // for the segment that runs across its whole width.
    EXPECT_NE(sk::SkeletonBounds_ContainsPoint(bounds, 100, 40), nullptr);
    EXPECT_EQ(sk::SkeletonBounds_ContainsPoint(bounds, 100, 60), nullptr);
    EXPECT_NE(sk::SkeletonBounds_IntersectsSegment(bounds, 80, 40, 120, 40), nullptr);
    EXPECT_EQ(sk::SkeletonBounds_IntersectsSegment(bounds, 80, 60, 120, 60), nullptr);

    // The body region (16 x 16 centred 8 above the root) lies between y 34 and 50.
    float corners[8];
    sk::RegionAttachment_ComputeWorldVertices(*skeleton->slots[0].attachment, skeleton->bones[0], corners);
    // (100, 42) is the middle of the square. The two checks after it pin down that points on an
    // edge do not count as inside.
    EXPECT_TRUE(sk::Polygon_StrictlyContains(corners, 4, 100, 42));
    EXPECT_FALSE(sk::Polygon_StrictlyContains(corners, 4, 100, 50));  // on the bottom edge
    EXPECT_FALSE(sk::Polygon_StrictlyContains(corners, 4, 108, 42));  // on the right edge
    // Turning the root a quarter (negative: clockwise in data, anticlockwise on screen) and mirroring x.
    skeleton->bones[0].rotation = 90;
    skeleton->scaleX = -1;
    sk::Skeleton_UpdateWorldTransform(*skeleton);
    sk::RegionAttachment_ComputeWorldVertices(*skeleton->slots[0].attachment, skeleton->bones[0], corners);
    // The quarter turn and both sign changes leave a = 0, b = 1, c = -1, d = 0, so the region's
    // centre (0, 8) lands at (100 + 8, 50). Without the mirroring it would land at x 92, which is
    // checked to be outside.
    EXPECT_TRUE(sk::Polygon_StrictlyContains(corners, 4, 108, 50));
    EXPECT_FALSE(sk::Polygon_StrictlyContains(corners, 4, 92, 50));
}

// Parallel lists with one entry per event heard, so the same index in each describes the same
// event.
struct Heard {
    std::vector<std::string> names;
    std::vector<int> ints;
    std::vector<bool> hasString;
};

TEST_F(HeroSkeleton, TracksAdvanceApplyAndRaiseKeyedEvents) {
    sk::AnimationStateData stateData;
    stateData.data = data;
    sk::AnimationState state;
    state.data = &stateData;
    Heard heard;
    // The listener captures nothing and finds the record through this pointer, which must stay
    // valid while the state can raise events.
    state.rendererObject = &heard;
    // The checks in here run for each event, so one of another type or from another track fails
    // the test at once.
    state.listener = [](sk::AnimationState* s, int type, sk::TrackEntry* entry, const sk::Event* event) {
        auto* h = static_cast<Heard*>(s->rendererObject);
        EXPECT_EQ(type, sk::kEventKeyed);
        EXPECT_EQ(entry->trackIndex, 0);
        h->names.push_back(event->stringValue);
        h->ints.push_back(event->intValue);
        h->hasString.push_back(event->hasString);
    };
    // Starts on track 1 while track 0 is still empty, so the list must be able to hold an empty
    // track before a used one.
    sk::AnimationState_SetAnimation(state, 1, data->FindAnimation("idle"), true);
    sk::AnimationState_Update(state, 0.5f);
    sk::AnimationState_Apply(state, *skeleton);
    // Idle turns the arm by 90 degrees a second, so half a second gives 45.
    EXPECT_FLOAT_EQ(skeleton->bones[1].rotation, 45);

    sk::AnimationState_SetAnimation(state, 0, data->FindAnimation("walk"), true);
    struct Step {
        float seconds;
        size_t heardAfter;
    } steps[] = {// the last runs two whole loops: four events
                 {0.4f, 0}, {0.2f, 1}, {1.0f, 2}, {0.3f, 2}, {0.7f, 3}, {4.0f, 7}};
    // Update alone raises the events; nothing is applied here. The track time passes 0.4, 0.6,
    // 1.6, 1.9, 2.6 and 6.6. Walk lasts 2 s and has two events per loop, so the step from 1.9 to
    // 2.6 wraps round and hears the first one again, and the last 4 s add four.
    for (const Step& step : steps) {
        sk::AnimationState_Update(state, step.seconds);
        EXPECT_EQ(heard.names.size(), step.heardAfter) << "after " << state.tracks[0]->trackTime;
    }
    // Stops the test before the indexing below could run past the end of the lists.
    ASSERT_GE(heard.ints.size(), 2u);
    EXPECT_EQ(heard.ints[0], 7);
    EXPECT_FALSE(heard.hasString[0]);
    EXPECT_EQ(heard.ints[1], 3);  // the data's number when the key has none
    EXPECT_TRUE(heard.hasString[1]);
    EXPECT_EQ(heard.names[1], "right");

    // Clearing empties the entry but leaves its place in the list, so track 1 keeps its number.
    sk::AnimationState_ClearTrack(state, 0);
    EXPECT_EQ(state.tracks[0], nullptr);
    sk::AnimationState_ClearTrack(state, 9);  // outside the tracks: nothing
    // A track number far out is refused instead of growing the list to it.
    EXPECT_EQ(sk::AnimationState_SetAnimation(state, 1 << 30, data->FindAnimation("walk"), true), nullptr);
    EXPECT_EQ(sk::AnimationState_SetAnimation(state, -1, data->FindAnimation("walk"), true), nullptr);
    // Tracks 0 and 1 are in use, so the refused calls must not have added a third.
    EXPECT_LT(state.tracks.size(), 3u);
    // A jump of very many loops fires each event a bounded number of times.
    sk::AnimationState_SetAnimation(state, 0, data->FindAnimation("walk"), true);
    heard.names.clear();
    // Two million seconds are a million loops of the 2 s walk. The check allows 102 rounds of its
    // two events, where an unbounded loop would call the listener two million times.
    sk::AnimationState_Update(state, 2.0f * 1e6f);
    EXPECT_LE(heard.names.size(), 2u * 102u);
}

TEST_F(HeroSkeleton, MixingBlendsOutTheReplacedAnimation) {
    sk::AnimationStateData stateData;
    stateData.data = data;
    // The time is stored for the change from idle to walk. Both names must exist in the data, so
    // the next call with "run" returns false.
    EXPECT_TRUE(sk::AnimationStateData_SetMixByName(stateData, "idle", "walk", 0.5f));
    EXPECT_FALSE(sk::AnimationStateData_SetMixByName(stateData, "idle", "run", 0.5f));
    sk::AnimationState state;
    state.data = &stateData;
    sk::AnimationState_SetAnimation(state, 0, data->FindAnimation("idle"), true);
    sk::AnimationState_Update(state, 0.5f);
    // The replaced idle is not dropped but hangs on the new entry as mixingFrom, and it goes on
    // advancing while it fades out.
    sk::TrackEntry* walk = sk::AnimationState_SetAnimation(state, 0, data->FindAnimation("walk"), true);
    ASSERT_NE(walk->mixingFrom, nullptr);
    sk::AnimationState_Update(state, 0.25f);
    sk::AnimationState_Apply(state, *skeleton);
    // Idle at 0.75 s turns the arm 67.5 degrees; walk keys no rotation, so the arm is half way
    // back to its setup pose, while the root moves half way to walk's translation at 0.25 s
    // (1 pixel), mixed at one half.
    EXPECT_FLOAT_EQ(skeleton->bones[1].rotation, 67.5f / 2);
    EXPECT_NEAR(skeleton->bones[0].x, 0.5f, 1e-5);
    // The mix ends: the arm is back in its setup pose and stays there.
    sk::AnimationState_Update(state, 0.25f);
    // The two updates of 0.25 s add up to the 0.5 s mix, so idle no longer has any share in the
    // arm.
    sk::AnimationState_Apply(state, *skeleton);
    EXPECT_FLOAT_EQ(skeleton->bones[1].rotation, 0.0f);
    sk::AnimationState_Update(state, 0.25f);
    EXPECT_EQ(walk->mixingFrom, nullptr);
    sk::AnimationState_Apply(state, *skeleton);
    EXPECT_FLOAT_EQ(skeleton->bones[1].rotation, 0.0f);
    // Walk moves the root 4 pixels a second, and after 0.75 s at full weight that gives 3.
    EXPECT_NEAR(skeleton->bones[0].x, 3.0f, 1e-5);
}

// Three animations of one arm and a root: idle holds the arm at 27 degrees, walk and raise move the
// root, and only idle keys the arm.
const char kThreeAnimations[] = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 8}],
  "animations": [
    {"name": "idle", "duration": 1, "bones": [{"bone": "arm", "rotate": [{"time": 0, "angle": 27}]},
                                              {"bone": "root", "translate": [{"time": 0, "x": 0, "y": 0}]}]},
    {"name": "walk", "duration": 1, "bones": [{"bone": "root", "translate": [{"time": 0, "x": 2, "y": 0}]}]},
    {"name": "raise", "duration": 1, "bones": [{"bone": "root", "translate": [{"time": 0, "x": 4, "y": 0}]}]}]
})";

// Uses only the atlas from the fixture and builds its own skeleton from the small description
// above. Its animations hold constant values, so each change in the pose comes from mixing and not
// from the passing of time.
TEST_F(HeroSkeleton, AThirdAnimationMidMixStartsFromThePoseAndMixedOutBonesReturnToTheSetupPose) {
    std::string error;
    sk::SkeletonData* arm = sk::SkeletonJson_Read(kThreeAnimations, *atlas, &error);
    ASSERT_NE(arm, nullptr) << error;
    sk::Skeleton* posed = sk::Skeleton_Create(*arm);
    sk::AnimationStateData stateData;
    stateData.data = arm;
    // Applies to each change here, as no pair of animations has a mix time of its own.
    stateData.defaultMix = 1.0f;
    sk::AnimationState state;
    state.data = &stateData;
    // Advances and applies one frame, then returns the root's x and the arm's rotation. Both are
    // local values, so no world transform update is needed.
    auto pose = [&](float seconds) {
        sk::AnimationState_Update(state, seconds);
        sk::AnimationState_Apply(state, *posed);
        return std::make_pair(posed->bones[0].x, posed->bones[1].rotation);
    };

    sk::AnimationState_SetAnimation(state, 0, arm->FindAnimation("idle"), true);
    EXPECT_EQ(pose(0.1f), std::make_pair(0.0f, 27.0f));
    sk::AnimationState_SetAnimation(state, 0, arm->FindAnimation("walk"), true);
    // Half of the 1 s mix has passed: the root is half way from 0 to 2, and the arm half way from
    // 27 degrees to its setup angle of 0.
    const auto halfWay = pose(0.5f);
    EXPECT_FLOAT_EQ(halfWay.first, 1.0f);
    EXPECT_FLOAT_EQ(halfWay.second, 13.5f);
    // Raise replaces walk mid-mix: its first pose is the mixed one, without a jump to walk's.
    sk::AnimationState_SetAnimation(state, 0, arm->FindAnimation("raise"), true);
    // No time passes, so raise has no weight yet and the pose must be exactly the one mixed
    // before. Starting from walk alone would give 2 and 0 instead of 1 and 13.5.
    const auto replaced = pose(0);
    EXPECT_FLOAT_EQ(replaced.first, 1.0f);
    EXPECT_FLOAT_EQ(replaced.second, 13.5f);
    // Every mix has ended: raise's root, and the arm back in the setup pose, frame after frame.
    for (int frame = 0; frame < 4; ++frame) {
        // The 1 s mix is still running or just ending in the first two frames, so only the last
        // two are checked.
        const auto after = pose(0.5f);
        if (frame < 2) continue;
        EXPECT_FLOAT_EQ(after.first, 4.0f) << frame;
        EXPECT_FLOAT_EQ(after.second, 0.0f) << frame;
    }
    EXPECT_EQ(state.tracks[0]->mixingFrom, nullptr);

    // Replaced without a mix, the arm returns at once.
    stateData.defaultMix = 0;
    // With no mix time the new animation takes over in its first frame: the root jumps to 2 and
    // the arm, which walk does not key, drops from 27 to 0.
    sk::AnimationState_SetAnimation(state, 0, arm->FindAnimation("idle"), true);
    EXPECT_EQ(pose(0.1f), std::make_pair(0.0f, 27.0f));
    sk::AnimationState_SetAnimation(state, 0, arm->FindAnimation("walk"), true);
    EXPECT_EQ(pose(0.1f), std::make_pair(2.0f, 0.0f));

    // A track replaced every frame under a long mix keeps a bounded chain.
    stateData.defaultMix = 100.0f;
    // The 100 replacements take only 1.6 s of a 100 s mix, so none of the mixes can finish and
    // each change would add one more level without a limit.
    for (int frame = 0; frame < 100; ++frame) {
        sk::AnimationState_SetAnimation(state, 0, arm->FindAnimation(frame % 2 ? "walk" : "raise"), true);
        pose(0.016f);
    }
    // The walk starts at the current entry, so that one counts towards the depth along with the
    // entries fading out behind it.
    int depth = 0;
    for (const sk::TrackEntry* level = state.tracks[0].get(); level; level = level->mixingFrom.get()) ++depth;
    EXPECT_LE(depth, sk::kMaxMixDepth);
    // The skeleton points into this data and so has to go first.
    sk::Skeleton_Dispose(posed);
    sk::SkeletonData_Dispose(arm);
}

TEST_F(HeroSkeleton, SkinsChangeByNameOrNotAtAll) {
    // A refused name must leave the current skin in place, whereas a null name is a valid request
    // to wear none.
    EXPECT_FALSE(sk::Skeleton_SetSkinByName(*skeleton, "armour"));
    EXPECT_EQ(skeleton->skin, data->defaultSkin);
    EXPECT_TRUE(sk::Skeleton_SetSkinByName(*skeleton, nullptr));
    EXPECT_EQ(skeleton->skin, nullptr);
    // The same name is found for slot 0 and not for slot 1, because the slot belongs to the lookup
    // key.
    EXPECT_NE(sk::Skin_GetAttachment(data->defaultSkin, 0, "body"), nullptr);
    EXPECT_EQ(sk::Skin_GetAttachment(data->defaultSkin, 1, "body"), nullptr);
}

// Builds bone, slot and clipping attachment by hand, without files. The bone keeps its default
// values, and the expectations take the clip square's points as world positions unchanged.
TEST(SkeletonClipping, TrianglesAreCutToTheClippingPolygon) {
    sk::BoneData boneData;
    sk::SlotData slotData;
    slotData.index = 0;
    sk::Bone bone;
    bone.data = &boneData;
    sk::Slot slot;
    slot.data = &slotData;
    slot.bone = &bone;
    sk::Attachment clip;
    clip.type = sk::AttachmentType::Clipping;
    clip.vertices = {0, 0, 10, 0, 10, 10, 0, 10};
    // Clipping ends at the slot with this index, which is the very slot that starts it.
    clip.endSlot = 0;
    sk::SkeletonClipping clipping;
    sk::SkeletonClipping_ClipStart(clipping, slot, clip);
    ASSERT_TRUE(sk::SkeletonClipping_IsClipping(clipping));
    // A 20 x 20 square from (-5, -5): the clipped part is the clip square itself.
    const float vertices[] = {-5, -5, 15, -5, 15, 15, -5, 15};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
    // The 6 counts indices, not triangles: two triangles of three corners each.
    sk::SkeletonClipping_ClipTriangles(clipping, vertices, triangles, 6, uvs);
    ASSERT_FALSE(clipping.clippedTriangles.empty());
    float area = 0;
    // Each index names a point, so it is doubled to reach that point's x in the flat list.
    for (size_t t = 0; t < clipping.clippedTriangles.size(); t += 3) {
        const float* a = &clipping.clippedVertices[2 * clipping.clippedTriangles[t]];
        const float* b = &clipping.clippedVertices[2 * clipping.clippedTriangles[t + 1]];
        const float* c = &clipping.clippedVertices[2 * clipping.clippedTriangles[t + 2]];
        // Half the absolute cross product of two edges, so the winding of a piece does not matter.
        // A missing piece would lower the sum and an overlapping one raise it away from 10 x 10 =
        // 100.
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    EXPECT_NEAR(area, 100.0f, 1e-3);
    // Steps over the x values only. New corners made by the cut need interpolated texture
    // coordinates: x 0 must carry u 0.25 and x 10 must carry 0.75.
    for (size_t i = 0; i < clipping.clippedVertices.size(); i += 2) {
        EXPECT_GE(clipping.clippedVertices[i], -1e-4f);
        EXPECT_LE(clipping.clippedVertices[i], 10 + 1e-4f);
        // u follows x across the 20-wide square.
        EXPECT_NEAR(clipping.clippedUVs[i], (clipping.clippedVertices[i] + 5) / 20, 1e-4);
    }
    // The slot's index equals the attachment's endSlot, so this call has to end the clipping.
    sk::SkeletonClipping_ClipEnd(clipping, slot);
    EXPECT_FALSE(sk::SkeletonClipping_IsClipping(clipping));
}

}  // namespace
