// Contacts become collision events: the 32 collision categories built from the objects' collision
// pairs, the 32-bit contact filter, the recording of touching contacts during the steps (merged
// per fixture pair) and their dispatch as collision events after the copy-back.

#include <algorithm>
#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// The instances of the contact being dispatched (fixtures may go while its events run).
struct Dispatch {
    // Both instances and the world are kept together so that a contact query can check that it
    // comes from one of the two parties and asks about the world now dispatching.
    const CPhysicsWorld* world = nullptr;
    CInstance* a = nullptr;
    CInstance* b = nullptr;
};
// Filled by RaiseCollisionEvents just before a record's two events and cleared right after them.
// While it is empty the contact queries find no matching world, so they report no points.
Dispatch g_dispatch;

CInstance* FixtureInstance(const b2Fixture* fixture) {
    return fixture ? PhysicsBody_Instance(fixture->GetBody()) : nullptr;
}

// Counts the pairs that name the object on either side. A pair of an object with itself matches
// the first test and counts once, which is enough to earn a category.
int32_t CountPartners(int32_t objectIndex, std::vector<int32_t>* partners) {
    int32_t count = 0;
    for (const CollisionPair& pair : Object_CollisionPairs()) {
        int32_t other = -1;
        if (pair.first == objectIndex)
            other = pair.second;
        else if (pair.second == objectIndex)
            other = pair.first;
        else
            continue;
        // A pair whose other side is -1 has no real partner, so it must not add to the count that
        // decides on categories.
        if (other == -1) continue;
        ++count;
        if (partners) partners->push_back(other);
    }
    return count;
}

// The manifold that holds contact point number index (counted over the manifolds in order).
const PhysicsWorldManifold* ManifoldOfPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t index,
                                            int32_t* pointInManifold) {
    const PhysicsContactRecord* record = world ? world->CurrentContact() : nullptr;
    // Any other instance, or a query on another world, gets nothing even while a contact is being
    // dispatched.
    if (!record || g_dispatch.world != world || (instance != g_dispatch.a && instance != g_dispatch.b)) return nullptr;
    if (index < 0) return nullptr;
    int32_t first = 0;
    for (int32_t i = 0; i < record->manifoldCount; ++i) {
        const int32_t count = record->manifolds[i].pointCount;
        // With manifolds of 2 and 1 points, index 2 fails 2 < 0 + 2, first becomes 2, and 2 < 2 +
        // 1 selects point 0 of the second manifold.
        if (index < first + count) {
            *pointInManifold = index - first;
            return &record->worldManifolds[i];
        }
        first += count;
    }
    return nullptr;
}

}  // namespace

// The fixture's user data holds the address of its filter. The result is writable even through a
// const fixture, and RefreshFilters changes it in place.
PhysicsFixtureFilter* PhysicsFixture_FilterOf(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

bool PhysicsFilter_ShouldCollide(const PhysicsFixtureFilter& a, const PhysicsFixtureFilter& b) {
    // A shared non-zero group decides alone, whatever the masks say: positive collides, negative
    // does not. Group 0 or two different groups fall through to the masks, where each side must
    // accept the other's category.
    if (a.group == b.group && a.group != 0) return a.group > 0;
    return (a.mask & b.category) != 0 && (b.mask & a.category) != 0;
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const PhysicsFixtureFilter* fa = PhysicsFixture_FilterOf(a);
    const PhysicsFixtureFilter* fb = PhysicsFixture_FilterOf(b);
    // A fixture without a filter collides with nothing.
    if (!fa || !fb) return false;
    return PhysicsFilter_ShouldCollide(*fa, *fb);
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // Box2D does not solve sensor contacts, so PostSolve never reports them and they are recorded
    // here, once per touch. Solid contacts are left to PostSolve, which reports them on every step
    // that solves them.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->RecordContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_world->RecordContact(contact); }

// Copies only the manifolds in use; entries past manifoldCount keep whatever they held and must
// not be read.
void PhysicsContactRecord::CopyUsedFrom(const PhysicsContactRecord& other) {
    manifoldCount = other.manifoldCount;
    fixtureA = other.fixtureA;
    fixtureB = other.fixtureB;
    std::copy(other.manifolds, other.manifolds + other.manifoldCount, manifolds);
    std::copy(other.worldManifolds, other.worldManifolds + other.manifoldCount, worldManifolds);
}

// Linear probing that returns either the pair's slot or the empty slot where it belongs; the
// caller tells them apart by the stamp. The table size must be a power of two for the mask to
// work, and a free slot must exist or the loop would not end. RecordContact ensures both by
// growing first.
CPhysicsWorld::RecordSlot* CPhysicsWorld::FindRecordSlot(const b2Fixture* low, const b2Fixture* high) {
    const size_t mask = m_recordSlots.size() - 1;
    uint64_t h = reinterpret_cast<uintptr_t>(low) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(high);
    h *= 0xC2B2AE3D27D4EB4Full;
    for (size_t i = static_cast<size_t>(h >> 32) & mask;; i = (i + 1) & mask) {
        RecordSlot& slot = m_recordSlots[i];
        // An older stamp means empty. Stopping there is sound because slots are never freed
        // singly: ForgetRecordSlots drops them all at once.
        if (slot.stamp != m_recordStamp || (slot.low == low && slot.high == high)) return &slot;
    }
}

// Sizes run 64, 128, 256 and so on. Current entries are placed anew because the mask, and so their
// position, changes with the size. Fresh slots carry stamp 0, which therefore must not be the
// current stamp.
void CPhysicsWorld::GrowRecordSlots() {
    std::vector<RecordSlot> old = std::move(m_recordSlots);
    m_recordSlots.assign(std::max<size_t>(64, old.size() * 2), RecordSlot{nullptr, nullptr, 0, 0});
    for (const RecordSlot& slot : old) {
        if (slot.stamp == m_recordStamp) *FindRecordSlot(slot.low, slot.high) = slot;
    }
}

// Raising the stamp empties the table without touching its slots.
void CPhysicsWorld::ForgetRecordSlots() {
    if (++m_recordStamp != 0) return;
    // The stamp went round: old slots could pass for current ones.
    for (RecordSlot& slot : m_recordSlots) slot.stamp = 0;
    // Restarts at 1 because 0 marks a slot as empty.
    m_recordStamp = 1;
}

// Copies the contact's data at once, with world points taken from the bodies' present transforms,
// so that the later dispatch needs no b2Contact.
void CPhysicsWorld::RecordContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2WorldManifold world;
    world.Initialize(contact->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                     fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
    const PhysicsWorldManifold points = {world.normal.x,    world.normal.y,    world.points[0].x,
                                         world.points[0].y, world.points[1].x, world.points[1].y};
    // Keeps the table at most half full: 31 records fit a new one in 64 slots (32 × 2), while 32
    // records make 66 and double it. This must come before the lookup, since growing would leave
    // the slot pointer dangling.
    if ((m_contacts.size() + 1) * 2 > m_recordSlots.size()) GrowRecordSlots();
    // Ordering by address gives a pair one key whichever fixture Box2D calls A.
    const b2Fixture* low = fa < fb ? fa : fb;
    const b2Fixture* high = fa < fb ? fb : fa;
    RecordSlot* slot = FindRecordSlot(low, high);
    // The pair already has a record, for example from an earlier step of this frame, so the
    // manifold joins it and the pair still raises its events once.
    if (slot->stamp == m_recordStamp) {
        PhysicsContactRecord& record = m_contacts[slot->record];
        // Further manifolds of a full record are dropped with a warning; the record itself stays
        // and is dispatched.
        if (record.manifoldCount >= kPhysicsMaxManifolds) {
            DebugConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        record.manifolds[record.manifoldCount] = *contact->GetManifold();
        record.worldManifolds[record.manifoldCount] = points;
        ++record.manifoldCount;
        return;
    }
    *slot = {low, high, m_recordStamp, static_cast<uint32_t>(m_contacts.size())};
    // Grown by half, not by a fixed step: a frame of many contacts must not copy the records over
    // and over.
    if (m_contacts.size() == m_contacts.capacity()) m_contacts.reserve(m_contacts.size() + m_contacts.size() / 2 + 10);
    PhysicsContactRecord& record = m_contacts.emplace_back();
    record.manifoldCount = 1;
    record.fixtureA = fa;
    record.fixtureB = fb;
    record.manifolds[0] = *contact->GetManifold();
    record.worldManifolds[0] = points;
}

// Clears the pointers but keeps the record, because the slots refer to records by their index.
// RaiseCollisionEvents skips a record with a missing fixture.
void CPhysicsWorld::ForgetFixture(const b2Fixture* fixture) {
    for (PhysicsContactRecord& record : m_contacts) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}

void CPhysicsWorld::RaiseCollisionEvents() {
    // Popping records makes the stored indices invalid, so the table is emptied first. A contact
    // recorded by an event then starts a new record, which this same loop dispatches.
    ForgetRecordSlots();
    while (!m_contacts.empty()) {
        PhysicsContactRecord record;
        // Taken out before any event runs, so that m_contacts may grow or move meanwhile without
        // disturbing the record that m_currentContact points to.
        record.CopyUsedFrom(m_contacts.back());
        m_contacts.pop_back();
        CInstance* a = FixtureInstance(record.fixtureA);
        CInstance* b = FixtureInstance(record.fixtureB);
        if (!record.fixtureA || !record.fixtureB || !a || !b) continue;
        m_currentContact = &record;
        g_dispatch = {this, a, b};
        if (!(a->instanceFlags & INSTANCE_MARKED) && !(b->instanceFlags & INSTANCE_MARKED)) {
            Instance_PerformEvent(a, b, EVENT_COLLISION, b->objectIndex);
            Instance_PerformEvent(b, a, EVENT_COLLISION, a->objectIndex);
        }
        m_currentContact = nullptr;
        g_dispatch = {};
    }
}

// Climbs the parents as long as each has the same number of partners, so that a child adding no
// pairs of its own shares an ancestor's entry instead of using up one of the 32.
int32_t CPhysicsWorld::FindCategoryOwner(int32_t objectIndex, int32_t partnerCount) const {
    int32_t owner = objectIndex;
    for (;;) {
        const CObject* object = Object_Data(owner);
        const int32_t parent = object ? object->parentIndex : -1;
        if (parent < 0 || !Object_Exists(parent)) break;
        if (CountPartners(parent, nullptr) != partnerCount) break;
        owner = parent;
    }
    return owner;
}

int32_t CPhysicsWorld::AssignCategory(int32_t objectIndex) {
    std::vector<int32_t> partners;
    const int32_t partnerCount = CountPartners(objectIndex, &partners);
    if (partnerCount == 0) return -1;
    const int32_t owner = FindCategoryOwner(objectIndex, partnerCount);
    int32_t entry = -1;
    // An owner that already has an entry keeps it; only otherwise does the next loop take the
    // first free one, whose bit is 1 shifted by its index.
    for (int32_t i = 0; i < kPhysicsCategoryCount && entry < 0; ++i) {
        if (m_categories[i].objectIndex == owner) entry = i;
    }
    for (int32_t i = 0; i < kPhysicsCategoryCount && entry < 0; ++i) {
        if (m_categories[i].objectIndex != -1) continue;
        m_categories[i] = {owner, 1u << i, 0};
        entry = i;
        m_filtersStale = true;
    }
    if (entry < 0) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                      "collision overheads where possible.",
                      Object_Name(owner));
        Error_Report(text, false);
        return -1;
    }
    // Links both sides at once. A partner without an entry is passed over and linked when its own
    // turn comes: with 20 assigned before 30, the call for 30 sets bit 20 in its own mask and bit
    // 30 in that of 20.
    for (int32_t partner : partners) {
        for (PhysicsCategory& other : m_categories) {
            if (other.objectIndex != partner) continue;
            PhysicsCategory& own = m_categories[entry];
            // Skipping links already made keeps m_filtersStale unset, so repeated calls for known
            // objects cost no walk over the bodies.
            if ((own.maskBits & other.categoryBits) == other.categoryBits &&
                (other.maskBits & own.categoryBits) == own.categoryBits)
                continue;
            own.maskBits |= other.categoryBits;
            other.maskBits |= own.categoryBits;
            m_filtersStale = true;
        }
    }
    return entry;
}

// Only a change of some category's bits can leave a fixture's filter behind its category: then
// every body is looked at once, not at every body made.
void CPhysicsWorld::RefreshFilters() {
    if (!m_filtersStale) return;
    m_filtersStale = false;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        CPhysicsObject* object = instance ? PhysicsObject_Of(instance) : nullptr;
        if (!object || object->category < 0) continue;
        const PhysicsCategory& entry = m_categories[object->category];
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            PhysicsFixtureFilter* filter = PhysicsFixture_FilterOf(f);
            if (!filter) continue;
            if (filter->category == entry.categoryBits && filter->mask == entry.maskBits) continue;
            filter->category = entry.categoryBits;
            filter->mask = entry.maskBits;
            // Makes Box2D judge the fixture's existing contacts again; without it they would keep
            // the decision made under the old bits. The group is left as it was.
            f->Refilter();
        }
    }
}

int32_t PhysicsContact_GetPointCount(const CPhysicsWorld* world, const CInstance* instance) {
    const PhysicsContactRecord* record = world ? world->CurrentContact() : nullptr;
    if (!record || g_dispatch.world != world || (instance != g_dispatch.a && instance != g_dispatch.b)) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < record->manifoldCount; ++i) count += record->manifolds[i].pointCount;
    return count;
}

// Returns false and leaves x and y untouched when there is no such point. Points are stored in
// metres, so at a scale of 0.1 a point at 19 comes out as 190 pixels.
bool PhysicsContact_GetPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x, float* y) {
    int32_t point = 0;
    const PhysicsWorldManifold* m = ManifoldOfPoint(world, instance, index, &point);
    if (!m) return false;
    const float toPixels = 1.0f / world->Scale();
    *x = (point == 0 ? m->point0X : m->point1X) * toPixels;
    *y = (point == 0 ? m->point0Y : m->point1Y) * toPixels;
    return true;
}

// The index picks a manifold through its points, so both points of one manifold give the same
// normal. Being a direction, it is not scaled.
bool PhysicsContact_GetNormal(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x,
                              float* y) {
    int32_t point = 0;
    const PhysicsWorldManifold* m = ManifoldOfPoint(world, instance, index, &point);
    if (!m) return false;
    *x = m->normalX;
    *y = m->normalY;
    return true;
}
