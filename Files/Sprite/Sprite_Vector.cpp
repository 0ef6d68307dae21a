// Vector sprites as resources: reading their data into the sprite (size, box, frames, masks),
// the textures of gradients and decoded bitmaps, and the point test of collision_shape.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorData.h"
#include "Files/Support/Support_Math.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr float kTwip = 0.05f;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// Pixels are 32-bit, so the byte count is four per texel. No texels gives -1, the value
// FreeVectorTextures takes to mean there is nothing to free.
int MakeTexture(const std::vector<uint32_t>& texels, int width, int height) {
    if (texels.empty()) return -1;
    return GR_Texture_CreateFromData(width, height, reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
}

void MakeTextures(VectorData& data) {
    for (VectorItem& item : data.items) {
        for (VectorSubshape& sub : item.subshapes) {
            for (VectorFillStyle& fill : sub.fills) {
                if (fill.kind != kVectorFillGradient) continue;
                int w = 0, h = 0;
                const std::vector<uint32_t> texels = VectorGradient_Texels(fill, &w, &h);
                // A gradient of a kind that yields no texels ends up with textureId -1 here.
                fill.textureId = MakeTexture(texels, w, h);
            }
        }
        if (item.kind == kVectorItemBitmap && !item.pixels.empty()) {
            item.textureId = MakeTexture(item.pixels, item.width, item.height);
            item.pixels.clear();
            // clear() alone would keep the capacity, so shrink_to_fit asks for the decoded pixels'
            // memory back once the texture has been made from them.
            item.pixels.shrink_to_fit();
        }
    }
}

// Resets each id to -1 after freeing it, so a second call on the same data frees nothing twice.
void FreeVectorTextures(VectorData& data) {
    for (VectorItem& item : data.items) {
        for (VectorSubshape& sub : item.subshapes) {
            for (VectorFillStyle& fill : sub.fills) {
                if (fill.textureId >= 0) GR_Texture_Free(fill.textureId);
                fill.textureId = -1;
            }
        }
        if (item.textureId >= 0) GR_Texture_Free(item.textureId);
        item.textureId = -1;
    }
}

// Inside a triangle measured from its first corner: u >= 0, v >= 0, u + v < 1.
bool TriangleContains(const VectorPoint& a, const VectorPoint& b, const VectorPoint& c, float px, float py) {
    const double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const double qx = px - a.x, qy = py - a.y;
    // The signed determinant divides both weights, so either winding works. Zero means the corners
    // lie on one line and no point counts as inside. With corners (0,0), (10,0), (0,10) the point
    // (2,3) gives u 0.2 and v 0.3 and is inside; (5,5) sums to 1 and is not.
    const double det = e1x * e2y - e2x * e1y;
    if (det == 0.0) return false;
    const double u = (qx * e2y - e2x * qy) / det;
    const double v = (e1x * qy - qx * e1y) / det;
    return u >= 0.0 && v >= 0.0 && u + v < 1.0;
}

}  // namespace

// The textures go first because their ids are stored only in the data being deleted.
void CSprite::FreeVectorData() {
    if (!vectorData) return;
    FreeVectorTextures(*vectorData);
    delete vectorData;
    vectorData = nullptr;
}

const VectorItem* CSprite::FindVectorItem(int32_t id) const { return vectorData ? vectorData->FindItem(id) : nullptr; }

bool CSprite::LoadVectorData(const uint8_t* data, size_t size, int xo, int yo) {
    if (!data) return false;
    auto* parsed = new VectorData();
    std::string reason;
    // Frame entry numbers in the data are checked against the longer of the two lists.
    const int entries = static_cast<int>(std::max(entryOffsets.size(), frameEntries.size()));
    if (!VectorData_Read(data, size, entries, *parsed, &reason)) {
        ReleaseConsole->Output("Vector sprite %s: damaged vector data (%s)\n", name ? name : "", reason.c_str());
        delete parsed;
        return false;
    }
    // The sprite's former data is released only after the new block has parsed, so damaged input
    // leaves it in place.
    FreeVectorData();
    vectorData = parsed;
    MakeTextures(*parsed);

    VectorTimeline& timeline = parsed->timeline;
    if (!timeline.masks.empty()) {
        width = timeline.maskWidth;
        height = timeline.maskHeight;
        if (!fromGameData) precise = true;
        FreeMasks();
        if (precise) {
            // Each mask is copied into a MemoryManager block, as the sprite's masks are separate
            // from the parsed timeline. By now the runs are already expanded to one byte per
            // pixel.
            for (const std::vector<uint8_t>& runs : timeline.masks) {
                SpriteMask mask;
                mask.pixels = static_cast<uint8_t*>(MemoryManager::Alloc(runs.size(), __FILE__, __LINE__, false));
                std::memcpy(mask.pixels, runs.data(), runs.size());
                mask.size = static_cast<int32_t>(runs.size());
                masks.push_back(mask);
            }
            masksHeld = true;
            separateMasks = masks.size() > 1;
        }
    } else {
        // Without masks the size is the box's right and bottom edge, measured from 0 and not from
        // left or top.
        width = Math_CoordinateTrunc(timeline.right);
        height = Math_CoordinateTrunc(timeline.bottom);
        if (!fromGameData) precise = false;
    }
    // A game-data sprite that isn't precise skips this and keeps the box and origin it already
    // has; xo and yo are then ignored.
    if (!fromGameData || precise) {
        if (!fromGameData) {
            bboxMode = kBBoxAutomatic;
            preload = true;
        }
        bbox = {Math_CoordinateTrunc(timeline.left), Math_CoordinateTrunc(timeline.top),
                Math_CoordinateTrunc(timeline.right), Math_CoordinateTrunc(timeline.bottom)};
        xOrigin = xo;
        yOrigin = yo;
    }
    frameCount = static_cast<int32_t>(timeline.frames.size());
    transparent = true;
    // The radius is the distance from the origin to the farthest box corner, so it needs the final
    // bbox and origin from above. A box of 0,0 to 30,40 with origin 0,0 gives 50; with origin
    // 15,20 it gives 25.
    double largest = 0.0;
    const double corners[4][2] = {{double(bbox.left), double(bbox.top)},
                                  {double(bbox.right), double(bbox.top)},
                                  {double(bbox.left), double(bbox.bottom)},
                                  {double(bbox.right), double(bbox.bottom)}};
    for (const auto& corner : corners) {
        largest = std::max(largest, std::hypot(corner[0] - xOrigin, corner[1] - yOrigin));
    }
    radius = Math_CoordinateTrunc(largest);
    return true;
}

bool CSprite::LoadVectorFile(const char* fileName, int xo, int yo) {
    std::string bytes;
    // A save file of this name wins over the bundled one. If it exists but can't be read, the load
    // fails without trying the bundle.
    if (LoadSave_SaveFileExists(fileName)) {
        if (!LoadSave_LoadSaveFile(fileName, bytes)) return false;
    } else if (!LoadSave_LoadBundleFile(fileName, bytes)) {
        return false;
    }
    // Must be set before LoadVectorData, which chooses by it whether to replace the box, origin
    // and precise flag.
    fromGameData = false;
    if (!LoadVectorData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), xo, yo)) return false;
    kind = kSpriteVector;
    return true;
}

bool CSprite::ShapeContainsPoint(int32_t shapeId, float x, float y, float angle, float xscale, float yscale, float px,
                                 float py) const {
    const VectorItem* item = FindVectorItem(shapeId);
    if (!item || item->kind != kVectorItemShape) return false;
    const float a = angle * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    // Points are stored in twentieths of a pixel, so 100 units at scale 1 become 5 pixels. At
    // angle 90 the point (100, 0) lands at (x, y - 5).
    const float sx = kTwip * xscale, sy = kTwip * yscale;
    // The same rotation as the drawing transform (row vectors times the z rotation).
    auto place = [&](const VectorPoint& p) {
        const float qx = p.x * sx, qy = p.y * sy;
        return VectorPoint{qx * c + qy * s + x, -qx * s + qy * c + y};
    };
    // One static table serves every call; each mesh overwrites it from slot 0 before its triangles
    // are tested.
    static VectorPoint table[kVectorMaxPoints];
    for (const VectorSubshape& sub : item->subshapes) {
        for (const VectorMesh& mesh : sub.meshes) {
            // Only filled areas count; a mesh without a fill style or fill triangles can't be hit.
            if (mesh.fillStyle < 0 || mesh.fillTriangles.empty()) continue;
            // Keeps the writes inside the table. The triangle indices need no check here, since
            // ReadMesh refuses any not below the mesh's own point count.
            if (mesh.fillPoints.size() > size_t(kVectorMaxPoints)) continue;
            for (size_t i = 0; i < mesh.fillPoints.size(); ++i) table[i] = place(mesh.fillPoints[i]);
            for (size_t t = 0; t + 2 < mesh.fillTriangles.size(); t += 3) {
                if (TriangleContains(table[mesh.fillTriangles[t]], table[mesh.fillTriangles[t + 1]],
                                     table[mesh.fillTriangles[t + 2]], px, py)) {
                    return true;
                }
            }
        }
    }
    return false;
}
