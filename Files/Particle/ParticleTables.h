#pragma once
// The particle area's module state: the type and system tables, the queue of systems whose depth
// changed, and the layer names remembered between a room's end and the next room's start.

#include <memory>
#include <string>
#include <vector>

#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"

struct ParticleTableState {
    std::vector<std::unique_ptr<ParticleType>> types;
    std::vector<std::unique_ptr<ParticleSystem>> systems;
    std::vector<int32_t> depthQueue;          // each system at most once
    std::vector<std::string> roomLayerNames;  // per system slot; empty: none
};
ParticleTableState& ParticleTables();
