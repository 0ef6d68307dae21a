// "OPTN": the options, in the new layout (default) or the old one.

#include "Files/Option/GameFileOptions.h"
#include "tools/gamedata/ChunkModule.h"
#include "tools/gamedata/NamedBits.h"

namespace {

// Both directions use this table: Write turns "bit_names" into bits with it and Dump turns bits
// back into names. A name changed here changes the description format as well as the dump. A bit
// that has no entry can still be set through the numeric "bits" key.
const NamedBit kBitNames[] = {
    {"full_screen", kOptionFullScreen},
    {"interpolate", kOptionInterpolate},
    {"new_audio", kOptionNewAudio},
    {"show_cursor", kOptionShowCursor},
    {"change_display_mode", kOptionChangeDisplayMode},
    {"alt_enter", kOptionAltEnter},
    {"freeze_inactive", kOptionFreezeInactive},
    {"abort_on_error", kOptionAbortOnError},
    {"collision_tree", kOptionCollisionTree},
    {"collision_compat", kOptionCollisionCompat},
    {"open_file_access", kOptionOpenFileAccess},
};
constexpr int kBitNameCount = sizeof kBitNames / sizeof kBitNames[0];

// Holds the settings that both layouts share. Write fills it once before it branches, so a key has
// the same default whichever layout is written.
struct Values {
    uint32_t bits;
    int32_t value16, colourDepth, resolution, frequency, value36, value40, value56;
    uint32_t windowColour;
    std::optional<std::string> optionText;
};

// Closes both layouts: a count, then two text references per constant. There is no form for an
// absent constant, so a null element fails instead of being skipped, which would leave the count
// too high.
void WriteConstants(DescObject& entry, ChunkBlob& blob) {
    auto constants = entry.Objects("constants");
    blob.U32(static_cast<uint32_t>(constants.size()));
    for (auto& constant : constants) {
        if (!constant) entry.Fail("\"constants\" must hold objects");
        blob.TextRef(constant->RequiredString("name"));
        blob.TextRef(constant->RequiredString("value"));
        constant->Finish();
    }
}

// Reads the shared settings first, then either appends the new layout field by field or patches
// values into a zeroed block for the old one. In the new layout the order of the calls is the file
// format; in the old one the byte offsets are.
void Write(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    const std::string layout = entry.String("layout", "new");
    if (layout != "new" && layout != "old") entry.Fail("\"layout\" must be \"new\" or \"old\"");
    Values v;
    // The two keys are combined with OR, so a name can add a bit to "bits" but never clear one.
    // With "bits" 1 and a name whose bit is 4, the result is 5.
    v.bits = entry.Word("bits", 0) |
             NamedBits_Parse(entry.Strings("bit_names"), kBitNames, kBitNameCount, entry.Path() + ".bit_names");
    v.value16 = static_cast<int32_t>(entry.Int("value16", 100));
    v.windowColour = entry.Word("window_colour", 0xFFFFFF);
    v.colourDepth = static_cast<int32_t>(entry.Int("colour_depth", 0));
    v.resolution = static_cast<int32_t>(entry.Int("resolution", 0));
    v.frequency = static_cast<int32_t>(entry.Int("frequency", 0));
    v.value36 = static_cast<int32_t>(entry.Int("value36", 0));
    v.value40 = static_cast<int32_t>(entry.Int("value40", 0));
    v.value56 = static_cast<int32_t>(entry.Int("value56", 1));
    v.optionText = entry.OptionalString("option_text");

    if (layout == "new") {
        // The -1 opens the new layout. The old one starts from zeroed bytes instead, so the first
        // word tells the two apart.
        blob.I32(-1);
        blob.U32(entry.Word("version", 2));
        // The field is 64 bits wide, but Values holds 32, so the upper half is written as zero.
        blob.U64(v.bits);
        blob.I32(v.value16);
        blob.U32(v.windowColour);
        blob.I32(v.colourDepth);
        blob.I32(v.resolution);
        blob.I32(v.frequency);
        blob.I32(v.value36);
        blob.I32(v.value40);
        blob.Zeros(8);
        // A missing text is passed as null, which keeps it distinct from a text that is present
        // but empty.
        blob.OptionalTextRef(v.optionText ? &*v.optionText : nullptr);
        // Follows the text reference, away from the other numbers; moving it up beside value40
        // would shift the fields after it.
        blob.I32(v.value56);
        WriteConstants(entry, blob);
        entry.Finish();
        return;
    }

    // The old layout: one word per setting, booleans at the places of kOldOptionWords.
    blob.Zeros(140);
    // The block has to exist before SetU32 can patch it, so the zeros come first. Each table row
    // moves one bit into a word of its own: with bits 0x8 and a row for bit 3, (0x8 >> 3) & 1
    // stores 1. Words that nothing sets stay zero.
    for (int i = 0; i < kOldOptionWordCount; ++i) {
        blob.SetU32(kOldOptionWords[i].at, (v.bits >> kOldOptionWords[i].bit) & 1);
    }
    blob.SetU32(20, static_cast<uint32_t>(v.value16));
    blob.SetU32(32, v.windowColour);
    blob.SetU32(40, static_cast<uint32_t>(v.colourDepth));
    blob.SetU32(44, static_cast<uint32_t>(v.resolution));
    blob.SetU32(48, static_cast<uint32_t>(v.frequency));
    blob.SetU32(56, static_cast<uint32_t>(v.value36));
    blob.SetU32(84, static_cast<uint32_t>(v.value40));
    // Without a text the word at 104 keeps its zero.
    if (v.optionText) blob.RefAt(104, AtText(*v.optionText));
    blob.SetU32(112, static_cast<uint32_t>(v.value56));
    // Only the new layout reads "version", so here its presence is an error with a message of its
    // own.
    if (entry.Has("version")) entry.Fail("\"version\" belongs to the new layout");
    // Appended after the 140-byte block, not patched into it.
    WriteConstants(entry, blob);
    entry.Finish();
}

bool Dump(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    OptionsChunk o;
    if (!Options_Parse(chunk, info.bytecodeVersion, o)) return false;
    out.Line("layout %s", o.newLayout ? "new" : "old");
    if (o.newLayout) out.Line("version %u%s", o.version, o.refused ? " (refused: not 2)" : "");
    // A refused version still counts as a successful dump: the layout and version lines are
    // printed, and the remaining fields are left out.
    if (o.refused) return true;
    out.Line("bits %s", NamedBits_Describe(o.bits, kBitNames, kBitNameCount).c_str());
    out.Line("value16 %d", o.value16);
    out.Line("window_colour 0x%06x", o.windowColour);
    out.Line("display_mode depth %d resolution %d frequency %d", o.colourDepth, o.resolution, o.frequency);
    out.Line("value36 %d value40 %d value56 %d", o.value36, o.value40, o.value56);
    out.Line("option_text %s", DumpText::Quote(o.optionText).c_str());
    out.Line("constants %zu", o.constants.size());
    for (const OptionConstant& c : o.constants) {
        out.Line("  %s = %s", DumpText::Quote(c.name).c_str(), DumpText::Quote(c.value).c_str());
    }
    return true;
}

}  // namespace

extern const ChunkModule kOptionsModule = {{"OPTN", nullptr}, Write, Dump};
