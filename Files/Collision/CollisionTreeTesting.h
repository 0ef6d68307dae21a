#pragma once
// A world for the collision tests: the object world (objects, events, a room) with box sprites,
// the collision tree's hooks installed, and a frame step that moves instances as the motion phase
// does before the collision pass.

#include <vector>

#include "Files/Collision/CollisionPass.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Sprite/SpriteTesting.h"

class CollisionWorld : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        Sprite_Free();
        SpriteServices_Reset();
        Collision_InstallServices();
        g_CollisionRoundPositions = true;
        UseTree(false);
    }
    void TearDown() override {
        ObjectWorld::TearDown();
        CollisionTree_Reset();
        g_CollisionTreeEnabled = false;
        g_CollisionRoundPositions = false;
        g_CollisionAllObjectsInserted = false;
        Sprite_Free();
        SpriteServices_Reset();
    }
    void UseTree(bool on) {
        g_CollisionTreeEnabled = on;
        g_CollisionAllObjectsInserted = false;
        CollisionTree_Reset();
    }
    // A sprite of a filled box, origin at its top left.
    int BoxSprite(int width, int height) {
        const int index = Sprite_CreateEmpty();
        sprite_test::MakeFrames(*Sprite_Data(index), width, height,
                                {std::vector<uint32_t>(size_t(width * height), sprite_test::O)});
        return index;
    }
    // An object drawn with the sprite; solid when asked.
    CObject* BoxObject(int32_t index, int sprite, bool solid = false) {
        CObject* object = Declare(index, "box");
        object->spriteIndex = sprite;
        if (solid) object->flags |= OBJECT_SOLID;
        return object;
    }
    // An instance at (x, y), entered as room creation enters it.
    CInstance* PlaceAt(int32_t object, float x, float y) {
        CInstance* instance = Place(object);
        instance->SetPosition(x, y);
        instance->xprevious = instance->xstart = x;
        instance->yprevious = instance->ystart = y;
        CollisionTree_AddInstance(instance);
        return instance;
    }
    // One frame's motion and the collision pass.
    void Frame() {
        Move();
        HandleCollision();
    }
    // The motion phase alone.
    void Move() {
        for (CInstance* at = m_room.active.first; at; at = at->nextInRoom) {
            at->xprevious = at->x;
            at->yprevious = at->y;
        }
        for (CInstance* at = m_room.active.first; at; at = at->nextInRoom) {
            if (at->IsLive()) at->SetPosition(at->x + at->hspeed, at->y + at->vspeed);
        }
    }
};
