// "CODE" (code entries with their bytecode), "VARI" and "FUNC" (the variable and function names
// the bytecode uses, each with the chain of instructions that refer to it).
//
// An occurrence is described as {"code": entry name, "at": byte offset in that entry's bytecode}.
// The writer links each occurrence's second word to the next one, as the file stores chains
// before the loader patches them.

#include <cinttypes>

#include "Files/Run/GameFileCode.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

std::string BytecodeLabel(const std::string& codeName) { return "bytecode:" + codeName; }

struct Occurrence {
    std::string code;
    int64_t at;
};

std::vector<Occurrence> ReadOccurrences(DescObject& owner) {
    std::vector<Occurrence> out;
    for (auto& occurrence : owner.Objects("occurrences")) {
        if (!occurrence) owner.Fail("\"occurrences\" must hold objects");
        Occurrence o{occurrence->RequiredString("code"), occurrence->RequiredInt("at")};
        if (o.at < 0 || o.at % 4 != 0) occurrence->Fail("\"at\" must be a whole instruction's byte offset");
        occurrence->Finish();
        out.push_back(std::move(o));
    }
    return out;
}

// Writes the count and the first occurrence, and links every occurrence to the next under `mask`.
void WriteChain(ChunkBlob& blob, const std::vector<Occurrence>& occurrences, uint32_t mask) {
    blob.U32(static_cast<uint32_t>(occurrences.size()));
    if (occurrences.empty()) {
        blob.U32(0);
        return;
    }
    blob.Ref(AtLabel(BytecodeLabel(occurrences[0].code), occurrences[0].at));
    for (size_t i = 0; i + 1 < occurrences.size(); ++i) {
        Fixup link;
        link.site = AtLabel(BytecodeLabel(occurrences[i].code), occurrences[i].at + 4);
        link.target = AtLabel(BytecodeLabel(occurrences[i + 1].code), occurrences[i + 1].at);
        link.hasBase = true;
        link.base = AtLabel(BytecodeLabel(occurrences[i].code), occurrences[i].at);
        link.mask = mask;
        blob.AddFixup(std::move(link));
    }
}

void WriteCode(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const bool current = context.bytecodeVersion >= kCurrentCodeLayoutVersion;
    auto entries = entry.Objects("entries");
    blob.U32(static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]) {
            blob.Ref(AtLabel("CODE#" + std::to_string(i)));
        } else {
            blob.U32(0);
        }
    }
    // Lengths of the entries that own bytecode, for those that share it.
    std::map<std::string, size_t> lengths;
    for (auto& code : entries) {
        if (code && code->Has("name") && code->Has("bytecode") && !code->Has("shares")) {
            DescObject probe = *code;
            lengths[probe.RequiredString("name")] = probe.Words("bytecode").size() * 4;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]) continue;
        DescObject& code = *entries[i];
        const std::string name = code.RequiredString("name");
        const std::vector<uint32_t> words = code.Words("bytecode");
        const std::optional<std::string> shares = code.OptionalString("shares");
        if (shares && !current) code.Fail("only the current layout shares bytecode");
        if (shares && !words.empty()) code.Fail("an entry that shares bytecode has none of its own");
        if (shares && !lengths.count(*shares)) code.Fail("shares the bytecode of an unknown entry \"" + *shares + "\"");
        blob.Align(4);
        blob.Label("CODE#" + std::to_string(i));
        blob.TextRef(name);
        blob.U32(static_cast<uint32_t>(shares ? lengths[*shares] : words.size() * 4));
        if (current) {
            const int64_t arguments = code.Int("arguments", 0);
            const int64_t flags = code.Int("flags", 0);
            if (arguments < 0 || arguments > 0x1FFF || flags < 0 || flags > 7)
                code.Fail("arguments or flags out of range");
            blob.U16(static_cast<uint16_t>(code.Int("locals", 0)));
            blob.U16(static_cast<uint16_t>(arguments | flags << 13));
            blob.RelRef(AtLabel(BytecodeLabel(shares ? *shares : name)));
            blob.U32(static_cast<uint32_t>(code.Int("start", 0)));
        }
        if (!shares) {
            blob.Label(BytecodeLabel(name));
            for (uint32_t word : words) blob.U32(word);
        }
        code.Finish();
    }
    entry.Finish();
}

bool DumpCode(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<CodeEntry> entries;
    if (!Code_Parse(chunk, info.bytecodeVersion, entries)) return false;
    out.Line("entries %zu", entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const CodeEntry& e = entries[i];
        if (!e.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s length %u bytecode @%u locals %u arguments %u flags %u start %u%s", i,
                 DumpText::Quote(e.name).c_str(), e.length, e.bytecodeOffset, e.localsCount, e.argumentsCount,
                 e.codeFlags, e.startOffset, e.sharesBytecode ? " shared" : "");
        if (e.sharesBytecode) continue;
        std::string words;
        for (uint32_t at = 0; at + 4 <= e.length; at += 4) {
            char word[16];
            std::snprintf(word, sizeof word, " %08x", chunk.FileU32(e.bytecodeOffset + at));
            words += word;
            if (words.size() >= 72 || at + 8 > e.length) {
                out.Line("   %s", words.c_str());
                words.clear();
            }
        }
    }
    return true;
}

void WriteVariables(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const bool current = context.bytecodeVersion >= kCurrentCodeLayoutVersion;
    if (current) {
        blob.I32(static_cast<int32_t>(entry.Int("globals", 0)));
        blob.I32(static_cast<int32_t>(entry.Int("instances", 0)));
        blob.I32(static_cast<int32_t>(entry.Int("locals", 0)));
    }
    for (auto& variable : entry.Objects("variables")) {
        if (!variable) entry.Fail("\"variables\" must hold objects");
        blob.TextRef(variable->RequiredString("name"));
        if (current) {
            blob.I32(static_cast<int32_t>(variable->Int("kind", -1)));
            blob.I32(static_cast<int32_t>(variable->Int("id", -1)));
        }
        WriteChain(blob, ReadOccurrences(*variable), current ? 0x0FFFFFFF : 0x1FFFFFFF);
        variable->Finish();
    }
    entry.Finish();
}

std::string OccurrenceList(const std::vector<uint32_t>& occurrences) {
    std::string list;
    for (uint32_t at : occurrences) list += " @" + std::to_string(at);
    return list;
}

bool DumpVariables(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    VariableRefs refs;
    if (!Variables_Parse(chunk, info.bytecodeVersion, refs)) return false;
    if (refs.ignored) {
        out.Line("ignored: shorter than 32 bytes");
        return true;
    }
    if (refs.hasCounts)
        out.Line("globals %d instances %d locals %d", refs.globalCount, refs.instanceCount, refs.localCount);
    out.Line("variables %zu", refs.variables.size());
    for (const VariableRef& v : refs.variables) {
        out.Line("%s kind %d id %d occurrences %zu:%s", DumpText::Quote(v.name).c_str(), v.kind, v.id,
                 v.occurrences.size(), OccurrenceList(v.occurrences).c_str());
    }
    return true;
}

void WriteFunctions(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const bool current = context.bytecodeVersion >= kCurrentCodeLayoutVersion;
    auto functions = entry.Objects("functions");
    if (current) blob.U32(static_cast<uint32_t>(functions.size()));
    for (auto& function : functions) {
        if (!function) entry.Fail("\"functions\" must hold objects");
        blob.TextRef(function->RequiredString("name"));
        WriteChain(blob, ReadOccurrences(*function), 0xFFFFFFFF);
        function->Finish();
    }
    if (!current) {
        if (entry.Has("locals")) entry.Fail("\"locals\" belongs to the current layout");
        entry.Finish();
        return;
    }
    auto locals = entry.Objects("locals");
    blob.U32(static_cast<uint32_t>(locals.size()));
    for (auto& code : locals) {
        if (!code) entry.Fail("\"locals\" must hold objects");
        const std::vector<std::string> names = code->Strings("names");
        blob.U32(static_cast<uint32_t>(names.size()));
        blob.TextRef(code->RequiredString("code"));
        for (size_t i = 0; i < names.size(); ++i) {
            blob.U32(static_cast<uint32_t>(i));
            blob.TextRef(names[i]);
        }
        code->Finish();
    }
    entry.Finish();
}

bool DumpFunctions(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    FunctionRefs refs;
    if (!Functions_Parse(chunk, info.bytecodeVersion, refs)) return false;
    out.Line("functions %zu", refs.functions.size());
    for (const FunctionRef& f : refs.functions) {
        out.Line("%s occurrences %zu:%s", DumpText::Quote(f.name).c_str(), f.occurrences.size(),
                 OccurrenceList(f.occurrences).c_str());
    }
    out.Line("locals %zu", refs.locals.size());
    for (const CodeLocals& code : refs.locals) {
        std::string names;
        for (const char* name : code.localNames) names += " " + DumpText::Quote(name);
        out.Line("%s:%s", DumpText::Quote(code.codeName).c_str(), names.c_str());
    }
    return true;
}

}  // namespace

extern const ChunkModule kCodeModule = {{"CODE", nullptr}, WriteCode, DumpCode};
extern const ChunkModule kVariablesModule = {{"VARI", nullptr}, WriteVariables, DumpVariables};
extern const ChunkModule kFunctionsModule = {{"FUNC", nullptr}, WriteFunctions, DumpFunctions};
