/*
 * Checks the layer operations of a room by calling them directly and then reading back the layer
 * list, the id maps, the element links and the instance flags. Tests of plain list order and
 * merging use a bare room, while those that need live instances or a copy of the room data first
 * start a room through the shared fixture. The destroy tests hook game code into the destroy event
 * so that it changes the layers in the middle of an operation. Ids are saved before any call that
 * may delete a layer, because its record can go back to the pool.
 */
#include "Files/Room/Room_Layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Room/RoomTestWorld.h"

namespace {

using Layers = RoomWorld;

// Walks the list from its first layer, so the result shows list order, smallest depth first, and
// not id order.
std::vector<int32_t> LayerIds(CRoom* room) {
    std::vector<int32_t> ids;
    for (CLayer* at = room->layers.list.first; at; at = at->next) ids.push_back(at->id);
    return ids;
}

// Among equal depths the direction of the move decides the place. A layer whose depth grows (50 to
// 100) lands after those already at 100, and one whose depth shrinks (200 to 100) lands before
// them.
TEST_F(Layers, DepthOrderKeepsCreationOrderAndPlacesMovedLayers) {
    CRoom room;
    // Must be set before the first layer is created, since new ids start one above it: 7 gives 8.
    g_Layers.highestLoadedLayerId = 7;
    CLayer* a = Layer_Create(&room, 100, "a");
    CLayer* b = Layer_Create(&room, 100, "b");
    EXPECT_EQ(a->id, 8);  // above every id of the room data
    CLayer* fromFront = Layer_Create(&room, 50, "front");
    CLayer* fromBack = Layer_Create(&room, 200, "back");
    Layer_SetDepth(&room, fromFront, 100, false);
    EXPECT_EQ(LayerIds(&room), (std::vector<int32_t>{a->id, b->id, fromFront->id, fromBack->id}));
    Layer_SetDepth(&room, fromBack, 100, false);
    EXPECT_EQ(LayerIds(&room), (std::vector<int32_t>{fromBack->id, a->id, b->id, fromFront->id}));
    // The layer was named "a", so finding it by "A" shows that the lookup ignores case.
    EXPECT_EQ(Layer_FindByName(&room, "A"), a);
    // Three other layers share depth 100 by now; the one nearest the head of the list is returned.
    EXPECT_EQ(Layer_FindByDepth(&room, 100, false), fromBack);
}

TEST_F(Layers, AutomaticLayerFollowsItsInstanceDepth) {
    Declare(0, "obj");
    Complete();
    Room_Start(AddRoom(Record("rm")), false);
    CRoom* room = Room_Current();
    CInstance* instance = room->CreateInstanceAtDepth(0, 0, 100, 0);
    CLayer* own = Layer_FindById(room, instance->layerId);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->automatic);
    // Kept as a number because the second depth change deletes this layer, after which the pointer
    // must not be read.
    int32_t ownId = own->id;

    instance->SetDepth(110);  // less than 20 away: the whole layer moves
    Room_FlushDeferredLists();
    EXPECT_EQ(instance->layerId, ownId);
    EXPECT_EQ(Layer_FindById(room, ownId)->depth, 110);

    // The distance is now 30, counted from the depth of 110 that the layer took on in the first
    // move.
    instance->SetDepth(140);  // 20 or more: another layer; the emptied one goes
    Room_FlushDeferredLists();
    EXPECT_NE(instance->layerId, ownId);
    EXPECT_EQ(Layer_FindById(room, ownId), nullptr);
    EXPECT_EQ(Layer_FindById(room, instance->layerId)->depth, 140);
}

// Merging needs an automatic layer already at the new depth and a move towards a greater one.
// Going from 50 to 100 hands the element to the target and deletes the mover; going from 150 to
// 100 leaves two layers at depth 100.
TEST_F(Layers, MergingAutomaticLayersOnlyWhenMovingBack) {
    CRoom room;
    CLayer* target = Layer_CreateAutomatic(&room, 100);
    CLayer* mover = Layer_CreateAutomatic(&room, 50);
    auto* element = LayerElement_Take(LAYER_ELEMENT_SPRITE);
    Layer_AddElement(&room, mover, element, false);
    int32_t moverId = mover->id;
    Layer_SetDepth(&room, mover, 100, true);
    EXPECT_EQ(Layer_FindById(&room, moverId), nullptr);
    EXPECT_EQ(element->layer, target);
    EXPECT_EQ(target->elements.count, 1);

    CLayer* front = Layer_CreateAutomatic(&room, 150);
    Layer_SetDepth(&room, front, 100, true);  // moving to a smaller depth stays separate, in front
    EXPECT_EQ(room.layers.list.first, front);
    EXPECT_EQ(room.layers.list.count, 2);
}

TEST_F(Layers, AssetLayerListsItsElementsReversedInTheTemplateAndInDataOrderWhenCopied) {
    RoomLayerRecord assets;
    assets.name = "Assets";
    assets.id = 4;
    assets.kind = ROOM_LAYER_ASSETS;
    for (int32_t sprite : {10, 11}) {
        RoomTileRecord tile{};
        // The asset tile's background index comes back as the sprite index of its tile element,
        // which is what the order check reads.
        tile.backgroundIndex = sprite;
        assets.assetTiles.push_back(tile);
    }
    for (int32_t sprite : {12, 13}) {
        RoomAssetSprite s;
        s.spriteIndex = sprite;
        assets.assetSprites.push_back(s);
    }
    int32_t index = AddRoom(Record("rm", {}, {assets}));
    // The casts hold because this layer has only tile and sprite elements; another kind would be
    // read as a sprite element.
    auto order = [](CLayer* layer) {
        std::vector<int32_t> sprites;
        for (CLayerElement* e = layer->elements.first; e; e = e->next) {
            sprites.push_back(e->kind == LAYER_ELEMENT_TILE ? static_cast<CLayerTileElement*>(e)->spriteIndex
                                                            : static_cast<CLayerSpriteElement*>(e)->spriteIndex);
        }
        return sprites;
    };
    // The template has the last record first, sprites before tiles. Copying it into the live room
    // turns the list round again, which restores 10, 11, 12, 13.
    EXPECT_EQ(order(Layer_FindById(Room_Data(index), 4)), (std::vector<int32_t>{13, 12, 11, 10}));
    Room_Start(index, false);
    CLayer* live = Layer_FindById(Room_Current(), 4);
    EXPECT_EQ(order(live), (std::vector<int32_t>{10, 11, 12, 13}));
    // Live elements keep the template's ids.
    EXPECT_EQ(live->elements.first->id, Layer_FindById(Room_Data(index), 4)->elements.last->id);
}

TEST_F(Layers, ElementsFollowTheLeadingActiveInstances) {
    Declare(0, "obj");
    Complete();
    Room_Start(AddRoom(Record("rm")), false);
    CRoom* room = Room_Current();
    CLayer* layer = Layer_Create(room, 0, "L");
    CInstance* active = room->CreateInstanceOnLayer(0, 0, layer, 0);
    auto* sprite = LayerElement_Take(LAYER_ELEMENT_SPRITE);
    Layer_AddElement(room, layer, sprite, true);
    EXPECT_EQ(layer->elements.first, Layer_FindElement(room, layer->elements.first->id));
    EXPECT_EQ(sprite->previous, layer->elements.first);  // after the active instance

    CLayer* other = Layer_Create(room, 5, "M");
    CInstance* sleeping = room->CreateInstance(0, 0, 0);
    sleeping->SetDeactivated(true);
    // The instance map is keyed by instance id and yields the element, whose own id then finds it
    // in the element map.
    Layer_MoveElement(room, Layer_FindElement(room, room->layers.instances.FindEntry(sleeping->id)->value->id), other);
    auto* second = LayerElement_Take(LAYER_ELEMENT_SPRITE);
    Layer_AddElement(room, other, second, true);
    EXPECT_EQ(other->elements.first, second);  // a deactivated first instance does not lead
    (void)active;

    CInstance* twice = room->CreateInstanceOnLayer(0, 0, layer, 0);
    // Clearing only the flag leaves the instance's element and its map entry in place, so the add
    // below meets an instance that is already registered.
    twice->instanceFlags &= ~INSTANCE_ON_LAYER;
    console.text.clear();
    Layer_AddInstanceToLayer(room, other, twice);
    EXPECT_EQ(console.text, "Attempting to add instance " + std::to_string(twice->id) + " multiple times to a layer\n");
}

// Layer animation passes over layers that hold instances alone, so each list's count of instance
// elements must follow every link, unlink, move and merge: a layer counted wrong would leave its
// sprites unanimated.
TEST_F(Layers, InstanceElementsStayCountedAndSpritesAmongThemStillAnimate) {
    Declare(0, "obj");
    Complete();
    Room_Start(AddRoom(Record("rm")), false);
    CRoom* room = Room_Current();
    CLayer* layer = Layer_Create(room, 0, "L");
    CLayer* other = Layer_CreateAutomatic(room, 50);
    CLayer* back = Layer_CreateAutomatic(room, 100);
    // Recounts the instance elements of every layer by walking the links and compares that with
    // the stored count.
    auto expectCounted = [room](const char* when) {
        for (CLayer* at = room->layers.list.first; at; at = at->next) {
            int32_t instances = 0;
            for (CLayerElement* e = at->elements.first; e; e = e->next) instances += e->kind == LAYER_ELEMENT_INSTANCE;
            EXPECT_EQ(at->elements.instances, instances) << when << ", layer " << at->id;
        }
    };
    auto elementOf = [room](CInstance* instance) { return room->layers.instances.FindEntry(instance->id)->value; };
    CInstance* first = room->CreateInstanceOnLayer(0, 0, layer, 0);
    room->CreateInstanceOnLayer(0, 0, layer, 0);
    room->CreateInstanceOnLayer(0, 0, back, 0);
    auto* sprite = static_cast<CLayerSpriteElement*>(LayerElement_Take(LAYER_ELEMENT_SPRITE));
    // With the default image speed of 1, one animation pass takes the image index from 0 to 1.
    sprite->speedType = 1;  // a frame a step
    Layer_AddElement(room, other, sprite, true);
    expectCounted("after creation");

    // This empties an automatic layer, which has to outlive the move because the next line puts an
    // instance on it.
    Layer_MoveElement(room, sprite, layer);  // among the instances
    Layer_MoveElement(room, elementOf(first), other);
    expectCounted("after moves");
    room->AnimateLayers();
    EXPECT_EQ(sprite->imageIndex, 1.0f);

    Layer_SetDepth(room, other, 100, true);  // merged into the automatic layer behind
    expectCounted("after a merge");
    Layer_DeleteElement(room, layer, sprite, false);
    expectCounted("after a deletion");
}

// Deletion has to stand being re-entered: the destroy event deletes the same layer again and
// removes another instance's element. Two events in total show that each active instance is
// destroyed once and that the deactivated one gets none.
TEST_F(Layers, DeletingALayerDestroysLiveInstancesAndUnbindsDeactivatedOnes) {
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_DESTROY, 0, 0);
    Complete();
    Room_Start(AddRoom(Record("rm")), false);
    CRoom* room = Room_Current();
    CLayer* layer = Layer_Create(room, 0, "L");
    CInstance* a = room->CreateInstanceOnLayer(0, 0, layer, 0);
    CInstance* b = room->CreateInstanceOnLayer(0, 0, layer, 0);
    CInstance* asleep = room->CreateInstanceOnLayer(0, 0, layer, 0);
    asleep->SetDeactivated(true);
    int32_t layerId = layer->id;
    // The first destroy event deletes the layer it stands on and the other instance's element.
    int destroys = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        ++destroys;
        Layer_Delete(room, layerId);
        // The entry is looked up on each event because an earlier one may have removed it; -1 then
        // stands for no element.
        Layer_RemoveElement(
            room, room->layers.instances.FindEntry(b->id) ? room->layers.instances.FindEntry(b->id)->value->id : -1,
            false, true);
    };
    Layer_Delete(room, layerId);
    EXPECT_EQ(Layer_FindById(room, layerId), nullptr);
    EXPECT_EQ(destroys, 2);
    EXPECT_NE(a->instanceFlags & INSTANCE_MARKED, 0u);
    EXPECT_NE(b->instanceFlags & INSTANCE_MARKED, 0u);
    EXPECT_EQ(asleep->instanceFlags & (INSTANCE_MARKED | INSTANCE_ON_LAYER), 0u);
    EXPECT_EQ(asleep->layerId, -1);
}

TEST_F(Layers, DestroyingALayersInstancesSurvivesEventsThatEmptyIt) {
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_DESTROY, 0, 0);
    Complete();
    Room_Start(AddRoom(Record("rm")), false);
    CRoom* room = Room_Current();
    CLayer* layer = Layer_CreateAutomatic(room, 0);
    int32_t layerId = layer->id;
    for (int i = 0; i < 3; ++i) room->CreateInstanceOnLayer(0, 0, layer, 0);
    int destroys = 0;
    // Runs inside the walk over the layer's instances, so the walk cannot rely on the layer or its
    // elements still being there when the event returns.
    BodyOf(0) = [&](CInstance* self, CInstance*) {
        ++destroys;
        Layer_Delete(room, layerId);  // game code deletes the layer under the walk
        (void)self;
    };
    Layer_DestroyInstances(room, layerId);
    EXPECT_EQ(destroys, 3);  // each instance once: the layer's deletion destroyed the other two
    EXPECT_EQ(Layer_FindById(room, layerId), nullptr);
}

TEST_F(Layers, MovingAnInstanceOntoItsOwnAutomaticLayerKeepsIt) {
    Declare(0, "obj");
    Complete();
    Room_Start(AddRoom(Record("rm")), false);
    CRoom* room = Room_Current();
    CInstance* instance = room->CreateInstanceAtDepth(0, 0, 30, 0);
    int32_t own = instance->layerId;
    // Leaving and rejoining would fail here: the layer holds just this instance, so it would be
    // deleted as an emptied automatic layer before the instance could return.
    Layer_MoveInstanceToLayer(room, instance, own);
    ASSERT_NE(Layer_FindById(room, own), nullptr);
    EXPECT_EQ(instance->layerId, own);
    EXPECT_EQ(Layer_FindById(room, own)->elements.count, 1);

    CLayer* named = Layer_Create(room, 60, "Named");
    Layer_MoveInstanceToLayer(room, instance, named->id);
    EXPECT_EQ(instance->layerId, named->id);
    EXPECT_EQ(Layer_FindById(room, own), nullptr);  // the emptied automatic layer went
}

TEST_F(Layers, PoolsReuseRecordsAndGrowByDoubling) {
    LayerPools_Create();
    EXPECT_EQ(LayerPool_FreeCount(0), 32);
    std::vector<CLayer*> taken;
    // The first 32 takes drain the pool and the 33rd makes it grow, leaving 32 - 1 = 31 free.
    for (int i = 0; i < 33; ++i) taken.push_back(Layer_Take());
    EXPECT_EQ(LayerPool_FreeCount(0), 31);  // grew by 32
    // 31 of these takes drain the pool again and the last one adds 64, leaving 63.
    for (int i = 0; i < 32; ++i) taken.push_back(Layer_Take());
    EXPECT_EQ(LayerPool_FreeCount(0), 63);  // then by 64
    CLayer* back = taken[0];
    back->SetName("x");
    back->id = 5;
    Layer_GiveBack(back);
    // The record given back last is handed out first, with its name and id cleared. This take also
    // makes the test its holder again, so the closing loop gives each record back exactly once.
    EXPECT_EQ(Layer_Take(), back);
    EXPECT_EQ(back->name, nullptr);
    EXPECT_EQ(back->id, -1);
    for (CLayer* layer : taken) Layer_GiveBack(layer);
}

}  // namespace
