/*
 * Keeps fixture definitions in one owning table and turns them into the library shapes a binding
 * copies. Circles, boxes and edges get their library shape as soon as they are set; polygons and
 * chains only collect points, so PrepareShape must run before Shapes is read for them. Setting a
 * shape first discards the previous one and its points. Lookups hand out plain pointers that stay
 * valid until the entry is deleted.
 */
#include "Files/Physics/PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Files/Base/ErrorReport.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Physics/PhysicsInputs.h"

namespace {

std::map<int32_t, std::unique_ptr<CPhysicsFixture>>& Table() {
    static std::map<int32_t, std::unique_ptr<CPhysicsFixture>> table;
    return table;
}
int32_t g_nextFixtureId = 1;

// The library asserts on (and, unchecked, divides by) a polygon without area; it then falls back to
// a box of half size 1 m. The same fallback is taken here before the library is asked.
bool PolygonHasArea(const std::vector<b2Vec2>& points) {
    std::vector<b2Vec2> distinct;
    const float weld = 0.5f * b2_linearSlop;
    for (const b2Vec2& p : points) {
        bool near = false;
        for (const b2Vec2& q : distinct) near = near || b2DistanceSquared(p, q) < weld * weld;
        if (!near) distinct.push_back(p);
    }
    if (distinct.size() < 3) return false;
    float area = 0;
    // Each cross product adds twice a signed triangle area, the remainder closing the ring; a unit
    // square sums to 2, hence the half below. The absolute value accepts either winding.
    for (size_t i = 0; i < distinct.size(); ++i) area += b2Cross(distinct[i], distinct[(i + 1) % distinct.size()]);
    return std::fabs(area) * 0.5f > 16.0f * b2_epsilon;
}

}  // namespace

void CPhysicsFixture::ClearShape(PhysicsShape kind) {
    m_shapes.clear();
    points.clear();
    shape = kind;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    // Sizes the library cannot take (checked for scripts by the built-ins) leave no shape.
    if (!Physics_LengthOk(halfWidth) || !Physics_LengthOk(halfHeight)) return ClearShape(PhysicsShape::None);
    ClearShape(PhysicsShape::Box);
    // A box without extent has no area: the library would assert on its mass.
    auto box = std::make_unique<b2PolygonShape>();
    // A negative half size counts as its absolute value, and 0 is raised to the slop.
    box->SetAsBox(std::max(std::fabs(halfWidth), b2_linearSlop), std::max(std::fabs(halfHeight), b2_linearSlop));
    m_shapes.push_back(std::move(box));
}

void CPhysicsFixture::SetCircleShape(float radius) {
    if (!Physics_LengthOk(radius)) return ClearShape(PhysicsShape::None);
    ClearShape(PhysicsShape::Circle);
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = radius;
    m_shapes.push_back(std::move(circle));
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    for (float v : {x1, y1, x2, y2}) {
        if (!Physics_LengthOk(v)) return ClearShape(PhysicsShape::None);
    }
    ClearShape(PhysicsShape::Edge);
    points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(points[0], points[1]);
    edge->m_radius = kPhysicsSkinRadius;
    m_shapes.push_back(std::move(edge));
}

void CPhysicsFixture::SetPolygonShape() {
    ClearShape(PhysicsShape::Polygon);
    points.reserve(kPhysicsPolygonMaxPoints);
}

void CPhysicsFixture::SetChainShape(bool loop) {
    ClearShape(PhysicsShape::Chain);
    chainLoop = loop;
    // Only a reservation: a chain may grow past this, unlike a polygon, which AddPoint stops at 8.
    points.reserve(kPhysicsPolygonMaxPoints);
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    // Range is tested only once a shape is set, so that a point without a shape reaches the fatal
    // error below instead of failing quietly.
    if (shape != PhysicsShape::None && (!Physics_LengthOk(x) || !Physics_LengthOk(y))) return false;
    switch (shape) {
        case PhysicsShape::None:
            Error_Fatal("physics_fixture_add_point called without shape having been set");
            return false;
        case PhysicsShape::Polygon:
            if (points.size() >= static_cast<size_t>(kPhysicsPolygonMaxPoints)) return false;
            points.emplace_back(x, y);
            return CheckConvex();
        case PhysicsShape::Chain: points.emplace_back(x, y); return true;
        default: return false;
    }
}

bool CPhysicsFixture::CheckConvex() {
    const size_t n = points.size();
    if (n < 3) return true;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % n];
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const b2Vec2& p = points[j];
            // With y pointing down, a positive cross product puts p on the inner side of a
            // clockwise edge. For a (0, 0) and b (1, 0), p (1, 1) gives 1 and passes, while (1,
            // -1) gives -1 and fails. The small negative limit lets rounding and points in line
            // through.
            float cross = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
            if (cross <= -0.00001f) {
                Error_Fatal("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                return false;
            }
        }
    }
    return true;
}

// Rebuilds polygon and chain shapes from the points on each call, so points added after one
// binding count in the next. Other kinds go straight to true.
bool CPhysicsFixture::PrepareShape(CInstance* instance) {
    if (shape == PhysicsShape::Polygon) {
        if (points.size() <= 2) {
            char text[512];
            std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s",
                          Object_Name(instance ? instance->objectIndex : -1));
            Error_Report(text, true);
            return false;
        }
        auto polygon = std::make_unique<b2PolygonShape>();
        // Three or more points that lie in line or coincide pass the count test but take the
        // fallback, a box 2 m on a side.
        if (PolygonHasArea(points))
            polygon->Set(points.data(), static_cast<int32>(points.size()));
        else
            polygon->SetAsBox(1.0f, 1.0f);
        m_shapes.clear();
        m_shapes.push_back(std::move(polygon));
    } else if (shape == PhysicsShape::Chain) {
        // Chains collide on both sides: one two-sided edge per segment (the library's chains are
        // one-sided). Segments shorter than the library's slop are left out.
        m_shapes.clear();
        const size_t n = points.size();
        // Fewer than 2 points give no segment. Four points give 3 when open and 4 when looped; a
        // loop of 2 stays at 1, since closing it would repeat the same segment.
        const size_t segments = n < 2 ? 0 : chainLoop && n > 2 ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const b2Vec2& a = points[i];
            const b2Vec2& b = points[(i + 1) % n];
            if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) continue;
            auto edge = std::make_unique<b2EdgeShape>();
            edge->SetTwoSided(a, b);
            edge->m_radius = kPhysicsSkinRadius;
            m_shapes.push_back(std::move(edge));
        }
    }
    return true;
}

CPhysicsFixture* PhysicsFixture_Create() {
    const int32_t id = g_nextFixtureId++;
    auto fixture = std::make_unique<CPhysicsFixture>(id);
    // Taken before the move, which empties the unique_ptr. The table stays the owner, so callers
    // must not delete it.
    CPhysicsFixture* made = fixture.get();
    Table()[id] = std::move(fixture);
    return made;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    auto found = Table().find(id);
    return found == Table().end() ? nullptr : found->second.get();
}

bool PhysicsFixture_Delete(int32_t id) { return Table().erase(id) > 0; }

void PhysicsFixture_DeleteAll(bool restartIds) {
    Table().clear();
    // Restarted ids can match ones given out before, so old ids must not be kept across a reset.
    if (restartIds) g_nextFixtureId = 1;
}
