// The instance's record in a saved game: typed little-endian values written through the byte
// buffer, then the instance's variable slots in the binary value form.

#include <algorithm>
#include <optional>

#include "Files/Base/Console.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueBinary.h"
#include "Files/Object/Instance.h"

namespace {

// The binary value form over a byte buffer; a read past the end marks the stream as short.
class BufferValueStream : public ValueBinaryStream {
public:
    // The buffer is borrowed and must outlive the stream.
    explicit BufferValueStream(IBuffer* buffer) : m_buffer(buffer) {}

    void WriteS32(int32_t value) override { m_buffer->Write(eBuffer_S32, BufferValue::Int(value)); }
    void WriteF64(double value) override { m_buffer->Write(eBuffer_F64, BufferValue::Number(value)); }
    void WriteString(const char* text) override { m_buffer->WriteString(text); }
    void WriteU64(uint64_t value) override {
        m_buffer->Write(eBuffer_U64, BufferValue::Long(static_cast<int64_t>(value)));
    }
    void WriteU32(uint32_t value) { m_buffer->Write(eBuffer_U32, BufferValue::Long(value)); }
    void WriteF32(float value) { m_buffer->Write(eBuffer_F32, BufferValue::Number(value)); }

    int32_t ReadS32() override { return static_cast<int32_t>(Read(eBuffer_S32).AsInteger()); }
    double ReadF64() override { return Read(eBuffer_F64).AsReal(); }
    uint64_t ReadU64() override { return static_cast<uint64_t>(Read(eBuffer_U64).AsInteger()); }
    uint32_t ReadU32() { return static_cast<uint32_t>(Read(eBuffer_U32).AsInteger()); }
    float ReadF32() { return static_cast<float>(Read(eBuffer_F32).AsReal()); }
    char* ReadString() override {
        std::optional<std::string> text = m_buffer->ReadString();
        if (!text) {
            m_short = true;
            return nullptr;
        }
        // The text is duplicated because the local string dies on return.
        return String_Duplicate(text->c_str());
    }
    size_t Remaining() const override {
        // A position past the used size gives a negative difference, which must become 0 and not
        // wrap to a huge size_t.
        int left = m_buffer->m_UsedSize - m_buffer->m_Position;
        return left > 0 ? static_cast<size_t>(left) : 0;
    }
    bool Short() const { return m_short; }

private:
    // A failed read yields 0 and sets m_short, which is never cleared. A caller can therefore read
    // a whole run of fields and test Short() once at the end.
    BufferValue Read(int type) {
        BufferValue value;
        if (m_buffer->Read(type, value) != 0) {
            m_short = true;
            return BufferValue::Int(0);
        }
        return value;
    }

    IBuffer* m_buffer;
    bool m_short = false;
};

}  // namespace

// The order of the writes is the record's format: ReadState reads the same fields in the same
// order, so a change to one needs the same change in the other.
void CInstance::WriteState(IBuffer* buffer) {
    // Runs before the flags and the box are written, so that the record takes both as the
    // recomputation leaves them.
    if (instanceFlags & INSTANCE_BBOX_DIRTY) g_InstanceHooks.computeBoundingBox(this, true);
    BufferValueStream out(buffer);
    out.WriteS32(id);
    out.WriteU32(instanceFlags);
    out.WriteS32(objectIndex);
    out.WriteS32(spriteIndex);
    for (float value : {imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha}) out.WriteF32(value);
    out.WriteU32(imageBlend);
    out.WriteS32(maskIndex);
    out.WriteF32(depth);
    for (float value : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravityDirection,
                        gravity, hspeed, vspeed}) {
        out.WriteF32(value);
    }
    for (int32_t value : {bboxLeft, bboxRight, bboxTop, bboxBottom}) out.WriteS32(value);
    // The persistent bit already went out with the flags; on reading, this separate word is the
    // one that decides.
    out.WriteS32((instanceFlags & INSTANCE_PERSISTENT) ? 1 : 0);
    for (int32_t alarm : alarms) out.WriteS32(alarm);
    // After a 0 the layer id follows at once; after a 1 come thirteen path and timeline values
    // first.
    out.WriteS32(path ? 1 : 0);
    if (path) {
        out.WriteS32(path->pathIndex);
        for (float value : {path->position, path->positionPrevious, path->speed, path->scale, path->orientation}) {
            out.WriteF32(value);
        }
        out.WriteS32(path->endAction);
        out.WriteF32(path->xStart);
        out.WriteF32(path->yStart);
        out.WriteS32(path->timelineIndex);
        for (float value : {path->timelinePositionPrevious, path->timelinePosition, path->timelineSpeed}) {
            out.WriteF32(value);
        }
    }
    out.WriteS32(layerId);
    if (DeclaresSlots()) {
        out.WriteS32(g_InstanceSlotCount);
        // FindOrAllocSlot gives a value even for a slot never set, so exactly as many values
        // follow as the count announces.
        for (int32_t slot = 0; slot < g_InstanceSlotCount; ++slot)
            ScriptValue_WriteToBuffer(*FindOrAllocSlot(slot), out);
    }
}

// Returns false when the record runs short or its slot part is damaged. The fixed fields are
// already taken over when the slots are read, so a failure there, unlike an earlier one, leaves
// the instance changed. With registerInstance set, an instance that is not deactivated also enters
// its object's lists.
bool CInstance::ReadState(IBuffer* buffer, bool registerInstance) {
    BufferValueStream in(buffer);
    // The fixed part is read whole before anything changes, so a record that runs short leaves
    // the instance as it was.
    int32_t recordId = in.ReadS32();
    uint32_t recordFlags = in.ReadU32();
    int32_t recordObject = in.ReadS32();
    int32_t recordSprite = in.ReadS32();
    float image[6];
    for (float& value : image) value = in.ReadF32();
    uint32_t recordBlend = in.ReadU32();
    int32_t recordMask = in.ReadS32();
    float recordDepth = in.ReadF32();
    float motion[13];
    for (float& value : motion) value = in.ReadF32();
    int32_t box[4];
    for (int32_t& value : box) value = in.ReadS32();
    int32_t recordPersistent = in.ReadS32();
    int32_t recordAlarms[INSTANCE_ALARM_COUNT];
    for (int32_t& alarm : recordAlarms) alarm = in.ReadS32();
    bool hasPath = in.ReadS32() != 0;
    InstancePath recordPath;
    if (hasPath) {
        recordPath.pathIndex = in.ReadS32();
        float* pathFloats[] = {&recordPath.position, &recordPath.positionPrevious, &recordPath.speed, &recordPath.scale,
                               &recordPath.orientation};
        for (float* value : pathFloats) *value = in.ReadF32();
        recordPath.endAction = in.ReadS32();
        recordPath.xStart = in.ReadF32();
        recordPath.yStart = in.ReadF32();
        recordPath.timelineIndex = in.ReadS32();
        recordPath.timelinePositionPrevious = in.ReadF32();
        recordPath.timelinePosition = in.ReadF32();
        recordPath.timelineSpeed = in.ReadF32();
    }
    int32_t recordLayer = in.ReadS32();
    // One test covers all the reads above, since a short read stays marked.
    if (in.Short()) return false;

    id = recordId;
    // The record supplies each flag except INSTANCE_ON_LAYER, which keeps the value this instance
    // had before the read.
    instanceFlags = (recordFlags & ~INSTANCE_ON_LAYER) | (instanceFlags & INSTANCE_ON_LAYER);
    // Comes after the flags because solid and visible follow the object, not the record, and
    // before the fields below so that the recorded sprite, mask and depth have the last word.
    SetObjectIndex(recordObject, registerInstance && (recordFlags & INSTANCE_DEACTIVATED) == 0);
    skeletonFrameCount = -1.0f;
    spriteIndex = recordSprite;
    imageIndex = image[0];
    imageSpeed = image[1];
    imageXScale = image[2];
    imageYScale = image[3];
    imageAngle = image[4];
    imageAlpha = image[5];
    imageBlend = recordBlend;
    maskIndex = recordMask;
    depth = recordDepth;
    // Same order as the list in WriteState. The fields are set directly, not through the setters,
    // so speed and direction return exactly as saved beside hspeed and vspeed.
    float* motionFields[] = {&x,     &y,        &xstart,           &ystart,  &xprevious, &yprevious, &direction,
                             &speed, &friction, &gravityDirection, &gravity, &hspeed,    &vspeed};
    for (int i = 0; i < 13; ++i) *motionFields[i] = motion[i];
    bboxLeft = box[0];
    bboxRight = box[1];
    bboxTop = box[2];
    bboxBottom = box[3];
    // Set after SetObjectIndex, so the record's word wins over the object's own persistence.
    if (recordPersistent != 0)
        instanceFlags |= INSTANCE_PERSISTENT;
    else
        instanceFlags &= ~INSTANCE_PERSISTENT;
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarms[i] = recordAlarms[i];
    if (hasPath) {
        *Path() = recordPath;
        // A recorded position of 1.5 becomes 1, and -0.5 becomes 0.
        path->position = std::min(std::max(path->position, 0.0f), 1.0f);
        path->positionPrevious = std::min(std::max(path->positionPrevious, 0.0f), 1.0f);
    }
    layerId = recordLayer;

    // The same test as in WriteState: without declared slots the record ends at the layer id.
    if (!DeclaresSlots()) return true;
    // With 11 bytes left, 11 / 4 allows at most 2 values, so a count of 3 is refused before the
    // loop starts.
    int32_t count = in.ReadS32();
    // Every value takes at least its 4-byte kind word: a count beyond what is left is damage.
    if (in.Short() || count < 0 || static_cast<size_t>(count) > in.Remaining() / 4) return false;
    if (count != g_InstanceSlotCount)
        ReleaseConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    // Runs to the record's count, not the game's, so that the buffer ends up just past this
    // record. If the record holds fewer values than the game has slots, the remaining slots are
    // left alone.
    for (int32_t slot = 0; slot < count; ++slot) {
        ScriptValue value;
        // The value is freed below even when the read fails, so it needs a defined kind
        // beforehand.
        value.kind = VALUE_UNSET;
        bool ok = ScriptValue_ReadFromBuffer(&value, in);
        // Slots beyond this game's count cannot be reached by its code: read and dropped.
        if (ok && slot < g_InstanceSlotCount) *FindOrAllocSlot(slot) = value;
        // Freed whether it was stored, dropped or only partly read, and before the early return.
        ScriptValue_Free(&value);
        if (!ok) return false;
    }
    return true;
}
