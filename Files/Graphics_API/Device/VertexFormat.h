#pragma once
// Vertex formats: the layouts scripts give their own vertices. A format is built element by element
// (vertex_format_begin, the add built-ins, vertex_format_end) and then found by its id. User format
// ids have bit 24 set, which tells them apart from the built-in layouts (named by their stride).

#include <cstdint>

constexpr int32_t kVertexFormatUserBit = 0x1000000;
constexpr int kVertexFormatMaxElements = 32;

// Element types.
enum VertexElementType : int32_t {
    VertexType_Float1 = 1,
    VertexType_Float2 = 2,
    VertexType_Float3 = 3,
    VertexType_Float4 = 4,
    VertexType_Colour = 5,  // four bytes read as 0..1, red in the low byte
    VertexType_UByte4 = 6,  // four bytes read as integers
};

// Element usages (and the semantic each gives the input layout).
enum VertexElementUsage : int32_t {
    VertexUsage_Invalid = 0,
    VertexUsage_Position = 1,
    VertexUsage_Colour = 2,
    VertexUsage_Normal = 3,
    VertexUsage_TexCoord = 4,
    VertexUsage_BlendWeight = 5,
    VertexUsage_BlendIndices = 6,
    VertexUsage_PSize = 7,
    VertexUsage_Tangent = 8,
    VertexUsage_Binormal = 9,
    VertexUsage_TessFactor = 10,
    VertexUsage_PositionT = 11,
    VertexUsage_Fog = 12,
    VertexUsage_Depth = 13,
    VertexUsage_Sample = 14,
};

// Formats of the input layout, by their device numbers.
enum InputElementFormat : int32_t {
    InputFormat_Unknown = 0,
    InputFormat_R32G32B32A32_Float = 2,
    InputFormat_R32G32B32_Float = 6,
    InputFormat_R32G32_Float = 16,
    InputFormat_R8G8B8A8_UNorm = 28,
    InputFormat_R8G8B8A8_UInt = 30,
    InputFormat_R32_Float = 41,
};

struct VertexElementRecord {
    int32_t offset;
    int32_t type;
    int32_t usage;
    int32_t bit;  // 1, 2, 4, ... in the order the elements were added
};

// One entry of a format's input-layout description.
struct InputElementDesc {
    const char* semanticName;
    int32_t semanticIndex;  // earlier elements of the same usage
    int32_t format;         // InputElementFormat
    int32_t inputSlot;      // 0
    int32_t alignedByteOffset;
    bool perVertex;            // true
    int32_t instanceStepRate;  // 0
};

struct CVertexFormat {
    int32_t id;
    int32_t elementCount;
    VertexElementRecord* elements;
    InputElementDesc* inputElements;  // built when the format is ended; null before
    uint32_t elementMask;
    int32_t stride;
    uint32_t usageMask;  // bit (1 << usage) for every usage present

    void AddElement(int32_t type, int32_t usage, uint32_t bit);
};

int VertexFormat_TypeSize(int32_t type);            // 0 for an unknown type
const char* VertexFormat_UsageName(int32_t usage);  // "INVALID" outside 0..14
int32_t VertexFormat_TypeToInputFormat(int32_t type);

// A finished format, or null. Formats under construction are not found.
CVertexFormat* VertexFormat_Find(int32_t id);
// Builds format->inputElements from its elements.
void VertexFormat_BuildInputElements(CVertexFormat* format);
void VertexFormat_FreeElements(CVertexFormat* format);
// Graphics shutdown: every format is freed.
void VertexFormat_FreeAll();
// True when a usage mask holds both position and colour.
bool VertexFormat_HasPositionAndColour(uint32_t usageMask);

// The builder behind the script built-ins. Each reports its errors itself (non-fatal) and leaves the
// builder as it was. Begin and End give false when they refused.
bool VertexFormat_Begin();
// name: the built-in that adds the element, for its messages.
void VertexFormat_Add(const char* name, int32_t type, int32_t usage);
// Checked type and usage; usages 5 and 6 become 4.
void VertexFormat_AddCustom(int32_t type, int32_t usage);
bool VertexFormat_End(int32_t* id);
void VertexFormat_Delete(int32_t id);
// The format under construction, null when none.
CVertexFormat* VertexFormat_Current();
// Frees every format and the one under construction and starts the ids again from the first: the
// state of a new run (for tests).
void VertexFormat_ResetForNewRun();
