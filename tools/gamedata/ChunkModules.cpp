/*
 * Joins the separately defined chunk modules into one table and finds the module for a chunk tag,
 * so that code working on chunks needs to know only the tag. It also holds the text helpers with
 * which a module's dump function builds its output: a formatted line is appended to a shared text,
 * and strings are quoted so that control characters can't break the line layout.
 */
#include "tools/gamedata/ChunkModule.h"

#include <cstdio>

// A namespace-scope const has internal linkage unless declared extern, so without these
// declarations the table below couldn't link to definitions in other files.
extern const ChunkModule kGeneralHeaderModule;
extern const ChunkModule kOptionsModule;
extern const ChunkModule kLanguageModule;
extern const ChunkModule kScriptsModule;
extern const ChunkModule kCodeIndexListModule;
extern const ChunkModule kCodeModule;
extern const ChunkModule kVariablesModule;
extern const ChunkModule kFunctionsModule;
extern const ChunkModule kStringsModule;
extern const ChunkModule kTexturePagesModule;
extern const ChunkModule kPageEntriesModule;
extern const ChunkModule kTextureGroupsModule;
extern const ChunkModule kEmbeddedImagesModule;
extern const ChunkModule kSpritesModule;
extern const ChunkModule kObjectsModule;
extern const ChunkModule kPathModule;
extern const ChunkModule kTimeLineModule;
extern const ChunkModule kFontsModule;
extern const ChunkModule kRoomsModule;
extern const ChunkModule kBackgroundsModule;
extern const ChunkModule kSoundsModule;
extern const ChunkModule kWavesModule;
extern const ChunkModule kAudioGroupsModule;
extern const ChunkModule kShadersModule;
extern const ChunkModule kExtensionsModule;

namespace {

// The table holds addresses only, so it doesn't depend on the order in which the modules are
// initialized. If two modules listed the same tag, the earlier one would be found.
const ChunkModule* const kModules[] = {
    &kGeneralHeaderModule, &kOptionsModule,       &kLanguageModule,       &kScriptsModule, &kCodeIndexListModule,
    &kCodeModule,          &kVariablesModule,     &kFunctionsModule,      &kStringsModule, &kTexturePagesModule,
    &kPageEntriesModule,   &kTextureGroupsModule, &kEmbeddedImagesModule, &kSpritesModule, &kObjectsModule,
    &kPathModule,          &kTimeLineModule,      &kFontsModule,          &kRoomsModule,   &kBackgroundsModule,
    &kSoundsModule,        &kWavesModule,         &kAudioGroupsModule,    &kShadersModule, &kExtensionsModule,
};

}  // namespace

// Each tag list is walked up to its null pointer, so a module can name at most three tags in its
// four slots. An unknown tag gives nullptr, which callers must check.
const ChunkModule* ChunkModule_Find(const std::string& tag) {
    for (const ChunkModule* module : kModules) {
        for (const char* const* t = module->tags; *t; ++t) {
            if (tag == *t) return module;
        }
    }
    return nullptr;
}

// The formatted text is cut at 1023 bytes; the indent and the newline are added outside that
// limit.
void DumpText::Line(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_text += "  ";
    m_text += line;
    m_text += '\n';
}

// A null pointer gives the bare word null, which stays distinct from the text "null" because that
// one gets quotes.
std::string DumpText::Quote(const char* text) {
    if (text == nullptr) return "null";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // As a signed char, a byte from 0x80 up would be negative and pass the test for control
        // characters; unsigned, UTF-8 text goes through unchanged.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
