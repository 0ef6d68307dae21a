// Particle systems on room layers (newer model): made on a layer, moved to another or to a depth,
// dropped or carried at room end and put back at the next room's start.

#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleServices.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Particle/ParticleTesting.h"
#include "Files/Room/RoomTestWorld.h"

namespace {

class ParticleLayers : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        Function_RegisterGroup("Particle..", true);
        Particle_InstallServices();
        rain_ =
            AddRoom(Record("rm_rain", {}, {InstanceLayer(7, "Weather", 300, {}), InstanceLayer(8, "Front", -50, {})}));
        plain_ = AddRoom(Record("rm_plain", {}, {InstanceLayer(9, "Ground", 10, {})}));
        Room_Start(rain_, true);
    }

    static ScriptValue CallWith(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        Function_Record(index)->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        return result;
    }
    static ScriptValue Text(const char* text) {
        ScriptValue v;
        ScriptValue_InitString(&v, text);
        return v;
    }
    // The name of the layer that holds the system's element in the current room, "" for none.
    static std::string LayerOf(int32_t s) {
        CLayer* layer = Layer_FindById(Room_Current(), ParticleSystem_GetLayer(s));
        return layer ? (layer->name ? layer->name : "(automatic)") : "";
    }

    int32_t rain_ = -1, plain_ = -1;
};

TEST_F(ParticleLayers, CreateOnALayerByNameOrId) {
    EXPECT_EQ(CallWith("part_system_create_layer", {Text("Nowhere")}).real, -1);
    EXPECT_EQ(CallWith("part_system_create_layer", {ScriptValue::Real(12345)}).real, -1);
    EXPECT_EQ(ParticleSystem_Count(), 0);

    const auto s = static_cast<int32_t>(CallWith("part_system_create_layer", {Text("Weather")}).real);
    ASSERT_GE(s, 0);
    EXPECT_EQ(ParticleSystem_Get(s)->depth, 300);
    EXPECT_EQ(LayerOf(s), "Weather");
    EXPECT_TRUE(ParticleSystem_Get(s)->destroyAtRoomEnd);
    const auto kept =
        static_cast<int32_t>(CallWith("part_system_create_layer", {ScriptValue::Real(8), ScriptValue::Real(1)}).real);
    EXPECT_EQ(LayerOf(kept), "Front");
    EXPECT_FALSE(ParticleSystem_Get(kept)->destroyAtRoomEnd);

    // part_system_create: persistent, on an automatic layer at depth 0.
    const auto plain = static_cast<int32_t>(CallWith("part_system_create", {}).real);
    EXPECT_EQ(LayerOf(plain), "(automatic)");
    EXPECT_EQ(Layer_FindById(Room_Current(), ParticleSystem_GetLayer(plain))->depth, 0);
}

TEST_F(ParticleLayers, MovingBetweenLayersAndDepths) {
    const int32_t s = ParticleSystem_Create(-1, true);
    // part_system_layer moves the system and still answers -1.
    EXPECT_EQ(CallWith("part_system_layer", {ScriptValue::Real(s), Text("Weather")}).real, -1);
    EXPECT_EQ(LayerOf(s), "Weather");
    EXPECT_EQ(ParticleSystem_Get(s)->depth, 300);
    EXPECT_EQ(CallWith("part_system_layer", {ScriptValue::Real(s), Text("Nowhere")}).real, -1);
    EXPECT_EQ(LayerOf(s), "Weather");

    // A depth takes effect when the frame flushes its deferred lists.
    ParticleSystem_SetDepth(s, -50);
    EXPECT_EQ(LayerOf(s), "Weather");
    Room_FlushDeferredLists();
    EXPECT_EQ(LayerOf(s), "Front");
    ParticleSystem_SetDepth(s, 77);
    Room_FlushDeferredLists();
    EXPECT_EQ(LayerOf(s), "(automatic)");
    EXPECT_EQ(Layer_FindById(Room_Current(), ParticleSystem_GetLayer(s))->depth, 77);

    // Clearing detaches it; destroying gives the element back.
    ParticleSystem_Clear(s);
    EXPECT_EQ(ParticleSystem_GetLayer(s), -1);
    ParticleSystem_SetLayer(s, 7);
    const int32_t element = ParticleSystem_Get(s)->layerElement;
    ParticleSystem_Destroy(s);
    EXPECT_EQ(Layer_FindElement(Room_Current(), element), nullptr);
}

TEST_F(ParticleLayers, RoomEndDropsRoomSystemsAndCarriesPersistentOnesByLayerName) {
    const auto roomOnly = static_cast<int32_t>(CallWith("part_system_create_layer", {Text("Weather")}).real);
    const auto kept =
        static_cast<int32_t>(CallWith("part_system_create_layer", {Text("Weather"), ScriptValue::Real(1)}).real);
    const int32_t automatic = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(automatic, 40);
    Room_FlushDeferredLists();

    Room_Switch(plain_);
    EXPECT_FALSE(ParticleSystem_Exists(roomOnly));
    ASSERT_TRUE(ParticleSystem_Exists(kept));
    // The next room lacks "Weather": it is made at the system's depth.
    EXPECT_EQ(LayerOf(kept), "Weather");
    EXPECT_EQ(Layer_FindByName(Room_Current(), "Weather")->depth, 300);
    // A system on an automatic layer comes back at its depth.
    EXPECT_EQ(LayerOf(automatic), "(automatic)");
    EXPECT_EQ(Layer_FindById(Room_Current(), ParticleSystem_GetLayer(automatic))->depth, 40);

    // Back in a room that has the layer, the system joins it.
    Room_Switch(rain_);
    EXPECT_EQ(LayerOf(kept), "Weather");
    EXPECT_EQ(Layer_FindByName(Room_Current(), "Weather")->id, 7);
}

// The room drawing reaches a layer's system through the installed service.
TEST_F(ParticleLayers, StartUpServicesReachTheSystems) {
    EXPECT_EQ(g_ParticleDraw.drawSystem, &ParticleSystem_DrawElement);
    EXPECT_EQ(g_RoomParticleHooks.roomEnd, &ParticleSystem_RoomEnd);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(s, 5);
    EXPECT_EQ(g_ParticleDraw.maxDepth(), 5);
    EXPECT_EQ(g_ParticleDraw.systemCount(), 1);
    ParticleSystem_SetAutomaticDraw(s, false);
    EXPECT_EQ(g_ParticleDraw.maxDepth(), -1e9f);
}

}  // namespace
