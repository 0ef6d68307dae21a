// The hook and service tables hold only calls up the floors: every entry that an area's hook rows
// name (AREA_HOOK in its module) must have a reader that could not call the entry's function
// directly, because the area that defines the function stands on a higher floor or, on the reader's
// own floor, uses the reader (scripts/floors.txt). An entry is judged by the area that defines the
// function it is filled with, not by the area that fills it: another area's function put into the
// entry is that area's, and a wrapper of the filler's own file is the areas whose functions and
// globals it uses. Where every reader could call those, the entry is a direct call in disguise. The
// readers and the functions are found in the runner's sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// One entry of an area's hook rows: who fills it, the areas whose functions it is filled with, which
// areas read it, and whether some reader could not call those areas directly.
struct Entry {
    std::string name;              // g_Table.member, or a single pointer g_Hook
    std::string filler;            // the area whose module names it
    std::set<std::string> owners;  // the areas that define what it is filled with (the filler when unknown)
    std::set<std::string> readers;
    bool upward = false;
};

// A plain scan: std::regex recurses once a character over a long block comment and overflows the
// stack of some standard libraries.
std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
            if (at == std::string::npos) at = text.size();
            out += ' ';
        } else if (text.compare(at, 2, "/*") == 0) {
            const size_t end = text.find("*/", at + 2);
            at = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else {
            out += text[at++];
        }
    }
    return out;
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

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsHeader(const std::string& path) { return path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0; }

// Where a top-level function `name` is defined in `text` (a line that starts in its first column,
// names the function before a "(", and reaches a "{" before any ";"): the position of its body's
// "{", or npos.
size_t DefinitionOf(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        if ((at > 0 && IsWordCharacter(text[at - 1])) || (after < text.size() && IsWordCharacter(text[after])))
            continue;
        const size_t open = text.find_first_not_of(" \t", after);
        if (open == std::string::npos || text[open] != '(') continue;
        const size_t newline = text.rfind('\n', at);
        const size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
        if (!(std::isalpha(static_cast<unsigned char>(text[lineStart])) || text[lineStart] == '_')) continue;
        const std::string head = text.substr(lineStart, at - lineStart);
        if (head.find_first_of(";=(") != std::string::npos || head.rfind("return", 0) == 0) continue;
        const size_t brace = text.find('{', open), semicolon = text.find(';', open);
        if (brace != std::string::npos && (semicolon == std::string::npos || brace < semicolon)) return brace;
    }
    return std::string::npos;
}

// The body of the function whose "{" stands at `brace`.
std::string BodyAt(const std::string& text, size_t brace) {
    int depth = 0;
    for (size_t i = brace; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && --depth == 0) return text.substr(brace, i - brace + 1);
    }
    return text.substr(brace);
}

// The identifiers of a text that are no member (after ".", "->" or "::"), each with whether it is
// called there.
std::map<std::string, bool> NamesIn(const std::string& text) {
    std::map<std::string, bool> names;
    for (size_t i = 0; i < text.size();) {
        if (!(std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_') ||
            (i > 0 && IsWordCharacter(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsWordCharacter(text[end])) ++end;
        const bool member = (i >= 1 && text[i - 1] == '.') || (i >= 2 && text.compare(i - 2, 2, "->") == 0) ||
                            (i >= 2 && text.compare(i - 2, 2, "::") == 0);
        if (!member) {
            const size_t next = text.find_first_not_of(" \t\n", end);
            names[text.substr(i, end - i)] |= next != std::string::npos && text[next] == '(';
        }
        i = end;
    }
    return names;
}

// The runner's sources without comments, and the areas that define what a hook entry is filled with.
class Sources {
public:
    explicit Sources(const std::map<std::string, std::string>& sources) {
        for (const auto& [path, text] : sources) m_plain[path] = WithoutComments(text);
    }
    const std::map<std::string, std::string>& Plain() const { return m_plain; }

    // The areas that define what the filler's sources put into the entry `name`: another area's
    // function by the area that defines it, a wrapper of the filling file (declared in no header) by
    // what it uses. The filler when nothing is found.
    std::set<std::string> Owners(const std::string& name, const std::string& filler) const {
        const size_t dot = name.find('.');
        const std::string member = dot == std::string::npos ? name : name.substr(dot + 1);
        const std::string target = dot == std::string::npos ? "\\b" + name : "(\\.|->)\\s*" + member;
        const std::regex filled(target + "\\s*=\\s*((::)?[A-Za-z_][\\w:]*)\\s*[;,}]");
        std::set<std::string> owners;
        for (const auto& [path, text] : m_plain) {
            if (AreaOf(path) != filler || text.find(member) == std::string::npos) continue;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), filled); it != std::sregex_iterator(); ++it) {
                std::string function = it->str(it->size() - 2);
                if (function.rfind("::") != std::string::npos) function = function.substr(function.rfind("::") + 2);
                if (function == "nullptr" || function == "true" || function == "false") continue;
                const size_t local = DefinitionOf(text, function);
                const std::set<std::string> areas = local != std::string::npos && !Declared(function)
                                                        ? WrapperOwners(path, BodyAt(text, local), 0)
                                                        : Defining(function, "");
                owners.insert(areas.begin(), areas.end());
            }
        }
        if (owners.empty()) owners.insert(filler);
        return owners;
    }

private:
    // The areas whose sources define the function `name` (but the source `except`).
    std::set<std::string> Defining(const std::string& name, const std::string& except) const {
        const std::string key = name + "\n" + except;
        if (const auto known = m_defining.find(key); known != m_defining.end()) return known->second;
        std::set<std::string>& areas = m_defining[key];
        for (const auto& [path, text] : m_plain) {
            if (path != except && text.find(name) != std::string::npos && DefinitionOf(text, name) != std::string::npos)
                areas.insert(AreaOf(path));
        }
        return areas;
    }
    // Whether a header declares the function `name` (it is no file's own wrapper then).
    bool Declared(const std::string& name) const {
        if (const auto known = m_declared.find(name); known != m_declared.end()) return known->second;
        const std::regex declared("(^|[\\s*&])" + name + "\\s*\\(");
        bool& found = m_declared[name];
        for (const auto& [path, text] : m_plain) {
            if (IsHeader(path) && text.find(name) != std::string::npos && std::regex_search(text, declared))
                found = true;
        }
        return found;
    }
    // The areas whose headers declare the global `name` (extern).
    std::set<std::string> GlobalOwners(const std::string& name) const {
        std::set<std::string> areas;
        const std::regex declared("(^|\\n)extern\\b[^;]*\\b" + name + "\\b");
        for (const auto& [path, text] : m_plain) {
            if (IsHeader(path) && text.find(name) != std::string::npos && std::regex_search(text, declared))
                areas.insert(AreaOf(path));
        }
        return areas;
    }
    // The areas a wrapper defined in `path` stands on: those that define the functions it calls and
    // declare the globals (g_...) it names, through the file's other wrappers it calls.
    std::set<std::string> WrapperOwners(const std::string& path, const std::string& body, int depth) const {
        std::set<std::string> areas;
        const std::string& text = m_plain.at(path);
        for (const auto& [name, called] : NamesIn(body)) {
            std::set<std::string> found;
            if (called && DefinitionOf(text, name) != std::string::npos) {
                if (depth < 3 && !Declared(name) && BodyAt(text, DefinitionOf(text, name)) != body) {
                    found = WrapperOwners(path, BodyAt(text, DefinitionOf(text, name)), depth + 1);
                } else {
                    found.insert(AreaOf(path));
                }
            } else if (called) {
                found = Defining(name, path);
            } else if (name.rfind("g_", 0) == 0) {
                found = GlobalOwners(name);
            }
            areas.insert(found.begin(), found.end());
        }
        return areas;
    }

    std::map<std::string, std::string> m_plain;
    mutable std::map<std::string, std::set<std::string>> m_defining;  // by name and the source left out
    mutable std::map<std::string, bool> m_declared;
};

// Every entry of the sources' hook rows, with its filler, owners and readers.
std::vector<Entry> Classify(const std::map<std::string, std::string>& sources, const Floors& floors) {
    const Sources all(sources);
    const std::map<std::string, std::string>& plain = all.Plain();
    static const std::regex row(R"(AREA_HOOK\(\s*([A-Za-z_][\w.]*)\s*\))");
    std::vector<Entry> entries;
    for (const auto& [path, text] : plain) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
            // The macro's own definition names no entry.
            const size_t lineStart = text.rfind('\n', static_cast<size_t>(it->position()));
            const size_t first = text.find_first_not_of(" \t", lineStart == std::string::npos ? 0 : lineStart + 1);
            if (first != std::string::npos && text[first] == '#') continue;
            entries.push_back(Entry{(*it)[1].str(), AreaOf(path), {}, {}, false});
        }
    }
    for (Entry& entry : entries) {
        entry.owners = all.Owners(entry.name, entry.filler);
        for (const auto& [path, text] : plain) {
            if (Reads(text, entry.name)) entry.readers.insert(AreaOf(path));
        }
        for (const std::string& reader : entry.readers) {
            for (const std::string& owner : entry.owners) {
                if (floors.Known(reader) && floors.Known(owner) && !floors.MayCall(reader, owner)) entry.upward = true;
            }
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
    {"g_CameraServices.destroyScriptInstance", "Room"},
    {"g_CameraServices.followTargetPosition", "Room"},
    {"g_CurrentRoomServices.index", "Run"},
    {"g_CurrentRoomServices.physicsWorld", "Run"},
    {"g_CurrentRoomServices.setSpeed", "Run"},
    {"g_CurrentRoomServices.speed", "Run"},
    {"g_D3DDisplayServices.releaseVertexBuffersGPU", "Graphics"},
    {"g_D3DDisplayServices.setScreenSize", "Graphics"},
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
    {"g_ErrorHooks.objectName", "Object"},
    {"g_ErrorHooks.requestQuit", "Runner"},
    {"g_ErrorHooks.roomName", "Room"},
    {"g_ErrorHooks.showErrorForm", "Debug"},
    {"g_ErrorHooks.timelineName", "timeline"},
    {"g_GameRestartSettings.debugMessage", "Debug"},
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
    {"g_InstanceHooks.spriteFrameCount", "Sprite"},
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
    {"g_RoomDrawServices.debugOverlay", "Sound"},
    {"g_RoomParticleHooks.flushDepths", "Particle"},
    {"g_RoomParticleHooks.roomEnd", "Particle"},
    {"g_RoomParticleHooks.roomStart", "Particle"},
    {"g_RoomServices.copyPhysicsWorld", "Physics"},
    {"g_RoomServices.createPhysicsWorld", "Physics"},
    {"g_RoomServices.destroyPhysicsWorld", "Physics"},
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

// Entries that are direct calls in disguise, still to be mended into direct calls, with the areas
// their functions stand on. The list may only shrink.
const std::map<std::string, std::string> kStillToMend = {
    {"g_CameraServices.createScriptInstance", "Object"},
    {"g_CameraServices.getEventObject", "Object"},
    {"g_CameraServices.runScript", "Code Script"},
    {"g_CameraServices.setEventObject", "Object"},
    {"g_D3DMessageBox", "Option"},
    {"g_ErrorHooks.isLaunchedGame", "Base"},
    {"g_InputServices.pumpMessages", "Base Graphics"},
    {"g_RoomAfterCreationCode", "Base Platform"},
    {"g_RoomServices.framesPerSecond", "Base File"},
    {"g_RoomServices.gameSpeed", "Base"},
};

std::string Describe(const hooks::Entry& entry, const hooks::Floors& floors) {
    std::string text = entry.name + ": filled by " + entry.filler + " with functions of";
    for (const std::string& owner : entry.owners) text += " " + owner + " (" + floors.FloorOf(owner) + ")";
    text += ", read by";
    if (entry.readers.empty()) text += " no area";
    for (const std::string& reader : entry.readers) text += " " + reader + " (" + floors.FloorOf(reader) + ")";
    return text;
}

// Every entry of the areas' hook rows is an upward call on the list with its filler: an entry whose
// every reader may call the areas that define its functions is a direct call in disguise.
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
        } else if (const auto mend = kStillToMend.find(entry.name); mend != kStillToMend.end()) {
            std::string owners;
            for (const std::string& owner : entry.owners) owners += (owners.empty() ? "" : " ") + owner;
            EXPECT_EQ(owners, mend->second) << Describe(entry, floors);
        } else {
            ADD_FAILURE() << Describe(entry, floors) << ": every reader may call its functions, so call them directly";
        }
    }
    for (const auto& [name, filler] : kUpward) EXPECT_TRUE(seen.count(name)) << name << " is in no area's hook rows";
    for (const hooks::Entry& entry : entries) {
        if (kStillToMend.count(entry.name) && entry.upward)
            ADD_FAILURE() << Describe(entry, floors) << ": no longer a direct call in disguise, take it off the list";
    }
    for (const auto& [name, owners] : kStillToMend)
        EXPECT_TRUE(seen.count(name)) << name << " is in no area's hook rows";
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

// An entry is judged by the area that defines its function: another area's function put into it is
// that area's, and a wrapper of the filling file is the areas whose functions and globals it uses,
// through the file's other wrappers.
TEST(HookFloors, AnEntryIsJudgedByTheAreaThatDefinesItsFunction) {
    const hooks::Floors floors =
        hooks::Floors::Parse("floor low\nBase:\nMaths: Base\nfloor high\nRoom:\nSound: Room\nRun: Room Sound\n");
    const std::map<std::string, std::string> sources = {
        {"Files/Maths/Sum.h", "int Maths_Sum(int a);\nextern int g_MathsCount;\n"},
        {"Files/Maths/Sum.cpp", "int Maths_Sum(int a) {\n    return a + 1;\n}\nint g_MathsCount = 0;\n"},
        {"Files/Sound/Sound.h", "int Sound_Play();\n"},
        {"Files/Sound/Sound.cpp", "int Sound_Play() { return 1; }\n"},
        {"Files/Room/RoomHooks.h",
         "struct RoomHooks { int (*sum)(int); void (*reset)(); int (*count)(); int (*play)(); int (*own)(); };\n"
         "extern RoomHooks g_RoomHooks;\n"},
        {"Files/Room/Room.cpp",
         "void Tick() { g_RoomHooks.sum(1); g_RoomHooks.reset(); g_RoomHooks.count(); g_RoomHooks.play(); "
         "g_RoomHooks.own(); }\n"},
        {"Files/Run/Run_Module.cpp",
         "namespace {\n"
         "void ResetCount() { g_MathsCount = 0; }\n"
         "int Count() { return g_MathsCount; }\n"
         "int CountAndPlay() { return Count() + Sound_Play(); }\n"
         "int Played()\n{\n    return Sound_Play();\n}\n"
         "int Frames() { return 60; }\n"
         "}  // namespace\n"
         "const HookSlot kHooks[] = {AREA_HOOK(g_RoomHooks.sum), AREA_HOOK(g_RoomHooks.reset),\n"
         "    AREA_HOOK(g_RoomHooks.count), AREA_HOOK(g_RoomHooks.play), AREA_HOOK(g_RoomHooks.own)};\n"
         "void Install() {\n    RoomHooks& hooks = g_RoomHooks;\n    hooks.sum = Maths_Sum;\n"
         "    hooks.reset = ResetCount;\n    hooks.count = CountAndPlay;\n    hooks.play = ::Played;\n"
         "    g_RoomHooks.own = Frames;\n}\n"},
    };
    std::map<std::string, std::string> found;
    for (const hooks::Entry& entry : hooks::Classify(sources, floors)) {
        std::string owners;
        for (const std::string& owner : entry.owners) owners += (owners.empty() ? "" : " ") + owner;
        found[entry.name] = (entry.upward ? "upward: " : "direct: ") + owners;
    }
    const std::map<std::string, std::string> expected = {
        {"g_RoomHooks.sum", "direct: Maths"},          // another area's function, below the reader
        {"g_RoomHooks.reset", "direct: Maths"},        // a wrapper over a lower area's global
        {"g_RoomHooks.count", "upward: Maths Sound"},  // through a wrapper of its own, up to Sound
        {"g_RoomHooks.play", "upward: Sound"},         // Sound uses Room: Room cannot call it
        {"g_RoomHooks.own", "upward: Run"},            // a wrapper of nothing else is its filler's
    };
    EXPECT_EQ(found, expected);
}

}  // namespace
