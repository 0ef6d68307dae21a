/*
 * Runs the instance-layer built-ins by name against a small started room and checks their results,
 * their messages and the state they leave on layers and instances. The fixture builds that room
 * anew for each test and logs the destroy events, so a test can tell which instances were really
 * destroyed and in what order. Activation and destruction are partly deferred, so tests call
 * Room_FlushDeferredLists before they look at the settled state. The last two tests point the
 * built-ins at rooms that are not running, where layers hold instance ids without instances.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Object/InstanceActivation.h"
#include "Files/Room/RoomBuiltinTestWorld.h"

namespace {

// Objects: 0 is the parent, 1 its child and 2 unrelated, so tests can tell an inherited match from
// a direct one.
class InstanceLayerBuiltins : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        CObject* parent = Declare(0, "obj_parent");
        // The event is declared on the parent alone; the children log their destruction through
        // inheritance.
        parent->AddEvent(EVENT_DESTROY, 0, 0);
        Declare(1, "obj_child", 0);
        Declare(2, "obj_other");
        Complete();
        // Each destroy event appends the instance's id and a space, so the string records the
        // order as well as the set.
        BodyOf(0) = [this](CInstance* self, CInstance*) { destroyed += std::to_string(self->id) + " "; };
        // Layer "Main" (id 1, depth 0) holds the placed instances 100001 and 100002 (children of
        // obj_parent); layer "Side" (id 2, depth 200) is empty.
        m_roomIndex =
            AddRoom(Record("rm", {Placement(100001, 1), Placement(100002, 1)},
                           {InstanceLayer(1, "Main", 0, {100001, 100002}), InstanceLayer(2, "Side", 200, {})}));
        // The room must be started before Room_Current is read: starting it makes the running room
        // and binds the placed instances to their elements.
        Room_Start(m_roomIndex, false);
        room = Room_Current();
    }

    CRoom* room = nullptr;
    // Leads through Room_Data to the room's template, which is a different room from the running
    // one in room.
    int32_t m_roomIndex = -1;
    std::string destroyed;
};

TEST_F(InstanceLayerBuiltins, AddingAnInstanceMovesItAndItTakesTheLayersDepth) {
    CInstance* instance = Instance_FindById(100001);
    ASSERT_NE(instance, nullptr);
    // The layer is called "Main"; finding it as "main" shows that the name lookup ignores case.
    EXPECT_EQ(Real("layer_has_instance", {S("main"), N(100001)}), 1);

    // -1 is also the result of success, so the move is checked through layer_has_instance and the
    // depth instead.
    EXPECT_EQ(Real("layer_add_instance", {S("Side"), N(100001)}), -1);
    EXPECT_EQ(Real("layer_has_instance", {N(2), N(100001)}), 1);
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(100001)}), -1);
    EXPECT_EQ(instance->depth, 200.0f);

    // The only instance of an automatic layer leaves it empty, and the layer goes.
    CInstance* loner = room->CreateInstanceAtDepth(0, 0, 77, 2);
    // Saved now because loner->layerId changes with the move to layer 2, and the old id is needed
    // to check that the layer is gone.
    int32_t automatic = loner->layerId;
    Call("layer_add_instance", {N(automatic), N(loner->id)});  // onto its own layer: it stays
    EXPECT_EQ(loner->layerId, automatic);
    Call("layer_add_instance", {N(2), N(loner->id)});
    EXPECT_EQ(Layer_FindById(room, automatic), nullptr);
    EXPECT_EQ(loner->layerId, 2);
}

TEST_F(InstanceLayerBuiltins, MissingLayersAndInstancesAreReported) {
    Call("layer_add_instance", {N(1), N(123456)});
    EXPECT_EQ(g_LastError, "layer_add_instance() - could not find specified instance");
    Call("layer_add_instance", {S("nowhere"), N(100001)});
    EXPECT_EQ(g_LastError, "layer_add_instance() - could not find specified layer in current room");
    // Neither failed call may have moved the instance.
    EXPECT_EQ(Instance_FindById(100001)->layerId, 1);

    // Only the text written after this mark is compared, which also fixes the order of the three
    // messages.
    size_t mark = console.text.size();
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(123456)}), -1);
    EXPECT_EQ(Real("layer_has_instance", {N(99), N(100001)}), -1);
    Call("layer_destroy_instances", {N(99)});
    EXPECT_EQ(console.text.substr(mark),
              "layer_has_instance() - could not find specified instance\n"
              "layer_has_instance() - could not find specified layer in current room\n"
              "layer_destroy_instances() - can't find specified layer\n");
}

TEST_F(InstanceLayerBuiltins, HasInstanceByObjectCountsDescendantsAndDeactivatedInstances) {
    // 1, 0 and 2 lie below INSTANCE_ID_BASE, so they are taken as object indices.
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(1)}), 1);
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(0)}), 1);  // the parent of both
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(2)}), -1);
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(-3)}), -1);  // all is no object
    EXPECT_EQ(Real("layer_has_instance", {N(2), N(1)}), -1);

    Instance_Deactivate(Instance_FindById(100001));
    Instance_Deactivate(Instance_FindById(100002));
    Room_FlushDeferredLists();
    EXPECT_EQ(Real("layer_has_instance", {N(1), N(0)}), 1);
}

TEST_F(InstanceLayerBuiltins, InstanceElementsGiveTheirInstanceIdOtherElementsNoOne) {
    CLayerElement* element = Layer_FindById(room, 1)->elements.first;
    ASSERT_EQ(element->kind, LAYER_ELEMENT_INSTANCE);
    double id = Real("layer_instance_get_instance", {N(element->id)});
    // Either id will do, since the order of the elements within the layer is not part of this
    // test.
    EXPECT_TRUE(id == 100001 || id == 100002);
    double sprite = Real("layer_sprite_create", {N(1), N(0), N(0), N(0)});
    // -4 is TARGET_NOONE; an element of another kind and an unknown element id give the same
    // answer.
    EXPECT_EQ(Real("layer_instance_get_instance", {N(sprite)}), -4);
    EXPECT_EQ(Real("layer_instance_get_instance", {N(98765)}), -4);
}

TEST_F(InstanceLayerBuiltins, DestroyingALayersInstancesRunsTheirEventsAndSparesOtherElements) {
    double background = Real("layer_background_create", {N(1), N(0)});
    // An instance of object 0 itself, whose destroy event would log its id. Its absence from the
    // log below shows that it was not destroyed.
    CInstance* asleep = room->CreateInstanceOnLayer(0, 0, Layer_FindById(room, 1), 0);
    Instance_Deactivate(asleep);
    Room_FlushDeferredLists();
    // Cleared so that the log holds what layer_destroy_instances causes and nothing earlier.
    destroyed.clear();

    EXPECT_EQ(Real("layer_destroy_instances", {S("Main")}), -1);
    EXPECT_EQ(destroyed, "100001 100002 ");
    EXPECT_EQ(Reals("layer_get_all_elements", {N(1)}), std::vector<double>{background});
    // The deactivated instance lost its element and its layer, and lives on.
    EXPECT_EQ(asleep->instanceFlags & (INSTANCE_MARKED | INSTANCE_ON_LAYER), 0u);
    EXPECT_EQ(asleep->layerId, -1);
    // The lookups come after the flush, when the destroyed instances can no longer be found while
    // the deactivated one still can.
    Room_FlushDeferredLists();
    EXPECT_EQ(Instance_FindById(asleep->id), asleep);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(InstanceLayerBuiltins, DeactivatingThenActivatingALayerInOneStepLeavesItActive) {
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    EXPECT_EQ(Real("instance_deactivate_layer", {N(1)}), 0);
    // The instances stop being live at once, before any flush.
    EXPECT_FALSE(a->IsLive());
    EXPECT_FALSE(b->IsLive());
    // No flush lies between the two calls, so the activation must find the instances while their
    // deactivation is still pending.
    Call("instance_activate_layer", {N(1)});
    Room_FlushDeferredLists();
    EXPECT_TRUE(a->IsLive());
    EXPECT_TRUE(b->IsLive());

    // The second round flushes after each call, covering the case where the deactivation has
    // already settled.
    Call("instance_deactivate_layer", {N(1)});
    Room_FlushDeferredLists();
    EXPECT_FALSE(a->IsLive());
    EXPECT_EQ(Real("instance_activate_layer", {N(1)}), 0);
    Room_FlushDeferredLists();
    EXPECT_TRUE(a->IsLive());
    EXPECT_TRUE(b->IsLive());
}

TEST_F(InstanceLayerBuiltins, AnotherTargetRoomRecordsIdsWithoutLookingForInstances) {
    // The room is added but not started, so it is not the current room and its layers take bare
    // ids.
    int32_t other = AddRoom(Record("rm_other", {}, {InstanceLayer(5, "A", 0, {}), InstanceLayer(6, "B", 10, {})}));
    Call("layer_set_target_room", {N(other)});
    Call("layer_add_instance", {N(5), N(777777)});  // no such instance: recorded all the same
    EXPECT_EQ(g_LastError, "");
    EXPECT_EQ(Layer_GetInstanceLayerId(Room_Data(other), 777777), 5);
    Call("layer_add_instance", {S("b"), N(777777)});  // again: the record moves
    EXPECT_EQ(Layer_GetInstanceLayerId(Room_Data(other), 777777), 6);
    // Moving the record must leave no element behind on the first layer.
    EXPECT_EQ(Layer_FindById(Room_Data(other), 5)->elements.count, 0);
}

TEST_F(InstanceLayerBuiltins, DestroyingATemplateLayerLeavesTheRunningInstancesOfTheSameIdsAlone) {
    // The template of the running room holds the placements' ids, unbound.
    Call("layer_set_target_room", {N(m_roomIndex)});
    Call("layer_destroy", {N(1)});
    EXPECT_EQ(Layer_FindById(Room_Data(m_roomIndex), 1), nullptr);
    // The template's elements have no bound instances, so destroying its layer has nothing to run
    // a destroy event on.
    EXPECT_EQ(destroyed, "");
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_TRUE(Instance_FindById(100001)->IsLive());

    Call("layer_reset_target_room");
    // The same id 1 now names the layer of the running room, which the call above left in place.
    Call("layer_destroy", {N(1)});  // the running room's layer destroys its own instances
    EXPECT_EQ(destroyed, "100001 100002 ");
}

}  // namespace
