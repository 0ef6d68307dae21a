#pragma once
// Drawing the physics state with the ordinary drawing primitives, in room pixels: the library's own
// debug drawing of a whole world, and one instance's fixtures and joints.

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;
class CInstance;

// The primitives the debug drawing uses; the drawing front end's at start-up, a recorder in tests.
struct PhysicsDebugPrimitives {
    void (*setColour)(uint32_t colour);
    void (*line)(float x1, float y1, float x2, float y2);
    void (*triangle)(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
    void (*ellipse)(float x1, float y1, float x2, float y2, bool outline);
};
extern PhysicsDebugPrimitives g_PhysicsDebugPrimitives;
void PhysicsDebug_Reset();

class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(const CPhysicsWorld* world) : m_world(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawParticles(const b2Vec2* centres, float radius, const uint8_t (*colours)[4], int32 count);
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    float ToPixels() const;
    const CPhysicsWorld* m_world;
};

// A library colour as a draw colour: each channel × 256 keeping its low 8 bits (1.0 gives 0).
uint32_t PhysicsDebug_Colour(const b2Color& colour);
// The library draw flags for the script flags of a world debug draw.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags);
// Draws the world with the script flags, then clears the library's flags.
void PhysicsDebug_DrawWorld(CPhysicsWorld& world, uint32_t scriptFlags);
// Draws the instance's fixtures in the current colour, then its joints; nothing without a body.
void PhysicsDebug_DrawInstance(CPhysicsWorld& world, CInstance* instance);
