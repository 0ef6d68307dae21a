// Particles drawn with a sprite frame on a headless screen: which particles a type mask and a
// category select, in their own colours or the given one.

#include "Files/Physics/Function_Physics.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDrawTesting.h"

namespace {

// Sets up a room whose world holds three particles 20 pixels apart, so each test can tell from
// single pixels which were drawn.
class PhysicsParticleDrawTest : public RoomDrawWorld {
protected:
    void SetUp() override {
        RoomDrawWorld::SetUp();
        Physics_InstallServices();
        m_room = new CRoom();
        Room_SetCurrent(m_room, 0);
        // Scale 0.1 means 10 pixels to the metre.
        m_world = new CPhysicsWorld(0.1f, 60);
        m_room->physicsWorld = m_world;
        m_sprite = MakeSprite(2, 2, Solid(2, 2, kWhitePixel));
        // Red water, green powder, blue water of category 5; colours are 0xBBGGRR.
        Create(0, 10, 0x0000FF, 0);
        Create(kParticlePowder, 30, 0x00FF00, 0);
        Create(0, 50, 0xFF0000, 5);
    }
    void TearDown() override {
        // The worlds go before the room that refers to one, and the base class is torn down last.
        PhysicsWorld_DeleteAll();
        Room_SetCurrent(nullptr, -1);
        delete m_room;
        RoomDrawWorld::TearDown();
    }
    // Takes x in pixels; y is fixed at 1 m, which is pixel row 10.
    void Create(uint32_t flags, float x, uint32_t colour, int32_t category) {
        ParticleDef def;
        def.flags = flags;
        def.position.Set(x * 0.1f, 1.0f);
        // Splits 0xBBGGRR from the lowest byte up, so 0x0000FF gives red 255.
        def.colour = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 255};
        def.category = category;
        m_world->Particles().CreateParticle(def);
    }
    // Finds the built-in by name and runs its function directly. An unknown name does nothing, so
    // a misspelt call shows up only in the pixels.
    static void Call(const char* name, std::initializer_list<double> values) {
        std::vector<ScriptValue> args;
        for (double v : values) args.push_back(ScriptValue::Real(v));
        ScriptValue result;
        for (const BuiltinRow& row : PhysicsParticle_Builtins) {
            if (std::strcmp(row.name, name) == 0) row.function(result, nullptr, nullptr, int(args.size()), args.data());
        }
    }
    CRoom* m_room = nullptr;
    CPhysicsWorld* m_world = nullptr;
    int m_sprite = -1;
};

TEST_F(PhysicsParticleDrawTest, TypeMaskZeroDrawsOnlyPlainParticlesInTheirOwnColours) {
    Call("physics_particle_draw", {0, 0, double(m_sprite), 0});
    const auto screen = Screen();
    EXPECT_EQ(At(screen, 10, 10), kRedPixel);
    EXPECT_EQ(At(screen, 11, 11), kRedPixel);
    EXPECT_EQ(At(screen, 30, 10), kBlackPixel) << "powder is not in mask 0";
    // Category 0 in the call accepts all categories, so the blue particle of category 5 appears
    // too.
    EXPECT_EQ(At(screen, 50, 10), kBluePixel);
    EXPECT_EQ(At(screen, 12, 10), kBlackPixel) << "one 2 x 2 quad per particle";
}

TEST_F(PhysicsParticleDrawTest, TheExtendedDrawSelectsByCategoryAndUsesItsOwnColourAndScale) {
    // The mask admits all three particles, so category 5 alone narrows the draw to the one at 50.
    Call("physics_particle_draw_ext", {kParticlePowder, 5, double(m_sprite), 0, 2, 2, 0, 0x00FF00, 1});
    const auto screen = Screen();
    EXPECT_EQ(At(screen, 10, 10), kBlackPixel);
    EXPECT_EQ(At(screen, 30, 10), kBlackPixel);
    EXPECT_EQ(At(screen, 50, 10), kGreenPixel);
    // Scale 2 turns the 2 x 2 sprite into columns 50 to 53 and rows 10 to 13.
    EXPECT_EQ(At(screen, 53, 13), kGreenPixel) << "scaled to 4 x 4";
    Call("physics_particle_draw", {0, 0, 999, 0});  // a missing sprite draws nothing and does not fail
}

}  // namespace
