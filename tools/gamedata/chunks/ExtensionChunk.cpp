// "EXTN" (extension packages: library files, their initialisation and finalisation functions and
// the functions scripts call).
//
//     {"tag": "EXTN", "packages": [{"name": "pkg", "files": [
//         {"name": "mylib.dll", "init": "mylib_init", "final": "mylib_final", "kind": 1,
//          "functions": [{"name": "ext_add", "id": 1, "external": "mylib_add", "convention": "cdecl",
//                         "result": "real", "arguments": ["real", "string"]}, null]}]}, null]}
//
// "convention" is "cdecl" (written as 12) or "stdcall" (the default, 0); "result" and each argument
// are "real" or "string" (or the number the chunk stores).

#include "Files/Extension/Extension_Main.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Writes the extension chunk from its description and prints a parsed one as text. WriteExtensions
// lays out nested tables of packages, files and functions: at each level a count and one reference
// per slot come first, then the records they point to, tied together by labels built from the slot
// indices. WriteFunction fills in the innermost record and uses TypeCode for its result and
// argument types. DumpExtensions goes the other way, through Extension_ParseChunk, and TypeName
// turns the type numbers back into words.
int32_t TypeCode(DescObject& owner, const std::string& type) {
    if (type == "real") return 0;
    if (type == "string") return 1;
    // Nothing is returned after this call, so the function depends on Fail not coming back.
    owner.Fail("a type must be \"real\" or \"string\", not \"" + type + "\"");
}

void WriteFunction(DescObject& f, ChunkBlob& blob) {
    blob.TextRef(f.RequiredString("name"));
    blob.I32(static_cast<int32_t>(f.RequiredInt("id")));
    const std::string convention = f.String("convention", "stdcall");
    // Checked before the number is chosen, because the conditional below would turn a misspelt
    // name into 0.
    if (convention != "cdecl" && convention != "stdcall") f.Fail("convention must be \"cdecl\" or \"stdcall\"");
    blob.I32(convention == "cdecl" ? 12 : 0);
    blob.I32(TypeCode(f, f.String("result", "real")));
    // A function whose library symbol has the same name as the script function can leave
    // "external" out.
    blob.TextRef(f.String("external", f.RequiredString("name")));
    const std::vector<std::string> arguments = f.Strings("arguments");
    // The count precedes the type codes, so ["real", "string"] is written as 2, 0, 1.
    blob.I32(static_cast<int32_t>(arguments.size()));
    for (const std::string& type : arguments) blob.I32(TypeCode(f, type));
    // Finish has to follow the last key that is read, since it reports keys that nothing asked
    // for.
    f.Finish();
}

void WriteExtensions(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto packages = entry.Objects("packages");
    blob.U32(static_cast<uint32_t>(packages.size()));
    // Writes one table slot. A null entry becomes a zero word instead of being dropped, which
    // keeps the index of each later entry unchanged.
    const auto slot = [](const std::string& label, bool present, ChunkBlob& b) {
        if (present)
            b.Ref(AtLabel(label));
        else
            b.U32(0);
    };
    // The whole table is written before the first package, so these references point forward to
    // labels that are defined in the loop below.
    for (size_t i = 0; i < packages.size(); ++i) slot("EXTN#" + std::to_string(i), packages[i].has_value(), blob);
    for (size_t i = 0; i < packages.size(); ++i) {
        if (!packages[i]) continue;
        DescObject& package = *packages[i];
        // Labels grow by one index per level: package 0 is "EXTN#0", its file 1 is "EXTN#0/1" and
        // that file's function 2 is "EXTN#0/1/2". Reference and label must be built from the same
        // indices.
        const std::string p = "EXTN#" + std::to_string(i);
        blob.Label(p);
        blob.TextRef(package.RequiredString("name"));
        // Both texts are written even when their keys are absent, so the file count that follows
        // keeps its place in the record.
        blob.TextRef(package.String("text2", ""));
        blob.TextRef(package.String("text3", ""));
        auto files = package.Objects("files");
        blob.U32(static_cast<uint32_t>(files.size()));
        for (size_t j = 0; j < files.size(); ++j) slot(p + "/" + std::to_string(j), files[j].has_value(), blob);
        for (size_t j = 0; j < files.size(); ++j) {
            if (!files[j]) continue;
            DescObject& file = *files[j];
            const std::string fl = p + "/" + std::to_string(j);
            blob.Label(fl);
            blob.TextRef(file.RequiredString("name"));
            // The finalisation name is stored ahead of the initialisation name. Both optionals are
            // named locals because the calls below take pointers into them.
            const std::optional<std::string> final = file.OptionalString("final");
            const std::optional<std::string> init = file.OptionalString("init");
            blob.OptionalTextRef(final ? &*final : nullptr);
            blob.OptionalTextRef(init ? &*init : nullptr);
            blob.I32(static_cast<int32_t>(file.Int("kind", 1)));
            auto functions = file.Objects("functions");
            blob.U32(static_cast<uint32_t>(functions.size()));
            // The function table closes the file record, and the function records follow it before
            // the next file starts.
            for (size_t k = 0; k < functions.size(); ++k)
                slot(fl + "/" + std::to_string(k), functions[k].has_value(), blob);
            for (size_t k = 0; k < functions.size(); ++k) {
                if (!functions[k]) continue;
                blob.Label(fl + "/" + std::to_string(k));
                WriteFunction(*functions[k], blob);
            }
            file.Finish();
        }
        package.Finish();
    }
    entry.Finish();
}

// Inverse of TypeCode for the dump; a number other than 0 or 1 is shown as "other" rather than
// rejected.
const char* TypeName(int32_t type) { return type == 1 ? "string" : type == 0 ? "real" : "other"; }

bool DumpExtensions(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<ExtensionPackageEntry> packages;
    // A failed parse returns before any line has been added to the dump.
    if (!Extension_ParseChunk(chunk, packages)) return false;
    out.Line("packages %zu", packages.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        const ExtensionPackageEntry& package = packages[i];
        // Empty slots are printed too, so the numbers in the dump equal the slot indices in the
        // chunk.
        if (!package.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s files %zu", i, DumpText::Quote(package.name).c_str(), package.files.size());
        for (size_t j = 0; j < package.files.size(); ++j) {
            const ExtensionFileEntry& file = package.files[j];
            if (!file.present) {
                out.Line("  file %zu (none)", j);
                continue;
            }
            out.Line("  file %zu %s kind %d init %s final %s functions %zu", j, DumpText::Quote(file.fileName).c_str(),
                     file.kind, DumpText::Quote(file.initFunction).c_str(), DumpText::Quote(file.finalFunction).c_str(),
                     file.functions.size());
            for (size_t k = 0; k < file.functions.size(); ++k) {
                const ExtensionFunctionEntry& f = file.functions[k];
                if (!f.present) {
                    out.Line("    function %zu (none)", k);
                    continue;
                }
                // Joins the type names with commas: types 0 and 1 give "real, string", and a
                // function without arguments prints "()".
                std::string arguments;
                for (int32_t type : f.argumentTypes) {
                    if (!arguments.empty()) arguments += ", ";
                    arguments += TypeName(type);
                }
                // Only 12 is shown as cdecl; each other number prints as stdcall.
                out.Line("    function %zu %s id %d external %s %s (%s) -> %s", k, DumpText::Quote(f.name).c_str(),
                         f.id, DumpText::Quote(f.externalName).c_str(), f.convention == 12 ? "cdecl" : "stdcall",
                         arguments.c_str(), TypeName(f.resultType));
            }
        }
    }
    return true;
}

}  // namespace

// A const object at namespace scope has internal linkage by default, so extern is what lets other
// source files refer to the module. The null pointer ends its list of tags.
extern const ChunkModule kExtensionsModule = {{"EXTN", nullptr}, WriteExtensions, DumpExtensions};
