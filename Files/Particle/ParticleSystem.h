#pragma once
// Particle systems: containers of live particles and their emitters, drawn at a depth (older
// engine model) or as an element of a room layer (newer model). Systems are addressed by their
// index in the system table; a destroyed slot is empty and the next new system takes it again.
// Emitters are regions of a system that burst or stream particles of a type. Operations on a
// missing system, type or emitter do nothing (queries give 0, false or -1); the few that print a
// console line say so.

#include <cstdint>
#include <string>
#include <vector>

struct Particle {
    bool alive = false;
    // Born from its own type's death spawn during the life stage: that stage leaves it alone, so
    // a type that spawns itself on death cannot keep the stage going for ever.
    bool bornThisStage = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0, y = 0;
    float speed = 0;
    float direction = 0;  // degrees, counter-clockwise from the positive x axis (y grows downward)
    float angle = 0;      // drawing angle, degrees
    uint32_t colour = 0;  // 0xBBGGRR
    float alpha = 0;
    float size = 0;
    int32_t spriteStart = 0;
    int32_t wiggleOffset = 0;
};

enum EmitterDistribution : int32_t { PS_DISTR_LINEAR = 0, PS_DISTR_GAUSSIAN = 1, PS_DISTR_INVGAUSSIAN = 2 };
enum EmitterShape : int32_t { PS_SHAPE_RECTANGLE = 0, PS_SHAPE_ELLIPSE = 1, PS_SHAPE_DIAMOND = 2, PS_SHAPE_LINE = 3 };

struct ParticleEmitter {
    bool exists = false;
    int32_t streamNumber = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = PS_DISTR_LINEAR;
    int32_t shape = PS_SHAPE_RECTANGLE;
    int32_t streamType = 0;
};

struct ParticleSystem {
    std::vector<Particle> particles;  // the live ones first; count of them below
    int32_t count = 0;
    std::vector<ParticleEmitter> emitters;
    bool drawOldToNew = true;
    float depth = 0;
    float x = 0, y = 0;  // added to every particle's position when drawn
    bool automaticUpdate = true;
    bool automaticDraw = true;
    int32_t layerElement = -1;  // newer model: the id of its layer element
    bool destroyAtRoomEnd = false;
};

// ---- systems ---------------------------------------------------------------------------------

// Newer model: layer -1 puts the system on an automatic layer of depth 0 in the current room, else
// on that layer of the layer target room (-1 when the layer is missing). persistent: the system
// outlives room ends. Returns the index.
int32_t ParticleSystem_Create(int32_t layer, bool persistent);
ParticleSystem* ParticleSystem_Get(int32_t s);
bool ParticleSystem_Exists(int32_t s);
// Frees particles and emitters and puts the settings back; the system leaves its layer.
void ParticleSystem_Clear(int32_t s);
void ParticleSystem_Destroy(int32_t s);
void ParticleSystem_DestroyAll();
int32_t ParticleSystem_Count();

void ParticleSystem_SetDrawOrder(int32_t s, bool oldToNew);
void ParticleSystem_SetPosition(int32_t s, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t s, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t s, bool on);
// Stores the depth; the system moves to a layer of that depth when the frame drains the queue.
void ParticleSystem_SetDepth(int32_t s, float depth);
// Moves the system's layer element to a layer at the system's depth (made when none exists).
void ParticleSystem_ApplyDepth(int32_t s);
// Drains the queue of systems whose depth changed.
void ParticleSystem_ApplyQueuedDepths();
int32_t ParticleSystem_GetLayer(int32_t s);
void ParticleSystem_SetLayer(int32_t s, int32_t layer);
void ParticleSystem_ClearParticles(int32_t s);
int32_t ParticleSystem_CountParticles(int32_t s);

// Newer model room changes: at room end every system leaves its layer and a room-only system is
// destroyed; at room start the others come back on a layer of the name they had, or at their depth.
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();

// ---- emitters --------------------------------------------------------------------------------

int32_t ParticleEmitter_Create(int32_t s);
// Null for a missing system, or a slot past the emitter count or not in use.
ParticleEmitter* ParticleEmitter_Get(int32_t s, int32_t e);
bool ParticleEmitter_Exists(int32_t s, int32_t e);
void ParticleEmitter_Clear(int32_t s, int32_t e);
void ParticleEmitter_Destroy(int32_t s, int32_t e);
void ParticleEmitter_DestroyAll(int32_t s);
void ParticleEmitter_SetRegion(int32_t s, int32_t e, float xmin, float xmax, float ymin, float ymax, int32_t shape,
                               int32_t distribution);
// For any emitter slot below the count, in use or not; prints a line for a missing system or slot.
void ParticleEmitter_SetStream(int32_t s, int32_t e, int32_t type, int32_t number);
// number < 0: one particle with a chance of 1 in |number|.
void ParticleEmitter_Burst(int32_t s, int32_t e, int32_t type, int32_t number);

// ---- particles -------------------------------------------------------------------------------

// The most live particles one system holds (about 56 MB of them). A script's call that would pass it
// creates nothing and prints a line; spawns of dying or stepping particles past it are left out.
constexpr int32_t kParticleSystemMaxParticles = 1000000;

// n particles of type t at (x, y); prints a line and creates nothing for a missing system or type,
// or when n would take the system past its limit.
void ParticleSystem_CreateParticles(int32_t s, float x, float y, int32_t t, int32_t n);
void ParticleSystem_CreateParticlesColour(int32_t s, float x, float y, int32_t t, uint32_t colour, int32_t n);
// A value in [min, max): linear, gaussian (gathered in the middle) or inverse gaussian (at both ends).
float Particle_RandomDistributed(float min, float max, int32_t distribution);

// One step of a system: life (ageing, deaths and spawns), motion, look, then the streams.
void ParticleSystem_Update(int32_t s);
// Every system whose automatic update is on, in index order (once a frame).
void ParticleSystem_UpdateAll();
