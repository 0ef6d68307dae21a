/*
 * Stores 3D models as command lists, replays them into recorded vertex lists and reads and writes
 * them as text. C3DModel::Draw looks for a recording made for the texture; without a usable one it
 * runs the commands through the immediate drawing functions while the global g_PrimitiveRecorder
 * points at a new recording. GraphicsRecorder turns the primitives into plain lists, and DrawList
 * uploads each list when it is first drawn. Releasing GPU buffers keeps the vertices, so they can
 * be uploaded again. A global table owns the models and hands out indexes, which stay valid until
 * that model is destroyed or the table is emptied.
 */
#include "Files/Graphics/Model3D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/File/LoadSave.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Platform/MemoryManager.h"

namespace {

// Written by both save forms. LoadText compares with the literal text "100", so the two must
// change together.
constexpr int kModelTextVersion = 100;

// Owns the models. A null entry is a destroyed model whose index Model3D_Create may hand out
// again.
std::vector<C3DModel*> g_models;

// Tells which commands take their colour from the draw state: the vertices without a colour
// argument and the solids. A new kind that uses the draw colour must be listed here, or a model
// made of that kind gets colour key 0 and is not repainted when the colour changes.
bool UsesDrawColour(int32_t kind) {
    switch (kind) {
        case Model3D_Vertex:
        case Model3D_VertexTexture:
        case Model3D_VertexNormal:
        case Model3D_VertexNormalTexture:
        case Model3D_Block:
        case Model3D_Cylinder:
        case Model3D_Cone:
        case Model3D_Ellipsoid:
        case Model3D_Wall:
        case Model3D_Floor: return true;
        default: return false;
    }
}

void Append(RecordedList& list, const Vertex3D* vertices, int count) {
    if (count > 0) list.vertices.insert(list.vertices.end(), vertices, vertices + count);
}

// Frees only the GPU copy. The vertices stay in the list, and the null pointer makes DrawList
// build a new buffer.
void ReleaseBuffer(RecordedList& list) {
    if (!list.buffer) return;
    list.buffer->Release();
    delete list.buffer;
    list.buffer = nullptr;
}

// Uploads on first use and draws from the same buffer afterwards. The stride of 36 bytes has to
// equal sizeof(Vertex3D), because the upload size is computed from the struct while the buffer is
// created and drawn with the number.
void DrawList(RecordedList& list, int type, TextureD3D* texture) {
    if (list.vertices.empty()) return;
    if (!list.buffer) {
        auto* buffer = new CD3DVertexBuffer;
        buffer->Init();
        buffer->Create(36, static_cast<int>(list.vertices.size()), 0);
        // list.buffer is still null here, so the next draw tries again.
        if (!buffer->buffer) {  // no device or no memory: the list stays undrawn
            delete buffer;
            return;
        }
        buffer->Update(list.vertices.data(), list.vertices.size() * sizeof(Vertex3D));
        list.buffer = buffer;
    }
    GR_D3D_DrawVertexBuffer(type, static_cast<int>(list.vertices.size()), 0, 36, texture, list.buffer);
}

// Matches the callback signature of g_PrimitiveRecorder; the untyped pointer is the recording that
// C3DModel::Draw installed.
void RecordPrimitive(void* recorder, int type, int count, const Vertex3D* vertices) {
    static_cast<GraphicsRecorder*>(recorder)->AddPrimitive(type, count, vertices);
}

// One line of a model text: runs of NUL, CR and LF separate lines; an empty line is none.
bool ReadLine(const uint8_t* data, size_t size, size_t& at, std::string& line) {
    // Counting NUL as a break lets one reader take both text forms: in a buffer each line ends in
    // LF and then NUL, and the pair is skipped as one run.
    auto isBreak = [](uint8_t c) { return c == 0 || c == '\r' || c == '\n'; };
    while (at < size && isBreak(data[at])) ++at;
    if (at >= size) return false;
    const size_t start = at;
    while (at < size && !isBreak(data[at])) ++at;
    line.assign(reinterpret_cast<const char*>(data) + start, at - start);
    return true;
}

// A type read from a file may be anything; one outside the int range names no primitive.
int PrimitiveTypeOf(float value) { return value > -1000.0f && value < 1000.0f ? static_cast<int>(value) : 0; }

// Integer slots of an edited file may hold anything a float can.
int32_t ToInt32(float value) {
    // Casting a float outside the int range is undefined, hence the test first. NaN fails both
    // comparisons and becomes 0, and so does exactly -2147483648, since the bounds are strict.
    return value > -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value) : 0;
}

// A double holds any 32-bit integer exactly, so both slot types can be printed with the same
// format: colour 16777215 becomes 16777215.0000.
double SlotValue(int32_t kind, int slot, const Model3DSlot& value) {
    return Model3D_IsIntegerSlot(kind, slot) ? static_cast<double>(value.i) : static_cast<double>(value.f);
}

}  // namespace

// Saving and loading both choose the union member by this table. It must agree with the slots that
// C3DModel::Draw reads through .i; otherwise the bits of a float would be used as an integer, or
// the reverse.
bool Model3D_IsIntegerSlot(int32_t kind, int slot) {
    switch (kind) {
        case Model3D_VertexColour: return slot == 3;
        case Model3D_VertexTextureColour: return slot == 5;
        case Model3D_VertexNormalColour: return slot == 6;
        case Model3D_VertexNormalTextureColour: return slot == 8;
        case Model3D_Cylinder:
        case Model3D_Cone: return slot == 8 || slot == 9;
        case Model3D_Ellipsoid: return slot == 8;
        default: return false;
    }
}

// ---- the recorder ------------------------------------------------------------------------------

GraphicsRecorder::~GraphicsRecorder() { ReleaseGPUBuffers(); }

// Reduces six primitive types to three lists, so that primitives of one sort can share a single
// draw call. Other types are dropped.
void GraphicsRecorder::AddPrimitive(int type, int count, const Vertex3D* v) {
    switch (type) {
        case PrimitiveType_PointList: Append(points, v, count); break;
        // Lists keep whole primitives, so a stray vertex never shifts the ones appended after it.
        case PrimitiveType_LineList: Append(lines, v, count - count % 2); break;
        // Seven vertices keep two triangles; the seventh is discarded.
        case PrimitiveType_TriangleList: Append(triangles, v, count - count % 3); break;
        case PrimitiveType_LineStrip:
            for (int i = 0; i + 1 < count; ++i) Append(lines, v + i, 2);
            break;
        case PrimitiveType_TriangleStrip:
            // n vertices give n - 2 triangles. Vertices 0 to 3 give (0, 1, 2) and then (3, 2, 1),
            // with the ends of the odd triangle swapped. Fewer than three vertices give none.
            for (int i = 0; i + 2 < count; ++i) {
                // Every other triangle is turned round so that all keep the first one's winding.
                const Vertex3D t[3] = {i % 2 == 0 ? v[i] : v[i + 2], v[i + 1], i % 2 == 0 ? v[i + 2] : v[i]};
                Append(triangles, t, 3);
            }
            break;
        case PrimitiveType_TriangleFan:
            // Each triangle starts at the first vertex: 0 to 3 give (0, 1, 2) and (0, 2, 3).
            for (int i = 1; i + 1 < count; ++i) {
                const Vertex3D t[3] = {v[0], v[i], v[i + 1]};
                Append(triangles, t, 3);
            }
            break;
        default: break;
    }
}

// Replaces the old key colour by the new draw colour. Vertices that carry the draw colour have the
// low bit clear, while own colours are recorded with it set, so equality with the key finds just
// the former. The price is one step of blue: 0xFF0000FF is stored as 0xFF0000FE.
void GraphicsRecorder::Recolour(uint32_t colour) {
    if (colourKey & 1u) return;
    const uint32_t repainted = colour & ~1u;
    for (RecordedList* list : {&triangles, &lines, &points}) {
        for (Vertex3D& vertex : list->vertices) {
            if (vertex.colour == colourKey) vertex.colour = repainted;
        }
    }
    // The buffers still hold the old colours; without this the next draw would show them.
    ReleaseGPUBuffers();
    colourKey = repainted;
}

void GraphicsRecorder::ReleaseGPUBuffers() {
    ReleaseBuffer(triangles);
    ReleaseBuffer(lines);
    ReleaseBuffer(points);
}

// The model is moved first and then transformed by the world matrix in force.
void GraphicsRecorder::Draw(float x, float y, float z, TextureD3D* drawTexture) {
    float kept[16], moved[16], translation[16];
    GR_D3D_GetMatrix(Transform_World, kept);
    Matrix_SetIdentity(translation);
    translation[12] = x;
    translation[13] = y;
    translation[14] = z;
    // With the translation on the left, the offset is applied in model space, before any rotation
    // or scale of the world matrix.
    Matrix_Multiply(moved, translation, kept);
    GR_D3D_SetMatrix(Transform_World, moved);
    GR_InvalidateCullRect();
    const bool repeat = GR_GetTextureRepeat();
    // Texture repeat is forced on for the three lists only; the caller's setting is put back
    // below, as is the world matrix.
    GR_SetTextureRepeat(true);
    DrawList(triangles, PrimitiveType_TriangleList, drawTexture);
    DrawList(lines, PrimitiveType_LineList, drawTexture);
    DrawList(points, PrimitiveType_PointList, drawTexture);
    GR_SetTextureRepeat(repeat);
    GR_D3D_SetMatrix(Transform_World, kept);
    GR_InvalidateCullRect();
}

// ---- the model ---------------------------------------------------------------------------------

void C3DModel::Clear() {
    commands.clear();
    commands.shrink_to_fit();
    recordings.clear();
}

// Reuses the recording for this texture if it still fits, otherwise records one. The position is
// no part of the recording, because it goes into the world matrix, so one recording serves a model
// drawn in many places.
void C3DModel::Draw(float x, float y, float z, int64_t texture) {
    const Texture3D resolved = GR_D3D_ResolveTexture(texture);
    TextureD3D* device = GR_Texture_Get(resolved.textureId);
    const uint32_t drawColour = g_DrawState.colour;

    for (auto it = recordings.begin(); it != recordings.end(); ++it) {
        // The key is the texture value as passed in, not the device texture, so a freed id still
        // finds its old recording and can discard it.
        if (it->textureKey != texture) continue;
        // A page entry's image stays where it is; a texture id may have been freed or replaced.
        if (resolved.pageEntry || it->texture == device) {
            if (it->colourKey != 1u && it->colourKey != (drawColour & ~1u)) it->Recolour(drawColour);
            it->Draw(x, y, z, device);
            return;
        }
        // Erasing invalidates the iterator, so the loop must end here; control falls through to a
        // new recording, which keeps one recording per texture value.
        recordings.erase(it);
        break;
    }

    // A list element does not move when others are added or removed, so the pointer handed to the
    // recorder callback below stays good.
    GraphicsRecorder& recorder = recordings.emplace_back();
    recorder.colourKey = drawColour & ~1u;
    recorder.textureKey = texture;
    recorder.texture = device;
    const PrimitiveRecorder saved = g_PrimitiveRecorder;
    // From here until the saved value is restored, the drawing functions deliver their primitives
    // to this recording.
    g_PrimitiveRecorder = {.add = RecordPrimitive, .recorder = &recorder};
    bool drawColourUsed = false;
    for (const Model3DCommand& c : commands) {
        const Model3DSlot* s = c.slots;
        drawColourUsed = drawColourUsed || UsesDrawColour(c.kind);
        switch (c.kind) {
            // The type comes from a slot that may have been loaded from a file, so it is
            // range-checked before the cast.
            case Model3D_PrimitiveBegin: GR_D3D_PrimitiveBegin(PrimitiveTypeOf(s[0].f), texture); break;
            case Model3D_PrimitiveEnd: GR_D3D_PrimitiveEnd(); break;
            case Model3D_Vertex: GR_D3D_Vertex(s[0].f, s[1].f, s[2].f); break;
            case Model3D_VertexColour:
                GR_D3D_VertexColour(s[0].f, s[1].f, s[2].f, static_cast<uint32_t>(s[3].i), s[4].f);
                break;
            case Model3D_VertexTexture: GR_D3D_VertexTexture(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f); break;
            case Model3D_VertexTextureColour:
                GR_D3D_VertexTextureColour(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, static_cast<uint32_t>(s[5].i),
                                           s[6].f);
                break;
            case Model3D_VertexNormal: GR_D3D_VertexNormal(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f); break;
            case Model3D_VertexNormalColour:
                GR_D3D_VertexNormalColour(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, static_cast<uint32_t>(s[6].i),
                                          s[7].f);
                break;
            case Model3D_VertexNormalTexture:
                GR_D3D_VertexNormalTexture(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, s[6].f, s[7].f);
                break;
            case Model3D_VertexNormalTextureColour:
                GR_D3D_VertexNormalTextureColour(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, s[6].f, s[7].f,
                                                 static_cast<uint32_t>(s[8].i), s[9].f);
                break;
            case Model3D_Block:
                GR_D3D_DrawBlock(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, texture, s[6].f, s[7].f);
                break;
            case Model3D_Cylinder:
                GR_D3D_DrawCylinder(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, texture, s[6].f, s[7].f, s[8].i,
                                    s[9].i);
                break;
            case Model3D_Cone:
                GR_D3D_DrawCone(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, texture, s[6].f, s[7].f, s[8].i,
                                s[9].i);
                break;
            case Model3D_Ellipsoid:
                GR_D3D_DrawEllipsoid(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, texture, s[6].f, s[7].f, s[8].i);
                break;
            case Model3D_Wall:
                GR_D3D_DrawWall(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, texture, s[6].f, s[7].f);
                break;
            case Model3D_Floor:
                GR_D3D_DrawFloor(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, texture, s[6].f, s[7].f);
                break;
            default: break;
        }
    }
    g_PrimitiveRecorder = saved;
    // No command read the draw colour. Key 0 cannot match an own colour, whose low bit is set, so
    // such vertices are not repainted.
    if (!drawColourUsed) recorder.colourKey = 0;
    // The first draw goes through the recorded lists too, so it follows the same path as later
    // ones.
    recorder.Draw(x, y, z, device);
}

std::string C3DModel::SaveText() const {
    std::string text;
    char line[2048];
    std::snprintf(line, sizeof line, "%d\r\n%d\r\n", kModelTextVersion, static_cast<int>(commands.size()));
    text += line;
    for (const Model3DCommand& c : commands) {
        int n = std::snprintf(line, sizeof line, "%d", c.kind);
        for (int slot = 0; slot < kModel3DSlots; ++slot) {
            // Appends at offset n. Even the largest float needs about 45 characters in this
            // format, so ten slots fit well within the 2048 bytes.
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %10.4f",
                               SlotValue(c.kind, slot, c.slots[slot]));
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

// Same values and order as SaveText but without padding, and with one string per line so that the
// caller can store each separately. LoadText accepts either form.
std::vector<std::string> C3DModel::SaveBufferLines() const {
    std::vector<std::string> lines;
    char line[2048];
    std::snprintf(line, sizeof line, "%d\n", kModelTextVersion);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "%d\n", static_cast<int>(commands.size()));
    lines.emplace_back(line);
    for (const Model3DCommand& c : commands) {
        double v[kModel3DSlots];
        for (int slot = 0; slot < kModel3DSlots; ++slot) v[slot] = SlotValue(c.kind, slot, c.slots[slot]);
        std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", c.kind, v[0], v[1],
                      v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        lines.emplace_back(line);
    }
    return lines;
}

// The command count of an edited file cannot size anything: commands are read while lines last.
bool C3DModel::LoadText(const uint8_t* data, size_t size) {
    // Clearing comes before the version check, so a refused text leaves an empty model and not the
    // old one.
    Clear();
    size_t at = 0;
    std::string line;
    // The whole line has to be 100; a trailing space or "100.0" is refused.
    if (!ReadLine(data, size, at, line) || line != "100") return false;
    const long count = ReadLine(data, size, at, line) ? std::strtol(line.c_str(), nullptr, 10) : 0;
    // The count is tested before a line is read, so lines beyond it are ignored. A negative or
    // unreadable count loads no commands.
    for (long i = 0; i < count && ReadLine(data, size, at, line); ++i) {
        Model3DCommand c;
        float v[kModel3DSlots] = {};
        // Missing fields keep their defaults: a short line leaves its last slots at 0, and a line
        // that does not start with a number becomes a command of kind 0.
        std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &c.kind, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7], &v[8], &v[9]);
        for (int slot = 0; slot < kModel3DSlots; ++slot) {
            if (Model3D_IsIntegerSlot(c.kind, slot)) {
                // Integers pass through a float on the way in, which is exact up to 16777216,
                // enough for every 24-bit colour.
                c.slots[slot].i = ToInt32(v[slot]);
            } else {
                c.slots[slot].f = v[slot];
            }
        }
        commands.push_back(c);
    }
    return true;
}

// ---- the model table ---------------------------------------------------------------------------

int Model3D_Create() {
    // Takes the lowest free index before growing the table, so the index of a destroyed model can
    // come to name a new one.
    for (size_t i = 0; i < g_models.size(); ++i) {
        if (!g_models[i]) {
            g_models[i] = new C3DModel;
            return static_cast<int>(i);
        }
    }
    g_models.push_back(new C3DModel);
    return static_cast<int>(g_models.size()) - 1;
}

C3DModel* Model3D_Get(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_models.size()) return nullptr;
    return g_models[static_cast<size_t>(index)];
}

void Model3D_Destroy(int index) {
    C3DModel* model = Model3D_Get(index);
    if (!model) return;
    delete model;
    // The entry is emptied, not removed, because removal would shift the indexes of the models
    // after it.
    g_models[static_cast<size_t>(index)] = nullptr;
}

void Model3D_FreeAll() {
    for (C3DModel* model : g_models) delete model;
    // With the table empty, earlier indexes give null from Model3D_Get and numbering starts again
    // at 0.
    g_models.clear();
    g_models.shrink_to_fit();
}

void Model3D_ReleaseAllGPUBuffers() {
    for (C3DModel* model : g_models) {
        if (!model) continue;
        // The recorded vertices and colour keys survive, so nothing has to be recorded again.
        for (GraphicsRecorder& recording : model->recordings) recording.ReleaseGPUBuffers();
    }
}

bool Model3D_SaveFile(int index, const char* name) {
    const C3DModel* model = Model3D_Get(index);
    if (!model) return false;
    const std::string text = model->SaveText();
    return LoadSave_WriteSaveFile(name, text.data(), text.size());
}

bool Model3D_LoadPath(int index, const std::string& path) {
    C3DModel* model = Model3D_Get(index);
    if (!model) return false;
    std::string bytes;
    if (!LoadSave_ReadWholeFile(path, bytes)) {
        // An unreadable file empties the model, the same outcome as a text of the wrong version.
        model->Clear();
        return false;
    }
    return model->LoadText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
