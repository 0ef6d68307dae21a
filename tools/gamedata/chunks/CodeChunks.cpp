// "CODE" (code entries with their bytecode), "VARI" and "FUNC" (the variable and function names
// the bytecode uses, each with the chain of instructions that refer to it).
//
// An occurrence is described as {"code": entry name, "at": byte offset in that entry's bytecode}.
// The writer links each occurrence's second word to the next one, as the file stores chains
// before the loader patches them.

#include <json-c/json.h>

#include <algorithm>
#include <cinttypes>
#include <set>

#include "Files/Run/GameFileCode.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tools/gamedata/ChunkModule.h"
#include "Files/Runner/Modules.h"

namespace {

// Bytecode is labelled by entry name and not by index, because occurrences and "shares" refer to
// entries by name. Entries that own bytecode therefore need distinct names. The prefix keeps these
// labels apart from the "CODE#" labels of the entry records.
std::string BytecodeLabel(const std::string& codeName) { return "bytecode:" + codeName; }

// One instruction that refers to a variable or function. `at` counts bytes, not words, from the
// start of that entry's bytecode.
struct Occurrence {
    std::string code;
    int64_t at;
};

std::vector<Occurrence> ReadOccurrences(DescObject& owner) {
    std::vector<Occurrence> out;
    for (auto& occurrence : owner.Objects("occurrences")) {
        if (!occurrence) owner.Fail("\"occurrences\" must hold objects");
        Occurrence o{occurrence->RequiredString("code"), occurrence->RequiredInt("at")};
        // Instructions are made of 4-byte words, so 8 is accepted and 6 is not. An offset past the
        // end of the bytecode is not noticed here.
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
    // The last occurrence has no next one, so its second word gets no link and stays as the
    // bytecode has it. A single occurrence therefore adds no fixup at all.
    for (size_t i = 0; i + 1 < occurrences.size(); ++i) {
        Fixup link;
        // The link goes into the instruction's second word but is measured from its first. For
        // occurrences at 8 and 20 of one entry the site is 12, the target 20 and the base 8, a
        // step of 12 bytes. Fixups by label are needed because the bytecode belongs to another
        // chunk.
        link.site = AtLabel(BytecodeLabel(occurrences[i].code), occurrences[i].at + 4);
        link.target = AtLabel(BytecodeLabel(occurrences[i + 1].code), occurrences[i + 1].at);
        link.hasBase = true;
        link.base = AtLabel(BytecodeLabel(occurrences[i].code), occurrences[i].at);
        link.mask = mask;
        blob.AddFixup(std::move(link));
    }
}

// A callback for Asm_Assemble, which passes the writer back as an untyped pointer. That pointer
// must be the FormWriter handed over in EntryWords, or the cast is invalid.
uint32_t StringIndex(void* writer, const std::string& text) {
    return static_cast<FormWriter*>(writer)->TableIndex(text);
}

// Names the runner reads as built-in variables are looked up by name when the file loads.
bool IsBuiltinVariable(const std::string& name) {
    // The built-in table has to be filled before the lookup, or no name would be found in it; a
    // count of 0 shows that this has not happened yet.
    if (Variable_BuiltinCount() == 0) Variable_InitBuiltins(Runner_Modules());
    return Variable_FindBuiltin(name.c_str()) >= 0;
}

// The words of an entry: given as words, or assembled from instruction text.
std::vector<uint32_t> EntryWords(DescObject& code, const std::string& name, size_t index, BuildContext& context,
                                 bool current, int64_t* localsCount) {
    const std::optional<std::string> source = code.OptionalString("source");
    // Indexing needs debugUnits to be sized already, which WriteCode does before its first call
    // here. The source text is kept for entries given as plain words as well as for assembled
    // ones.
    AsmDebugUnit& unit = context.debugUnits[index];
    if (source) {
        unit.present = true;
        unit.hasSource = true;
        unit.source = *source;
    }
    // Plain words return here and leave *localsCount as the caller set it; only assembling gives a
    // count.
    if (!code.Has("asm")) return code.Words("bytecode");
    if (code.Has("bytecode")) code.Fail("give either \"bytecode\" or \"asm\"");
    if (!current) code.Fail("assembled code needs bytecode version 15 or later");
    // Assembling collects references in context.assembled, and the VARI and FUNC writers turn them
    // into chains. Once either chunk is written, new references would reach no chain, so the order
    // of chunks in the description matters.
    if (context.variablesWritten || context.functionsWritten)
        code.Fail("assembled code must come before the VARI and FUNC chunks that chain its references");
    // Besides returning the words, this call works on the shared context: references gather in
    // context.assembled, and StringIndex asks the writer for string indices.
    AssembledCode assembled = Asm_Assemble(code.Path(), name, code.Strings("asm"), source ? &*source : nullptr,
                                           context.assembled, StringIndex, context.writer, IsBuiltinVariable);
    if (!assembled.lineTable.empty()) {
        unit.present = true;
        unit.hasLineTable = true;
        unit.lineTable = assembled.lineTable;
    }
    *localsCount = assembled.localsCount;
    return assembled.words;
}

// Works in four passes: the pointer table, the lengths of entries given as words, the assembling,
// and at last the records. The middle passes come first because an entry may share the bytecode of
// one that stands later in the list, and needs its length.
void WriteCode(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const bool current = context.bytecodeVersion >= kCurrentCodeLayoutVersion;
    auto entries = entry.Objects("entries");
    context.codeWritten = true;
    // One unit for each slot, holes included, so a unit's index equals its entry's index.
    context.debugUnits.assign(entries.size(), AsmDebugUnit{});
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
            // Measures through a copy, so the entry itself is left as it was for the writing pass
            // below.
            DescObject probe = *code;
            // Lengths are kept in bytes: 3 words count as 12.
            lengths[probe.RequiredString("name")] = probe.Words("bytecode").size() * 4;
        }
    }
    // Assembled entries first, so that entries sharing their bytecode know its length.
    std::map<size_t, std::vector<uint32_t>> assembledWords;
    std::map<size_t, int64_t> assembledLocals;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i] || !entries[i]->Has("asm")) continue;
        DescObject& code = *entries[i];
        int64_t locals = 0;
        const std::string name = code.RequiredString("name");
        // The words are kept for the writing pass, so that each entry is assembled just once.
        // Assembling has effects on the shared context and must not be repeated.
        assembledWords[i] = EntryWords(code, name, i, context, current, &locals);
        assembledLocals[i] = locals;
        lengths[name] = assembledWords[i].size() * 4;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]) continue;
        DescObject& code = *entries[i];
        const std::string name = code.RequiredString("name");
        int64_t assembledLocalCount = 0;
        // For an index already assembled this takes the stored words; otherwise EntryWords reads
        // the plain ones and the locals count stays 0.
        const std::vector<uint32_t> words = assembledWords.count(i)
                                                ? assembledWords[i]
                                                : EntryWords(code, name, i, context, current, &assembledLocalCount);
        if (assembledLocals.count(i)) assembledLocalCount = assembledLocals[i];
        const std::optional<std::string> shares = code.OptionalString("shares");
        if (shares && !current) code.Fail("only the current layout shares bytecode");
        if (shares && !words.empty()) code.Fail("an entry that shares bytecode has none of its own");
        // An entry that itself shares and has no code of its own is not in `lengths`, so sharing
        // cannot be chained: the name must be that of an entry that owns its words.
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
            // The assembler's count is only the default; a "locals" key in the description
            // overrides it.
            blob.U16(static_cast<uint16_t>(code.Int("locals", assembledLocalCount)));
            // One 16-bit field holds both: arguments in the low 13 bits, hence the limit 0x1FFF,
            // and flags in the top 3. Arguments 2 with flags 4 gives 0x8002.
            blob.U16(static_cast<uint16_t>(arguments | flags << 13));
            // The bytecode may lie in another entry's record, so the current layout refers to it
            // explicitly.
            blob.RelRef(AtLabel(BytecodeLabel(shares ? *shares : name)));
            blob.U32(static_cast<uint32_t>(code.Int("start", 0)));
        }
        // In the older layout no reference to the bytecode is written; the words directly follow
        // the length, so nothing may come between the two. The label is set in both layouts,
        // because the VARI and FUNC chains refer to it.
        if (!shares) {
            blob.Label(BytecodeLabel(name));
            for (uint32_t word : words) blob.U32(word);
        }
        code.Finish();
    }
    entry.Finish();
}

// Lists every entry with its header fields, followed by the bytecode words of those that own some.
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
        // The words of shared bytecode are left to the entry that owns them, so they are not
        // repeated here.
        if (e.sharesBytecode) continue;
        std::string words;
        // The bound takes whole words only: with length 10, the words at 0 and 4 are read and the
        // last two bytes left out.
        for (uint32_t at = 0; at + 4 <= e.length; at += 4) {
            char word[16];
            std::snprintf(word, sizeof word, " %08x", chunk.FileU32(e.bytecodeOffset + at));
            words += word;
            // A word adds 9 characters, so 72 means eight words to a line. The second test flushes
            // the last, shorter line: with length 40 the ninth word, at 32, waits, and the tenth,
            // at 36, gives 44 > 40.
            if (words.size() >= 72 || at + 8 > e.length) {
                out.Line("   %s", words.c_str());
                words.clear();
            }
        }
    }
    return true;
}

// Brings the assembler's pairs into the form ReadOccurrences returns, so that WriteChain serves
// both sources.
std::vector<Occurrence> AssembledOccurrences(const std::vector<std::pair<std::string, int64_t>>& list) {
    std::vector<Occurrence> out;
    for (const auto& [code, at] : list) out.push_back(Occurrence{code, at});
    return out;
}

// Builds the key for looking up assembler.variableIndex, so its form must match the keys stored
// there. WriteVariables passes an empty code name: kind -1 and name "hp" give "-1//hp".
std::string VariableKey(int32_t kind, const std::string& code, const std::string& name) {
    return std::to_string(kind) + "/" + code + "/" + name;
}

// Writes the variables the description declares, then those only the assembled code uses. Where
// both have the same variable, the declared record takes over the assembled references, so each
// assembled reference is chained once.
void WriteVariables(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const bool current = context.bytecodeVersion >= kCurrentCodeLayoutVersion;
    // From here on EntryWords refuses to assemble, since references added later would miss this
    // chunk.
    context.variablesWritten = true;
    AsmReferences& assembled = context.assembled;
    int32_t locals = 0;
    // The header holds one figure for all code, so the entry with the most local names decides:
    // entries with 2, 5 and 3 give 5.
    for (const auto& [code, names] : assembled.localNames)
        locals = std::max(locals, static_cast<int32_t>(names.size()));
    // A count the description gives stands as written (tests give broken ones) unless assembled
    // code needs more.
    auto count = [&](const char* key, int32_t needed) {
        const int32_t given = static_cast<int32_t>(entry.Int(key, 0));
        // Given 5 and needed 3 stays 5, needed 8 becomes 8, and needed 0 keeps whatever was given,
        // even a negative number.
        return needed > 0 && needed > given ? needed : given;
    };
    if (current) {
        blob.I32(count("globals", assembled.nextGlobal));
        blob.I32(count("instances", assembled.nextInstance));
        blob.I32(count("locals", locals));
    }
    std::set<size_t> merged;
    for (auto& variable : entry.Objects("variables")) {
        if (!variable) entry.Fail("\"variables\" must hold objects");
        const std::string name = variable->RequiredString("name");
        blob.TextRef(name);
        int32_t kind = -1, id = -1;
        if (current) {
            kind = static_cast<int32_t>(variable->Int("kind", -1));
            id = static_cast<int32_t>(variable->Int("id", -1));
            blob.I32(kind);
            blob.I32(id);
        }
        std::vector<Occurrence> occurrences = ReadOccurrences(*variable);
        // Assembled code that used this name adds its references to the declared record.
        auto found = assembled.variableIndex.find(VariableKey(kind, "", name));
        // Only the first matching declaration takes the assembled references. Were a second one
        // with the same name and kind to take them too, the same instructions would be linked in
        // two chains.
        if (found != assembled.variableIndex.end() && !merged.count(found->second)) {
            merged.insert(found->second);
            auto more = AssembledOccurrences(assembled.variables[found->second].occurrences);
            occurrences.insert(occurrences.end(), more.begin(), more.end());
        }
        // The link gets the low 28 bits of the word in the current layout and the low 29 in the
        // older one.
        WriteChain(blob, occurrences, current ? 0x0FFFFFFF : 0x1FFFFFFF);
        variable->Finish();
    }
    // The assembled variables no declaration has taken. Kind and id are written without asking for
    // the layout, because EntryWords accepts assembly only in the current one, so this list stays
    // empty in the older.
    for (size_t i = 0; i < assembled.variables.size(); ++i) {
        if (merged.count(i)) continue;
        const AsmVariable& variable = assembled.variables[i];
        blob.TextRef(variable.name);
        blob.I32(variable.kind);
        blob.I32(variable.id);
        WriteChain(blob, AssembledOccurrences(variable.occurrences), 0x0FFFFFFF);
    }
    entry.Finish();
}

// Every offset brings its own leading space, so no occurrences give an empty string and the
// callers can append the result right after a colon.
std::string OccurrenceList(const std::vector<uint32_t>& occurrences) {
    std::string list;
    for (uint32_t at : occurrences) list += " @" + std::to_string(at);
    return list;
}

bool DumpVariables(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    VariableRefs refs;
    if (!Variables_Parse(chunk, info.bytecodeVersion, refs)) return false;
    // A chunk that is too short is reported but is no failure, hence true.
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

// Writes the function records and, in the current layout, the names of each entry's local
// variables after them.
void WriteFunctions(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const bool current = context.bytecodeVersion >= kCurrentCodeLayoutVersion;
    context.functionsWritten = true;
    AsmReferences& assembled = context.assembled;
    auto functions = entry.Objects("functions");
    std::set<size_t> merged;
    std::vector<std::string> names;
    for (auto& function : functions) {
        if (!function) entry.Fail("\"functions\" must hold objects");
        names.push_back(function->RequiredString("name"));
    }
    // The count stands before the records, so the functions that only assembled code uses must be
    // counted in advance. With 2 declared and 3 assembled, one of them in both, `added` is 2 and
    // the count 4.
    size_t added = 0;
    for (size_t i = 0; i < assembled.functions.size(); ++i) {
        if (std::find(names.begin(), names.end(), assembled.functions[i].name) == names.end()) ++added;
    }
    if (current) blob.U32(static_cast<uint32_t>(functions.size() + added));
    for (auto& function : functions) {
        const std::string name = function->RequiredString("name");
        blob.TextRef(name);
        std::vector<Occurrence> occurrences = ReadOccurrences(*function);
        auto found = assembled.functionIndex.find(name);
        if (found != assembled.functionIndex.end()) {
            merged.insert(found->second);
            auto more = AssembledOccurrences(assembled.functions[found->second].occurrences);
            occurrences.insert(occurrences.end(), more.begin(), more.end());
        }
        // Function links use the whole word, unlike those of variables, which leave the top bits
        // out.
        WriteChain(blob, occurrences, 0xFFFFFFFF);
        function->Finish();
    }
    for (size_t i = 0; i < assembled.functions.size(); ++i) {
        // Skips what a declared record has already taken, which keeps the number of records equal
        // to the count written above.
        if (merged.count(i)) continue;
        blob.TextRef(assembled.functions[i].name);
        WriteChain(blob, AssembledOccurrences(assembled.functions[i].occurrences), 0xFFFFFFFF);
    }
    // The older layout ends after the function records: it has neither the count in front nor the
    // lists of locals.
    if (!current) {
        if (entry.Has("locals")) entry.Fail("\"locals\" belongs to the current layout");
        entry.Finish();
        return;
    }
    auto locals = entry.Objects("locals");
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (auto& code : locals) {
        if (!code) entry.Fail("\"locals\" must hold objects");
        lists.emplace_back(code->RequiredString("code"), code->Strings("names"));
        code->Finish();
    }
    // The assembler already knows these names, so a list in the description for the same entry is
    // an error, even if the assembled code has no locals. Entries without locals get no list.
    for (const auto& [code, names] : assembled.localNames) {
        for (const auto& given : lists) {
            if (given.first == code) entry.Fail("the locals of \"" + code + "\" are assembled; do not list them");
        }
        if (!names.empty()) lists.emplace_back(code, names);
    }
    // Can only be written now, since the lists from the description and from the assembler share
    // one count.
    blob.U32(static_cast<uint32_t>(lists.size()));
    for (const auto& [code, names] : lists) {
        blob.U32(static_cast<uint32_t>(names.size()));
        blob.TextRef(code);
        for (size_t i = 0; i < names.size(); ++i) {
            // The number stored with each name is its position in that entry's list, starting
            // again at 0 for the next entry.
            blob.U32(static_cast<uint32_t>(i));
            blob.TextRef(names[i]);
        }
    }
    entry.Finish();
}

// Prints the functions with their occurrences, then one line per entry with its local names.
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

// Must run after the description's own chunks are written, since it looks at the flags their
// writers set. A VARI or FUNC chunk is added only if it was not written and the assembler has
// something for it. The writers set the flags here too, so a second call adds nothing.
void CodeChunks_AddMissing(BuildContext& context) {
    if (!context.assembled.any) return;
    auto add = [&context](const char* tag, void (*write)(DescObject&, ChunkBlob&, BuildContext&)) {
        // An empty description makes the ordinary writers use the assembled data alone. This
        // function owns the object and may release it only after the write, which still reads
        // through `entry`.
        json_object* empty = json_object_new_object();
        std::string path = tag;
        path += " (added for the assembled code)";
        DescObject entry(empty, path);
        write(entry, context.writer->AddChunk(tag), context);
        json_object_put(empty);
    };
    if (!context.variablesWritten && !context.assembled.variables.empty()) add("VARI", WriteVariables);
    // Local names alone are reason enough for this chunk, because they are stored behind the
    // function records.
    if (!context.functionsWritten && (!context.assembled.functions.empty() || !context.assembled.localNames.empty()))
        add("FUNC", WriteFunctions);
}

// The tables are the link between a tag and its writer and dumper. Being const, they need extern
// to be visible outside this source file.
extern const ChunkModule kCodeModule = {{"CODE", nullptr}, WriteCode, DumpCode};
extern const ChunkModule kVariablesModule = {{"VARI", nullptr}, WriteVariables, DumpVariables};
extern const ChunkModule kFunctionsModule = {{"FUNC", nullptr}, WriteFunctions, DumpFunctions};
