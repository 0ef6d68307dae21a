// A room's record in a saved game, and the per-frame scrolling of legacy backgrounds and layers.

#include <cmath>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Background/Background.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomLayerBuild.h"
#include "Files/Room/RoomStateStream.h"
#include "Files/Room/RoomTable.h"

namespace {

// The smallest saved instance record in bytes (its fixed part); used to bound the counts read.
constexpr int32_t kMinInstanceRecord = 4 * 40;

// Truncates toward zero, so -3.7 becomes -3. The test is negated so that NaN fails it too; NaN and
// values outside the range give 0, because casting them to int32_t would be undefined.
int32_t Whole(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

// The record carries no field tags, so ReadBackground must take the same thirteen values in the
// same order. A field added or moved here has to change there as well, or every value after it is
// misread.
void WriteBackground(RoomStateStream& out, const CRoomBackground& b) {
    out.Bool(b.visible);
    out.Bool(b.foreground);
    out.S32(b.index);
    out.F32(b.x);
    out.F32(b.y);
    out.Bool(b.htiled);
    out.Bool(b.vtiled);
    out.F32(b.hspeed);
    out.F32(b.vspeed);
    out.F32(b.xscale);
    out.F32(b.yscale);
    // Only the bit pattern matters: a blend of 0xFFFFFFFF is stored as -1 and cast back to
    // 0xFFFFFFFF on reading.
    out.S32(static_cast<int32_t>(b.blend));
    out.F32(b.alpha);
}

CRoomBackground ReadBackground(RoomStateStream& in) {
    CRoomBackground b;
    b.visible = in.ReadBool();
    b.foreground = in.ReadBool();
    b.index = in.ReadS32();
    b.x = in.ReadF32();
    b.y = in.ReadF32();
    b.htiled = in.ReadBool();
    b.vtiled = in.ReadBool();
    b.hspeed = in.ReadF32();
    b.vspeed = in.ReadF32();
    b.xscale = in.ReadF32();
    b.yscale = in.ReadF32();
    b.blend = static_cast<uint32_t>(in.ReadS32());
    b.alpha = in.ReadF32();
    return b;
}

// The view rectangle is held as floats but saved as whole numbers, so a viewX of 10.75 comes back
// as 10. The angle keeps its fraction.
void WriteView(RoomStateStream& out, const CRoomView& v) {
    out.Bool(v.visible);
    out.S32(Whole(v.viewX));
    out.S32(Whole(v.viewY));
    out.S32(Whole(v.viewWidth));
    out.S32(Whole(v.viewHeight));
    out.S32(v.portX);
    out.S32(v.portY);
    out.S32(v.portWidth);
    out.S32(v.portHeight);
    out.F32(v.angle);
    out.S32(v.borderX);
    out.S32(v.borderY);
    out.S32(v.speedX);
    out.S32(v.speedY);
    out.S32(v.followObject);
    out.S32(v.surfaceId);
    out.S32(v.cameraId);
}

// Once the stream runs short, each remaining read yields 0 or false, so this still returns a view;
// the caller has to test Short() before using it.
CRoomView ReadView(RoomStateStream& in) {
    CRoomView v;
    v.visible = in.ReadBool();
    v.viewX = static_cast<float>(in.ReadS32());
    v.viewY = static_cast<float>(in.ReadS32());
    v.viewWidth = static_cast<float>(in.ReadS32());
    v.viewHeight = static_cast<float>(in.ReadS32());
    v.portX = in.ReadS32();
    v.portY = in.ReadS32();
    v.portWidth = in.ReadS32();
    v.portHeight = in.ReadS32();
    v.angle = in.ReadF32();
    v.borderX = in.ReadS32();
    v.borderY = in.ReadS32();
    v.speedX = in.ReadS32();
    v.speedY = in.ReadS32();
    v.followObject = in.ReadS32();
    v.surfaceId = in.ReadS32();
    v.cameraId = in.ReadS32();
    return v;
}

// Fourteen values of four bytes, 56 bytes a tile. ReadState bounds the tile count with that size,
// so a new field changes the figure there too.
void WriteTile(RoomStateStream& out, const CRoomTile& t) {
    out.F32(t.x);
    out.F32(t.y);
    out.S32(t.backgroundIndex);
    out.S32(t.left);
    out.S32(t.top);
    out.S32(t.width);
    out.S32(t.height);
    out.F32(t.depth);
    out.S32(t.id);
    out.F32(t.xscale);
    out.F32(t.yscale);
    out.S32(t.blend);
    out.F32(t.alpha);
    out.Bool(t.visible);
}

CRoomTile ReadTile(RoomStateStream& in) {
    CRoomTile t;
    t.x = in.ReadF32();
    t.y = in.ReadF32();
    t.backgroundIndex = in.ReadS32();
    t.left = in.ReadS32();
    t.top = in.ReadS32();
    t.width = in.ReadS32();
    t.height = in.ReadS32();
    t.depth = in.ReadF32();
    t.id = in.ReadS32();
    t.xscale = in.ReadF32();
    t.yscale = in.ReadF32();
    t.blend = in.ReadS32();
    t.alpha = in.ReadF32();
    t.visible = in.ReadBool();
    return t;
}

// Wraps an image index once into 0 .. frames.
float WrapFrame(float index, float frames) {
    // With 3 frames, 3.25 becomes 0.25 and -0.5 becomes 2.5. With 0 frames nothing is added or
    // subtracted, so the index stays as it is.
    if (index >= frames) return index - frames;
    if (index < 0) return index + frames;
    return index;
}

}  // namespace

void CRoom::WriteState(IBuffer* buffer) {
    if (physicsWorld) Error_Show("ERROR: game_save unavailable for rooms using physics", true);
    RoomStateStream out(buffer);
    out.String(caption.c_str());
    out.S32(width);
    out.S32(height);
    out.S32(speed);
    out.Bool(persistent);
    out.U32(colour);
    out.Bool(showColour);
    out.String(creationCodeText.c_str());
    // No count is written for backgrounds or views: the reader expects exactly
    // kRoomBackgroundCount and kRoomViewCount records, which makes both constants part of the
    // saved layout.
    for (const CRoomBackground& background : backgrounds) WriteBackground(out, background);
    out.Bool(viewsEnabled);
    for (const CRoomView& view : views) WriteView(out, view);
    out.S32(static_cast<int32_t>(tiles.size()));
    for (const CRoomTile& tile : tiles) WriteTile(out, tile);
    // The reader loops by this count, so it has to equal the number of layers linked in the list;
    // the same holds for the two instance counts below.
    out.S32(layers.list.count);
    for (CLayer* layer = layers.list.first; layer; layer = layer->next) Layer_WriteToBuffer(layer, out);
    out.S32(instances.active.count);
    // Instances write to the buffer directly. That mixes with the stream's own writes because the
    // stream holds no data back and both move the same buffer position.
    for (CInstance* at = instances.active.first; at; at = at->nextInRoom) at->WriteState(buffer);
    out.S32(instances.inactive.count);
    for (CInstance* at = instances.inactive.first; at; at = at->nextInRoom) at->WriteState(buffer);
}

// Works in two stages. Everything up to the tiles is read into locals, so a record that runs short
// there returns false with the room unchanged. Layers and instances then go into the room as they
// are read, and a false from that stage leaves the ones already added in place.
bool CRoom::ReadState(IBuffer* buffer, bool registerInstances) {
    RoomStateStream in(buffer);
    std::string savedCaption = in.ReadString();
    int32_t savedWidth = in.ReadS32(), savedHeight = in.ReadS32(), savedSpeed = in.ReadS32();
    bool savedPersistent = in.ReadBool();
    uint32_t savedColour = in.ReadU32();
    bool savedShowColour = in.ReadBool();
    std::string savedText = in.ReadString();
    CRoomBackground savedBackgrounds[kRoomBackgroundCount];
    for (CRoomBackground& background : savedBackgrounds) background = ReadBackground(in);
    bool savedViewsEnabled = in.ReadBool();
    CRoomView savedViews[kRoomViewCount];
    for (CRoomView& view : savedViews) view = ReadView(in);
    // Refuses a count the buffer cannot hold before anything is allocated for it: 100 tiles need
    // 5600 bytes left, otherwise the count becomes 0 and the stream is marked short.
    int32_t tileCount = in.ReadCount(14 * 4);
    std::vector<CRoomTile> savedTiles;
    for (int32_t i = 0; i < tileCount && !in.Short(); ++i) savedTiles.push_back(ReadTile(in));
    // The short mark is never cleared, so this one test covers every read above it. Members are
    // assigned only past this point.
    if (in.Short()) return false;

    caption = savedCaption;
    width = savedWidth;
    height = savedHeight;
    speed = savedSpeed;
    persistent = savedPersistent;
    colour = savedColour;
    showColour = savedShowColour;
    creationCodeText = savedText;
    for (int i = 0; i < kRoomBackgroundCount; ++i) backgrounds[i] = savedBackgrounds[i];
    viewsEnabled = savedViewsEnabled;
    for (int i = 0; i < kRoomViewCount; ++i) views[i] = savedViews[i];
    tiles.clear();
    tiles.reserve(savedTiles.size());
    for (const CRoomTile& tile : savedTiles) {
        // Reading keeps the saved ids and gives the tile counter back what AddTile took.
        int32_t index = AddTile(tile);
        tiles[index].id = tile.id;
        --g_TileIdCounter;
    }

    // A count that does not fit comes back as 0 with the stream marked short. The loop is then
    // skipped, and the test after the first instance count returns false.
    int32_t layerCount = in.ReadCount(12 * 4);
    for (int32_t i = 0; i < layerCount; ++i) {
        if (!Layer_ReadFromBuffer(this, in)) return false;
    }
    // Pass 0 reads the active instances and pass 1 the inactive ones, the order in which
    // WriteState puts them.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t count = in.ReadCount(kMinInstanceRecord);
        if (in.Short()) return false;
        for (int32_t i = 0; i < count; ++i) {
            auto* instance = new CInstance(0, 0, 0, 0, false);
            // The instance reads from the buffer itself, so its failure arrives as this result and
            // not through the stream's short mark. It is in no list yet, so it is deleted here.
            if (!instance->ReadState(buffer, registerInstances)) {
                delete instance;
                return false;
            }
            if (pass == 0) {
                InstanceList_AddByDepth(&instances.active, instance);
            } else {
                InstanceList_Append(&instances.inactive, instance);
            }
            // Applies to both passes, so inactive instances are registered too. The saved layers
            // were read before this loop and are already in the room when an instance is added to
            // its layer.
            if (registerInstances) {
                Instance_AddToIdMap(instance);
                Layer_AddInstance(this, instance);
            }
        }
    }
    return !in.Short();
}

void CRoom::AnimateLayers() {
    if (!g_InstanceNewerModel) return;
    double fps = g_RoomServices.framesPerSecond();
    // Written as a negated test so that NaN as well as zero and negative rates fall back to 30;
    // the rate is a divisor below.
    if (!(fps > 0)) fps = 30.0;
    auto framesOf = [](int32_t sprite) {
        const CSprite* data = Sprite_Data(sprite);  // a skeleton sprite counts one frame
        const int32_t frames = !data ? 0 : data->kind == kSpriteSkeleton ? 1 : data->frameCount;
        return static_cast<float>(frames < 0 ? 0 : frames);
    };
    // Speed type 1 is a step per game frame; other types are a rate per second. An image speed of
    // 15 at 60 frames per second adds 15 / 60 = 0.25.
    auto advance = [fps](float index, float imageSpeed, int32_t speedType) {
        return speedType == 1 ? index + imageSpeed : static_cast<float>(index + imageSpeed / fps);
    };
    for (CLayer* layer = layers.list.first; layer; layer = layer->next) {
        // Scrolling comes before the skip below, so a layer holding nothing but instances still
        // moves.
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        // Instance elements only stop the walk (at a deactivated one): a layer of nothing else has
        // nothing to step.
        if (layer->elements.instances == layer->elements.count) continue;
        for (CLayerElement* element = layer->elements.first; element; element = element->next) {
            if (element->kind == LAYER_ELEMENT_BACKGROUND) {
                CLayerBackgroundData* data = static_cast<CLayerBackgroundElement*>(element)->data;
                if (!data) continue;
                data->imageIndex = WrapFrame(advance(data->imageIndex, data->imageSpeed, data->speedType),
                                             framesOf(data->spriteIndex));
            } else if (element->kind == LAYER_ELEMENT_SPRITE) {
                auto* sprite = static_cast<CLayerSpriteElement*>(element);
                sprite->imageIndex = WrapFrame(advance(sprite->imageIndex, sprite->imageSpeed, sprite->speedType),
                                               framesOf(sprite->spriteIndex));
            } else if (element->kind == LAYER_ELEMENT_TILEMAP) {
                auto* tilemap = static_cast<CLayerTilemapElement*>(element);
                int64_t frameTime = 0;
                int32_t framesPerTile = 0;
                if (!Background_TilesetTiming(tilemap->tileset, &frameTime, &framesPerTile)) continue;
                if (frameTime <= 0 || framesPerTile <= 0) continue;  // no animation to step
                // 1000000 / frameTime is the number of tile frames per second, and dividing by fps
                // gives the share for this step. A frameTime of 100000 at 60 frames per second
                // adds 10 / 60, about 0.167.
                tilemap->frame =
                    static_cast<float>(tilemap->frame + (1000000.0 / static_cast<double>(frameTime)) / fps);
                // Unlike WrapFrame, this takes off as many whole cycles as needed: with 4 frames
                // per tile, 9.5 becomes 1.5.
                tilemap->frame = std::fmod(tilemap->frame, static_cast<float>(framesPerTile));
            } else if (element->kind == LAYER_ELEMENT_INSTANCE) {
                CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
                // Ends the walk for this layer only: elements ahead of the deactivated instance
                // have been stepped, those behind it keep their frame.
                if (instance && (instance->instanceFlags & INSTANCE_DEACTIVATED)) break;
            }
        }
    }
}
