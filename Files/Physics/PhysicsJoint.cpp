/*
 * Creates joints between bodies, keeps one record per joint under an integer id, and reads or
 * changes joint properties through numbered value kinds. Each constructor fills a library
 * definition, converting pixels to metres with the world's scale, and hands it to Create, which
 * checks the bodies, makes the joint and stores the record. Later calls look the record up by id
 * and use its kind to pick the library class to cast to. The library owns the joint and the table
 * owns the record, so either side can go first: Delete starts from the record, while the Forget
 * functions drop records whose joint or world is going away.
 */
#include "Files/Physics/PhysicsJoint.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Files/Physics/PhysicsWorld.h"

namespace {

// Owns the records. Each sits behind its own unique_ptr, so a pointer handed out by a lookup stays
// valid while other joints are added or removed, and dies only with its own entry.
std::map<int32_t, std::unique_ptr<CPhysicsJoint>>& Table() {
    static std::map<int32_t, std::unique_ptr<CPhysicsJoint>> table;
    return table;
}
// Advances only when a joint was really created, so a failed creation leaves no gap in the ids.
int32_t g_nextJointId = 1;

// Common last step of the constructors. Both bodies in the definition must be non-null, because
// they are woken before anything is checked; a refused pair is therefore awake afterwards as well.
// The frequency and damping ratio are only stored here: a caller that wants a spring has already
// put the matching stiffness and damping in the definition.
int32_t Create(CPhysicsWorld* world, b2JointDef& def, int32_t kind, float frequency = 0, float dampingRatio = 0) {
    def.bodyA->SetAwake(true);
    def.bodyB->SetAwake(true);
    // The library cannot join a body to itself (it asserts), nor bodies of another world.
    b2World* library = world->World();
    // Checked here because the library treats these cases as programming errors, whereas callers
    // expect a plain -1.
    const bool joinable =
        def.bodyA != def.bodyB && def.bodyA->GetWorld() == library && def.bodyB->GetWorld() == library;
    b2Joint* joint = joinable ? library->CreateJoint(&def) : nullptr;
    // CreateJoint also gives null while the world is locked in a step; no record is made then.
    if (!joint) return -1;
    const int32_t id = g_nextJointId++;
    auto record = std::make_unique<CPhysicsJoint>();
    record->world = world;
    record->joint = joint;
    record->id = id;
    record->kind = kind;
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    Table()[id] = std::move(record);
    return id;
}

// Springs: the library takes stiffness and damping, scripts give frequency and damping ratio. A
// distance joint without a spring is rigid, with one it stretches freely between the slop and any
// length.
void ApplySpring(CPhysicsJoint& record) {
    // Called after the record's frequency or damping ratio changes, or after a rigid distance
    // joint gets a new length. It recomputes both library numbers from the record, since each
    // depends on the frequency and on the masses of the two bodies.
    b2Joint* joint = record.joint;
    float stiffness = 0, damping = 0;
    // A weld's spring resists rotation, so its stiffness comes from the bodies' rotational
    // inertia; the other kinds use their masses.
    if (record.kind == kJointWeld) {
        b2AngularStiffness(stiffness, damping, record.frequency, record.dampingRatio, joint->GetBodyA(),
                           joint->GetBodyB());
    } else {
        b2LinearStiffness(stiffness, damping, record.frequency, record.dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
    }
    switch (record.kind) {
        case kJointDistance: {
            auto* d = static_cast<b2DistanceJoint*>(joint);
            d->SetStiffness(stiffness);
            d->SetDamping(damping);
            const float length = d->GetLength();
            // The order matters because the library clamps the minimum to the current maximum and
            // the maximum to the current minimum. Take a rigid joint going from 5 to 2 with both
            // limits at 5: setting the maximum to 2 straight away would leave it at 5. Dropping
            // the minimum to the slop first lets the maximum reach 2, and the last call then
            // raises the minimum to 2, which makes the joint rigid again.
            d->SetMinLength(b2_linearSlop);
            d->SetMaxLength(record.frequency > 0 ? b2_maxFloat : length);
            d->SetMinLength(record.frequency > 0 ? b2_linearSlop : length);
            break;
        }
        case kJointWheel:
            static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
            static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
            break;
        case kJointWeld:
            static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
            static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
            break;
        default: break;
    }
}

// Kinds whose frequency and damping ratio can be read and set. The rope is left out although it is
// a library distance joint, because a spring would pull it towards its length instead of letting
// it hang slack.
bool HasSpring(int32_t kind) { return kind == kJointDistance || kind == kJointWheel || kind == kJointWeld; }

}  // namespace

// Null for an unknown id. The pointer belongs to the table and must not be kept past the record's
// removal.
CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto found = Table().find(id);
    return found == Table().end() ? nullptr : found->second.get();
}

// Walks the whole table, as records are keyed by id and not by joint, so the cost grows with the
// number of joints.
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
    if (!joint) return nullptr;
    for (auto& [id, record] : Table()) {
        if (record->joint == joint) return record.get();
    }
    return nullptr;
}

// The record is taken out of the table before the joint is destroyed, so a lookup made during
// DestroyJoint no longer finds it, and no iterator is held across that call. The local unique_ptr
// keeps the record alive until the end. If the world is already gone, only the record is freed.
bool PhysicsJoint_Delete(int32_t id) {
    auto found = Table().find(id);
    if (found == Table().end()) return false;
    std::unique_ptr<CPhysicsJoint> record = std::move(found->second);
    Table().erase(found);
    if (record->joint && PhysicsWorld_IsLive(record->world)) record->world->DestroyJoint(record->joint);
    return true;
}

// A joint without a record, or null, is ignored.
void PhysicsJoint_Forget(const b2Joint* joint) {
    if (CPhysicsJoint* record = PhysicsJoint_FindByJoint(joint)) Table().erase(record->id);
}

// Compares world pointers only and never touches the joints, which the library frees with their
// world.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world) {
    std::erase_if(Table(), [world](const auto& entry) { return entry.second->world == world; });
}

// Frees records only; the library joints are not destroyed here. With restartIds the next joint
// gets id 1 again, so an id held from before would then name a different joint.
void PhysicsJoint_DeleteAll(bool restartIds) {
    Table().clear();
    if (restartIds) g_nextJointId = 1;
}

// Kinds without a motor ignore the call.
void CPhysicsJoint::EnableMotor(bool enable) {
    if (!joint) return;
    switch (kind) {
        case kJointRevolute: static_cast<b2RevoluteJoint*>(joint)->EnableMotor(enable); break;
        case kJointPrismatic: static_cast<b2PrismaticJoint*>(joint)->EnableMotor(enable); break;
        case kJointWheel: static_cast<b2WheelJoint*>(joint)->EnableMotor(enable); break;
        default: break;
    }
}

// Reads one property by number. A kind of value that the joint does not have reads as 0, as does a
// record whose world is no longer live. Positions and lengths come back in pixels, whereas
// SetValue takes lengths in metres.
float CPhysicsJoint::GetValue(int32_t valueKind) const {
    if (!joint || !PhysicsWorld_IsLive(world)) return 0;
    // Scale is metres per pixel: at 0.1 a length of 5 metres is multiplied by 10 and reads as 50
    // pixels.
    const float toPixels = 1.0f / world->Scale();
    const float inverseStep = 1.0f / static_cast<float>(world->UpdateSpeed());
    auto* revolute = kind == kJointRevolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == kJointPrismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == kJointWheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    // Rope and distance joints share this library class, so the pointer is set for both, and cases
    // 15 and 22 test the kind to tell them apart.
    auto* distance = kind == kJointDistance || kind == kJointRope ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* pulley = kind == kJointPulley ? static_cast<b2PulleyJoint*>(joint) : nullptr;
    auto* friction = kind == kJointFriction ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (valueKind) {
        case 0: return joint->GetAnchorA().x * toPixels;
        case 1: return joint->GetAnchorA().y * toPixels;
        case 2: return joint->GetAnchorB().x * toPixels;
        case 3: return joint->GetAnchorB().y * toPixels;
        case 4: return joint->GetReactionForce(inverseStep).x;
        case 5: return joint->GetReactionForce(inverseStep).y;
        case 6: return joint->GetReactionTorque(inverseStep);
        case 7:
            if (revolute) return revolute->GetMotorSpeed();
            if (prismatic) return prismatic->GetMotorSpeed();
            if (wheel) return wheel->GetMotorSpeed();
            return 0;
        case 8:
            // The current angle for a revolute joint, but the fixed reference angle for a weld;
            // both in radians, unlike the limits in 19 and 20.
            if (revolute) return revolute->GetJointAngle();
            if (kind == kJointWeld) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
            return 0;
        case 9:
            if (revolute) return revolute->GetMotorTorque(inverseStep);
            if (wheel) return wheel->GetMotorTorque(inverseStep);
            return 0;
        case 10:
            if (revolute) return revolute->GetMaxMotorTorque();
            if (wheel) return wheel->GetMaxMotorTorque();
            return 0;
        case 11:
            if (prismatic) return prismatic->GetJointTranslation() * toPixels;
            if (wheel) return wheel->GetJointTranslation() * toPixels;
            return 0;
        case 12:
            if (prismatic) return prismatic->GetJointSpeed();
            if (wheel) return wheel->GetJointLinearSpeed();
            return 0;
        case 13: return prismatic ? prismatic->GetMotorForce(inverseStep) : 0;
        case 14: return prismatic ? prismatic->GetMaxMotorForce() : 0;
        case 15:
            if (kind == kJointDistance) return distance->GetLength() * toPixels;
            if (pulley) return pulley->GetLengthA() * toPixels;
            return 0;
        case 16: return pulley ? pulley->GetLengthB() * toPixels : 0;
        // Answered from the record, because the library holds only the derived stiffness and
        // damping.
        case 17: return HasSpring(kind) ? dampingRatio : 0;
        case 18: return HasSpring(kind) ? frequency : 0;
        case 19: return revolute ? revolute->GetLowerLimit() * 180.0f / kPhysicsPi : 0;
        case 20: return revolute ? revolute->GetUpperLimit() * 180.0f / kPhysicsPi : 0;
        case 21: return revolute && revolute->IsLimitEnabled() ? 1 : 0;
        case 22: return kind == kJointRope ? distance->GetMaxLength() * toPixels : 0;
        case 23: return friction ? friction->GetMaxTorque() : 0;
        case 24: return friction ? friction->GetMaxForce() : 0;
        default: return 0;
    }
}

// Changes one property by number. Numbers that can only be read, such as the anchors and reaction
// forces, fall through to the default and do nothing, as does a value the joint's kind lacks.
void CPhysicsJoint::SetValue(int32_t valueKind, float value) {
    if (!joint || !PhysicsWorld_IsLive(world)) return;
    auto* revolute = kind == kJointRevolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == kJointPrismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == kJointWheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* friction = kind == kJointFriction ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (valueKind) {
        case 7:
            if (revolute) revolute->SetMotorSpeed(value);
            if (prismatic) prismatic->SetMotorSpeed(value);
            if (wheel) wheel->SetMotorSpeed(value);
            break;
        case 10:
            if (revolute) revolute->SetMaxMotorTorque(value);
            if (wheel) wheel->SetMaxMotorTorque(value);
            break;
        case 14:
            if (prismatic) prismatic->SetMaxMotorForce(value);
            break;
        case 15:
            if (kind == kJointDistance) {
                static_cast<b2DistanceJoint*>(joint)->SetLength(value);
                // A rigid joint is held by equal minimum and maximum lengths, which SetLength
                // leaves alone, so they must be moved to the new length. With a spring the limits
                // are already wide open.
                if (frequency <= 0) ApplySpring(*this);
            }
            break;
        case 17:
        case 18:
            if (!HasSpring(kind)) break;
            (valueKind == 17 ? dampingRatio : frequency) = value;
            ApplySpring(*this);
            break;
        case 19:
        case 20:
            // The library keeps lower <= upper (it asserts otherwise).
            if (revolute) {
                // Degrees come in and radians go to the library. The new value is paired with the
                // limit not being set and the two are sorted, so they may swap roles: with limits
                // -45 and 45, setting the lower one to 60 gives 45 and 60.
                const float radians = value * kPhysicsPi / 180.0f;
                const float lower = valueKind == 19 ? radians : revolute->GetLowerLimit();
                const float upper = valueKind == 20 ? radians : revolute->GetUpperLimit();
                revolute->SetLimits(std::min(lower, upper), std::max(lower, upper));
            }
            break;
        case 21:
            if (revolute) revolute->EnableLimit(value > 0.5f);
            break;
        case 22:
            if (kind == kJointRope) static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
            break;
        case 23:
            if (friction) friction->SetMaxTorque(value);
            break;
        case 24:
            if (friction) friction->SetMaxForce(value);
            break;
        default: break;
    }
}

// Initialize takes the length from the distance between the anchors and sets both limits to it, so
// the joint starts rigid. At scale 0.1, anchors 50 pixels apart give 5 metres.
int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                    bool collide) {
    const float s = world->Scale();
    b2DistanceJointDef def;
    def.Initialize(a, b, s * anchorA, s * anchorB);
    def.collideConnected = collide;
    return Create(world, def, kJointDistance);
}

int32_t PhysicsJoint_CreateRope(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                float maxLength, bool collide) {
    const float s = world->Scale();
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    // Initialize is not used, as it would fix the length to the present distance between the
    // anchors. The local anchors it would have worked out are computed here.
    def.localAnchorA = a->GetLocalPoint(s * anchorA);
    def.localAnchorB = b->GetLocalPoint(s * anchorB);
    def.maxLength = maxLength * s;
    def.length = def.maxLength;
    // With a minimum of 0, a maximum above it and no stiffness, only the upper limit acts: the
    // bodies may come closer freely but not move further apart than the rope allows.
    def.minLength = 0;
    def.stiffness = 0;
    def.damping = 0;
    def.collideConnected = collide;
    return Create(world, def, kJointRope);
}

int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                    const PhysicsRevoluteSettings& settings) {
    b2RevoluteJointDef def;
    def.Initialize(a, b, world->Scale() * anchor);
    // Sorted because the library expects lower <= upper; the caller may give them either way
    // round.
    def.lowerAngle = std::min(settings.lower, settings.upper);
    def.upperAngle = std::max(settings.lower, settings.upper);
    def.enableLimit = settings.enableLimit;
    def.maxMotorTorque = settings.maxMotorTorque;
    def.motorSpeed = settings.motorSpeed;
    def.enableMotor = settings.enableMotor;
    def.collideConnected = settings.collide;
    return Create(world, def, kJointRevolute);
}

int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                     const PhysicsPrismaticSettings& settings) {
    const float s = world->Scale();
    b2PrismaticJointDef def;
    // The axis is a direction, so it is not scaled, unlike the anchor and the translations.
    def.Initialize(a, b, s * anchor, b2Vec2(settings.axisX, settings.axisY));
    // For example, 30 and -10 pixels at scale 0.1 become -1 and 3 metres.
    def.lowerTranslation = std::min(settings.lower, settings.upper) * s;
    def.upperTranslation = std::max(settings.lower, settings.upper) * s;
    def.enableLimit = settings.enableLimit;
    def.maxMotorForce = settings.maxMotorForce;
    def.motorSpeed = settings.motorSpeed;
    def.enableMotor = settings.enableMotor;
    def.collideConnected = settings.collide;
    return Create(world, def, kJointPrismatic);
}

int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 groundA, b2Vec2 groundB,
                                  b2Vec2 localA, b2Vec2 localB, float ratio, bool collide) {
    // The library divides by the ratio (and asserts on one that is not positive).
    if (!(ratio > b2_epsilon)) return -1;
    const float s = world->Scale();
    b2PulleyJointDef def;
    // The ground anchors are world positions in pixels, but the body anchors are local and already
    // in metres, so they go through each body's transform without scaling.
    def.Initialize(a, b, s * groundA, s * groundB, b2Mul(a->GetTransform(), localA), b2Mul(b->GetTransform(), localB),
                   ratio);
    def.collideConnected = collide;
    return Create(world, def, kJointPulley);
}

int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor,
                                 const PhysicsWheelSettings& settings) {
    b2WheelJointDef def;
    def.Initialize(a, b, world->Scale() * anchor, b2Vec2(settings.axisX, settings.axisY));
    def.enableMotor = settings.enableMotor;
    def.maxMotorTorque = settings.maxMotorTorque;
    def.motorSpeed = settings.motorSpeed;
    def.collideConnected = settings.collide;
    // The definition gets the derived numbers and the record the original ones; both are needed,
    // or the joint's behaviour and the values read back would disagree.
    b2LinearStiffness(def.stiffness, def.damping, settings.frequency, settings.dampingRatio, a, b);
    return Create(world, def, kJointWheel, settings.frequency, settings.dampingRatio);
}

int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor, float referenceDegrees,
                                float frequency, float dampingRatio, bool collide) {
    b2WeldJointDef def;
    def.Initialize(a, b, world->Scale() * anchor);
    // Must follow Initialize, which stores the bodies' present angle difference in the same field.
    // The sign is flipped: 90 degrees becomes -pi/2.
    def.referenceAngle = referenceDegrees * -kPhysicsPi / 180.0f;
    def.collideConnected = collide;
    b2AngularStiffness(def.stiffness, def.damping, frequency, dampingRatio, a, b);
    return Create(world, def, kJointWeld, frequency, dampingRatio);
}

// Only the anchor is scaled; the force and torque limits reach the library as given.
int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* world, b2Body* a, b2Body* b, b2Vec2 anchor, float maxForce,
                                    float maxTorque, bool collide) {
    b2FrictionJointDef def;
    def.Initialize(a, b, world->Scale() * anchor);
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return Create(world, def, kJointFriction);
}

int32_t PhysicsJoint_CreateGear(CPhysicsWorld* world, b2Body* a, b2Body* b, CPhysicsJoint* first, CPhysicsJoint* second,
                                float ratio) {
    // Accepts a joint only if it exists, belongs to this same world and is revolute or prismatic,
    // the two types the library can gear together. Anything else yields -1 before the library sees
    // it.
    auto coupled = [world](const CPhysicsJoint* j) {
        return j && j->joint && j->world == world && (j->kind == kJointRevolute || j->kind == kJointPrismatic);
    };
    if (!coupled(first) || !coupled(second)) return -1;
    b2GearJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.joint1 = first->joint;
    def.joint2 = second->joint;
    def.ratio = ratio;
    def.collideConnected = false;
    return Create(world, def, kJointGear);
}
