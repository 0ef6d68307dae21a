// Drawing posed skeletons into the vertex batch (slot blend modes, tint, clipping), outlining their
// bounds, finding the slots under a point, and the collision tests of skeleton instances.

#include <algorithm>
#include <cmath>
#include <memory>

#include "Files/DataStructures/DsList.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/ShaderM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Math.h"

namespace sk = host::skeleton;

namespace {

// The layout of one vertex in the batch: texture coordinates, colour, position. Its 8 + 4 + 12
// bytes must match the stride of 24 passed to VertexBuilder_AllocVerts, so a new field means
// changing both.
struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Blend factor numbers the state manager takes.
constexpr uint32_t kBlendOne = 2, kBlendInvSrcColour = 4, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6,
                   kBlendDestColour = 9;

// Slot blend mode → (source, destination), without and with premultiplied alpha.
void BlendFactors(sk::BlendMode mode, bool premultiplied, uint32_t* source, uint32_t* destination) {
    switch (mode) {
        // Premultiplied colours already contain their alpha, so the source factor is one;
        // otherwise the blend has to multiply by source alpha. Multiply and Screen use the same
        // factors in both cases.
        case sk::BlendMode::Additive:
            *source = premultiplied ? kBlendOne : kBlendSrcAlpha;
            *destination = kBlendOne;
            return;
        case sk::BlendMode::Multiply:
            *source = kBlendDestColour;
            *destination = kBlendInvSrcAlpha;
            return;
        case sk::BlendMode::Screen:
            *source = kBlendOne;
            *destination = kBlendInvSrcColour;
            return;
        // The normal mode lands here, and so does any value not listed above.
        default: *source = premultiplied ? kBlendOne : kBlendSrcAlpha; *destination = kBlendInvSrcAlpha;
    }
}

// Clamps before scaling, so a product outside 0 to 1 cannot wrap round in the byte. The fraction
// is cut off: 0.5 gives 127.
uint8_t Byte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// The scratch of world vertices; it only grows.
std::vector<float>& Scratch(size_t floats) {
    // Shared by all skeletons, so its contents and pointers hold only until the next call, which
    // may move the buffer. It can be longer than asked for, so callers must keep their own count.
    static std::vector<float> scratch;
    if (scratch.size() < floats) scratch.resize(floats);
    return scratch;
}

// A temporary skeleton of a sprite for one draw, with an animation (or the first) and a skin (or
// the default) set and slots in the setup pose.
std::unique_ptr<CSkeletonInstance> Temporary(const CSkeletonSprite* sprite, const char* animation, const char* skin) {
    auto temporary = std::make_unique<CSkeletonInstance>(sprite);
    temporary->SetAnimation(animation);
    temporary->SetSkin(skin);
    return temporary;
}

// The dark ("tint black") colour of two-colour tinting goes to the uniform of that name of the
// shader drawing, when it has one; it is sent again only when the shader or the values change.
struct TintBlackState {
    // Compared by address to notice that another shader is in use.
    const Shader* shader = nullptr;
    // -1 when there is no shader or it lacks the uniform; nothing is sent then.
    int handle = -1;
    // Forces the next write even if the values equal those in sent, because a newly seen shader
    // has not received them yet.
    bool send = false;
    float sent[4] = {};
};
TintBlackState g_tintBlack;

// Called once at the start of a skeleton's drawing, so the uniform is looked up by name only when
// the shader changes and not for every slot.
void TintBlack_SeeShader() {
    const Shader* shader = Shader_Pending();
    if (shader == g_tintBlack.shader) return;
    g_tintBlack.shader = shader;
    g_tintBlack.handle = shader ? GR_D3D_GetUniformHandle(shader, "zd_SpineTintBlackColour") : -1;
    g_tintBlack.send = true;
}

void TintBlack_Send(const sk::Slot& slot, const float tint[3], float alpha) {
    if (g_tintBlack.handle == -1) return;
    // A slot without a dark colour sends black, so it does not inherit the dark colour of the slot
    // before it.
    const sk::Color dark = slot.hasDark ? slot.dark : sk::Color{0, 0, 0, 1};
    // The fourth value is the alpha of the whole draw; the alpha of the dark colour is not used.
    const float values[4] = {dark.r * tint[0], dark.g * tint[1], dark.b * tint[2], alpha};
    if (!g_tintBlack.send && std::equal(values, values + 4, g_tintBlack.sent)) return;
    Shader_PrepareUniformWrite();
    GR_D3D_SetUniformFArray(g_tintBlack.handle, 4, values);
    std::copy(values, values + 4, g_tintBlack.sent);
    g_tintBlack.send = false;
}

}  // namespace

// Forgets the shader and the values sent. Without this, a new shader at the address of an old one
// would be taken for the same and keep a stale handle.
void SkeletonDraw_Reset() { g_tintBlack = TintBlackState{}; }

// Draws the skeleton as the last Pose left it, so a pose must come first. Slots are taken in draw
// order; each sets its blend mode and colour, gets world vertices, is clipped if a clip is active,
// and goes into the vertex batch as plain triangles.
void CSkeletonInstance::DrawPosed(uint32_t colour, float alpha) {
    if (!skeleton) return;
    // When this is off, the blend state set by the caller applies to every slot and is left
    // untouched.
    const bool blendModes = g_DrawState.skeletonBlendModes;
    uint32_t saved[4] = {};
    const int blendStates[4] = {RS_SrcBlend, RS_DestBlend, RS_SrcBlendAlpha, RS_DestBlendAlpha};
    if (blendModes) {
        // Kept so that the blend modes of the slots do not leak into whatever is drawn next.
        for (int i = 0; i < 4; ++i) saved[i] = StateManager_GetRenderState(blendStates[i]);
    }
    // Red is the lowest byte of the colour, so 0x0000FF gives a tint of 1, 0, 0.
    const float tint[3] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f};
    SkeletonResources* shared = resources.get();
    // The clipper belongs to the shared resources and stays null until a clipping attachment is
    // first drawn.
    sk::SkeletonClipping* clipper = shared ? shared->clipper : nullptr;
    // Splits the four corners of a region into the triangles 0-1-2 and 2-3-0.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    const float depth = GR_GetDepth();
    TintBlack_SeeShader();
    for (sk::Slot* slot : skeleton->drawOrder) {
        const sk::Attachment* attachment = slot->attachment;
        if (!attachment) continue;
        if (blendModes) {
            uint32_t source = 0, destination = 0;
            BlendFactors(slot->data->blendMode, shared && shared->premultipliedAlpha, &source, &destination);
            // The alpha channel gets the same factors as the colour channels.
            StateManager_SetRenderState(RS_SrcBlend, source);
            StateManager_SetRenderState(RS_DestBlend, destination);
            StateManager_SetRenderState(RS_SrcBlendAlpha, source);
            StateManager_SetRenderState(RS_DestBlendAlpha, destination);
        }
        const sk::Color& k = skeleton->color;
        const sk::Color& s = slot->color;
        // Only regions and meshes bring a colour of their own; other types fall back to the
        // default colour.
        const sk::Color a =
            attachment->type == sk::AttachmentType::Region || attachment->type == sk::AttachmentType::Mesh
                ? attachment->color
                : sk::Color{};
        // Skeleton, slot, attachment and draw colours are multiplied and packed with red lowest
        // and alpha highest. With all of them at 1 and a draw alpha of 0.5 the word is 0x7FFFFFFF.
        const uint32_t word =
            uint32_t(Byte(k.r * s.r * a.r * tint[0])) | uint32_t(Byte(k.g * s.g * a.g * tint[1])) << 8 |
            uint32_t(Byte(k.b * s.b * a.b * tint[2])) << 16 | uint32_t(Byte(k.a * s.a * a.a * alpha)) << 24;
        // Comes before the vertices of this slot are added, so they are drawn with its own dark
        // colour.
        TintBlack_Send(*slot, tint, alpha);
        const float* vertices = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int indexCount = 0;
        switch (attachment->type) {
            case sk::AttachmentType::Region: {
                // Four corners of two floats each.
                std::vector<float>& scratch = Scratch(8);
                sk::RegionAttachment_ComputeWorldVertices(*attachment, *slot->bone, scratch.data());
                vertices = scratch.data();
                uvs = attachment->uvs;
                indices = kQuad;
                indexCount = 6;
                break;
            }
            case sk::AttachmentType::Mesh: {
                std::vector<float>& scratch = Scratch(attachment->vertices.size());
                sk::VertexAttachment_ComputeWorldVertices(*attachment, *slot, scratch.data());
                vertices = scratch.data();
                uvs = attachment->meshUVs.data();
                indices = attachment->triangles.data();
                indexCount = static_cast<int>(attachment->triangles.size());
                break;
            }
            case sk::AttachmentType::Clipping:
                // Created on first use and then kept with the shared resources, so later draws
                // reuse it.
                if (shared && !shared->clipper) shared->clipper = new sk::SkeletonClipping();
                clipper = shared ? shared->clipper : nullptr;
                if (clipper) sk::SkeletonClipping_ClipStart(*clipper, *slot, *attachment);
                // Skips the ClipEnd call at the bottom of the loop: the clip just started has to
                // stay active for the slots that follow.
                continue;
            // Other types, such as bounding boxes, leave vertices null and draw nothing, but still
            // reach ClipEnd below.
            default: break;
        }
        if (vertices && clipper && sk::SkeletonClipping_IsClipping(*clipper)) {
            // The result lies in the clipper's own arrays, so all four variables must be switched
            // over together. If everything is clipped away the index count is 0 and the slot is
            // not drawn.
            sk::SkeletonClipping_ClipTriangles(*clipper, vertices, indices, indexCount, uvs);
            vertices = clipper->clippedVertices.data();
            uvs = clipper->clippedUVs.data();
            indices = clipper->clippedTriangles.data();
            indexCount = static_cast<int>(clipper->clippedTriangles.size());
        }
        const sk::AtlasPage* page = attachment->Page();
        // A slot whose page or texture is missing is skipped, and the rest of the skeleton is
        // still drawn.
        TextureD3D* texture = page ? GR_Texture_Get(page->textureId) : nullptr;
        if (vertices && indexCount > 0 && texture) {
            // A page whose texture was padded to a larger size uses only part of it.
            const float uScale = GR_Texture_GetWidthFraction(page->textureId);
            const float vScale = GR_Texture_GetHeightFraction(page->textureId);
            for (int done = 0; done < indexCount;) {
                // Large meshes are sent in pieces. Rounding the limit down to a multiple of 3
                // keeps each triangle whole: with a limit of 1000, 1200 indices go out as 999 and
                // 201.
                const int piece = std::min(indexCount - done, VertexBuilder_GetMaxVerts() / 3 * 3);
                auto* out =
                    static_cast<Vertex24*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, 24, piece));
                for (int i = 0; i < piece; ++i) {
                    // The batch has no index list, so a vertex shared by several triangles is
                    // written once for each of them.
                    const int v = indices[done + i];
                    out[i] = {uvs[2 * v] * uScale, uvs[2 * v + 1] * vScale, word,
                              vertices[2 * v],     vertices[2 * v + 1],     depth};
                }
                done += piece;
            }
        }
        // Called after the slot is drawn, so the slot at which a clip ends is still clipped
        // itself.
        if (clipper) sk::SkeletonClipping_ClipEnd(*clipper, *slot);
    }
    // Ends a clip that no slot closed. The clipper is shared, so it would otherwise cut the next
    // skeleton drawn.
    if (clipper) sk::SkeletonClipping_ClipEnd2(*clipper);
    if (blendModes) {
        for (int i = 0; i < 4; ++i) StateManager_SetRenderState(blendStates[i], saved[i]);
    }
}

// Outlines the box round all hit polygons first, then each polygon. It uses the bounds of the last
// pose and does not pose again.
void CSkeletonInstance::DrawBounds() {
    if (!skeleton || !bounds) return;
    const float l = bounds->minX, t = bounds->minY, r = bounds->maxX, b = bounds->maxY;
    Draw_Line(l, t, l, b);
    Draw_Line(l, b, r, b);
    Draw_Line(r, b, r, t);
    Draw_Line(r, t, l, t);
    for (const std::vector<float>& polygon : bounds->polygons) {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps round to close the polygon: with four points, point 3 is joined to point 0.
            const size_t j = (i + 1) % n;
            Draw_Line(polygon[2 * i], polygon[2 * i + 1], polygon[2 * j], polygon[2 * j + 1]);
        }
    }
}

// ---- sprite draw entry points ------------------------------------------------------------------

void CSkeletonSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                           float alpha) {
    // The skeleton state belongs to the instance being drawn. Without such an instance, or if it
    // has no skeleton, a temporary one is drawn with the default animation and skin.
    CInstance* owner = Skeleton_CurrentOwner();
    CSkeletonInstance* skeleton = owner ? Skeleton_OfInstance(owner) : nullptr;
    if (!skeleton) {
        DrawAnimation(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
        return;
    }
    if (!skeleton->skeleton) return;
    skeleton->Pose(frame, x, y, xscale, yscale, angle, owner, nullptr);
    // The pose may have run event code that changed the owner's sprite.
    skeleton = Skeleton_OfInstance(owner);
    if (!skeleton) return;
    skeleton->DrawPosed(colour, alpha);
    if (skeleton->drawBounds) skeleton->DrawBounds();
}

// Draws a chosen animation and skin on the instance's own skeleton if it has one, otherwise on a
// temporary one. On the instance's own skeleton the new animation, skin and pose remain after the
// draw.
void CSkeletonSprite::DrawAnimation(const char* animation, const char* skin, float frame, float x, float y,
                                    float xscale, float yscale, float angle, uint32_t colour, float alpha,
                                    CInstance* instance) {
    CSkeletonInstance* skeleton = instance ? Skeleton_OfInstance(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (!skeleton) {
        temporary = std::make_unique<CSkeletonInstance>(this);
        // The raw pointer serves both cases; here the unique_ptr keeps the object alive until the
        // function returns.
        skeleton = temporary.get();
    }
    if (!skeleton->skeleton) return;
    // A null name goes straight to the setter. A given name is set only if it differs from the
    // current one, so drawing the same animation every frame does not set it anew each time.
    if (!animation) {
        skeleton->SetAnimation(nullptr);
    } else if (skeleton->GetAnimationName(0) != animation) {
        skeleton->SetAnimation(animation);
    }
    if (!skin) {
        skeleton->SetSkin(nullptr);
    } else if (skeleton->GetSkinName() != skin) {
        skeleton->SetSkin(skin);
    }
    // No owner is passed, even when the skeleton belongs to an instance.
    skeleton->Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    skeleton->DrawPosed(colour, alpha);
}

// Places the animation by time instead of by frame, always on a temporary skeleton, so no instance
// is changed.
void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                                 float yscale, float angle, uint32_t colour, float alpha) {
    std::unique_ptr<CSkeletonInstance> temporary = Temporary(this, animation, skin);
    temporary->PoseAtTime(time, x, y, xscale, yscale, angle);
    temporary->DrawPosed(colour, alpha);
}

// Shows the hit shapes of a pose without drawing the skeleton itself, using a temporary instance.
void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                                    float angle) {
    auto temporary = std::make_unique<CSkeletonInstance>(this);
    temporary->SetAnimation(animation);
    CSprite* sprite = nullptr;
    // Looks for the first sprite that uses this skeleton, because Pose takes the sprite as well.
    // If none does, the pointer stays null.
    for (int i = 0; i < Sprite_Count() && !sprite; ++i) {
        if (Sprite_Data(i) && Sprite_Data(i)->skeleton == this) sprite = Sprite_Data(i);
    }
    temporary->Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    temporary->DrawBounds();
}

// Draws with the state of another skeleton but leaves that one unchanged: all setting and posing
// happens on a temporary copy.
void CSkeletonSprite::DrawInstanceCopy(CSkeletonInstance* source, const char* animation, const char* skin, float frame,
                                       float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                                       float alpha) {
    if (!source || !source->skeleton) return;
    auto copy = std::make_unique<CSkeletonInstance>(this);
    // The state is copied first, so that the animation and skin given to this call replace the
    // copied ones.
    copy->CopyFrom(source);
    copy->SetAnimation(animation);
    copy->SetSkin(skin);
    copy->Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (copy->skeleton) {
        // Done after Pose, so attachments shown by the source win over those the skin and
        // animation chose. The loop stops at the shorter slot list, since the two skeletons need
        // not be the same.
        for (size_t i = 0; i < source->skeleton->slots.size() && i < copy->skeleton->slots.size(); ++i) {
            const sk::Attachment* shown = source->skeleton->slots[i].attachment;
            if (shown) copy->SetAttachment(source->skeleton->slots[i].data->name.c_str(), shown->name.c_str(), true);
        }
    }
    copy->DrawPosed(colour, alpha);
}

// Fills the list with the names of the slots whose shape contains the point (px, py). The list is
// emptied first, so a miss leaves it empty and no old names remain.
void CSkeletonSprite::FindSlots(CInstance* instance, const char* animation, const char* skin, float frame, float x,
                                float y, float xscale, float yscale, float angle, float px, float py, CDS_List* list) {
    if (!list) return;
    list->Clear();
    CSkeletonInstance* skeleton = instance ? Skeleton_OfInstance(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (skeleton) {
        // Null names keep the animation and skin the instance already has, and given ones stay set
        // on it after the call.
        if (animation) skeleton->SetAnimation(animation);
        if (skin) skeleton->SetSkin(skin);
    } else {
        temporary = Temporary(this, animation, skin);
        skeleton = temporary.get();
    }
    skeleton->Pose(frame, x, y, xscale, yscale, angle, instance, nullptr);
    // Posing may run event code that changes the instance's sprite, so its skeleton is fetched
    // again. A temporary one cannot be replaced that way.
    if (instance && !temporary) skeleton = Skeleton_OfInstance(instance);
    if (!skeleton || !skeleton->skeleton) return;
    // Names are gathered in draw order and turned round at the end.
    std::vector<std::string> hits;
    for (const sk::Slot* slot : skeleton->skeleton->drawOrder) {
        const sk::Attachment* attachment = slot->attachment;
        if (!attachment) continue;
        bool hit = false;
        if (attachment->type == sk::AttachmentType::Region) {
            // Uses its own small array, so the scratch buffer for drawing is left alone.
            float corners[8];
            sk::RegionAttachment_ComputeWorldVertices(*attachment, *slot->bone, corners);
            hit = sk::Polygon_StrictlyContains(corners, 4, px, py);
        } else if (attachment->type == sk::AttachmentType::BoundingBox) {
            std::vector<float> world(attachment->vertices.size());
            sk::VertexAttachment_ComputeWorldVertices(*attachment, *slot, world.data());
            hit = sk::Polygon_StrictlyContains(world.data(), static_cast<int>(world.size() / 2), px, py);
        } else if (attachment->type == sk::AttachmentType::Mesh) {
            std::vector<float> world(attachment->vertices.size());
            sk::VertexAttachment_ComputeWorldVertices(*attachment, *slot, world.data());
            // Tests the mesh one triangle at a time, since its outline may be concave. The loop
            // ends at the first hit, so a slot is listed once even if triangles overlap.
            for (size_t t = 0; t + 2 < attachment->triangles.size() && !hit; t += 3) {
                float triangle[6];
                for (int k = 0; k < 3; ++k) {
                    // Triangle entries are vertex numbers, and each vertex takes two floats:
                    // vertex 5 has its x at 10 and its y at 11.
                    triangle[2 * k] = world[2 * attachment->triangles[t + k]];
                    triangle[2 * k + 1] = world[2 * attachment->triangles[t + k] + 1];
                }
                hit = sk::Polygon_StrictlyContains(triangle, 3, px, py);
            }
        }
        if (hit) hits.push_back(slot->data->name);
    }
    // Topmost (drawn last) first.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        ScriptValue value;
        ScriptValue_InitString(&value, it->c_str());
        list->Add(value);
        ScriptValue_Free(&value);
    }
}

// ---- collisions ------------------------------------------------------------------------------

bool CSkeletonInstance::CollisionPoint(float frame, float x, float y, float xscale, float yscale, float angle, float px,
                                       float py) {
    if (!skeleton) return false;
    // Poses the skeleton at the tested place first, because the bounds always describe the last
    // pose. The other collision tests do the same, so each of them leaves the skeleton in the pose
    // it tested.
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    return sk::SkeletonBounds_ContainsPoint(*bounds, px, py) != nullptr;
}

bool CSkeletonInstance::CollisionLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                                      float y1, float x2, float y2) {
    if (!skeleton) return false;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // A hit means that the segment meets at least one of the hit polygons; which one is not
    // reported.
    return sk::SkeletonBounds_IntersectsSegment(*bounds, x1, y1, x2, y2) != nullptr;
}

bool CSkeletonInstance::CollisionRectangle(float frame, float x, float y, float xscale, float yscale, float angle,
                                           float x1, float y1, float x2, float y2) {
    if (!skeleton) return false;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // The rectangle is tested as one diagonal and its four sides. The diagonal can find a polygon
    // that lies inside without touching a side.
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments) {
        if (sk::SkeletonBounds_IntersectsSegment(*bounds, s[0], s[1], s[2], s[3])) return true;
    }
    return false;
}

bool CSkeletonInstance::CollisionEllipse(float frame, float x, float y, float xscale, float yscale, float angle,
                                         float left, float top, float right, float bottom) {
    if (!skeleton) return false;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Without polygons there is nothing to hit, and the scan below is not started.
    if (bounds->polygons.empty()) return false;
    // Limits the scan to the overlap of the ellipse's rectangle and the bounds, rounded outwards
    // to whole pixels. If they do not overlap, a loop has its start past its end and does not run.
    const int l = Math_CoordinateTrunc(std::max(left, std::floor(bounds->minX)));
    const int r = Math_CoordinateTrunc(std::min(right, std::ceil(bounds->maxX)));
    const int t = Math_CoordinateTrunc(std::max(top, std::floor(bounds->minY)));
    const int b = Math_CoordinateTrunc(std::min(bottom, std::ceil(bounds->maxY)));
    // Centre and radii are whole numbers: 96 to 104 gives a centre of 100 and a radius of 4.
    const float cx = float(Math_CoordinateTrunc(left + right) / 2), cy = float(Math_CoordinateTrunc(top + bottom) / 2);
    // At least 1, so a very thin ellipse does not cause a division by zero.
    const float rx = std::max(1.0f, float(Math_CoordinateTrunc(right - left) / 2));
    const float ry = std::max(1.0f, float(Math_CoordinateTrunc(bottom - top) / 2));
    for (int i = l; i <= r; ++i) {
        for (int j = t; j <= b; ++j) {
            const float dx = (i - cx) / rx, dy = (j - cy) / ry;
            // Points on the edge count as inside: with centre 100 and radius 4, x 104 on the
            // middle row gives exactly 1 and is kept.
            if (dx * dx + dy * dy > 1) continue;
            // The outward rounding can add pixels just beyond the bounds; they are dropped before
            // the costlier polygon test.
            if (i < bounds->minX || i > bounds->maxX || j < bounds->minY || j > bounds->maxY) continue;
            if (sk::SkeletonBounds_ContainsPoint(*bounds, float(i), float(j))) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollisionSkeleton(float frame, float x, float y, float xscale, float yscale, float angle,
                                          CSkeletonInstance* other, float otherFrame, float ox, float oy, float oxscale,
                                          float oyscale, float oangle) {
    if (!skeleton || !other || !other->skeleton) return false;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Both skeletons have to be posed before either set of bounds is read.
    other->Pose(otherFrame, ox, oy, oxscale, oyscale, oangle, nullptr, nullptr);
    // Tests every edge of the other skeleton's polygons against this one's.
    for (const std::vector<float>& polygon : other->bounds->polygons) {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            if (sk::SkeletonBounds_IntersectsSegment(*bounds, polygon[2 * i], polygon[2 * i + 1], polygon[2 * j],
                                                     polygon[2 * j + 1])) {
                return true;
            }
        }
        // A polygon wholly inside the other's crosses no edge.
        if (n > 0 && sk::SkeletonBounds_ContainsPoint(*bounds, polygon[0], polygon[1])) return true;
    }
    // The opposite case: one of this skeleton's polygons lies wholly inside the other's. No edges
    // cross by now, so one corner is enough to decide.
    for (const std::vector<float>& polygon : bounds->polygons) {
        if (polygon.size() >= 2 && sk::SkeletonBounds_ContainsPoint(*other->bounds, polygon[0], polygon[1]))
            return true;
    }
    return false;
}

bool CSkeletonInstance::CollisionSprite(float frame, float x, float y, float xscale, float yscale, float angle,
                                        CSprite* sprite, const int32_t* otherBox, float otherFrame, float ox, float oy,
                                        float oxscale, float oyscale, float oangle) {
    // A sprite without frames is refused here, which also keeps the frame count from being a zero
    // divisor below.
    if (!skeleton || !sprite || sprite->frameCount <= 0) return false;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (bounds->polygons.empty()) return false;
    // Only pixels in both the skeleton's bounds and the other box are visited. The box is read as
    // left, top, right, bottom, with the last two included in the scan.
    const int l = std::max(Math_CoordinateFloor(bounds->minX), otherBox[0]);
    const int t = std::max(Math_CoordinateFloor(bounds->minY), otherBox[1]);
    const int r = std::min(Math_CoordinateCeil(bounds->maxX), otherBox[2]);
    const int b = std::min(Math_CoordinateCeil(bounds->maxY), otherBox[3]);
    // Wraps the frame into range: with 4 frames, 5.5 becomes 1. A negative remainder is lifted
    // afterwards, so -1 becomes 3.
    int whole = Math_CoordinateFloor(otherFrame) % sprite->frameCount;
    if (whole < 0) whole += sprite->frameCount;
    const SpriteRect box{otherBox[0], otherBox[1], otherBox[2], otherBox[3]};
    for (int i = l; i <= r; ++i) {
        for (int j = t; j <= b; ++j) {
            // The sprite is asked only about pixels that lie inside a hit polygon, and the first
            // pixel that hits both ends the search.
            if (!sk::SkeletonBounds_ContainsPoint(*bounds, float(i), float(j))) continue;
            if (sprite->CollisionPoint(whole, box, Math_CoordinateRound(ox), Math_CoordinateRound(oy), oxscale, oyscale,
                                       oangle, i, j)) {
                return true;
            }
        }
    }
    return false;
}
