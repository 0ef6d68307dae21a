// The text form of the data structures (ds_*_read on texts from saves and ini files). The first
// byte picks the container and the legacy flag; the rest is the text.
#include <cstring>
#include <string>

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/Code/ScriptValue.h"
#include "Platform/MemoryManager.h"
#include "tests/fuzz/Fuzz.h"

namespace {

// The numeric order is part of the input format: the harness takes the first byte modulo
// kContainerCount, so reordering or inserting kinds changes which container an existing corpus
// file reaches. kContainerCount must stay last.
enum Container : uint8_t { kList, kMap, kGrid, kStack, kQueue, kPriority, kContainerCount };

// The text is written back only if the container accepted it. The caller owns the buffer that
// WriteToString hands out and releases it through MemoryManager.
template <typename T>
void ReadAndWrite(T& container, const char* text, bool legacy) {
    if (container.ReadFromString(text, legacy)) {
        char* written = nullptr;
        container.WriteToString(&written);
        MemoryManager::Free(written);
    }
}

// A value of each kind the text form stores.
void FillValues(std::vector<ScriptValue>& values) {
    values.push_back(ScriptValue::Real(2.5));
    values.push_back(ScriptValue::Int32(-7));
    // 2 to the power 40 does not fit in 32 bits, so this value needs the 64-bit form.
    values.push_back(ScriptValue::Int64(int64_t(1) << 40));
    values.push_back(ScriptValue::Bool(true));
    values.push_back(ScriptValue::Undefined());
    ScriptValue text;
    ScriptValue_InitString(&text, "words");
    values.push_back(text);
}

// Builds an input in the layout the harness decodes: the kind byte, then the text without its
// terminator. Kinds are below 0x80, so the legacy bit is clear in each of these seeds.
FuzzSeed Seed(const char* name, Container kind, const char* written) {
    std::vector<uint8_t> bytes{uint8_t(kind)};
    bytes.insert(bytes.end(), written, written + std::strlen(written));
    return {name, bytes};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs Ds_Init on the first input only; the comma expression supplies
    // the value to store.
    static const bool ready = (Ds_Init(), true);
    (void)ready;
    if (size < 1) return 0;
    const Container kind = Container(data[0] % kContainerCount);
    // The top bit also counts in the modulo above, so both choices come from one byte: 0x80 is
    // 128, and 128 % 6 = 2 gives a legacy grid, while 0x84 gives a legacy list.
    const bool legacy = data[0] & 0x80;
    // The copy supplies the terminator that the raw input lacks. The readers get a C string, so a
    // zero byte inside the input ends the text early.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (kind) {
        case kList: {
            CDS_List c;
            ReadAndWrite(c, text.c_str(), legacy);
            break;
        }
        case kMap: {
            CDS_Map c;
            // The map is read without a legacy argument, so ReadAndWrite does not fit and the
            // input's top bit changes nothing here.
            if (c.ReadFromString(text.c_str())) {
                char* written = nullptr;
                c.WriteToString(&written);
                MemoryManager::Free(written);
            }
            break;
        }
        case kGrid: {
            CDS_Grid c(1, 1);
            ReadAndWrite(c, text.c_str(), legacy);
            break;
        }
        case kStack: {
            CDS_Stack c;
            ReadAndWrite(c, text.c_str(), legacy);
            break;
        }
        case kQueue: {
            CDS_Queue c;
            ReadAndWrite(c, text.c_str(), legacy);
            break;
        }
        case kPriority: {
            CDS_Priority c;
            ReadAndWrite(c, text.c_str(), legacy);
            break;
        }
        default: break;
    }
    // The braces around each case have already destroyed the local container by now.
    Ds_FreeAll();
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    Ds_Init();
    std::vector<ScriptValue> values;
    FillValues(values);
    std::vector<FuzzSeed> seeds;
    char* text = nullptr;
    {
        CDS_List c;
        for (const ScriptValue& v : values) c.Add(v);
        c.WriteToString(&text);
        // Seed copies the characters, so the buffer can be freed straight afterwards.
        seeds.push_back(Seed("list", kList, text));
        MemoryManager::Free(text);
    }
    {
        CDS_Map c;
        for (size_t i = 0; i < values.size(); ++i) c.Add(ScriptValue::Real(double(i)), values[i]);
        c.WriteToString(&text);
        seeds.push_back(Seed("map", kMap, text));
        MemoryManager::Free(text);
    }
    {
        CDS_Grid c(3, 2);
        // Fills row by row: i = 4 lands in column 1, row 1.
        for (size_t i = 0; i < 6; ++i) c.SetCell(int32_t(i % 3), int32_t(i / 3), values[i % values.size()]);
        c.WriteToString(&text);
        seeds.push_back(Seed("grid", kGrid, text));
        MemoryManager::Free(text);
    }
    {
        CDS_Stack s;
        CDS_Queue q;
        CDS_Priority p;
        for (const ScriptValue& v : values) {
            s.Push(v);
            q.Enqueue(v);
            // Equal priorities make every entry tie.
            p.Add(v, ScriptValue::Real(3));
        }
        s.WriteToString(&text);
        seeds.push_back(Seed("stack", kStack, text));
        MemoryManager::Free(text);
        q.WriteToString(&text);
        seeds.push_back(Seed("queue", kQueue, text));
        MemoryManager::Free(text);
        p.WriteToString(&text);
        seeds.push_back(Seed("priority", kPriority, text));
        MemoryManager::Free(text);
    }
    for (ScriptValue& v : values) ScriptValue_Free(&v);
    Ds_FreeAll();
    return seeds;
}
