// The hook and service tables hold only calls up the floors: every entry that an area's hook rows
// name (AREA_HOOK in its module) is filled by that area and must have a reader that could not call
// the filling area directly, because the filler stands on a higher floor or, on the reader's own
// floor, uses the reader (scripts/floors.txt). Where every reader could call the filler, the entry
// is a direct call in disguise. The readers are found in the runner's sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace hooks {

// A source that only tests build: their hooks and reads are no part of the runner.
bool IsTestSource(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    return endsWith("_test.cpp") || endsWith("Testing.h") || endsWith("TestWorld.h") ||
           path.find("/testing/") != std::string::npos || path.rfind("tests/", 0) == 0;
}

// The area of a runner source, as the layer rule names it: Files/<Area>/..., every binding file
// (Files/Function, Function_*) is Bindings, and a top-level folder is its own area.
std::string AreaOf(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    if (parts.size() >= 3 && parts[0] == "Files") {
        if (parts[1] == "Function" || parts.back().rfind("Function_", 0) == 0) return "Bindings";
        return parts[1];
    }
    return parts.empty() ? std::string() : parts[0];
}

// The floors table: each area's floor (its rank, lowest first) and the areas of its floor it uses.
class Floors {
public:
    static Floors Parse(const std::string& text) {
        Floors floors;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);) {
            line = line.substr(0, line.find('#'));
            std::stringstream words(line);
            std::string first;
            if (!(words >> first)) continue;
            if (first == "floor") {
                std::string name;
                words >> name;
                floors.m_names.push_back(name);
                continue;
            }
            if (floors.m_names.empty() || first.back() != ':') continue;
            const std::string area = first.substr(0, first.size() - 1);
            floors.m_floor[area] = static_cast<int>(floors.m_names.size()) - 1;
            for (std::string used; words >> used;) floors.m_uses[area].insert(used);
        }
        return floors;
    }
    bool Empty() const { return m_floor.empty(); }
    bool Known(const std::string& area) const { return m_floor.count(area) != 0; }
    std::string FloorOf(const std::string& area) const {
        const auto at = m_floor.find(area);
        return at == m_floor.end() ? "no floor" : m_names[static_cast<size_t>(at->second)];
    }
    // Whether the reader may call into the filler: its own area, a lower floor, or an area of its
    // floor that it uses or could use without closing a cycle (the filler does not reach it).
    bool MayCall(const std::string& reader, const std::string& filler) const {
        if (reader == filler) return true;
        const int readerFloor = m_floor.at(reader), fillerFloor = m_floor.at(filler);
        if (fillerFloor != readerFloor) return fillerFloor < readerFloor;
        return !Reaches(filler, reader);
    }

private:
    bool Reaches(const std::string& from, const std::string& to) const {
        std::set<std::string> seen;
        std::vector<std::string> open = {from};
        while (!open.empty()) {
            const std::string area = open.back();
            open.pop_back();
            const auto uses = m_uses.find(area);
            if (uses == m_uses.end()) continue;
            for (const std::string& used : uses->second) {
                if (used == to) return true;
                if (seen.insert(used).second) open.push_back(used);
            }
        }
        return false;
    }

    std::vector<std::string> m_names;
    std::map<std::string, int> m_floor;
    std::map<std::string, std::set<std::string>> m_uses;
};

// One entry of an area's hook rows: who fills it, which areas read it, and whether some reader
// could not call the filler directly.
struct Entry {
    std::string name;    // g_Table.member, or a single pointer g_Hook
    std::string filler;  // the area whose module names it
    std::set<std::string> readers;
    bool upward = false;
};

std::string WithoutComments(const std::string& text) {
    static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(text, comments, " ");
}

// Whether a source reads the entry: names it other than to fill it (an assignment, a designated
// initialiser), to declare or define it, or in a hook row or a reset. A source that names the
// table also reads a member through a reference to it (h.member, Table::member).
bool Reads(const std::string& text, const std::string& name) {
    const size_t dot = name.find('.');
    const std::string table = name.substr(0, dot);
    if (text.find(table) == std::string::npos) return false;
    std::vector<std::string> patterns;
    if (dot == std::string::npos) {
        patterns.push_back("\\b" + table + "\\b");
    } else {
        const std::string member = name.substr(dot + 1);
        patterns.push_back("\\b" + table + "\\s*\\.\\s*" + member + "\\b");
        patterns.push_back("(\\.|->|::)\\s*" + member + "\\b");
    }
    static const std::regex filled(R"(^\s*(=[^=]|;|\)\s*\())");
    static const std::regex named(R"((AREA_HOOK|RESTORE_START_UP)\(\s*(\w+\s*)?$|\(\s*\*\s*$|\bextern\b[^;]*$)");
    for (const std::string& pattern : patterns) {
        const std::regex use(pattern);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), use); it != std::sregex_iterator(); ++it) {
            const size_t end = static_cast<size_t>(it->position() + it->length());
            const size_t lineStart = text.rfind('\n', static_cast<size_t>(it->position()));
            const std::string before =
                text.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                            static_cast<size_t>(it->position()) - (lineStart == std::string::npos ? 0 : lineStart + 1));
            if (std::regex_search(text.substr(end, 64), filled)) continue;
            if (std::regex_search(before, named)) continue;
            return true;
        }
    }
    return false;
}

// Every entry of the sources' hook rows, with its filler and readers.
std::vector<Entry> Classify(const std::map<std::string, std::string>& sources, const Floors& floors) {
    std::map<std::string, std::string> plain;
    for (const auto& [path, text] : sources) plain[path] = WithoutComments(text);
    static const std::regex row(R"(AREA_HOOK\(\s*([A-Za-z_][\w.]*)\s*\))");
    std::vector<Entry> entries;
    for (const auto& [path, text] : plain) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
            // The macro's own definition names no entry.
            const size_t lineStart = text.rfind('\n', static_cast<size_t>(it->position()));
            const size_t first = text.find_first_not_of(" \t", lineStart == std::string::npos ? 0 : lineStart + 1);
            if (first != std::string::npos && text[first] == '#') continue;
            entries.push_back(Entry{(*it)[1].str(), AreaOf(path), {}, false});
        }
    }
    for (Entry& entry : entries) {
        for (const auto& [path, text] : plain) {
            if (Reads(text, entry.name)) entry.readers.insert(AreaOf(path));
        }
        for (const std::string& reader : entry.readers) {
            if (floors.Known(reader) && floors.Known(entry.filler) && !floors.MayCall(reader, entry.filler))
                entry.upward = true;
        }
    }
    return entries;
}

}  // namespace hooks

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The runner's sources (tests and test helpers left out), by their path from the source root.
std::map<std::string, std::string> RunnerSources(const fs::path& root) {
    std::map<std::string, std::string> sources;
    for (const char* top : {"Platform", "Files"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            const std::string path = fs::relative(entry.path(), root).generic_string();
            if (!hooks::IsTestSource(path)) sources[path] = ReadFile(entry.path());
        }
    }
    return sources;
}

// The entries that a lower floor (or an area that its filler uses) calls up, with their filler.
const std::map<std::string, std::string> kUpward = {
    {"RoomViews_Current", "Room"},
    {"g_CameraServices.createScriptInstance", "Room"},
    {"g_CameraServices.destroyScriptInstance", "Room"},
    {"g_CameraServices.followTargetPosition", "Room"},
    {"g_CameraServices.getEventObject", "Room"},
    {"g_CameraServices.runScript", "Room"},
    {"g_CameraServices.setEventObject", "Room"},
    {"g_CurrentRoomServices.index", "Run"},
    {"g_CurrentRoomServices.physicsWorld", "Run"},
    {"g_CurrentRoomServices.setSpeed", "Run"},
    {"g_CurrentRoomServices.speed", "Run"},
    {"g_D3DDisplayServices.releaseVertexBuffersGPU", "Graphics"},
    {"g_D3DDisplayServices.setScreenSize", "Graphics"},
    {"g_D3DMessageBox", "Dialog"},
    {"g_D3DWaitForVBlank", "Graphics"},
    {"g_DebugAudioEmitterCount", "Sound"},
    {"g_DrawServices.setDrawInstance", "Sprite"},
    {"g_DrawServices.setFont", "Font"},
    {"g_DrawServices.setHAlign", "Font"},
    {"g_DrawServices.spriteDraw", "Sprite"},
    {"g_DrawServices.spriteDrawPart", "Sprite"},
    {"g_DrawServices.spriteDrawSimple", "Sprite"},
    {"g_DrawServices.spriteExists", "Sprite"},
    {"g_ErrorHooks.clearInput", "IO"},
    {"g_ErrorHooks.debuggerConnected", "Debug"},
    {"g_ErrorHooks.debuggerWaitWhilePaused", "Debug"},
    {"g_ErrorHooks.endGame", "Run"},
    {"g_ErrorHooks.interpreterFrame", "Interpreter"},
    {"g_ErrorHooks.isLaunchedGame", "Runner"},
    {"g_ErrorHooks.objectName", "Object"},
    {"g_ErrorHooks.requestQuit", "Runner"},
    {"g_ErrorHooks.roomName", "Room"},
    {"g_ErrorHooks.showErrorForm", "Debug"},
    {"g_ErrorHooks.timelineName", "timeline"},
    {"g_GameRestartSettings.debugMessage", "Debug"},
    {"g_ImageResolveSavePath", "Sprite"},
    {"g_InputServices.pumpMessages", "Runner"},
    {"g_InputServices.windowToGui", "Room"},
    {"g_InstanceHooks.collisionTreeMarkMoved", "Collision"},
    {"g_InstanceHooks.collisionTreeRemove", "Collision"},
    {"g_InstanceHooks.computeBoundingBox", "Collision"},
    {"g_InstanceHooks.copySkeleton", "Sprite"},
    {"g_InstanceHooks.createPhysicsBody", "Physics"},
    {"g_InstanceHooks.createSkeleton", "Sprite"},
    {"g_InstanceHooks.currentPhysicsRoom", "Physics"},
    {"g_InstanceHooks.destroyPhysics", "Physics"},
    {"g_InstanceHooks.freeSkeleton", "Sprite"},
    {"g_InstanceHooks.scaleSkeletonFrame", "Sprite"},
    {"g_InstanceHooks.skeletonAnimationFrames", "Sprite"},
    {"g_InstanceHooks.spriteFrameCount", "Run"},
    {"g_InstanceHooks.spriteIsSkeleton", "Sprite"},
    {"g_MappingRoomHook", "Room"},
    {"g_ParticleDraw.drawAtDepth", "Particle"},
    {"g_ParticleDraw.drawSystem", "Particle"},
    {"g_ParticleDraw.maxDepth", "Particle"},
    {"g_ParticleDraw.nextDepth", "Particle"},
    {"g_ParticleDraw.systemCount", "Particle"},
    {"g_PhysicsVariableHost.get", "Physics"},
    {"g_PhysicsVariableHost.set", "Physics"},
    {"g_PresentWindowServices.bringToFront", "Graphics"},
    {"g_PresentWindowServices.displayChangePending", "Graphics"},
    {"g_PresentWindowServices.pumpMessages", "Graphics"},
    {"g_ProfilerMarkers.pop", "Debug"},
    {"g_ProfilerMarkers.push", "Debug"},
    {"g_RoomAfterCreationCode", "Run"},
    {"g_RoomDrawServices.debugOverlay", "Sound"},
    {"g_RoomParticleHooks.flushDepths", "Particle"},
    {"g_RoomParticleHooks.roomEnd", "Particle"},
    {"g_RoomParticleHooks.roomStart", "Particle"},
    {"g_RoomServices.clearAllObjectsInserted", "Run"},
    {"g_RoomServices.collisionTreeAdd", "Run"},
    {"g_RoomServices.collisionTreeDelete", "Run"},
    {"g_RoomServices.collisionTreeInUse", "Run"},
    {"g_RoomServices.collisionTreeRebuild", "Run"},
    {"g_RoomServices.copyPhysicsWorld", "Physics"},
    {"g_RoomServices.createPhysicsWorld", "Physics"},
    {"g_RoomServices.destroyPhysicsWorld", "Physics"},
    {"g_RoomServices.framesPerSecond", "Run"},
    {"g_RoomServices.gameSpeed", "Run"},
    {"g_RoomServices.spriteFrameCount", "Run"},
    {"g_RunHooks.registerBuiltins", "Runner"},
    {"g_RunningCodeName", "Interpreter"},
    {"g_RuntimeHooks.callFunction", "javascript"},
    {"g_RuntimeHooks.callGetter", "javascript"},
    {"g_RuntimeHooks.callMethod", "javascript"},
    {"g_RuntimeHooks.callSetter", "javascript"},
    {"g_RuntimeHooks.createAccessor", "javascript"},
    {"g_RuntimeHooks.executeBytecode", "Interpreter"},
    {"g_RuntimeHooks.executeCode", "Interpreter"},
    {"g_RuntimeHooks.findDispose", "javascript"},
    {"g_RuntimeHooks.findExceptionHandler", "Interpreter"},
    {"g_RuntimeHooks.initJsonObject", "DataStructures"},
    {"g_RuntimeHooks.objectToStringText", "javascript"},
    {"g_RuntimeHooks.toNumber", "javascript"},
    {"g_RuntimeHooks.visitDataStructureObjects", "DataStructures"},
    {"g_RuntimeHooks.visitRoomInstances", "Object"},
    {"g_SpriteHost.httpGet", "Networking"},
    {"g_SpriteHost.httpReportErrors", "Networking"},
    {"g_SurfaceRoomServices.restoreGUIProjection", "Room"},
    {"g_SurfaceRoomServices.setupCameraView", "Room"},
    {"g_SurfaceRoomServices.setupDefaultCameraView", "Room"},
    {"g_TextureDeviceUpload", "Graphics"},
    {"g_TextureGroupOf", "Graphics"},
    {"g_TextureGroupSkeletonAtlas", "Sprite"},
    {"g_VirtualKeyDrawHook", "Debug"},
    {"g_VirtualKeyGuiSizeHook", "Room"},
    {"g_WindowDeviceChangeHook", "IO"},
    {"g_WindowDialogMessageHook", "Dialog"},
    {"g_WindowInput.character", "IO"},
    {"g_WindowInput.clearKeyboard", "IO"},
    {"g_WindowInput.clearMouseDevice", "IO"},
    {"g_WindowInput.keyDown", "IO"},
    {"g_WindowInput.keyUp", "IO"},
    {"g_WindowInput.mouseDown", "IO"},
    {"g_WindowInput.mouseMove", "IO"},
    {"g_WindowInput.mouseUp", "IO"},
    {"g_WindowInput.wheelDown", "IO"},
    {"g_WindowInput.wheelUp", "IO"},
    {"g_WindowLaunchedGameCloseHook", "Run"},
    {"g_WindowPauseRequestHook", "OS"},
};

std::string Describe(const hooks::Entry& entry, const hooks::Floors& floors) {
    std::string text = entry.name + ": filled by " + entry.filler + " (" + floors.FloorOf(entry.filler) + "), read by";
    if (entry.readers.empty()) text += " no area";
    for (const std::string& reader : entry.readers) text += " " + reader + " (" + floors.FloorOf(reader) + ")";
    return text;
}

// Every entry of the areas' hook rows is an upward call on the list with its filler: an entry whose
// every reader may call its filler is a direct call in disguise.
TEST(HookFloors, EveryHookEntryIsACallUpTheFloorsByItsOwner) {
    const fs::path root = RUNNER_SOURCE_DIR;
    const hooks::Floors floors = hooks::Floors::Parse(ReadFile(root / "scripts/floors.txt"));
    ASSERT_FALSE(floors.Empty());
    const std::vector<hooks::Entry> entries = hooks::Classify(RunnerSources(root), floors);
    ASSERT_FALSE(entries.empty());
    std::set<std::string> seen;
    for (const hooks::Entry& entry : entries) {
        seen.insert(entry.name);
        const auto listed = kUpward.find(entry.name);
        if (entry.upward) {
            ASSERT_NE(listed, kUpward.end()) << Describe(entry, floors) << ": list it with its filler";
            EXPECT_EQ(listed->second, entry.filler) << Describe(entry, floors);
        } else {
            ADD_FAILURE() << Describe(entry, floors) << ": every reader may call the filler, so call it directly";
        }
    }
    for (const auto& [name, filler] : kUpward) EXPECT_TRUE(seen.count(name)) << name << " is in no area's hook rows";
}

// The classification on a small tree: an entry filled above its reader is a call up, one filled
// beside or below every reader is not, an area of the reader's floor that uses the reader fills
// upward, and reads through a reference to the table count.
TEST(HookFloors, AnEntryIsUpwardOnlyWhereSomeReaderCouldNotCallItsFiller) {
    const hooks::Floors floors = hooks::Floors::Parse(
        "floor low\nBase:\nMaths: Base\n"
        "floor high\nRoom:\nParticle: Room\nSound:\nRun: Room\n");
    const std::map<std::string, std::string> sources = {
        {"Files/Base/Hooks.h",
         "struct Hooks { void (*tick)(); void (*draw)(); void (*mix)(); void (*free)(); };\n"
         "extern Hooks g_Hooks;\nextern int (*g_Count)();\n"},
        {"Files/Base/Loop.cpp", "void Loop() { if (g_Hooks.tick) g_Hooks.tick(); } // g_Hooks.draw()\n"},
        {"Files/Maths/Free.cpp", "void FreeAll() { Hooks& h = g_Hooks; h.free(); }\n"},
        {"Files/Room/Room.h", "extern void (*g_RoomParticles)();\n"},
        {"Files/Room/Room.cpp",
         "void (*g_RoomParticles)() = nullptr;\nvoid Draw() { if (g_RoomParticles) g_RoomParticles(); }\n"},
        {"Files/Run/Frame.cpp", "void Frame() { g_Hooks.draw(); g_Hooks.mix(); if (g_Count) g_Count(); }\n"},
        {"Files/Run/Run_Module.cpp",
         "const HookSlot kHooks[] = {AREA_HOOK(g_Hooks.tick), AREA_HOOK(g_Hooks.draw)};\n"
         "void Install() { g_Hooks.tick = Tick; g_Hooks.draw = Draw; }\n"},
        {"Files/Sound/Sound_Module.cpp",
         "const HookSlot kHooks[] = {AREA_HOOK(g_Hooks.mix), AREA_HOOK(g_Hooks.free),\n"
         "    AREA_HOOK(g_Count)};\n"},
        {"Files/Base/Base_Module.cpp", "const HookSlot kHooks[] = {AREA_HOOK(g_Count)};\n"},
        {"Files/Particle/Particle_Module.cpp", "const HookSlot kHooks[] = {AREA_HOOK(g_RoomParticles)};\n"},
    };
    std::map<std::string, std::string> found;
    for (const hooks::Entry& entry : hooks::Classify(sources, floors)) {
        std::string readers;
        for (const std::string& reader : entry.readers) readers += (readers.empty() ? "" : " ") + reader;
        found[entry.filler + " " + entry.name] = (entry.upward ? "upward: " : "direct: ") + readers;
    }
    const std::map<std::string, std::string> expected = {
        {"Run g_Hooks.tick", "upward: Base"},          // the base's loop calls up
        {"Run g_Hooks.draw", "direct: Run"},           // only the filler reads it: a comment is no read
        {"Sound g_Hooks.mix", "direct: Run"},          // the reader's floor may use Sound
        {"Sound g_Hooks.free", "upward: Maths"},       // read through a reference to the table
        {"Sound g_Count", "direct: Run"},              // a plain pointer, filled on the reader's floor
        {"Base g_Count", "direct: Run"},               // filled below its reader
        {"Particle g_RoomParticles", "upward: Room"},  // Particle uses Room: Room cannot call it
    };
    EXPECT_EQ(found, expected);
}

}  // namespace
