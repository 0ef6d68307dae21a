// Skeleton sprites: loading from files and from the data file, posing and animation events, and
// the skeleton built-ins, on the project's test skeleton.

#include "Files/Sprite/SkeletonSprite.h"

#include <cmath>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Sprite/Function_Skeleton.h"
#include "Files/Sprite/SkeletonScramble.h"
#include "Files/Sprite/SkeletonTesting.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/Sprite/SpriteInstanceHooks.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/SpriteTesting.h"
#include "tools/gamedata/GameData.h"

using namespace skeleton_test;

namespace {

// Quotes a text as a JSON string so that a fixture can sit inside a larger JSON document. Quotes
// and backslashes get a backslash in front and a line break becomes the two characters \n. Other
// control characters pass through as they are, so a text holding tabs would need more escaping
// here.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Gives each test a fresh sprite table, the hero files in a temporary bundle and one skeleton
// sprite loaded from them, whose index is `hero`. Tests that need their own events on object 0
// declare it themselves and do not go through Showing.
class SkeletonSprites : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        Sprite_InstallInstanceHooks();
        Sprite_Free();
        SpriteServices_Reset();
        // The files must be in the bundle before AddSkeleton, because sprite_add reads them from
        // the game's folder, which this call sets.
        InstallHeroFiles();
        hero = AddSkeleton();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `hero`
        // without checking it. The console text carries the loader's reason.
        ASSERT_GE(hero, 0) << console.text;
    }
    void TearDown() override {
        // Instances go first, while the sprites they show still exist; the bundle is removed after
        // the sprites are freed.
        Instance_DeleteAll();
        Sprite_Free();
        SpriteServices_Reset();
        RemoveHeroFiles();
        ObjectWorld::TearDown();
    }
    // An instance of an object showing a sprite.
    CInstance* Showing(int sprite) {
        // Object 0 is declared on the first call and reused after that, so one test can place
        // several instances of it. If a test has already declared object 0, its events stay in
        // force.
        if (!Object_Find(0)) {
            Declare(0, "obj_hero");
            Complete();
        }
        CInstance* instance = Place(0);
        instance->SetSpriteIndex(sprite);
        return instance;
    }
    // Reads the time of track 0 directly from the animation state, in seconds. There must be an
    // animation on track 0, since the entry is used without a check.
    static float TrackTime(CSkeletonInstance* skeleton) { return skeleton->state->tracks[0]->trackTime; }

    int hero = -1;
};

TEST_F(SkeletonSprites, LoadFromJsonAndAtlasFilesThroughSpriteAdd) {
    CSprite* sprite = Sprite_Data(hero);
    // A skeleton sprite reports the constant kSkeletonFrameCount and not a number of pictures.
    EXPECT_EQ(sprite->frameCount, kSkeletonFrameCount);
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_TRUE(sprite->skeleton->IsValid());
    EXPECT_EQ(sprite->skeleton->GetPageCount(), 1);
    EXPECT_GE(sprite->skeleton->GetPageTexture(0), 0);
    // The atlas has one page, and asking for page 5 gives the texture of page 0 again, not an
    // error value.
    EXPECT_EQ(sprite->skeleton->GetPageTexture(5), sprite->skeleton->GetPageTexture(0));
    EXPECT_NE(console.text.find("First region name: body, x: 0, y: 0\n"), std::string::npos) << console.text;
    EXPECT_NE(console.text.find("First page name: hero.png, size: 32, 32\n"), std::string::npos);
    EXPECT_NE(console.text.find("Default skin name: default\n"), std::string::npos);

    // Both calls append to the same list: two animations take positions 0 and 1 and four slots
    // take 2 to 5. The checks therefore cover the first animation and the last slot.
    const int list = DsList_Create();
    sprite->skeleton->ListAnimations(DsList_Find(list));
    sprite->skeleton->ListSlots(DsList_Find(list));
    CDS_List* names = DsList_Find(list);
    ASSERT_EQ(names->Size(), 6);
    EXPECT_STREQ(ScriptValue_GetCString(names->Get(0)), "idle");
    EXPECT_STREQ(ScriptValue_GetCString(names->Get(5)), "hitbox");
    DsList_Destroy(list);

    // A description the reader refuses leaves sprite_add to read the file as an image, which fails.
    Files()["broken.json"] = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "leg"}]})";
    // The atlas is a good one, so the refusal can come only from the bone "arm", whose parent
    // "leg" is not among the bones.
    Files()["broken.atlas"] = Fixture("hero.atlas");
    console.text.clear();
    EXPECT_EQ(AddSkeleton("broken.json"), -1);
    EXPECT_NE(console.text.find("Error: unknown bone \"leg\"\n"), std::string::npos) << console.text;
    // An atlas whose page leaves its folder is refused before any file is read.
    Files()["sneaky.json"] = Fixture("hero.json");
    // Here the description is the good one, which leaves the page name as the reason for the
    // refusal.
    Files()["sneaky.atlas"] = "page ../hero.png 32 32\nregion body 0 0 16 16\n";
    EXPECT_EQ(AddSkeleton("sneaky.json"), -1);
}

// The data file's records: version 2 (pages with their sizes) and version 0 (one page), with the
// texts scrambled by the tool; a description the reader refuses is reported and the slot kept.
TEST_F(SkeletonSprites, DataFileRecordsLoadAndRefusalsAreReported) {
    const std::string page = R"({"width": 32, "height": 32, "shapes": [{"kind": "rectangle", "colour": 255}]})";
    // Builds one sprite record as JSON. The description and atlas are themselves multi-line texts,
    // so they go through JsonText; the single page is the same 32 x 32 drawing for each record.
    auto record = [&](const char* name, int version, const std::string& description) {
        return std::string(R"({"name": ")") + name + R"(", "kind": 2, "skeleton": {"version": )" +
               std::to_string(version) + R"(, "description": )" + JsonText(description) + R"(, "atlas": )" +
               JsonText(Fixture("hero.atlas")) + R"(, "pages": [)" + page + "]}}";
    };
    // The order fixes the sprite indices used below: 0 and 1 load, 2 to 4 are refused. The
    // refusals come at different depths: a description cut off in the middle of its array, a slot
    // on a bone that does not exist, and a mesh of three points (0 to 2) whose triangle names
    // point 9.
    const std::string sprites =
        "[" + record("sprV2", 2, Fixture("hero.json")) + ", " + record("sprV0", 0, Fixture("hero.json")) + ", " +
        record("sprBadJson", 2, R"({"bones": [)") + ", " +
        record("sprBadSlot", 2, R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "b"}]})") + ", " +
        record("sprBadIndex", 2,
               R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
                                                  "skins": [{"name": "k", "attachments": [{"slot": "s", "name": "m",
                                                  "type": "mesh", "path": "body", "vertices": [0, 0, 1, 0, 0, 1],
                                                  "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 9]}]}]})") +
        "]";
    sprite_test::LoadedFile file(sprites);
    // The file as a whole must load even though three of its sprites are refused; one bad skeleton
    // does not stop the rest.
    ASSERT_TRUE(file.loaded) << console.text;
    for (int i : {0, 1}) {
        CSprite* sprite = Sprite_Data(i);
        ASSERT_NE(sprite->skeleton, nullptr) << i;
        EXPECT_TRUE(sprite->skeleton->IsValid()) << i << " " << sprite->skeleton->LastError();
        EXPECT_GE(sprite->skeleton->GetPageTexture(0), 0);
        // The width is known to the atlas for the version 0 record too, not just for version 2.
        EXPECT_EQ(sprite->skeleton->atlas->pages[0].width, 32);
    }
    const std::string bar(77, '!');
    // Pairs each refused sprite index with the text that should follow the error heading, which is
    // the sprite's name and then the reader's reason.
    const struct {
        int index;
        const char* reason;
    } refused[] = {{2, "sprBadJson - the description is not JSON"},
                   {3, "sprBadSlot - unknown bone \"b\""},
                   {4, "sprBadIndex - mesh \"m\" names point 9"}};
    for (const auto& r : refused) {
        ASSERT_TRUE(Sprite_Exists(r.index));
        // The skeleton object exists in a refused slot, so code that meets one has to ask IsValid
        // and not just test the pointer for null.
        EXPECT_FALSE(Sprite_Data(r.index)->skeleton->IsValid());
        // The report opens with two lines of 77 exclamation marks. Searching for the frame and the
        // reason as one string ties each reason to its own report.
        const std::string framed = bar + "\n" + bar + "\nSpine Error Detected: " + r.reason;
        EXPECT_NE(console.text.find(framed), std::string::npos) << r.reason << "\n" << console.text;
    }
    // The last error holds the report of the last refused record, as the records are loaded in
    // order.
    EXPECT_NE(g_LastError.find("Spine Error Detected: sprBadIndex"), std::string::npos);
    // The scrambling round-trips.
    std::string text = "skeleton";
    // Both calls work in place on the string's own bytes and keep its length. Checking that the
    // text differs in between shows that the pair is not simply doing nothing.
    Skeleton_Scramble(reinterpret_cast<uint8_t*>(text.data()), text.size());
    EXPECT_NE(text, "skeleton");
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(text.data()), text.size());
    EXPECT_EQ(text, "skeleton");
}

// A skeleton sprite's frame count is the largest int, but it draws from its atlas pages: start-up
// gives it no texture slots, where one slot a frame would be 8 GiB.
TEST_F(SkeletonSprites, StartUpGivesASkeletonNoTextureSlots) {
    // The page has no shapes because nothing here looks at its pixels; the record is otherwise the
    // version 2 form.
    const std::string sprite = R"({"name": "sprHero", "kind": 2, "skeleton": {"version": 2, "description": )" +
                               JsonText(Fixture("hero.json")) + R"(, "atlas": )" + JsonText(Fixture("hero.atlas")) +
                               R"(, "pages": [{"width": 32, "height": 32, "shapes": []}]}})";
    sprite_test::LoadedFile file("[" + sprite + "]");
    ASSERT_TRUE(file.loaded) << console.text;
    CSprite* loaded = Sprite_Data(0);
    // This confirms the dangerous count is really there before start-up runs. At 4 bytes a slot,
    // 2147483647 slots come to just under 8 GiB.
    ASSERT_EQ(loaded->frameCount, 2147483647);
    Sprite_InitTextures();
    EXPECT_TRUE(loaded->textures.empty()) << loaded->textures.size();
    EXPECT_TRUE(loaded->frameEntries.empty()) << loaded->frameEntries.size();
    // The page texture does not depend on the per-frame slots, so it is still available when those
    // are empty.
    EXPECT_GE(loaded->skeleton->GetPageTexture(0), 0);
}

// Frame positions become animation time: idle lasts 1 s, 30 frames at 30 frames per second.
TEST_F(SkeletonSprites, FramePositionsAdvanceTheAnimationOnce) {
    CInstance* instance = Showing(hero);
    CSkeletonInstance* skeleton = Skeleton_OfInstance(instance);
    ASSERT_NE(skeleton, nullptr);
    // With no name given, the count is that of the animation playing on track 0.
    const float n = skeleton->GetFrameCount(nullptr, 0);
    ASSERT_FLOAT_EQ(n, 30.0f);
    const float oneFrame = 1.0f / n;
    // The first argument is a frame position, not a time. Going from 0 to 5 advances the track by
    // 5/30 s, about 0.167 s.
    skeleton->Pose(5, 10, 10, 1, 1, 0, nullptr, nullptr);
    const float afterFive = TrackTime(skeleton);
    EXPECT_NEAR(afterFive, 5 * oneFrame, 1e-5);
    skeleton->Pose(5, 10, 10, 1, 1, 0, nullptr, nullptr);  // drawn again in the same step
    EXPECT_FLOAT_EQ(TrackTime(skeleton), afterFive);
    // This moves the position to the last frame. The time reached is kept only as the base for the
    // next difference, so its own value is not checked.
    skeleton->Pose(29, 10, 10, 1, 1, 0, nullptr, nullptr);
    const float atLast = TrackTime(skeleton);
    // From 29 to 0 is a difference of 29, more than half of 30, so it counts as 30 - 29 = 1 frame
    // forward and not as 29 frames back.
    skeleton->Pose(0, 10, 10, 1, 1, 0, nullptr, nullptr);  // wraps forward by one frame
    EXPECT_NEAR(TrackTime(skeleton) - atLast, oneFrame, 1e-5);
    // A jump of more than half the frames moves by the wrapped distance with no direction.
    skeleton->Pose(20, 10, 10, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(skeleton->direction, 0);
    // Track frames wrap into the animation.
    skeleton->SetTrackFrame(0, n + 3);
    EXPECT_NEAR(skeleton->GetTrackFrame(0), 3.0f, 1e-4);
    EXPECT_TRUE(skeleton->dirty);
    skeleton->SetTrackFrame(0, -2);
    EXPECT_NEAR(skeleton->GetTrackFrame(0), n - 2, 1e-4);
}

TEST_F(SkeletonSprites, KeyedEventsReachTheInstancesAnimationEvent) {
    CObject* object = Declare(0, "obj_hero");
    // The last argument is the number of the body to run, the same one BodyOf takes, so this event
    // calls BodyOf(0).
    object->AddEvent(EVENT_OTHER, 59, 0);
    Complete();
    // Holds copies of what one event carried. The values have to be taken while the handler runs,
    // because the event's map is gone once the pose is over.
    struct Heard {
        std::string name, text;
        double track, integer, real;
    };
    std::vector<Heard> heard;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        CDS_Map* map = DsMap_Find(g_EventDataMap);
        ASSERT_NE(map, nullptr);
        // Looks a key up in the event map. A missing key gives a default value, so it shows up as
        // a failed comparison later and not as a null pointer used here.
        auto value = [&](const char* key) {
            ScriptValue k;
            ScriptValue_InitString(&k, key);
            DsMapEntry* entry = map->FindEntry(k);
            ScriptValue_Free(&k);
            return entry ? entry->value : ScriptValue();
        };
        auto text = [&](const char* key) {
            ScriptValue v = value(key);
            const char* t = ScriptValue_GetCString(&v);
            return std::string(t ? t : "");
        };
        heard.push_back(
            {text("name"), text("string"), value("track").real, value("integer").real, value("float").real});
    };
    CInstance* instance = Place(0);
    instance->SetSpriteIndex(hero);
    CSkeletonInstance* skeleton = Skeleton_OfInstance(instance);
    skeleton->SetAnimation("walk");  // 2 s: 60 frames; events at 0.5 s and 1.5 s
    CInstance* saved = Sprite_DrawInstance;
    // Pose is given no instance in this test, so the instance to receive the events is named
    // through this global. It is put back afterwards to keep the setting out of later code.
    Sprite_DrawInstance = instance;
    // At 30 frames per second the events lie at frames 15 and 45, and frame 50 is about 1.67 s, so
    // both are passed once and the loop of 60 is not closed. Single steps keep each move far below
    // half the animation, where wrapping would begin.
    for (int frame = 1; frame <= 50; ++frame) skeleton->Pose(float(frame), 0, 0, 1, 1, 0, nullptr, nullptr);
    Sprite_DrawInstance = saved;
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "step");
    EXPECT_EQ(heard[0].text, "from the data");  // the key has no text of its own
    EXPECT_EQ(heard[0].integer, 7);
    EXPECT_EQ(heard[0].real, 1.5);
    EXPECT_EQ(heard[0].track, 0);
    // The second key has a text and an integer of its own, unlike the first, so both sources of
    // the values are covered.
    EXPECT_EQ(heard[1].text, "right");
    EXPECT_EQ(heard[1].integer, 3);
    // The map exists just for the length of the event; afterwards the global names no map.
    EXPECT_EQ(g_EventDataMap, -1);
}

// An event that takes the skeleton away (the instance changes sprite) does not end the pose badly.
TEST_F(SkeletonSprites, AnEventThatChangesTheSpriteEndsThePoseSafely) {
    CObject* object = Declare(0, "obj_hero");
    object->AddEvent(EVENT_OTHER, 59, 0);
    // Event 58 runs body 1, which counts its calls. It is there to show that nothing more is
    // raised on the instance once the handler of event 59 has taken its skeleton away.
    object->AddEvent(EVENT_OTHER, 58, 1);
    Complete();
    int updates = 0;
    // An empty sprite has no skeleton, so switching to it removes the one the instance had.
    const int plain = Sprite_CreateEmpty();
    BodyOf(0) = [&](CInstance* self, CInstance*) { self->SetSpriteIndex(plain); };
    BodyOf(1) = [&](CInstance*, CInstance*) { ++updates; };
    CInstance* instance = Place(0);
    instance->SetSpriteIndex(hero);
    CSkeletonInstance* skeleton = Skeleton_OfInstance(instance);
    skeleton->SetAnimation("walk");
    CInstance* saved = Sprite_DrawInstance;
    Sprite_DrawInstance = instance;
    // One pose from 0 to 20 covers 20/30 s, about 0.67 s, and so passes the event at 0.5 s. It is
    // less than half of the 60 frames, so it is not wrapped. The handler thus runs in the middle
    // of this call.
    skeleton->Pose(20, 0, 0, 1, 1, 0, instance, nullptr);
    Sprite_DrawInstance = saved;
    // The checks go through the instance, because `skeleton` must not be used after the handler
    // has changed the sprite.
    EXPECT_EQ(instance->skeleton, nullptr);
    EXPECT_EQ(updates, 0);
}

// Slots under a point: strictly inside (an edge is outside), bounding boxes found though never
// drawn, the topmost slot first.
TEST_F(SkeletonSprites, SlotsUnderAPointTopmostFirst) {
    CInstance* instance = Showing(hero);
    instance->x = 100;
    instance->y = 50;
    const int list = DsList_Create();
    // A point in room coordinates and the slots expected there, topmost first. The skeleton stands
    // at 100,50 with y growing downwards, so it lies above that point.
    struct Case {
        float x, y;
        std::vector<std::string> slots;
    } cases[] = {
        {100, 42, {"hitbox", "body"}},  // inside both
        {100, 30, {"hitbox", "head"}},
        {108, 42, {}},  // on the body's and the hit box's right edges
        {100, 50, {}},  // on their bottom edges
        {100, 60, {}},
    };
    for (const Case& c : cases) {
        // The list is not cleared between cases, so the expected empty results also depend on
        // FindSlots replacing what the list held before.
        Sprite_Data(hero)->skeleton->FindSlots(instance, nullptr, nullptr, 0, 100, 50, 1, 1, 0, c.x, c.y,
                                               DsList_Find(list));
        std::vector<std::string> found;
        CDS_List* l = DsList_Find(list);
        for (int i = 0; i < l->Size(); ++i) found.push_back(ScriptValue_GetCString(l->Get(i)));
        EXPECT_EQ(found, c.slots) << c.x << "," << c.y;
    }
    DsList_Destroy(list);
}

// A skeleton keeps what it was made from when its sprite is deleted or replaced under it.
TEST_F(SkeletonSprites, ASkeletonOutlivesItsSpritesData) {
    CInstance* instance = Showing(hero);
    CSkeletonInstance* skeleton = Skeleton_OfInstance(instance);
    ASSERT_NE(skeleton, nullptr);
    // The slot is reloaded while the instance still holds a skeleton built from the old data.
    // Posing it afterwards uses that data, so the skeleton must keep it alive itself.
    ASSERT_TRUE(Sprite_Replace(hero, "hero.json", 1, true, true, false, false, 0, 0));
    skeleton->Pose(3, 10, 10, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(skeleton->GetAnimationName(0), "idle");
    EXPECT_TRUE(Sprite_Delete(hero));
    // Changing the animation needs a lookup by name in the skeleton's data, which goes further
    // than continuing an animation already playing.
    skeleton->SetAnimation("walk");
    skeleton->Pose(9, 10, 10, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(skeleton->GetNumBounds(), 1);
    // Assigning must give the copy a skeleton with the same animation although the sprite index no
    // longer leads to a sprite.
    CInstance* copy = Place(0);
    copy->Assign(instance, false);
    ASSERT_NE(copy->skeleton, nullptr);
    EXPECT_EQ(static_cast<CSkeletonInstance*>(copy->skeleton)->GetAnimationName(0), "walk");
}

// ---- built-ins ---------------------------------------------------------------------------------

ScriptValue Call(void (*body)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*), CInstance* self,
                 std::vector<ScriptValue> args) {
    // Runs a built-in directly, with the same instance as self and other. The vector holds the
    // arguments for the length of the call, and an empty one gives a count of 0.
    ScriptValue result;
    body(result, self, self, static_cast<int>(args.size()), args.data());
    return result;
}
ScriptValue Str(const char* text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    return value;
}
ScriptValue Num(double value) { return ScriptValue::Real(value); }
// Turns a value without text into an empty string, so the checks below treat "no text" and "empty
// text" as the same result.
std::string TextOf(const ScriptValue& value) {
    const char* text = ScriptValue_GetCString(&value);
    return text ? text : "";
}

TEST_F(SkeletonSprites, AnimationBuiltinsOnSelf) {
    const int plain = Sprite_CreateEmpty();
    // An instance without a skeleton shows the fallback results: 0 for setting, an empty name for
    // reading, -1 for a colour. Its image index must stay at 3, since nothing was set.
    CInstance* other = Showing(plain);
    other->imageIndex = 3;
    EXPECT_EQ(Call(F_SkeletonAnimationSet, other, {Str("walk")}).real, 0);
    EXPECT_EQ(other->imageIndex, 3);
    EXPECT_EQ(TextOf(Call(F_SkeletonAnimationGet, other, {})), "");
    EXPECT_EQ(Call(F_SkeletonSlotColourGet, other, {Str("body")}).real, -1);

    CInstance* self = Showing(hero);
    self->imageIndex = 7;
    Skeleton_OfInstance(self)->SetTrackFrame(0, 12);
    // An unknown name still returns 1 and still rewinds: the image index goes from 7 to 0 and the
    // track from frame 12 to 0. The animation itself stays "idle".
    EXPECT_EQ(Call(F_SkeletonAnimationSet, self, {Str("no such")}).real, 1);
    EXPECT_EQ(self->imageIndex, 0);
    EXPECT_FLOAT_EQ(Skeleton_OfInstance(self)->GetTrackFrame(0), 0);
    EXPECT_EQ(TextOf(Call(F_SkeletonAnimationGet, self, {})), "idle");
    EXPECT_EQ(Call(F_SkeletonAnimationSet, self, {Str("walk")}).real, 1);
    EXPECT_EQ(TextOf(Call(F_SkeletonAnimationGet, self, {})), "walk");
    // Without a number the built-in reads track 0. Track 1 has nothing on it yet, which reads as
    // an empty name.
    EXPECT_EQ(TextOf(Call(F_SkeletonAnimationGet, self, {Num(1)})), "");
    EXPECT_EQ(Call(F_SkeletonAnimationSetExt, self, {Str("idle"), Num(1)}).real, 1);
    EXPECT_EQ(TextOf(Call(F_SkeletonAnimationGet, self, {Num(1)})), "idle");
    EXPECT_EQ(Call(F_SkeletonAnimationSetExt, self, {Str("idle"), Num(1e9)}).real, 1);  // refused, no growth
    // The track number must not become the size of the track list. With tracks 0 and 1 in use,
    // fewer than 3 entries shows that the huge number added none.
    EXPECT_LT(Skeleton_OfInstance(self)->state->tracks.size(), 3u);
    EXPECT_EQ(Call(F_SkeletonAnimationClear, self, {Num(1)}).real, 0);
    EXPECT_EQ(TextOf(Call(F_SkeletonAnimationGet, self, {Num(1)})), "");
    EXPECT_EQ(Call(F_SkeletonAnimationGetDuration, self, {Str("walk")}).real, 2);
    // 60 frames are the 2 s duration at 30 frames per second.
    EXPECT_EQ(Call(F_SkeletonAnimationGetFrames, self, {Str("walk")}).real, 60);
    console.text.clear();
    EXPECT_EQ(Call(F_SkeletonAnimationGetDuration, self, {Str("run")}).real, 0);
    EXPECT_NE(console.text.find("WARNING: Could not find animation \"run\"\n"), std::string::npos);
    EXPECT_EQ(Call(F_SkeletonAnimationMix, self, {Str("idle"), Str("walk"), Num(0.25)}).real, 1);
}

TEST_F(SkeletonSprites, SlotAttachmentAndBoundsBuiltins) {
    CInstance* self = Showing(hero);
    // 4294967295 is 0xFFFFFFFF, opaque white. A missing slot gives the same number as an untinted
    // one, so a script cannot tell them apart by colour.
    struct {
        const char* slot;
        double colour;
    } colours[] = {{"body", 4294967295.0}, {"missing", 4294967295.0}, {"head", double(0xFF8080FFu)}};
    for (const auto& c : colours) {
        EXPECT_EQ(Call(F_SkeletonSlotColourGet, self, {Str(c.slot)}).real, c.colour) << c.slot;
    }
    EXPECT_EQ(Call(F_SkeletonSlotColourSet, self, {Str("body"), Num(0x0000FF), Num(0.5)}).real, 1);
    // The colour reads back with its top byte at 0xFF although the alpha was set to 0.5; the alpha
    // has to be read with its own built-in.
    EXPECT_EQ(Call(F_SkeletonSlotColourGet, self, {Str("body")}).real, double(0xFF0000FFu));
    EXPECT_FLOAT_EQ(Call(F_SkeletonSlotAlphaGet, self, {Str("body")}).real, 0.5);
    EXPECT_EQ(Call(F_SkeletonSlotAlphaGet, self, {Str("missing")}).real, 1);

    EXPECT_EQ(TextOf(Call(F_SkeletonAttachmentGet, self, {Str("hand"), Num(0)})), "hand");
    EXPECT_EQ(Call(F_SkeletonAttachmentSet, self, {Str("hand"), Str("head")}).real, 1);  // no such key for the slot
    EXPECT_EQ(TextOf(Call(F_SkeletonAttachmentGet, self, {Str("hand"), Num(0)})), "hand");
    // A number in place of a name is taken as a sprite index.
    EXPECT_EQ(Call(F_SkeletonAttachmentSet, self, {Str("hand"), Num(999)}).real, 1);  // no such sprite: emptied
    EXPECT_EQ(TextOf(Call(F_SkeletonAttachmentGet, self, {Str("hand"), Num(0)})), "");
    EXPECT_EQ(Call(F_SkeletonAttachmentSet, self, {Str("hand"), Str("hand")}).real, 1);
    EXPECT_EQ(TextOf(Call(F_SkeletonAttachmentGet, self, {Str("hand"), Num(0)})), "hand");

    self->x = 100;
    self->y = 50;
    // Bounds are read from the last pose, so the skeleton is posed at 100,50 before the built-ins
    // are asked.
    Skeleton_OfInstance(self)->Pose(0, 100, 50, 1, 1, 0, nullptr, nullptr);
    EXPECT_EQ(Call(F_SkeletonGetNumBounds, self, {}).real, 1);
    ScriptValue bounds = Call(F_SkeletonGetBounds, self, {Num(0)});
    ASSERT_EQ(bounds.kind, VALUE_ARRAY);
    // The row holds the point count, the attachment's name and then x and y for each point: 2 + 4
    // * 2 = 10 items. The first point is 92,50.
    ASSERT_EQ(bounds.arr->rows[0].length, 10);
    EXPECT_EQ(bounds.arr->rows[0].items[0].real, 4);
    EXPECT_EQ(TextOf(bounds.arr->rows[0].items[1]), "hitbox");
    EXPECT_EQ(bounds.arr->rows[0].items[2].real, 92);
    EXPECT_EQ(bounds.arr->rows[0].items[3].real, 50);
    ScriptValue_Free(&bounds);
    ScriptValue none = Call(F_SkeletonGetBounds, self, {Num(1)});  // index == count
    // An index past the last box still returns an array, with a count of 0 and an empty name and
    // no points.
    ASSERT_EQ(none.arr->rows[0].length, 2);
    EXPECT_EQ(none.arr->rows[0].items[0].real, 0);
    EXPECT_EQ(TextOf(none.arr->rows[0].items[1]), "");
    ScriptValue_Free(&none);
    ScriptValue box = Call(F_SkeletonGetMinMax, self, {});
    // The order is left, top, right, bottom. The box is 16 wide and 24 high, with the origin at
    // the middle of its bottom edge.
    EXPECT_EQ(box.arr->rows[0].items[0].real, 92);
    EXPECT_EQ(box.arr->rows[0].items[1].real, 26);
    EXPECT_EQ(box.arr->rows[0].items[2].real, 108);
    EXPECT_EQ(box.arr->rows[0].items[3].real, 50);
    ScriptValue_Free(&box);

    // Bone state goes into a map and comes back.
    const int map = static_cast<int>(DsMap_Create());
    EXPECT_EQ(Call(F_SkeletonBoneStateGet, self, {Str("arm"), Num(map)}).real, 1);
    CDS_Map* m = DsMap_Find(map);
    ScriptValue key = Str("parent");
    ASSERT_NE(m->FindEntry(key), nullptr);
    EXPECT_EQ(TextOf(m->FindEntry(key)->value), "root");
    ScriptValue_Free(&key);
    m->AddKeyValue("angle", 0, nullptr);
    // The angle is changed in the map only, so the rotation of 30 found on bones[1], the arm, must
    // have come through the set call.
    m->Replace(Str("angle"), Num(30));
    EXPECT_EQ(Call(F_SkeletonBoneStateSet, self, {Str("arm"), Num(map)}).real, 1);
    EXPECT_FLOAT_EQ(Skeleton_OfInstance(self)->skeleton->bones[1].rotation, 30);
    // Both an unknown bone and a map number that names no map give 0, where success gives 1.
    EXPECT_EQ(Call(F_SkeletonBoneStateGet, self, {Str("leg"), Num(map)}).real, 0);
    EXPECT_EQ(Call(F_SkeletonBoneStateGet, self, {Str("arm"), Num(map + 50)}).real, 0);
    DsMap_Destroy(map);

    // Lists of a sprite's names; a sprite that is not a skeleton is reported.
    const int list = DsList_Create();
    // These built-ins take a sprite index and need no instance, so self is null.
    EXPECT_EQ(Call(F_SkeletonBoneList, nullptr, {Num(hero), Num(list)}).real, -1);
    EXPECT_EQ(DsList_Find(list)->Size(), 2);
    EXPECT_EQ(Call(F_SkeletonSlotData, nullptr, {Num(hero), Num(list)}).real, 1);
    // Cleared first, so that the message found below must come from this call.
    g_LastError.clear();
    Call(F_SkeletonSkinList, nullptr, {Num(Sprite_CreateEmpty()), Num(list)});
    EXPECT_NE(g_LastError.find("skeleton_skin_list: Sprite is not a Skeleton"), std::string::npos) << g_LastError;
    Call(F_SkeletonSkinList, nullptr, {Num(hero), Num(list + 40)});
    EXPECT_NE(g_LastError.find("Data structure with index does not exist."), std::string::npos);
    DsList_Destroy(list);
}

// draw_skeleton with another sprite draws a skeleton of its own and leaves self's alone.
TEST_F(SkeletonSprites, DrawingAnotherSpriteLeavesSelfsAnimation) {
    // Loaded from the same files but in another slot, so it is the sprite index and not the
    // content that decides whose skeleton is drawn.
    const int second = AddSkeleton();
    ASSERT_GE(second, 0);
    CInstance* self = Showing(hero);
    CSkeletonInstance* skeleton = Skeleton_OfInstance(self);
    // Moves the track off zero, to 4/30 s, so that a reset would be noticed as well as an advance.
    skeleton->Pose(4, 0, 0, 1, 1, 0, nullptr, nullptr);
    const float before = TrackTime(skeleton);
    EXPECT_EQ(Call(F_DrawSkeleton, self,
                   {Num(second), Str("walk"), Str("default"), Num(9), Num(0), Num(0), Num(1), Num(1), Num(0),
                    Num(0xFFFFFF), Num(1)})
                  .real,
              -1);
    EXPECT_FLOAT_EQ(TrackTime(skeleton), before);
    EXPECT_EQ(skeleton->GetAnimationName(0), "idle");
    // With self's own sprite, self's skeleton is the one drawn: it takes the animation.
    Call(F_DrawSkeleton, self,
         {Num(hero), Str("walk"), Str("default"), Num(9), Num(0), Num(0), Num(1), Num(1), Num(0), Num(0xFFFFFF),
          Num(1)});
    EXPECT_EQ(skeleton->GetAnimationName(0), "walk");
    // A sprite that is not a skeleton draws nothing and leaves -1.
    EXPECT_EQ(Call(F_DrawSkeleton, self, {Num(Sprite_CreateEmpty())}).real, -1);
}

// Residency of a skeleton sprite goes to its atlas pages; the result stays -1.
TEST_F(SkeletonSprites, PrefetchAndFlushReachTheAtlasPages) {
    // The device must stay in scope for the whole test, as prefetching puts the page into a
    // texture on it.
    const sprite_test::HeadlessDevice device;
    ASSERT_TRUE(device.ok);
    const int page = Sprite_Data(hero)->skeleton->GetPageTexture(0);
    // The page has to start out absent, or the check after the prefetch would prove nothing.
    ASSERT_FALSE(sprite_test::TextureResident(page));
    Function_AddTable(Sprite_CreationBuiltins);
    int32_t prefetch = -1, flush = -1;
    ASSERT_TRUE(Function_Find("sprite_prefetch", &prefetch));
    ASSERT_TRUE(Function_Find("sprite_flush", &flush));
    ScriptValue args[1] = {ScriptValue::Real(hero)};
    ScriptValue result;
    // Called through the function table, so the test also covers the registration under the script
    // name.
    Function_Record(prefetch)->function(result, nullptr, nullptr, 1, args);
    EXPECT_EQ(result.real, -1);
    EXPECT_TRUE(sprite_test::TextureResident(page));
    Function_Record(flush)->function(result, nullptr, nullptr, 1, args);
    EXPECT_FALSE(sprite_test::TextureResident(page));
    // A skeleton sprite without skeleton data says so.
    const int bad = Sprite_CreateEmpty();
    // The kind is set by hand on an empty sprite, which gives the otherwise unusual state of a
    // skeleton sprite with a null skeleton.
    Sprite_Data(bad)->kind = kSpriteSkeleton;
    args[0] = ScriptValue::Real(bad);
    console.text.clear();
    Function_Record(prefetch)->function(result, nullptr, nullptr, 1, args);
    EXPECT_NE(console.text.find("sprite_prefetch: spine sprite does not have skeleton (sprite id"), std::string::npos);
    Function_FreeAll();
}

}  // namespace
