/*
 * Both switches stay false until Collision_ApplyOptions copies them; later option changes need
 * another call.
 */
#include "Files/Object/CollisionSettings.h"

#include "Files/Option/Options.h"

bool g_CollisionTreeEnabled = false;
bool g_CollisionRoundPositions = false;

void Collision_ApplyOptions() {
    g_CollisionTreeEnabled = g_Options.useCollisionTree;
    g_CollisionRoundPositions = g_Options.collisionTreeCompat;
}
