/*
 * Brings a game from its file to loaded state in three steps that must run in order.
 * RunnerLoadGame chooses the file and reads it into g_LoadedGame.block, Code_Load makes a first
 * pass for the header, strings and variables, and LoadGameData makes the full pass, in which the
 * receivers in kGameLoadChunks fill g_GameData and the other modules. Afterwards code units fetch
 * their bytecode, names and debug tables by code index. Much of this state is raw pointers into
 * the file blocks, so the blocks must stay in place until Game_FreeData clears everything
 * together.
 */
#include "Files/Run/GameLoad.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Base/RunHooks.h"
#include "Files/Code/ChunkCodeIndex.h"
#include "Files/Code/Code_Main.h"
#include "Files/Dialog/Dialog.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_Binding.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/VMBuffer.h"
#include "Files/File/IniFile.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/TexturePages.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Language/Language.h"
#include "Files/Option/Options.h"
#include "Files/Run/CodeReferences.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/Run/ResourceObject.h"
#include "Files/Language/GameFileLanguage.h"
#include "Files/Option/GameFileOptions.h"
#include "Files/Base/CommandLineSettings.h"
#include "Files/File/Folders.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"

GameData g_GameData;

namespace {

std::string g_firstGameFile;  // the game a launched game's -exit returns to

// Lets code that expects an IniReader read an IniFile. It holds only a reference, so the IniFile
// must outlive it; LoadOptionsIni uses it as a temporary for a single call.
class IniFileReader : public IniReader {
public:
    explicit IniFileReader(IniFile& ini) : m_ini(ini) {}
    int ReadInt(const char* section, const char* key, int fallback) const override {
        return m_ini.ReadInt(section, key, fallback);
    }
    std::string ReadString(const char* section, const char* key, const char* fallback) const override {
        const char* text = m_ini.ReadString(section, key, fallback);
        // A std::string must not be built from a null pointer, so null becomes empty text.
        return text ? text : "";
    }

private:
    IniFile& m_ini;
};

bool IsHeaderTag(uint32_t tag) { return tag == ChunkTag("GEN8") || tag == ChunkTag("GEN7") || tag == ChunkTag("GENL"); }

std::string FolderOf(const std::string& path) {
    // A backslash is looked for only when the path has no forward slash. "games/a/data.win" gives
    // "games/a"; "data.win" and "/data.win" both give an empty string, so a caller that must tell
    // them apart has to look at the path itself.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reads a whole text file; false when it cannot be read.
bool ReadText(const std::string& path, std::string& out) {
    return File_ExistsUTF8(path.c_str()) && LoadSave_ReadWholeFile(path, out);
}

void LoadOptionsIni(const std::string& gameFile) {
    // Dropped first, so that a game without an options.ini does not keep the settings object of
    // the one before it.
    g_LoadedGame.ini.reset();
    std::string folder = FolderOf(gameFile);
    // A bare file name names no folder, so no options are looked for. "/data.win" also has an
    // empty folder but does contain a slash, and goes on to "/options.ini".
    if (folder.empty() && gameFile.find_first_of("/\\") == std::string::npos) return;
    std::string path = folder + "/options.ini";
    DebugConsole->Output("Checking if INIFile exists at %s\n", path.c_str());
    std::string text;
    if (!ReadText(path, text)) return;
    DebugConsole->Output("INIFile %s Exists, loading....\n", path.c_str());
    g_LoadedGame.ini = std::make_unique<IniFile>();
    g_LoadedGame.ini->SetText(text.c_str());
    IO_LoadVirtualKeys(IniFileReader(*g_LoadedGame.ini));
    Options_ReadIni(g_LoadedGame.ini.get());
}

// The debug file: its chunks are announced; the debugger link reads them later.
void LoadDebugFile(const std::string& gameFile) {
    // Both are emptied before any early return, so a game without a usable debug file never shows
    // the line tables or sources of the previous one.
    g_GameData.debug = DebugData{};
    g_LoadedGame.debugBlock = GameFileBlock{};
    size_t dot = gameFile.find_last_of('.');
    size_t slash = gameFile.find_last_of('/');
    // The last dot must belong to the file name: in "my.games/data" it lies before the slash, so
    // there is no extension to replace. "a/data.win" becomes "a/data.vldebug".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    std::string path = gameFile.substr(0, dot) + ".vldebug";
    if (!File_ExistsUTF8(path.c_str()) || !GameFile_Read(path.c_str(), g_LoadedGame.debugBlock)) return;
    // A debug file with a bad form is passed over quietly, since the game can run without it.
    if (!GameFile_CheckForm(g_LoadedGame.debugBlock, nullptr)) return;
    DebugData_Open(g_LoadedGame.debugBlock, &g_GameData.debug);
    GameFile_ForEachChunk(
        g_LoadedGame.debugBlock,
        [](const GameChunk& chunk) {
            DebugConsole->Output("Process Chunk: %s   %d\n", ChunkTag_Text(chunk.tag).c_str(),
                                 static_cast<int>(chunk.length));
            return true;
        },
        nullptr);
}

}  // namespace

void Game_SetDebugData(GameFileBlock block) { g_LoadedGame.debugBlock = std::move(block); }

namespace {

// Only reports and sets the exit code; it does not stop anything, so the caller must still return
// false. The text goes through "%s" because it can contain a file path, where a percent sign would
// otherwise be taken as a format.
void ShowLoadError(const std::string& text) {
    ReleaseConsole->Output("%s", text.c_str());
    if (!g_Headless) Dialog_MessageBox(text.c_str());
    g_ExitCode = 1;
}

// Load-pass receivers of the chunks the shell owns.

bool ReceiveHeader(ChunkReader& chunk, const GameFileInfo&) {
    GameHeader header;
    if (!GameHeader_Parse(chunk, header)) return false;
    // The load pass parses the header a second time and replaces the copy Code_Load stored, so the
    // full-screen flag has to be cleared here again or the window setting would be lost.
    if (g_CommandLine.inAWindow) header.flags &= ~kHeaderFullScreen;
    g_LoadedGame.header = std::move(header);
    g_LoadedGame.hasHeader = true;
    // Anything but GEN8 counts as 700, so GEN7 and GENL are treated alike.
    g_GameData.formatGeneration = chunk.Chunk().tag == ChunkTag("GEN8") ? 800 : 700;
    // The flag that switches the collector on also asks for the script object model.
    if (g_LoadedGame.header.flags & kHeaderObjectModel) JS_InitStandardObjects();
    return true;
}

bool ReceiveOptions(ChunkReader& chunk, const GameFileInfo& info) {
    OptionsChunk options;
    if (!Options_Parse(chunk, info.bytecodeVersion, options)) return false;
    // Only a chunk that cannot be parsed fails the load. Options that are refused are logged, and
    // the game goes on without them.
    if (!Options_Load(options, info.newerModel, g_CommandLine.inAWindow)) {
        ReleaseConsole->Output("Options chunk version %u refused\n", options.version);
    }
    // "@@DrawColour" sets the draw colour and the colour a game starts with.
    if (g_Options.hasDrawColour) Draw_SetDefaultColour(g_Options.drawColour);
    return true;
}

bool ReceiveLanguages(ChunkReader& chunk, const GameFileInfo&) {
    LanguageTables tables;
    if (!Language_Parse(chunk, tables)) return false;
    Language_Load(std::move(tables));
    return true;
}

bool ReceiveScripts(ChunkReader& chunk, const GameFileInfo&) {
    std::vector<ScriptEntry> entries;
    // The parsed entries serve only as a check that every script present names valid code; they
    // are dropped on return. Script_Load then works from the raw block and the chunk's position in
    // it.
    if (!Scripts_Parse(chunk, entries)) return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string place = "script " + std::to_string(i);
        if (entries[i].present &&
            !GameFile_CheckCodeIndex(chunk, entries[i].codeIndex, CompiledKind::Script, place.c_str())) {
            return false;
        }
    }
    const GameFileBlock& block = *chunk.Chunk().file;
    return Script_Load(block.Data(), block.Size(), chunk.Chunk().offset, chunk.Length());
}

// A list of code indices, each of which must name code.
bool ReceiveCodeList(ChunkReader& chunk, const char* what, std::vector<int32_t>& out) {
    if (!CodeIndexList_Parse(chunk, out)) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        // Makes the place given with a bad index readable, for example "game end code 2" for the
        // third item.
        const std::string place = std::string(what) + " " + std::to_string(i);
        if (!GameFile_CheckCodeIndex(chunk, out[i], CompiledKind::Code, place.c_str())) {
            // The list is cleared so that a refused chunk leaves no half-checked indices in
            // g_GameData for later use.
            out.clear();
            return false;
        }
    }
    return true;
}

bool ReceiveGlobalCode(ChunkReader& chunk, const GameFileInfo&) {
    return ReceiveCodeList(chunk, "global initialisation", g_GameData.globalCode);
}

bool ReceiveGameEndCode(ChunkReader& chunk, const GameFileInfo&) {
    return ReceiveCodeList(chunk, "game end code", g_GameData.gameEndCode);
}

// Checks the entries, converts the code inside the block and, for a game without compiled
// functions, builds one buffer per entry for the interpreter. The conversion comes first, so no
// buffer is made over code that could not be converted.
bool ReceiveCode(ChunkReader& chunk, const GameFileInfo& info) {
    std::vector<CodeEntry> entries;
    if (!Code_Parse(chunk, info.bytecodeVersion, entries)) return false;
    if (!Code_Prepare(g_LoadedGame.block, entries, info.bytecodeVersion)) {
        chunk.Fail("its code cannot be converted in place");
        return false;
    }
    // A native game takes its code from the link record; only a game without compiled functions
    // keeps the bytecode for the interpreter.
    g_GameData.bytecode.clear();
    if (!g_GameData.link.functions) {
        for (const CodeEntry& entry : entries) {
            // A hole adds a null buffer instead of being left out, which keeps the position in
            // bytecode equal to the code index that GameData_Bytecode looks up.
            std::unique_ptr<VMBuffer> buffer;
            if (entry.present) {
                buffer = std::make_unique<VMBuffer>();
                // Points into the game block without a copy, so the block must outlive the buffer.
                buffer->data = g_LoadedGame.block.Data() + entry.bytecodeOffset;
                buffer->size = static_cast<int32_t>(entry.length);
                buffer->localsWord = entry.localsCount;
                // Puts the word that Code_Parse split back together: 2 arguments and flags 3 give
                // 2 | 3 << 13 = 0x6002. The shift binds tighter than the or, so no brackets are
                // needed.
                buffer->argumentsWord = entry.argumentsCount | entry.codeFlags << 13;
            }
            g_GameData.bytecode.push_back(std::move(buffer));
        }
    }
    // Moved last, because the loop above still reads the entries.
    g_GameData.codeEntries = std::move(entries);
    return true;
}

bool ReceiveFunctions(ChunkReader& chunk, const GameFileInfo& info) {
    FunctionRefs refs;
    if (!Functions_Parse(chunk, info.bytecodeVersion, refs)) return false;
    std::string error;
    if (!FUNC_Load(g_LoadedGame.block, refs, chunk.Chunk().offset, info.bytecodeVersion, &error)) {
        // The detailed message from FUNC_Load goes to the user here, while Fail records a reason
        // on the chunk for the pass that called this receiver.
        ShowLoadError(error);
        chunk.Fail("a function it names is unknown");
        return false;
    }
    return true;
}

// Read by the header pass, nothing more to do in the load pass.
bool ReceiveNothing(ChunkReader&, const GameFileInfo&) { return true; }

// The three header tags share one receiver, which looks at the chunk's tag to tell the format
// generations apart.
const ChunkRow kGameLoadChunks[] = {
    {"GEN8", ReceiveHeader},    {"GEN7", ReceiveHeader},    {"GENL", ReceiveHeader},     {"OPTN", ReceiveOptions},
    {"LANG", ReceiveLanguages}, {"SCPT", ReceiveScripts},   {"GLOB", ReceiveGlobalCode}, {"ZDEN", ReceiveGameEndCode},
    {"CODE", ReceiveCode},      {"FUNC", ReceiveFunctions}, {"STRG", ReceiveNothing},    {"VARI", ReceiveNothing},
};

}  // namespace

std::span<const ChunkRow> GameLoad_ChunkRows() { return kGameLoadChunks; }

// Picks the game file, in this order: the image linked into the program, the file given on the
// command line, then a dialog if there is a screen. Every path that returns false has set
// g_ExitCode and printed a reason. On success the bytes are in g_LoadedGame.block, ready for
// Code_Load.
bool RunnerLoadGame(CompiledGameFiller filler) {
    GameData& data = g_GameData;
    LoadedGame& game = g_LoadedGame;
    std::string given = g_CommandLine.gameFile.value_or("");
    DebugConsole->Output("RunnerLoadGame: %s\n", given.c_str());

    // Reset on every call, so that nothing of a previously linked game remains. Without a filler
    // the link keeps its defaults apart from the call-stack head.
    data.link = CompiledGameLink{};
    data.link.callStackHead = &g_DebugStackHead;
    if (filler) filler(&data.link);

    std::string file;
    if (data.link.dataImage) {
        // The image has no file of its own. The program's path stands in for it, so the options,
        // the debug file and the game directory are looked for beside the program.
        file = Platform_GetExecutablePath();
    } else if (!given.empty()) {
        file = given;
        // A name given relative to the runner's folder (it arrives made whole) that is not there may
        // have been saved into a save area, folders and all. The header that names this game's save
        // area is not read yet: the areas known now are that of the game before it in this process
        // (the one that returns here with -exit) and the runner's own, the only one at a fresh start.
        const std::string here = FilePath::CurrentDirectory();
        if (!File_ExistsUTF8(file.c_str()) && FilePath::IsWithin(given, here)) {
            const std::string relative = FilePath::RelativeTo(given, here);
            std::vector<std::string> areas;
            // An earlier game in this process has left its name in g_firstGameFile; only then is
            // the current save directory worth trying, and it is tried before the runner's own.
            // The first area that has the file wins.
            if (!g_firstGameFile.empty()) areas.push_back(LoadSave_GetSaveDirectory());
            areas.push_back(LoadSave_RunnerSaveDirectory());
            for (const std::string& area : areas) {
                const std::string saved = area + relative;
                // With an empty area the path would no longer lead into a save area, and with an
                // empty relative part it would be the area itself. If nothing matches, file keeps
                // the given path, and the error below names it.
                if (!area.empty() && !relative.empty() && File_ExistsUTF8(saved.c_str())) {
                    file = saved;
                    break;
                }
            }
        }
    }
    if (file.empty() && !g_Headless) {
        // The player chooses the game; cancelling ends the run.
        std::optional<std::string> chosen =
            Dialog_GetOpenFileName("Game data files|*.win|All files|*", "", "", "Open game");
        if (!chosen) {
            ReleaseConsole->Output("No game file was chosen\n");
            g_ExitCode = 1;
            return false;
        }
        file = *chosen;
    }
    if (file.empty()) {
        // Headless there is no dialog to choose a file from: the run ends (a launched game returns
        // to its exit game).
        ReleaseConsole->Output("No game file was given\n");
        std::fputs(CommandLine_Usage(Platform_GetExecutablePath()).c_str(), stderr);
        g_ExitCode = kCommandLineUsageExitCode;
        return false;
    }
    DebugConsole->Output("RunnerLoadGame() - %s\n", file.c_str());

    game.gameFile = file;
    std::string folder = FolderOf(file);
    // A bare file name has no folder, so the current directory takes its place.
    LoadSave_SetGameDirectory(folder.empty() ? "." : folder.c_str());
    DebugConsole->Output("VLN Game launching. Game file: %s\n", file.c_str());
    LoadOptionsIni(file);
    LoadDebugFile(file);

    DebugConsole->Output("Reading File %s\n", file.c_str());
    // Tested ahead of the read so that a folder gets its own message instead of "Unable to find
    // game". It is skipped for a linked image, where file is only the program's path.
    if (!data.link.dataImage && File_IsDirectory(file.c_str())) {
        ShowLoadError(file + " is a folder, not a game data file\n");
        return false;
    }
    bool read;
    if (data.link.dataImage) {
        // ReceiveCode later has code converted in place in this block, so the linked image is
        // copied instead of being used where it lies. An empty copy counts as a failed read.
        game.block = GameFileBlock::Copy(data.link.dataImage, static_cast<size_t>(data.link.dataImageSize));
        read = !game.block.Empty();
    } else {
        read = GameFile_Read(file.c_str(), game.block);
    }
    if (!read) {
        // Printed with or without the dialog: off-screen, the dialog is shown to nobody.
        ShowLoadError("Unable to find game!!: " + file + "\n");
        return false;
    }
    // Set by the first successful read only. Games launched later leave it alone, which is what
    // lets -exit find its way back.
    if (g_firstGameFile.empty()) g_firstGameFile = file;
    return true;
}

// The first pass over the chunks, run before any asset is loaded. It stores the header, sets up
// variable handling and the save area, registers the built-ins and reads the strings and
// variables. Chunks with other tags are passed over here without being read.
bool Code_Load() {
    GameData& data = g_GameData;
    LoadedGame& game = g_LoadedGame;
    // A file of the wrong length reads no chunk here; the load pass reports it.
    if (!GameFile_CheckForm(game.block, nullptr)) return true;
    std::string problem;
    bool reported = false;  // the failing chunk has said why
    bool sound = GameFile_ForEachChunk(
        game.block,
        [&](const GameChunk& chunk) {
            // An empty chunk holds nothing to read, whatever its tag (the load pass skips it too).
            if (chunk.length == 0) return true;
            // A fresh reader per chunk, so a failure recorded in one cannot be blamed on the next.
            ChunkReader reader(chunk);
            bool ok = true;
            if (IsHeaderTag(chunk.tag)) {
                DebugConsole->Output("Get Header Information\n");
                GameHeader header;
                ok = GameHeader_Parse(reader, header);
                if (ok) {
                    if (g_CommandLine.inAWindow) header.flags &= ~kHeaderFullScreen;
                    // From here on game.header must be used: the local header has been moved from.
                    // The VARI branch also relies on it for its flags, so the header chunk has to
                    // be visited before VARI.
                    game.header = std::move(header);
                    game.hasHeader = true;
                    DebugConsole->Output("InitZSLFunctions\n");
                    Variable_SetBytecodeVersion(game.header.bytecodeVersion);
                    Variable_SetObjectModel((game.header.flags & kHeaderObjectModel) != 0);
                    // The registration's high-score step reads the game's own save area.
                    LoadSave_SetProjectName(game.header.projectName ? game.header.projectName : "");
                    // The project name and this flag both belong to the save area, so they are set
                    // before registerBuiltins, whose high-score step reads from it.
                    LoadSave_SetRoamingSaveArea((game.header.flags & kHeaderRoamingSave) != 0);
                    g_RunHooks.registerBuiltins();
                }
            } else if (chunk.tag == ChunkTag("CODE")) {
                DebugConsole->Output("Code_Load()\n");
            } else if (chunk.tag == ChunkTag("STRG")) {
                DebugConsole->Output("ID_STRG\n");
                ok = Strings_Parse(reader, game.strings);
            } else if (chunk.tag == ChunkTag("VARI")) {
                DebugConsole->Output("VARI_Load()\n");
                ok = Variables_Parse(reader, Game_BytecodeVersion(), data.variables);
                std::string error;
                if (ok && !VARI_Load(game.block, data.variables, Game_BytecodeVersion(),
                                     (game.header.flags & kHeaderObjectModel) != 0, &error)) {
                    ShowLoadError(error);
                    // The message has been shown already. Setting reported before leaving keeps
                    // the generic line after the walk from being printed on top of it.
                    reported = true;
                    return false;
                }
            }
            // Both are tested, because a reader can have recorded a failed read even where ok is
            // still true. When the parser refused the chunk without a recorded problem, a general
            // text is printed instead.
            if (!ok || reader.Failed()) {
                ReleaseConsole->Output("Damaged Chunk %s: %s\n", ChunkTag_Text(chunk.tag).c_str(),
                                       reader.Problem().empty() ? "its loader refused it" : reader.Problem().c_str());
                reported = true;
                return false;
            }
            return true;
        },
        &problem);
    // problem is filled by the walk itself, for faults found between chunks rather than inside
    // one, so it is printed only when the callback has not spoken.
    if (!sound && !reported) ReleaseConsole->Output("The game file is damaged: %s\n", problem.c_str());
    // Without a header there is no window size, room order or save area to start a game with.
    if (sound && !game.hasHeader) {
        ReleaseConsole->Output("The game file holds no header (a GEN8, GEN7 or GENL chunk that is not empty)\n");
        return false;
    }
    return sound;
}

// The full load pass. It needs the header and variables that Code_Load left behind. State of an
// earlier game is cleared first, names are bound before the chunks are processed, and ids are
// bound only after the whole pass has succeeded.
bool LoadGameData() {
    GameData& data = g_GameData;
    LoadedGame& game = g_LoadedGame;
    DebugConsole->Output("LoadGameData()\n");
    DebugConsole->Output("initialise everything!\n");
    Script_FreeAll(true);
    Options_SetDefaults();
    Language_Free();
    data.globalCode.clear();
    data.gameEndCode.clear();

    GC_SetEnabled((game.header.flags & kHeaderObjectModel) != 0);
    char error[512];
    // Only the current layout stores counts. For an older file, or a variable chunk too short to
    // be read, both are passed on as 0.
    int32_t fileGlobals = data.variables.hasCounts ? data.variables.globalCount : 0;
    int32_t fileInstances = data.variables.hasCounts ? data.variables.instanceCount : 0;
    if (!GameLink_BindNames(&data.link, fileGlobals, fileInstances, error, sizeof error)) {
        ShowLoadError(error);
        return false;
    }
    VARI_RegisterNames(data.variables, Game_BytecodeVersion(), (game.header.flags & kHeaderObjectModel) != 0);

    // The shell's own chunks; every other owner's receivers were installed at start-up.
    GameFile_InstallChunks(GameLoad_ChunkRows());
    // Set before the chunks are processed, so a code unit made during the pass can already ask for
    // its bytecode and name by index.
    g_CodeBytecodeSource = GameData_AttachBytecode;
    g_CodeNameSource = GameData_CodeName;
    // ScanInfo runs over the block first, so every receiver gets the same bytecode version and
    // model flags, whatever chunk it handles.
    bool sound = GameFile_ProcessChunks(game.block, GameFile_ScanInfo(game.block));
    // Every asset is loaded now: the object model names them all on "resource" before any script runs.
    if (sound && (game.header.flags & kHeaderObjectModel)) JS_CreateResourceObject();
    if (sound && !GameLink_BindIds(&data.link, error, sizeof error)) {
        ShowLoadError(error);
        return false;
    }
    return sound;
}

namespace {

// The line table and source text of a code unit from the debug data (both stay in its block).
void AttachDebugInformation(CCode* code) {
    GameData& data = g_GameData;
    if (!data.debug.block || code->index < 0) return;
    const size_t index = static_cast<size_t>(code->index);
    if (data.lineTables.size() <= index) data.lineTables.resize(index + 1);
    // The table is built once per code index and then shared by every unit with that index. If the
    // debug data has no lines for it, the slot stays null and the lookup is made again next time.
    if (!data.lineTables[index]) {
        DebugLineTable table;
        if (DebugData_LineTable(data.debug, code->index, &table) && table.entryCount > 0) {
            auto buffer = std::make_unique<VMBuffer>();
            buffer->data = table.entries;
            // A line entry is 8 bytes, so 3 entries make a 24-byte buffer.
            buffer->size = static_cast<int32_t>(8 * table.entryCount);
            data.lineTables[index] = std::move(buffer);
        }
    }
    // A borrowed pointer. Growing lineTables later moves the owning pointers but not the buffers,
    // so units attached earlier keep valid tables.
    code->lineTable = data.lineTables[index].get();
    code->source = DebugData_Source(data.debug, code->index);
}

}  // namespace

// Fills a code unit from the loaded game by its index. When there is no buffer, as for a hole, an
// index out of range or a game with compiled functions, the unit is left untouched.
void GameData_AttachBytecode(CCode* code) {
    VMBuffer* buffer = GameData_Bytecode(code->index);
    // A negative index needs no test of its own here: GameData_Bytecode has already returned null
    // for it.
    if (!buffer || code->index >= static_cast<int32_t>(g_GameData.codeEntries.size())) return;
    const CodeEntry& entry = g_GameData.codeEntries[code->index];
    code->vmBuffer = buffer;
    // The buffer belongs to g_GameData.bytecode and can be shared by several units, so a unit must
    // not free it.
    code->ownsBuffer = false;
    code->bytecode = buffer->data;
    code->bytecodeSize = buffer->size;
    // Handed over separately and not added to the bytecode pointer, which still marks the first
    // byte of the stretch that bytecodeSize measures.
    code->startOffset = static_cast<int32_t>(entry.startOffset);
    code->localsCount = entry.localsCount;
    code->argumentsCount = entry.argumentsCount;
    code->codeFlags = entry.codeFlags;
    // A name the unit already has is kept; the file's name only fills a gap.
    if (!code->name) code->name = entry.name;
    AttachDebugInformation(code);
}

// Returns null for an index out of range and also for a hole, whose entry has no name. The text
// lies in the game block and is valid only as long as that is.
const char* GameData_CodeName(int32_t codeIndex) {
    if (codeIndex < 0 || codeIndex >= static_cast<int32_t>(g_GameData.codeEntries.size())) return nullptr;
    return g_GameData.codeEntries[codeIndex].name;
}

// The result is borrowed and can be null even for an index in range, since holes are stored as
// null. With compiled functions the list is empty, so every index gives null.
VMBuffer* GameData_Bytecode(int32_t codeIndex) {
    if (codeIndex < 0 || codeIndex >= static_cast<int32_t>(g_GameData.bytecode.size())) return nullptr;
    return g_GameData.bytecode[codeIndex].get();
}

// Clears what points into the file blocks before the blocks themselves: buffers, strings and
// header texts lie in the game block, line tables and sources in the debug block. Code units still
// holding borrowed buffers must not be used after this. g_firstGameFile is kept on purpose for the
// return by -exit.
void Game_FreeData() {
    GameLink_Reset();
    GameData& data = g_GameData;
    LoadedGame& game = g_LoadedGame;
    data.bytecode.clear();
    data.lineTables.clear();
    data.debug = DebugData{};
    data.codeEntries.clear();
    game.strings.clear();
    data.variables = VariableRefs{};
    data.globalCode.clear();
    data.gameEndCode.clear();
    game.ini.reset();
    game.hasHeader = false;
    game.header = GameHeader{};
    game.block = GameFileBlock{};
    game.debugBlock = GameFileBlock{};
}
