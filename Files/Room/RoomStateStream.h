#pragma once
// Typed reads and writes of the room's saved-game records over a byte buffer: s32, u32, f32, bools
// as s32 0 or 1 (read back as true above 0.5) and strings. A read past the end marks the stream
// short, so a damaged record can be refused as a whole.

#include <cstdint>
#include <optional>
#include <string>

#include "Files/File/IBuffer.h"

class RoomStateStream {
public:
    explicit RoomStateStream(IBuffer* buffer) : m_buffer(buffer) {}

    void S32(int32_t value) { m_buffer->Write(eBuffer_S32, BufferValue::Int(value)); }
    void U32(uint32_t value) { m_buffer->Write(eBuffer_U32, BufferValue::Long(value)); }
    void F32(float value) { m_buffer->Write(eBuffer_F32, BufferValue::Number(value)); }
    void Bool(bool value) { S32(value ? 1 : 0); }
    void String(const char* text) { m_buffer->WriteString(text ? text : ""); }

    int32_t ReadS32() { return static_cast<int32_t>(Read(eBuffer_S32).AsInteger()); }
    uint32_t ReadU32() { return static_cast<uint32_t>(Read(eBuffer_U32).AsInteger()); }
    float ReadF32() { return static_cast<float>(Read(eBuffer_F32).AsReal()); }
    bool ReadBool() { return Read(eBuffer_S32).AsReal() > 0.5; }
    std::string ReadString() {
        std::optional<std::string> text = m_buffer->ReadString();
        if (!text) {
            m_short = true;
            return std::string();
        }
        return *text;
    }
    // A count that the remaining bytes could hold at bytesEach per entry; else the stream is short.
    int32_t ReadCount(int32_t bytesEach) {
        int32_t count = ReadS32();
        int64_t left = static_cast<int64_t>(m_buffer->m_UsedSize) - m_buffer->m_Position;
        if (count < 0 || static_cast<int64_t>(count) * bytesEach > left) {
            m_short = true;
            return 0;
        }
        return count;
    }

    bool Short() const { return m_short; }
    void MarkShort() { m_short = true; }
    IBuffer* Buffer() const { return m_buffer; }

private:
    BufferValue Read(int type) {
        BufferValue value;
        if (m_short || m_buffer->Read(type, value) != 0) {
            m_short = true;
            return BufferValue::Int(0);
        }
        return value;
    }

    IBuffer* m_buffer;
    bool m_short = false;
};
