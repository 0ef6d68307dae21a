/*
 * Turns physics state, held in metres, into calls on a replaceable table of drawing functions that
 * take room pixels. A world draw sets the library's flags and lets the library call back the
 * renderer's Draw methods, which convert colour and position and pass them on. An instance draw
 * walks the body's own fixture and joint lists instead and leaves the colour as the caller set it.
 * Both routes use the same global table, so replacing its entries redirects both.
 */
#include "Files/Physics/PhysicsDebugRender.h"

#include <cmath>

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

constexpr float kAxisLength = 0.4f;  // metres
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr float kCrossHalf = 2.0f;  // pixels

const PhysicsDebugPrimitives kFrontEnd = {
    .setColour = Draw_SetColour,
    .line = Draw_Line,
    .triangle = Draw_Triangle,
    .ellipse = Draw_Ellipse,
};

}  // namespace

// A copy of the start-up table, not a reference to it, so a caller may overwrite entries and the
// reset can still restore the originals.
PhysicsDebugPrimitives g_PhysicsDebugPrimitives = kFrontEnd;

void PhysicsDebug_Reset() { g_PhysicsDebugPrimitives = kFrontEnd; }

// The cast drops the fraction before the mask is applied: 0.9 × 256 is 230.4 and becomes 230.
uint32_t PhysicsDebug_Colour(const b2Color& colour) {
    return Colour_FromBytes(static_cast<int>(colour.r * 256.0f) & 0xFF, static_cast<int>(colour.g * 256.0f) & 0xFF,
                            static_cast<int>(colour.b * 256.0f) & 0xFF);
}

// The two sets of bits are numbered differently, so they are translated one by one: script 4 is
// the centre of mass, which the library keeps at 16. Script bits 16 and 32 have no counterpart and
// add nothing, so 127 gives 31.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags) {
    uint32_t flags = 0;
    if (scriptFlags & 1) flags |= b2Draw::e_shapeBit;
    if (scriptFlags & 2) flags |= b2Draw::e_jointBit;
    if (scriptFlags & 4) flags |= b2Draw::e_centerOfMassBit;
    if (scriptFlags & 8) flags |= b2Draw::e_aabbBit;
    if (scriptFlags & 64) flags |= b2Draw::e_pairBit;
    return flags;
}

// The scale is metres a pixel, so its reciprocal is pixels a metre: 0.1 gives 10. A scale of 0
// would make the factor infinite.
float CPhysicsDebugRender::ToPixels() const { return 1.0f / m_world->Scale(); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    const float f = ToPixels();
    g_PhysicsDebugPrimitives.setColour(PhysicsDebug_Colour(colour));
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = v[i];
        const b2Vec2& b = v[(i + 1) % count];
        g_PhysicsDebugPrimitives.line(a.x * f, a.y * f, b.x * f, b.y * f);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    const float f = ToPixels();
    g_PhysicsDebugPrimitives.setColour(PhysicsDebug_Colour(colour));
    // Fills by a fan around vertex 0, which suits convex polygons: 4 vertices give triangles 0-1-2
    // and 0-2-3. Fewer than 3 give none.
    for (int32 i = 1; i + 1 < count; ++i) {
        g_PhysicsDebugPrimitives.triangle(v[0].x * f, v[0].y * f, v[i].x * f, v[i].y * f, v[i + 1].x * f,
                                          v[i + 1].y * f, false);
    }
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& c, float radius, const b2Color& colour) {
    const float f = ToPixels();
    g_PhysicsDebugPrimitives.setColour(PhysicsDebug_Colour(colour));
    g_PhysicsDebugPrimitives.ellipse((c.x - radius) * f, (c.y - radius) * f, (c.x + radius) * f, (c.y + radius) * f,
                                     true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& c, float radius, const b2Vec2&, const b2Color& colour) {
    const float f = ToPixels();
    g_PhysicsDebugPrimitives.setColour(PhysicsDebug_Colour(colour));
    g_PhysicsDebugPrimitives.ellipse((c.x - radius) * f, (c.y - radius) * f, (c.x + radius) * f, (c.y + radius) * f,
                                     false);
}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const uint8_t (*colours)[4], int32 count) {
    const float f = ToPixels();
    for (int32 i = 0; i < count; ++i) {
        // Without a colour array the particles keep whatever colour is current. The fourth byte of
        // an entry is not read.
        if (colours) g_PhysicsDebugPrimitives.setColour(Colour_FromBytes(colours[i][0], colours[i][1], colours[i][2]));
        const b2Vec2& c = centres[i];
        g_PhysicsDebugPrimitives.ellipse((c.x - radius) * f, (c.y - radius) * f, (c.x + radius) * f, (c.y + radius) * f,
                                         true);
    }
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    const float f = ToPixels();
    g_PhysicsDebugPrimitives.setColour(PhysicsDebug_Colour(colour));
    g_PhysicsDebugPrimitives.line(p1.x * f, p1.y * f, p2.x * f, p2.y * f);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
    const float f = ToPixels();
    const b2Vec2 p = xf.p;
    // The axis is lengthened in metres before the conversion, so its size on screen follows the
    // scale: 0.4 m at 0.1 metres a pixel is 4 pixels.
    const b2Vec2 xAxis = p + kAxisLength * xf.q.GetXAxis();
    const b2Vec2 yAxis = p + kAxisLength * xf.q.GetYAxis();
    g_PhysicsDebugPrimitives.setColour(kRed);
    g_PhysicsDebugPrimitives.line(p.x * f, p.y * f, xAxis.x * f, xAxis.y * f);
    g_PhysicsDebugPrimitives.setColour(kBlue);
    g_PhysicsDebugPrimitives.line(p.x * f, p.y * f, yAxis.x * f, yAxis.y * f);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
    const float f = ToPixels();
    // The size is already in pixels, so only the centre is converted and a point looks equally
    // large at any scale.
    const float half = size * 0.5f;
    g_PhysicsDebugPrimitives.setColour(PhysicsDebug_Colour(colour));
    g_PhysicsDebugPrimitives.ellipse(p.x * f - half, p.y * f - half, p.x * f + half, p.y * f + half, false);
}

void PhysicsDebug_DrawWorld(CPhysicsWorld& world, uint32_t scriptFlags) {
    b2Draw* renderer = world.DebugRenderer();
    renderer->SetFlags(PhysicsDebug_LibraryFlags(scriptFlags));
    world.World()->DebugDraw();
    renderer->SetFlags(0);
}

void PhysicsDebug_DrawInstance(CPhysicsWorld& world, CInstance* instance) {
    // A missing instance, one without a physics object and one whose object has no body all end
    // here quietly.
    CPhysicsObject* object = instance ? PhysicsObject_Of(instance) : nullptr;
    if (!object || !object->body) return;
    const b2Body* body = object->body;
    const float f = 1.0f / world.Scale();
    const b2Vec2 at = body->GetPosition();
    const float a = body->GetAngle();
    const float c = std::cos(a), s = std::sin(a);
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const float r = shape->m_radius;
            g_PhysicsDebugPrimitives.ellipse((at.x - r) * f, (at.y - r) * f, (at.x + r) * f, (at.y + r) * f, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 n = polygon->m_count;
            for (int32 i = 0; i < n; ++i) {
                const b2Vec2 v1 = polygon->m_vertices[i], v2 = polygon->m_vertices[(i + 1) % n];
                // Vertices are relative to the body, so each is turned by its angle, moved to its
                // position and only then scaled. At 90 degrees c is 0 and s is 1, and (1, 0.5)
                // becomes (-0.5, 1) before the move.
                g_PhysicsDebugPrimitives.line((v1.x * c - v1.y * s + at.x) * f, (v1.x * s + v1.y * c + at.y) * f,
                                              (v2.x * c - v2.y * s + at.x) * f, (v2.x * s + v2.y * c + at.y) * f);
            }
        }
    }
    for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
        b2Joint* joint = edge->joint;
        // Anchors are turned into pixels here, so the cross below keeps its pixel size whatever
        // the scale.
        const b2Vec2 anchorA = f * joint->GetAnchorA();
        const b2Vec2 anchorB = f * joint->GetAnchorB();
        switch (joint->GetType()) {
            case e_revoluteJoint:
                g_PhysicsDebugPrimitives.line(anchorA.x - kCrossHalf, anchorA.y - kCrossHalf, anchorA.x + kCrossHalf,
                                              anchorA.y + kCrossHalf);
                g_PhysicsDebugPrimitives.line(anchorA.x - kCrossHalf, anchorA.y + kCrossHalf, anchorA.x + kCrossHalf,
                                              anchorA.y - kCrossHalf);
                break;
            case e_prismaticJoint: g_PhysicsDebugPrimitives.line(anchorA.x, anchorA.y, at.x * f, at.y * f); break;
            case e_distanceJoint: g_PhysicsDebugPrimitives.line(anchorA.x, anchorA.y, anchorB.x, anchorB.y); break;
            case e_pulleyJoint: {
                auto* pulley = static_cast<b2PulleyJoint*>(joint);
                const bool isA = joint->GetBodyA() == body;
                // A pulley joins two bodies, so the body being drawn decides which anchor and
                // ground anchor belong together; the line between the two ground anchors is the
                // same for either body.
                const b2Vec2 mine = isA ? anchorA : anchorB;
                const b2Vec2 groundA = f * pulley->GetGroundAnchorA();
                const b2Vec2 groundB = f * pulley->GetGroundAnchorB();
                const b2Vec2 ground = isA ? groundA : groundB;
                g_PhysicsDebugPrimitives.line(mine.x, mine.y, ground.x, ground.y);
                g_PhysicsDebugPrimitives.line(groundA.x, groundA.y, groundB.x, groundB.y);
                break;
            }
            default: break;
        }
    }
}
