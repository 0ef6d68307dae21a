#pragma once
// For tests of a chunk's loader: builds a data file from chunk descriptions (the game-data tool's
// JSON) and runs the chunk pass over it with the tested chunk's receiver registered.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Run/GameFileChunks.h"
#include "Files/Run/GameFileReader.h"
#include "tools/gamedata/GameData.h"

class ChunkFileLoader {
public:
    // The block views the built bytes, so they live as long as this loader.
    bool Load(const std::string& chunks, void (*registerChunk)()) {
        std::string error;
        if (!GameData_Build(R"({"chunks": [)" + chunks + "]}", m_file, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        m_block = GameFileBlock::View(m_file.data(), m_file.size());
        registerChunk();
        return GameFile_ProcessChunks(m_block, GameFile_ScanInfo(m_block));
    }
    // The same with the chunk receivers of an area's module record.
    bool Load(const std::string& chunks, const AreaModule& module) {
        std::string error;
        if (!GameData_Build(R"({"chunks": [)" + chunks + "]}", m_file, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        m_block = GameFileBlock::View(m_file.data(), m_file.size());
        GameFile_InstallChunks(module.chunks);
        return GameFile_ProcessChunks(m_block, GameFile_ScanInfo(m_block));
    }

private:
    std::vector<uint8_t> m_file;
    GameFileBlock m_block;
};
