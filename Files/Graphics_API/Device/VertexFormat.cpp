/*
 * Builds vertex layouts element by element, files each finished one in a table under an id, and
 * derives the input-element list that describes it to the device. Begin opens a zeroed format in
 * g_current, the add functions append to it, and End files it and closes it, so a format cannot be
 * looked up by id before End. Find remembers its last result, which deletion has to clear. Batched
 * vertices name their format only by id, so both ways of freeing finished formats flush the vertex
 * batch first.
 */
#include "Files/Graphics_API/Device/VertexFormat.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kFormatBuckets = 128;

const char* const kUsageNames[] = {"INVALID",     "POSITION",     "COLOR", "NORMAL",  "TEXCOORD",
                                   "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                   "TESSFACTOR",  "POSITIONT",    "FOG",   "DEPTH",   "SAMPLE"};

// Made on first use, so that the allocator is ready whatever the order of static start-up.
IdHashMap<CVertexFormat>& Table() {
    static IdHashMap<CVertexFormat> table(kFormatBuckets);
    return table;
}

CVertexFormat* g_lookupCache = nullptr;
CVertexFormat* g_current = nullptr;
// Mask bit for the next element. Zero means that no format is open or that all 32 bits have been
// handed out.
uint32_t g_nextBit = 0;
// Deleting formats does not rewind this, so an id is not handed out again until
// VertexFormat_ResetForNewRun.
int32_t g_idCounter = 0;

// Leaves the table, g_lookupCache and g_current alone; the caller must drop whichever of them
// still points here.
void FreeFormat(CVertexFormat* format) {
    VertexFormat_FreeElements(format);
    Mem_Free(format->elements);
    Mem_Free(format);
}

void Report(const char* name, const char* what) {
    char message[160];
    std::snprintf(message, sizeof message, "%s(): %s", name, what);
    Error_Report(message, false);
}

// The checks every add built-in makes before it adds an element.
bool CanAdd(const char* name) {
    if (!g_current) {
        Report(name, "haven't started a new format.");
        return false;
    }
    if (g_nextBit == 0) {
        Report(name, "Too many elements");
        return false;
    }
    return true;
}

void AddNext(int32_t type, int32_t usage) {
    g_current->AddElement(type, usage, g_nextBit);
    // After the 32nd element the bit 0x80000000 is shifted out and leaves 0, which CanAdd reports
    // as too many elements.
    g_nextBit <<= 1;
}

}  // namespace

int VertexFormat_TypeSize(int32_t type) {
    switch (type) {
        case VertexType_Float1: return 4;
        case VertexType_Float2: return 8;
        case VertexType_Float3: return 12;
        case VertexType_Float4: return 16;
        case VertexType_Colour: return 4;
        case VertexType_UByte4: return 4;
        default: return 0;
    }
}

const char* VertexFormat_UsageName(int32_t usage) {
    if (usage < 0 || usage > VertexUsage_Sample) return kUsageNames[0];
    return kUsageNames[usage];
}

int32_t VertexFormat_TypeToInputFormat(int32_t type) {
    switch (type) {
        case VertexType_Float1: return InputFormat_R32_Float;
        case VertexType_Float2: return InputFormat_R32G32_Float;
        case VertexType_Float3: return InputFormat_R32G32B32_Float;
        case VertexType_Float4: return InputFormat_R32G32B32A32_Float;
        case VertexType_Colour: return InputFormat_R8G8B8A8_UNorm;
        case VertexType_UByte4: return InputFormat_R8G8B8A8_UInt;
        default: return InputFormat_Unknown;
    }
}

void CVertexFormat::AddElement(int32_t type, int32_t usage, uint32_t bit) {
    // The array may move here, so pointers to earlier elements do not outlive an add.
    elements = static_cast<VertexElementRecord*>(
        Mem_ReAlloc(elements, sizeof(VertexElementRecord) * static_cast<size_t>(elementCount + 1)));
    int32_t offset = 0;
    // Elements are packed without padding: after a Float3 and a Colour the next one starts at 12 +
    // 4 = 16, and if it is a Float2 the stride becomes 24.
    for (int32_t i = 0; i < elementCount; ++i) offset += VertexFormat_TypeSize(elements[i].type);
    elements[elementCount] = {offset, type, usage, static_cast<int32_t>(bit)};
    ++elementCount;
    elementMask |= bit;
    stride = offset + VertexFormat_TypeSize(type);
    usageMask |= 1u << (usage & 31);
}

CVertexFormat* VertexFormat_Find(int32_t id) {
    // A failed lookup caches null, so the next call goes back to the table and can find a format
    // added since.
    if (g_lookupCache && g_lookupCache->id == id) return g_lookupCache;
    g_lookupCache = Table().Find(id);
    return g_lookupCache;
}

void VertexFormat_BuildInputElements(CVertexFormat* format) {
    VertexFormat_FreeElements(format);
    if (format->elementCount == 0) return;
    auto* list =
        static_cast<InputElementDesc*>(Mem_Alloc(sizeof(InputElementDesc) * static_cast<size_t>(format->elementCount)));
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElementRecord& e = format->elements[i];
        int32_t sameUsage = 0;
        // Counts earlier elements of the same usage: TexCoord, Colour, TexCoord get the indices 0,
        // 0, 1.
        for (int32_t j = 0; j < i; ++j) sameUsage += format->elements[j].usage == e.usage;
        list[i] = {
            VertexFormat_UsageName(e.usage), sameUsage, VertexFormat_TypeToInputFormat(e.type), 0, e.offset, true, 0};
    }
    format->inputElements = list;
}

void VertexFormat_FreeElements(CVertexFormat* format) {
    Mem_Free(format->inputElements);
    format->inputElements = nullptr;
}

// A format still under construction is not in the table, so it survives this, as does the id
// counter.
void VertexFormat_FreeAll() {
    VertexBuilder_Flush();
    IdHashMap<CVertexFormat>& table = Table();
    table.ForEach([](int32_t, CVertexFormat* format) { FreeFormat(format); });
    table.Clear(HASH_KEEP);
    g_lookupCache = nullptr;
}

bool VertexFormat_HasPositionAndColour(uint32_t usageMask) {
    constexpr uint32_t kBoth = 1u << VertexUsage_Position | 1u << VertexUsage_Colour;
    // Position and colour give 2 | 4 = 6; comparing with the whole mask rejects a format that has
    // just one of them.
    return (usageMask & kBoth) == kBoth;
}

bool VertexFormat_Begin() {
    if (g_current) {
        Error_Report("vertex_format_begin(): Can't start a new format, still creating another one.", false);
        return false;
    }
    g_current = static_cast<CVertexFormat*>(Mem_Alloc(sizeof(CVertexFormat)));
    // AddElement relies on the zeroed counts, masks and element pointer.
    std::memset(g_current, 0, sizeof(CVertexFormat));
    g_nextBit = 1;
    return true;
}

void VertexFormat_Add(const char* name, int32_t type, int32_t usage) {
    if (CanAdd(name)) AddNext(type, usage);
}

// Checked like its siblings: without them an element would be added to no format, or with an
// element bit of 0 after the 32nd.
void VertexFormat_AddCustom(int32_t type, int32_t usage) {
    if (type < VertexType_Float1 || type > VertexType_UByte4) {
        Error_Report("vertex_format_add_custom(): illegal types", false);
        return;
    }
    if (usage < VertexUsage_Position || usage > VertexUsage_Sample) {
        Error_Report("vertex_format_add_custom(): illegal usage", false);
        return;
    }
    if (!CanAdd("vertex_format_add_custom")) return;
    // Changed before the element is stored, so usageMask and the semantic indices treat it as one
    // more texture coordinate.
    if (usage == VertexUsage_BlendWeight || usage == VertexUsage_BlendIndices) usage = VertexUsage_TexCoord;
    AddNext(type, usage);
}

bool VertexFormat_End(int32_t* id) {
    if (!g_current) {
        Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.", false);
        return false;
    }
    // The first id is 0x1000000, the next 0x1000001.
    g_current->id = g_idCounter++ | kVertexFormatUserBit;
    Table().Insert(g_current->id, g_current);
    VertexFormat_BuildInputElements(g_current);
    *id = g_current->id;
    // The table holds the format from here on; clearing this lets the next Begin succeed.
    g_current = nullptr;
    g_nextBit = 0;
    return true;
}

void VertexFormat_Delete(int32_t id) {
    // Runs before the lookup, so even an unknown id ends the running batch.
    VertexBuilder_Flush();
    CVertexFormat* format = Table().Find(id);
    if (!format) return;
    if (g_lookupCache == format) g_lookupCache = nullptr;
    Table().Remove(id, HASH_KEEP);
    FreeFormat(format);
}

CVertexFormat* VertexFormat_Current() { return g_current; }

void VertexFormat_ResetForNewRun() {
    VertexFormat_FreeAll();
    // VertexFormat_FreeAll reaches only formats in the table, so the unfinished one is freed
    // separately.
    if (g_current) FreeFormat(g_current);
    g_current = nullptr;
    g_nextBit = 0;
    g_idCounter = 0;
}
