// Cost of a physics room's frame: 1,000 and 10,000 dynamic boxes and circles falling into a static
// bowl, every object a collision pair of the bowl, stepped through the world's update at 60 frames
// a second with 8 iterations (pre-step, step, copy-back, contact recording and collision events).
// Beside it a plain library loop steps an identical world and reads every body's position and
// angle into an array; the two take turns frame by frame. Prints the CPU milliseconds a frame of
// both (lower quartiles of 300 frames after 60 to settle) and their ratio; the target is 1.2 or less.
//
// `bench_physics particles`: 2,000 and 10,000 water particles in a static box with one dynamic body
// dropped in, 600 steps at 60 a second; prints the CPU milliseconds of the particle pass alone per
// step (lower quartile). The target is under 8 ms for 10,000, half a 60 Hz frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "Files/Code/GameLink.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "bench/support/Usage.h"

namespace {

constexpr float kScale = 0.1f;
constexpr int kIterations = 8;
constexpr int kSettle = 60;
int g_measured = 300;  // frames measured after settling

long g_events = 0;
void CountEvent(CInstance*, CInstance*) { ++g_events; }

// The scene in pixels: a bowl of three walls and the falling shapes above it.
struct Shape {
    float x, y;
    bool circle;
};
struct Scene {
    float width, bottom;
    std::vector<Shape> shapes;
};

Scene MakeScene(int count) {
    Scene scene;
    const int columns = count >= 10000 ? 200 : 60;
    scene.width = columns * 24.0f + 40;
    scene.bottom = 400;
    std::mt19937 random(count);
    std::uniform_real_distribution<float> jitter(-2, 2);
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        scene.shapes.push_back({30 + column * 24.0f + jitter(random), scene.bottom - 40 - row * 24.0f, i % 2 == 1});
    }
    return scene;
}

double Millis(std::clock_t from, std::clock_t to) { return 1000.0 * double(to - from) / CLOCKS_PER_SEC; }

double LowerQuartile(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 4];
}

// The bowl's walls as boxes: (centre x, centre y, half width, half height), pixels.
std::vector<std::array<float, 4>> Walls(const Scene& s) {
    return {{s.width / 2, s.bottom + 10, s.width / 2, 10},
            {-10, s.bottom - 2000, 10, 2000},
            {s.width + 10, s.bottom - 2000, 10, 2000}};
}

// The room world's side: objects, instances with bodies, and the world's whole update a frame.
class RunnerScene {
public:
    explicit RunnerScene(const Scene& scene) {
        g_CurrentRoomInstances = &m_room;
        CObject* bowl = new CObject(0, "bowl", -1);
        Object_Insert(bowl);
        CObject* box = new CObject(1, "box", -1);
        Object_Insert(box);
        CObject* ball = new CObject(2, "ball", -1);
        Object_Insert(ball);
        // Every object a collision pair of the bowl, and the shapes of each other, so that the same
        // contacts are solved as in the plain loop.
        for (int32_t other : {0, 1, 2}) box->AddEvent(EVENT_COLLISION, other, 0);
        for (int32_t other : {0, 2}) ball->AddEvent(EVENT_COLLISION, other, 0);
        Object_LinkParents();
        Object_RebuildEventLists();

        m_world = new CPhysicsWorld(kScale, 60);
        m_world->SetIterations(kIterations);
        int32_t id = 100001;
        auto place = [&](int32_t object, float x, float y) {
            auto* instance = new CInstance(x, y, id++, object, true);
            Instance_AddToIdMap(instance);
            InstanceList_AddByDepth(&m_room.active, instance);
            return instance;
        };
        for (const auto& w : Walls(scene)) {
            CPhysicsFixture* f = PhysicsFixture_Create();
            f->SetBoxShape(w[2] * kScale, w[3] * kScale);
            m_world->CreateBody(f, place(0, w[0], w[1]), 0, 0);
            PhysicsFixture_Delete(f->id);
        }
        CPhysicsFixture* boxFixture = PhysicsFixture_Create();
        boxFixture->SetBoxShape(10 * kScale, 10 * kScale);
        boxFixture->density = 1;
        CPhysicsFixture* ballFixture = PhysicsFixture_Create();
        ballFixture->SetCircleShape(10 * kScale);
        ballFixture->density = 1;
        for (const Shape& s : scene.shapes) {
            m_world->CreateBody(s.circle ? ballFixture : boxFixture, place(s.circle ? 2 : 1, s.x, s.y), 0, 0);
        }
    }
    ~RunnerScene() {
        delete m_world;
        Instance_DeleteAll();
        Object_FreeEventLists();
        Object_FreeAll();
        PhysicsFixture_DeleteAll(false);
        g_CurrentRoomInstances = nullptr;
    }
    RunnerScene(const RunnerScene&) = delete;
    RunnerScene& operator=(const RunnerScene&) = delete;

    double Frame() {
        const std::clock_t start = std::clock();
        m_world->Update(60, false);
        return Millis(start, std::clock());
    }

private:
    RoomInstanceLists m_room;
    CPhysicsWorld* m_world = nullptr;
};

// The plain library loop: the same world stepped, every body's position and angle read.
class PlainScene {
public:
    explicit PlainScene(const Scene& scene) : m_world(b2Vec2(0, 10)) {
        for (const auto& w : Walls(scene)) {
            b2BodyDef def;
            def.position.Set(w[0] * kScale, w[1] * kScale);
            b2PolygonShape shape;
            shape.SetAsBox(w[2] * kScale, w[3] * kScale);
            m_world.CreateBody(&def)->CreateFixture(&shape, 0);
        }
        b2PolygonShape box;
        box.SetAsBox(10 * kScale, 10 * kScale);
        b2CircleShape ball;
        ball.m_radius = 10 * kScale;
        for (const Shape& s : scene.shapes) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(s.x * kScale, s.y * kScale);
            def.linearDamping = 0;
            b2Body* body = m_world.CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = s.circle ? static_cast<b2Shape*>(&ball) : &box;
            fixture.density = 1;
            body->CreateFixture(&fixture);
            m_bodies.push_back(body);
        }
        m_state.resize(m_bodies.size() * 3);
    }

    double Frame() {
        const std::clock_t start = std::clock();
        m_world.Step(1.0f / 60, kIterations, kIterations);
        m_world.ClearForces();
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            m_state[i * 3] = m_bodies[i]->GetPosition().x;
            m_state[i * 3 + 1] = m_bodies[i]->GetPosition().y;
            m_state[i * 3 + 2] = m_bodies[i]->GetAngle();
        }
        return Millis(start, std::clock());
    }

private:
    b2World m_world;
    std::vector<b2Body*> m_bodies;
    std::vector<float> m_state;
};

// The two take turns frame by frame, so that a change in the machine's load weighs on both alike.
void RunBoth(const Scene& scene, double* runner, double* plain) {
    RunnerScene runnerScene(scene);
    PlainScene plainScene(scene);
    std::vector<double> runnerSamples, plainSamples;
    for (int frame = 0; frame < kSettle + g_measured; ++frame) {
        const double r = runnerScene.Frame();
        const double p = plainScene.Frame();
        if (frame < kSettle) continue;
        runnerSamples.push_back(r);
        plainSamples.push_back(p);
    }
    *runner = LowerQuartile(runnerSamples);
    *plain = LowerQuartile(plainSamples);
}

}  // namespace

double RunParticles(int count) {
    b2World world(b2Vec2(0, 10));
    // A box 60 m wide and 40 m high of static walls 1 m thick.
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    const float walls[][4] = {{30, 40.5f, 31, 0.5f}, {-0.5f, 20, 0.5f, 21}, {60.5f, 20, 0.5f, 21}};
    for (const auto& w : walls) {
        b2PolygonShape box;
        box.SetAsBox(w[2], w[3], b2Vec2(w[0], w[1]), 0);
        ground->CreateFixture(&box, 0);
    }
    ParticleWorld particles(&world);
    particles.SetRadius(0.15f);
    const int columns = static_cast<int>(std::sqrt(count * 3.0));
    for (int i = 0; i < count; ++i) {
        ParticleDef def;
        def.position.Set(1 + 0.225f * static_cast<float>(i % columns),
                         39.5f - 0.225f * static_cast<float>(i / columns));
        particles.CreateParticle(def);
    }
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(30, 5);
    b2CircleShape circle;
    circle.m_radius = 2;
    world.CreateBody(&ballDef)->CreateFixture(&circle, 1);
    std::vector<double> samples;
    const float dt = 1.0f / 60.0f;
    for (int step = 0; step < 600; ++step) {
        world.Step(dt, 8, 3);
        const std::clock_t from = std::clock();
        particles.Step(dt);
        samples.push_back(Millis(from, std::clock()));
    }
    return LowerQuartile(samples);
}

int RunParticleBench() {
    std::printf("%10s %14s %8s\n", "particles", "ms/step", "target");
    for (int count : {2000, 10000}) {
        const double ms = RunParticles(count);
        std::printf("%10d %14.3f %8s\n", count, ms, count < 10000 ? "-" : (ms < 8.0 ? "met" : "missed"));
    }
    return 0;
}

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_physics [BODIES [FRAMES] | particles]")) return 0;
    if (argc > 1 && std::strcmp(argv[1], "particles") == 0) return RunParticleBench();
    static CompiledFunction functions[] = {CompiledFunction_Code("zsl_Bench_Physics", CountEvent)};
    static CompiledGameLink link{};
    link.functionCount = 1;
    link.functions = functions;
    g_GameLink = &link;
    EventDispatch_Init();
    Object_Init();
    Physics_InstallServices();
    // `bench_physics BODIES FRAMES` measures one size over fewer frames, short enough for a profiler.
    std::vector<int> sizes = {1000, 10000};
    if (argc > 1) sizes = {std::max(1, std::atoi(argv[1]))};
    if (argc > 2) g_measured = std::max(1, std::atoi(argv[2]));
    std::printf("%8s %18s %18s %8s %8s\n", "bodies", "runner ms/frame", "plain ms/frame", "ratio", "target");
    for (int count : sizes) {
        const Scene scene = MakeScene(count);
        double runner = 0, plain = 0;
        RunBoth(scene, &runner, &plain);
        const double ratio = runner / plain;
        std::printf("%8d %18.3f %18.3f %8.2f %8s\n", count, runner, plain, ratio, ratio <= 1.2 ? "met" : "missed");
    }
    std::printf("collision events run: %ld\n", g_events);
    return 0;
}
