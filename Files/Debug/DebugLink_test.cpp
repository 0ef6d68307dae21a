// The debugger link driven by a client on 127.0.0.1, as a debugger drives it: the handshake, the
// replies byte by byte, breakpoints and pausing, the Debugger Thread, and what a hostile or broken
// peer sends.
#include "Files/Debug/DebugLink.h"
#include "Files/Base/CapturedConsole.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/Debug/DebugPacketSamples.h"
#include "Files/Debug/DebugMessages.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/javascript/JS_Object.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Base/RunHooks.h"
#include "host/dialog/Dialogs.h"
#include "tests/net/NetPeers.h"

namespace {

// Reads the reply's little-endian fields in order.
struct ReplyReader {
    // The reader keeps a reference, so the string must outlive it; the cases hold the reply in a
    // named variable for that reason. The position moves on with each read, so the order of the
    // calls is the order of the fields.
    const std::string& bytes;
    size_t at = 0;
    uint32_t U32() {
        uint32_t value = 0;
        // A read that does not fit gives 0, and the position moves on all the same. A reply that
        // is too short therefore shows up later as wrong fields, or as a position that differs
        // from the reply's size.
        if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return value;
    }
    uint16_t U16() {
        uint16_t value = 0;
        if (at + 2 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 2);
        at += 2;
        return value;
    }
    uint64_t U64() {
        // The low word is sent first and is read in its own statement, because C++ leaves the
        // order of the two operands of | open. Two U32 calls in one expression could swap the
        // halves.
        const uint64_t low = U32();
        return low | uint64_t(U32()) << 32;
    }
    double F64() {
        // The double travels as its bit pattern. It is copied with memcpy, since reading the
        // integer through a double pointer would break the aliasing rules.
        const uint64_t bits = U64();
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    float F32() {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    std::string Str() {
        const uint32_t n = U32();
        // The count includes the closing zero byte: "abc" comes as 4, then a, b, c and 0, and the
        // zero is taken off below. A count of 0 gives an empty text, and so does one that runs
        // past the end.
        std::string text = at + n <= bytes.size() ? bytes.substr(at, n) : std::string();
        at += n;
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }
    std::string Bytes(size_t n) {
        // Unlike the number reads, substr throws when the position is already past the end, and
        // gives a shorter string when just the tail is missing. Skipping a header with Bytes(12)
        // on an empty reply gives an empty string.
        std::string text = bytes.substr(at, n);
        at += n;
        return text;
    }
};

std::string AsText(const IBuffer& buffer) {
    // The length is passed explicitly because replies are full of zero bytes, which would end a
    // plain C string. The used size counts, not the space the buffer has allocated.
    return std::string(reinterpret_cast<const char*>(buffer.m_pData), size_t(buffer.m_UsedSize));
}

// Every case gets a fresh server on a port of its own, a captured console and one client. No
// background thread polls the server for a case: packets are handled when something calls Tick,
// when the game is paused inside the interpreter, or when a dialog has started the Debugger
// Thread.
class DebugLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetAll();
        Code_FreeAll();  // the code table outlives the module resets
        VM_Install();
        g_Headless = true;
        // The three console pointers are global, so the old ones are kept here and put back in
        // TearDown. They are redirected before the server starts, so that the link's messages from
        // then on land in the captured text.
        saved = {ReleaseConsole, DebugConsole, OutputConsole};
        ReleaseConsole = DebugConsole = OutputConsole = &console;
        // Cases that need the newer model write these two header fields directly. Keeping both
        // lets TearDown undo that for the tests that follow.
        savedHeader = {g_LoadedGame.hasHeader, g_LoadedGame.header.modelVersion};
        Debug_InstallServices();
        // Port 0 makes the kernel choose a free port, so test runs on one machine do not compete
        // for a fixed number. A failed start returns -1 and is stopped by the assertion below.
        port = Debug_StartServer(0);
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        // The peer goes first, while the consoles still point at the fixture. The console pointers
        // are restored at the end because the resets before that may print, and because the
        // captured console dies with the fixture.
        client.Close();
        Object_FreeAll();  // the objects a case inserted: the module reset leaves the table to its owner
        Runner_ResetAll();
        g_LoadedGame.hasHeader = savedHeader.first;
        g_LoadedGame.header.modelVersion = savedHeader.second;
        // An empty block replaces any debug data a case has set, so the next case starts without
        // names.
        Game_SetDebugData(GameFileBlock{});
        Code_FreeAll();
        ReleaseConsole = saved[0];
        DebugConsole = saved[1];
        OutputConsole = saved[2];
    }

    // This is static so that it can be passed as a plain function to the waiting helpers, which
    // run it between attempts. Client and server share this thread, so waiting without it would
    // leave the server idle.
    static void Tick() { Debug_Tick(); }

    // Connects and answers the runner's greeting.
    void Connect(TestTcpClient& peer) {
        // Greeting, answer and confirmation must come in this order. The received bytes are
        // cleared after the greeting and again after the confirmation, because NextReply expects
        // the buffer to start at a packet header. A failed assertion here leaves this helper, not
        // the test that called it.
        ASSERT_TRUE(peer.Connect(port));
        ASSERT_TRUE(peer.ReadAtLeast(kHandshakeGreetingSize, Tick));
        peer.received.clear();
        DebugPayload answer;
        for (uint32_t word : kHandshakeAnswer) answer.U32(word);
        ASSERT_TRUE(peer.Send(answer.bytes.data(), answer.bytes.size()));
        ASSERT_TRUE(peer.ReadAtLeast(kHandshakeConfirmationSize, Tick));
        peer.received.clear();
        // The confirmation can reach the client before the link counts itself connected, so the
        // helper waits for the link's own flag before a case sends commands.
        ASSERT_TRUE(WaitUntil([] { return Debug_IsConnected(); }, Tick));
    }
    void Connect() { Connect(client); }

    void Send(const std::vector<uint8_t>& packet) { ASSERT_TRUE(client.Send(packet.data(), packet.size())); }

    // The next whole reply, taken off what the client received (ticking meanwhile, or not).
    std::string NextReply(const std::function<void()>& step = Tick) {
        // The first 8 bytes hold the magic and the length, and the length counts the header too. A
        // reply of 16 bytes says 16, and exactly 16 are cut off the front, so a second reply that
        // arrived with it stays for the next call. A failed wait gives an empty string.
        if (!client.ReadAtLeast(8, step)) return {};
        uint32_t length;
        std::memcpy(&length, client.received.data() + 4, 4);
        if (!client.ReadAtLeast(length, step)) return {};
        std::string reply = client.received.substr(0, length);
        client.received.erase(0, length);
        return reply;
    }
    // This pairs a request with the next reply in line, so no earlier reply may still be waiting.
    // Commands that are not answered have to go through Send, or the wait here would take the
    // reply to something else.
    std::string Ask(int32_t command, const DebugPayload& payload = {}) {
        Send(DebugPacket(command, payload));
        return NextReply();
    }

    // A code unit in the code table with bytecode of its own.
    CCode* Unit(std::vector<uint32_t> words, const char* name) {
        // The words are kept in the fixture so that the pointer handed over below stays valid for
        // the whole case. When the outer vector grows it moves the inner ones, and a moved vector
        // keeps its storage, so units made earlier are not disturbed.
        bytes.push_back(std::move(words));
        const int32_t position = Code_Add(int32_t(Code_Count()), 0);
        CCode* code = Code_GetCode(position);
        code->name = name;
        const auto& kept = bytes.back();
        // The size is given in bytes: two words make 8.
        Code_SetBytecode(code, reinterpret_cast<const uint8_t*>(kept.data()), int32_t(kept.size() * 4), 4);
        return code;
    }

    CapturedConsole console;
    std::vector<tagIConsole*> saved;
    std::pair<bool, uint32_t> savedHeader;
    TestTcpClient client;
    int port = 0;
    // Owner of the bytecode behind the units made by Unit. TearDown frees the code table before
    // this member is destroyed.
    std::vector<std::vector<uint32_t>> bytes;
};

// ---- server and protocol -------------------------------------------------------------------------

TEST_F(DebugLinkTest, ListensOnLoopbackAloneAndGreetsADebugger) {
    // The address is read back from the socket itself, not from what the link reports, so a server
    // bound to all interfaces would fail here.
    NetAddress local;
    ASSERT_TRUE(HostNet_LocalAddress(Debug_ServerSocketHandle(), &local));
    EXPECT_EQ(local.ip, kNetLoopback);
    EXPECT_EQ(local.port, port);
    Connect();
    EXPECT_NE(console.text.find("Debugger connected\n"), std::string::npos);
}

TEST_F(DebugLinkTest, AnUnknownCommandIsPrintedAndAnsweredWithNothing) {
    Connect();
    Send(DebugPacket(5));
    const std::string reply = Ask(15);  // the first reply to arrive is the one for 15
    ReplyReader in{reply};
    EXPECT_EQ(in.U32(), kDebugMagic);
    // The length is 16: three header words (magic, length, command) and one word of payload, the
    // -1 below.
    EXPECT_EQ(in.U32(), 16u);
    EXPECT_EQ(in.U32(), 15u);
    EXPECT_EQ(int32_t(in.U32()), -1);
    EXPECT_NE(console.text.find("ProcessDebugPacket called with unknown command 5\n"), std::string::npos);
}

TEST_F(DebugLinkTest, QuitClosesTheServerAtTheFirstTickAfterTheDebuggerLeaves) {
    Connect();
    Send(DebugPacket(20));
    ASSERT_TRUE(WaitUntil([&] { return console.text.find("Got Debugger quit command\n") != std::string::npos; }, Tick));
    // One more tick while the client is still connected shows that the quit command is just
    // remembered. The server goes away after the close below, not before.
    Tick();
    EXPECT_TRUE(Debug_ServerExists());  // still connected
    EXPECT_EQ(console.text.find("Killing debug server\n"), std::string::npos);
    client.Close();
    ASSERT_TRUE(WaitUntil([] { return !Debug_ServerExists(); }, Tick));
    EXPECT_NE(console.text.find("Killing debug server\n"), std::string::npos);
    EXPECT_NE(console.text.find("Debugger disconnected\n"), std::string::npos);
}

// ---- game structure --------------------------------------------------------------------------------

TEST_F(DebugLinkTest, GameStructureCarriesEverySectionInOrder) {
    Unit({0x11223344u, 0x55u}, "gml_five");  // the unit's bytes are cut to five below
    // The unit was made with two words, 8 bytes. Cutting the size to 5 makes it end inside the
    // second word, which shows how the reply pads code whose size is not a multiple of 4.
    Code_GetCode(0)->vmBuffer->size = 5;
    auto* object = new CObject(0, "obj_plain", -1);
    Object_Insert(object);
    // The empty slot is still counted in the rooms section. It is expected below as the name
    // "<null>", no creation code and no instances.
    Room_SetTemplate(0, nullptr, nullptr);  // a slot without a room
    // The locals of one code unit: {1 table} {2 locals, "gml_five"} {_, "i"} {_, "step"}.
    std::vector<uint8_t> names(4, 0);
    // Appends a text with its zero byte and gives the offset where it starts. The four zero bytes
    // at the front keep offset 0 from being a name.
    auto text = [&](const char* s) {
        const uint32_t at = uint32_t(names.size());
        names.insert(names.end(), s, s + std::strlen(s) + 1);
        return at;
    };
    // Declarators in one statement run left to right, so the offsets are 4 for "gml_five" (9
    // bytes), 13 for "i" (2 bytes) and 15 for "step" (5 bytes). The record block then starts at
    // 20.
    const uint32_t unit = text("gml_five"), i = text("i"), step = text("step");
    const size_t block = names.size();
    for (uint32_t word : {1u, 2u, unit, 0u, i, 0u, step}) {
        uint8_t b[4];
        std::memcpy(b, &word, 4);
        names.insert(names.end(), b, b + 4);
    }
    ASSERT_TRUE(Variable_LoadLocalNames(names.data(), names.size(), block));
    Connect();

    const std::string reply = Ask(2);
    ReplyReader in{reply};
    EXPECT_EQ(in.U32(), kDebugMagic);
    // The length word must equal the number of bytes received, header included. NextReply cut the
    // reply by that same word, so this also catches a cut that went wrong.
    EXPECT_EQ(in.U32(), uint32_t(reply.size()));
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 0x5645525Fu);  // VER_
    EXPECT_EQ(in.U32(), 9u);
    EXPECT_EQ(in.U32(), 0u);

    EXPECT_EQ(in.U32(), 0x434F4445u);  // CODE
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 0u);  // code index
    EXPECT_EQ(in.Str(), "gml_five");
    // The stated size is the true one, 5, while the bytes that follow fill whole words: 5 is
    // rounded up to 8. The first word appears as 44 33 22 11 because the code is copied in its
    // little-endian memory order.
    EXPECT_EQ(in.U32(), 5u);
    EXPECT_EQ(in.Bytes(8), std::string("\x44\x33\x22\x11\x55\0\0\0", 8));

    EXPECT_EQ(in.U32(), 0x4F424A5Fu);  // OBJ_
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 0u);             // index
    EXPECT_EQ(in.U32(), object->flags);  // flags
    EXPECT_EQ(int32_t(in.U32()), -1);    // sprite
    EXPECT_EQ(int32_t(in.U32()), -1);    // mask
    EXPECT_EQ(in.U32(), 0u);             // depth
    EXPECT_EQ(int32_t(in.U32()), -1);    // parent
    EXPECT_EQ(in.Str(), "obj_plain");
    // An object without events still sends a zero count for each of the fifteen types. Leaving one
    // out would shift every field after it.
    for (int type = 0; type < 15; ++type) EXPECT_EQ(in.U32(), 0u) << "event type " << type;

    EXPECT_EQ(in.U32(), 0x53435254u);  // SCRT
    EXPECT_EQ(in.U32(), 0u);

    EXPECT_EQ(in.U32(), 0x46554E43u);  // FUNC
    const uint32_t functions = in.U32();
    EXPECT_EQ(functions, uint32_t(Function_Count()));
    // The names are read to get past them and are not compared. A wrong count or length would
    // still be noticed, because the section tags after them would no longer line up.
    for (uint32_t i = 0; i < functions; ++i) in.Str();
    // The lists that follow are read in the older model's layout, so the case has to stop here if
    // a newer model is loaded.
    ASSERT_FALSE(Game_IsNewerModel());
    const uint32_t builtinNames = in.U32();
    for (uint32_t i = 0; i < builtinNames; ++i) in.Str();
    for (int list = 0; list < 2; ++list) {
        const uint32_t names = in.U32();
        for (uint32_t i = 0; i < names; ++i) {
            in.U32();
            in.Str();
        }
    }
    ASSERT_EQ(in.U32(), 1u);  // local-name records
    EXPECT_EQ(in.Str(), "gml_five");
    ASSERT_EQ(in.U32(), 2u);
    // A local is numbered 200000 plus its place in the unit's list: "i" is 200000 and "step" is
    // 200001.
    EXPECT_EQ(in.U32(), 200000u);
    EXPECT_EQ(in.Str(), "i");
    EXPECT_EQ(in.U32(), 200001u);
    EXPECT_EQ(in.Str(), "step");
    in.U64();
    const uint32_t strings = in.U32();
    for (uint32_t i = 0; i < strings; ++i) in.Str();

    EXPECT_EQ(in.U32(), 0x43434F44u);  // CCOD
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.Str(), "<null>");
    EXPECT_EQ(in.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(in.U32(), 0u);

    EXPECT_EQ(in.U32(), 0x544D4C4Eu);  // TMLN
    EXPECT_EQ(in.U32(), uint32_t(TimeLine_Count()));
    // Ending exactly at the reply's size proves that nothing follows the last section and that no
    // read ran past the end.
    EXPECT_EQ(in.at, reply.size());
    EXPECT_NE(console.text.find("Debug_SendGameStructure: packet size "), std::string::npos);
}

TEST_F(DebugLinkTest, ProjectDebugDataIsSentWholeOrAsAZeroWord) {
    Connect();
    // This reply has no command word: magic, length 12 and a zero word in place of the data. The
    // expected string is given its length because it contains zero bytes.
    EXPECT_EQ(Ask(21), std::string("\xDE\xC0\x11\xBE\x0C\0\0\0\0\0\0\0", 12));

    DebugPayload file;
    // The block is 16 bytes long: a tag and size, then an inner tag and size. The outer size is 8
    // because it counts what follows it. With the 8 header bytes the reply is 24 long.
    file.Raw({'F', 'O', 'R', 'M'}).U32(8).Raw({'I', 'N', 'S', 'T'}).U32(0);
    Game_SetDebugData(GameFileBlock::Copy(file.bytes.data(), file.bytes.size()));
    const std::string reply = Ask(21);
    ReplyReader in{reply};
    EXPECT_EQ(in.U32(), kDebugMagic);
    EXPECT_EQ(in.U32(), 8u + 16u);
    EXPECT_EQ(in.Bytes(16), std::string(file.bytes.begin(), file.bytes.end()));
}

// The rooms section names each placed instance's creation code from the project's debug data, in
// placement order; a name the data lacks goes out as none.
TEST_F(DebugLinkTest, RoomsNameInstanceCreationCodeFromTheDebugData) {
    Unit({0x11223344u}, "gml_RoomCC_rm_0_Create");
    auto* room = new CRoom();
    room->name = "rm";
    room->placements = std::make_shared<RoomPlacements>();
    room->placements->instancesPresent = true;
    // There are two placements but one name in the debug data, so the first must get "inst_a" and
    // the second must go out as "<null>".
    for (int32_t id : {100001, 100002}) {
        room->placements->instances.push_back(
            RoomInstanceRecord{0, 0, -1, id, 0, 1.0f, 1.0f, 1.0f, 0, 0xFFFFFFFF, 0.0f, -1});
    }
    Room_SetTemplate(0, room, "rm");

    // FORM, INST {1 entry}, the entry's record and the name it points at.
    DebugPayload file;
    // The offsets count from the start of the data. The tag and size pairs take 16 bytes, the
    // count 1 is at 16, and the pointer at 20 holds 24. The record at 24 holds 28, where the text
    // starts. The inner size is 4 + 4 + 4 + 8 = 20, and the outer is 8 more, 28.
    file.Raw({'F', 'O', 'R', 'M'}).U32(28).Raw({'I', 'N', 'S', 'T'}).U32(20).U32(1).U32(24).U32(28);
    file.Raw({'i', 'n', 's', 't', '_', 'a', 0, 0});
    Game_SetDebugData(GameFileBlock::Copy(file.bytes.data(), file.bytes.size()));
    Connect();

    const std::string reply = Ask(2);
    const size_t rooms = reply.find("DOCC");  // the rooms tag, as the word 0x43434F44
    ASSERT_NE(rooms, std::string::npos);
    // Reading starts just after the tag, so the case does not have to walk through the sections
    // before the rooms.
    ReplyReader in{reply, rooms + 4};
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.Str(), "rm");
    EXPECT_EQ(in.U32(), 0xFFFFFFFFu);  // no room creation code
    ASSERT_EQ(in.U32(), 2u);
    const char* names[] = {"inst_a", "<null>"};
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(in.U32(), 0u) << i;  // code index
        in.U64();
        EXPECT_EQ(in.Str(), names[i]) << i;
        EXPECT_EQ(in.U32(), 100001u + i);
    }
}

// ---- value records and pages -------------------------------------------------------------------------

TEST_F(DebugLinkTest, ValuesAreWrittenAsTheirKindWordAndPayload) {
    IBuffer out(16, eBuffer_Grow, 1);
    ScriptValue text;
    ScriptValue_SetString(&text, "abc");
    Debug_WriteValue(&out, text);
    ScriptValue_Free(&text);
    // A string record is 12 bytes: the kind word 1, the length 4 with the zero byte counted, and
    // the text. The undefined value below is its kind word alone, with no payload.
    EXPECT_EQ(AsText(out), std::string("\x01\0\0\0\x04\0\0\0abc\0", 12));

    IBuffer undefinedOut(16, eBuffer_Grow, 1);
    Debug_WriteValue(&undefinedOut, ScriptValue());
    EXPECT_EQ(AsText(undefinedOut), std::string("\x05\0\0\0", 4));
}

// Size, count and the first element of a page.
struct Page {
    // A count of 0 means that the size was given and no elements followed. In that case first
    // stays at -1, which none of the cases stores as an element.
    uint32_t size, count;
    double first;
};
Page ReadPage(const IBuffer& out) {
    const std::string bytes = AsText(out);
    ReplyReader in{bytes};
    // Values in braces are evaluated from left to right, so the size is read before the count.
    // With ordinary call arguments that order would not be guaranteed.
    Page page{in.U32(), in.U32(), -1};
    // The signed test also keeps out a count with its top bit set, so a negative number is not
    // taken for elements. What follows is read as a kind word and a double, so the elements must
    // be numbers.
    if (page.count > 0 && int32_t(page.count) > 0) {
        in.U32();
        page.first = in.F64();
    }
    return page;
}

TEST_F(DebugLinkTest, DataStructuresComeInPages) {
    const int32_t list = DsList_Create();
    // Each element equals its index, so the first value of a page tells where the page began.
    // Start -1 asks for the whole list and gets the size 60 without elements, while from 10 the
    // remaining 50 are all sent.
    for (int i = 0; i < 60; ++i) DsList_Find(list)->Add(ScriptValue::Real(i));
    const int32_t stack = DsStack_Create();
    for (int i = 1; i <= 3; ++i) DsStack_Find(stack)->Push(ScriptValue::Real(i));
    struct Case {
        const char* what;
        int32_t kind, index, start;
        Page expected;
    };
    const Case cases[] = {
        {"a long list asked whole", 0, list, -1, {60, 0, -1}},
        {"a list from 20", 0, list, 20, {60, 40, 20}},
        {"a list from 10", 0, list, 10, {60, 50, 10}},
        {"a stack from its top", 2, stack, 0, {3, 3, 3}},
    };
    for (const Case& c : cases) {
        IBuffer out(16, eBuffer_Grow, 1);
        Debug_WriteDSPage(&out, c.kind, c.index, c.start);
        const Page page = ReadPage(out);
        EXPECT_EQ(page.size, c.expected.size) << c.what;
        EXPECT_EQ(page.count, c.expected.count) << c.what;
        EXPECT_EQ(page.first, c.expected.first) << c.what;
    }
    // The table above checks just the first element. This second look reads all three and proves
    // the order: pushed 1, 2, 3, sent 3, 2, 1.
    IBuffer stackOut(16, eBuffer_Grow, 1);
    Debug_WriteDSPage(&stackOut, 2, stack, 0);
    const std::string bytes = AsText(stackOut);
    ReplyReader in{bytes};
    in.U32();
    in.U32();
    for (double expected : {3.0, 2.0, 1.0}) {
        EXPECT_EQ(in.U32(), uint32_t(VALUE_REAL));
        EXPECT_EQ(in.F64(), expected);
    }

    // An index without a structure gives the single word -1 where the size would be, and nothing
    // after it. A debugger can so tell it from an empty structure, whose size is 0.
    IBuffer missing(16, eBuffer_Grow, 1);
    Debug_WriteDSPage(&missing, 0, 99, 0);
    EXPECT_EQ(AsText(missing), std::string("\xFF\xFF\xFF\xFF", 4));
}

TEST_F(DebugLinkTest, AGridIsSentWholeOnlyUpTo400Cells) {
    // The two widths sit on either side of the limit: 20 by 20 is 400 cells, and 21 by 20 is 420.
    // The larger grid still reports its real width and height, but sends a column count of 0.
    for (int width : {20, 21}) {
        const int32_t grid = DsGrid_Create(width, 20);
        IBuffer out(16, eBuffer_Grow, 1);
        Debug_WriteDSPage(&out, 5, grid, -1);
        const std::string bytes = AsText(out);
        ReplyReader in{bytes};
        EXPECT_EQ(in.U32(), uint32_t(width));
        EXPECT_EQ(in.U32(), 20u);
        const uint32_t columns = in.U32();
        EXPECT_EQ(columns, width == 20 ? 20u : 0u);
        // Each cell is a value record of at least its kind word.
        EXPECT_GE(bytes.size(), 12u + columns * 20u * 4u);
        // Three words make 12 bytes, so no cell may follow the zero column count.
        if (width == 21) EXPECT_EQ(bytes.size(), 12u);
    }
}

TEST_F(DebugLinkTest, AGlobalNameGoesOnceThenAsAZeroLengthName) {
    g_LoadedGame.hasHeader = true;
    g_LoadedGame.header.modelVersion = 2;
    Variable_InitNameTables(4, 4, 4);
    g_GlobalObject = Instance_CreateGlobalObject(8);
    Connect();
    Ask(2);  // the structure sends the names known so far
    // The name is added after the structure reply, so the debugger cannot know it yet. Added
    // earlier, it could have gone out with that reply, and the first pass below would find an
    // empty name.
    const int32_t slot = Variable_AddGlobalName("score_late");
    *g_GlobalObject->FindOrAllocSlot(slot) = ScriptValue::Real(7);

    // The first pass must send the name and mark it as sent; the second finds the mark and sends
    // length 0. The slot number and the value come both times, so the debugger matches the name it
    // already has by slot.
    for (bool first : {true, false}) {
        IBuffer out(16, eBuffer_Grow, 1);
        Debug_WriteGlobals(&out, true);
        const std::string bytes = AsText(out);
        ReplyReader in{bytes};
        ASSERT_EQ(in.U32(), 1u);
        EXPECT_EQ(int32_t(in.U32()), slot);
        EXPECT_EQ(in.Str(), first ? "score_late" : "");
        EXPECT_EQ(in.U32(), uint32_t(VALUE_REAL));
        EXPECT_EQ(in.F64(), 7);
    }
    EXPECT_NE(console.text.find("Sending global name: varind:"), std::string::npos);
    delete static_cast<CInstance*>(g_GlobalObject);
    // The pointer is cleared along with the delete, so that the resets in TearDown do not find a
    // freed object.
    g_GlobalObject = nullptr;
}

// ---- read commands -----------------------------------------------------------------------------------

TEST_F(DebugLinkTest, ABatchWritesTheNumbersOfCommandsThatAreNotReads) {
    Connect();
    // The payload is a count of 3 and the commands 2, 3 and 20. The reply holds the count and the
    // three numbers, 16 bytes after the 12 of the header, so a command that is not a read leaves
    // its number and no result.
    const std::string reply = Ask(19, DebugPayload().U32(3).U32(2).U32(3).U32(20));
    ReplyReader in{reply};
    in.U32();
    EXPECT_EQ(in.U32(), 12u + 16u);
    EXPECT_EQ(in.U32(), 19u);
    EXPECT_EQ(in.U32(), 3u);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 3u);
    EXPECT_EQ(in.U32(), 20u);
    EXPECT_NE(console.text.find("Debug_ReadCommand: unknown command 20\n"), std::string::npos);
    EXPECT_FALSE(Debug_IsPaused());  // 3 inside a batch pauses nothing
}

TEST_F(DebugLinkTest, ArraysAndBuffersComeInPages) {
    Connect();
    // Ten rows are sent when the array is asked for whole, and eleven are not: the row total is
    // still right, but the number of rows that follow is 0.
    for (int rows : {10, 11}) {
        ScriptValue array;
        for (int r = 0; r < rows; ++r) {
            *ScriptValue_ArraySlotForWrite(&array, r * ARRAY_ROW_STRIDE) = ScriptValue::Real(r);
        }
        // The handle stands for this array while it lives, so the request has to be made before
        // the value is freed at the end of the round.
        const uint64_t handle = Debug_ArrayHandle(array.arr);
        const std::string reply = Ask(12, DebugPayload().U32(1).U64(handle).U32(uint32_t(-1)));
        ReplyReader in{reply};
        // Skips the magic, the length and the command word, which other cases check.
        in.Bytes(12);
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_EQ(in.U64(), handle);
        EXPECT_EQ(in.U32(), uint32_t(rows));
        EXPECT_EQ(in.U32(), 0u);
        EXPECT_EQ(in.U32(), rows == 10 ? 10u : 0u) << rows << " rows";
        ScriptValue_Free(&array);
    }

    const int32_t buffer = Buffer_Create(3000, eBuffer_Fixed, 1);
    // A page is 1024 bytes, so page 5 would start at 5120, past the 3000 bytes. It is brought back
    // to the last page, which starts at 2048 and holds 3000 - 2048 = 952 bytes. Page 0 starts at 0
    // and is full.
    for (int page : {5, 0}) {
        const std::string reply = Ask(16, DebugPayload().U32(1).U32(uint32_t(buffer)).U32(uint32_t(page)));
        ReplyReader in{reply};
        in.Bytes(12);
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_EQ(in.U32(), uint32_t(buffer));
        EXPECT_EQ(in.U32(), 3000u);
        in.U32();
        in.U32();
        in.U32();
        EXPECT_EQ(in.U32(), page == 5 ? 2048u : 0u);
        EXPECT_EQ(in.U32(), page == 5 ? 952u : 1024u);
    }
}

// The output text of an update reply (older model: no message list).
std::string OutputOfUpdate(const std::string& reply, int32_t* average) {
    // The fields are read in the order in which they were sent, with the unneeded ones read and
    // dropped. In the older model the third word is one average; a newer-model reply has a list of
    // samples there and needs MessagesOfUpdate instead.
    ReplyReader in{reply};
    in.Bytes(12);
    in.U32();  // paused
    in.U32();  // token
    *average = int32_t(in.U32());
    in.U32();  // memory
    in.U64();
    return in.Str();
}

// The reply to a packet handled at once (no connection: the reply is kept, not sent).
std::string Handle(int32_t command, const DebugPayload& payload) {
    // This goes around the socket and its framing, so the reply is ready when the call returns and
    // no ticking is needed. The text returned is a copy and stays as it is when the next packet
    // builds another reply.
    const std::vector<uint8_t> packet = DebugPacket(command, payload);
    Debug_ProcessPacket(nullptr, packet.data(), packet.size());
    return AsText(Debug_LastReply());
}

TEST_F(DebugLinkTest, AnUpdateCarriesOutputOnceAndAveragesTheOlderModelsFrameRate) {
    // Each tick takes one sample of the measured rate, so the rate is set before the tick. The
    // samples 30 and 60 average to 45.
    g_FrameClock.measuredRate = 30;
    Tick();
    g_FrameClock.measuredRate = 60;
    Tick();
    Debug_AppendOutput("hello\n");
    int32_t average = 0;
    EXPECT_EQ(OutputOfUpdate(Handle(1, DebugPayload().U32(1).U32(0)), &average), "hello\n");
    EXPECT_EQ(average, 45);
    // The first update has emptied the output text, so a second one must bring nothing.
    EXPECT_EQ(OutputOfUpdate(Handle(1, DebugPayload().U32(2).U32(0)), &average), "");
    EXPECT_TRUE(g_FrameSettings.timingWait);
    Handle(1, DebugPayload().U32(3).U32(2));
    EXPECT_FALSE(g_FrameSettings.timingWait);  // bit 1 switches the frame-rate limit off
}

// Command 8 lists an object's own enumerable properties with their values; a hidden one stays out,
// and a zero reference is not valid.
TEST_F(DebugLinkTest, ObjectsListTheirEnumerablePropertiesAndOwnValues) {
    Variable_InitNameTables(4, 4, 0);
    ScriptValue holder;
    VLObjectBase* object = JS_MakePlainObject(&holder);
    ScriptValue one = ScriptValue::Real(1), hidden = ScriptValue::Real(3), name;
    ScriptValue_InitString(&name, "pip");
    JS_DefineValue(object, "count", &one, PROP_ATTRIBUTES);
    JS_DefineValue(object, "secret", &hidden, 0);  // not enumerable
    JS_DefineValue(object, "name", &name, PROP_ATTRIBUTES);
    // The local reference is given up before the object is listed. The property holds its own, so
    // "pip" must still appear in the reply.
    ScriptValue_Free(&name);
    const uint64_t handle = Debug_ObjectHandle(object);
    // One request carries a good handle and a zero one. Each gets an answer of its own, so the
    // zero handle must not end the list or disturb the object before it.
    const std::string reply = Handle(8, DebugPayload().U32(2).U64(handle).U64(0));

    ReplyReader in{reply};
    in.Bytes(12);
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U64(), handle);
    ASSERT_EQ(in.U32(), 1u);
    ASSERT_EQ(in.U32(), 2u) << "two enumerable properties";
    EXPECT_EQ(in.Str(), "count");
    EXPECT_EQ(in.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 1.0);
    EXPECT_EQ(in.Str(), "name");
    EXPECT_EQ(in.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(in.Str(), "pip");
    EXPECT_EQ(in.U64(), 0u);
    // For a reference that is not valid the record stops after this 0: no property count follows,
    // as the position check below confirms.
    EXPECT_EQ(in.U32(), 0u) << "a zero reference is not valid";
    EXPECT_EQ(in.at, reply.size());
}

// Listing an object reads its property values where they are: a string it holds keeps its
// references.
TEST_F(DebugLinkTest, ListingAnObjectLeavesItsStringsHeld) {
    Variable_InitNameTables(4, 4, 0);
    ScriptValue holder;
    VLObjectBase* object = JS_MakePlainObject(&holder);
    ScriptValue name;
    ScriptValue_InitString(&name, "pip");
    JS_DefineValue(object, "name", &name, PROP_ATTRIBUTES);
    const int32_t references = name.str->refCount;  // this value's and the property's
    Handle(8, DebugPayload().U32(1).U64(Debug_ObjectHandle(object)));
    // Comparing for equality catches an error in either direction: a reference that was taken and
    // kept, or one that was released without having been taken.
    EXPECT_EQ(name.str->refCount, references);
    ScriptValue_Free(&name);
}

// The event messages of a newer-model update reply: type and text of each.
std::vector<std::pair<int, std::string>> MessagesOfUpdate(const std::string& reply) {
    ReplyReader in{reply};
    in.Bytes(12);
    in.U32();  // paused
    in.U32();  // token
    // The newer model sends a count and that many float samples, followed by the frame rate as a
    // separate word. They must be read by their count, or the fields after them would be out of
    // step.
    const uint32_t samples = in.U32();
    for (uint32_t i = 0; i < samples; ++i) in.F32();
    in.U32();  // frames per second
    in.U32();  // memory
    in.U64();
    // The parentheses make a list with as many empty entries as the 16-bit count says, and the
    // loop fills them in place. The types are 16 bits wide too; reading 32 would swallow half of
    // the text's length.
    std::vector<std::pair<int, std::string>> messages(in.U16());
    for (auto& [type, text] : messages) {
        type = in.U16();
        text = in.Str();
    }
    return messages;
}

// A restart, a room switch, a saved and a queued loaded game each tell the debugger (type 2).
TEST_F(DebugLinkTest, GameFlowMessagesReachTheDebugger) {
    g_LoadedGame.hasHeader = true;
    g_LoadedGame.header.modelVersion = 2;
    g_GameRestartSettings.newerModel = true;
    g_GameRestartSettings.debugMessage = Debug_AddMessage;  // as start-up installs it
    const int32_t slot = Buffer_Create(64, eBuffer_Grow, 1);

    Game_Restart();
    SwitchRoom(0);
    EXPECT_TRUE(Game_SaveBuffer(slot));
    // There is no buffer at slot + 1, so this save fails. It must not be announced, which is why
    // the list below has one "Save game" and not two.
    EXPECT_FALSE(Game_SaveBuffer(slot + 1));
    EXPECT_TRUE(Game_LoadBuffer(slot));
    const auto messages = MessagesOfUpdate(Handle(1, DebugPayload().U32(1).U32(0)));

    // The run state is put back before the messages are compared, so a failed comparison leaves no
    // pending room or queued load for the next case.
    g_RunState.pendingRoom = -1;
    GameState_ClearQueue();
    Buffer_FreeAll();
    Room_EndGame();  // the switch entered room 0 where a case left one
    g_GameRestartSettings = GameRestartSettings{};
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "Game restarted"},
        {2, std::string("Room switch from <undefined> to ") + Room_GetName(0)},
        {2, "Save game"},
        {2, "Load game"}};
    EXPECT_EQ(messages, expected);
}

TEST_F(DebugLinkTest, SettingAQueueElementPastItsEndChangesNothing) {
    const int32_t queue = DsQueue_Create();
    for (int i = 0; i < 3; ++i) DsQueue_Find(queue)->Enqueue(ScriptValue::Real(i));
    Connect();
    // With three elements the valid positions are 0 to 2, so 3 is the first one past the end. It
    // is tried before the good one, and the size check afterwards shows that it did not lengthen
    // the queue.
    for (int position : {3, 1}) {
        const std::string reply =
            Ask(17, DebugPayload().U32(3).U32(uint32_t(queue)).U32(uint32_t(position)).U32(0).U32(0).F64(9));
        ReplyReader in{reply};
        in.Bytes(12);
        EXPECT_EQ(in.U32(), position == 3 ? 0u : 1u);
    }
    EXPECT_EQ(DsQueue_Find(queue)->Size(), 3);
    EXPECT_EQ(DsQueue_Find(queue)->FromHead(1)->real, 9);
    // The neighbour keeps its 2, so the write went to position 1 alone.
    EXPECT_EQ(DsQueue_Find(queue)->FromHead(2)->real, 2);
}

TEST_F(DebugLinkTest, AWatchIsEvaluatedAndAFailingOneSaysSo) {
    Connect();
    // Two watches, numbered 4 and 5, share one packet. The second block ends before its operand
    // and must be answered with a text under its own number, without spoiling the result of the
    // first.
    const std::string reply = Ask(
        10,
        DebugPayload().U32(2).U32(4).Block(DebugConstantCode(2.5)).U32(5).Block({0xC0000000u}));  // a double whose
                                                                                                  // operand is missing
    ReplyReader in{reply};
    in.Bytes(12);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 4u);
    EXPECT_EQ(in.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 2.5);
    EXPECT_EQ(in.U32(), 5u);
    EXPECT_EQ(in.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(in.Str(), "Unable to evaluate");
}

// Code from the peer is checked as it runs: a block that takes more from the stack than it holds,
// or ends a with frame it never began, is answered as a failed watch and the link goes on.
TEST_F(DebugLinkTest, ADamagedWatchBlockIsAFailedWatch) {
    Connect();
    const std::vector<std::vector<uint32_t>> damaged = {
        {0x9F00C05Du, 0x1B000000u},                                         // popz.d on an empty stack, then popenv
        {0xC0020000u, 0xFFFFFFFFu, 0xC0020000u, 0xFFFFFFFFu, 0xBB000000u},  // popenv without a with
        {0x840F0001u, 0x07520000u, 0xD90200C8u, 0u, 0x9C050000u},           // call.i #0 with 200 arguments
        {0x840F0001u, 0x07520000u, 0x86057FFFu, 0x9C050000u},               // dup.v swapping 15 and 15 cells
        {0x9E050000u},                                                      // popz.v on an empty stack
    };
    for (const std::vector<uint32_t>& code : damaged) {
        const std::string reply = Ask(10, DebugPayload().U32(1).U32(3).Block(code));
        ReplyReader in{reply};
        in.Bytes(12);
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_EQ(in.U32(), 3u);
        EXPECT_EQ(in.U32(), uint32_t(VALUE_STRING)) << std::hex << code.front();
        EXPECT_EQ(in.Str(), "Unable to evaluate");
    }
    // A sound watch after the damaged ones shows that they left nothing behind on the stack or in
    // the link that would upset a later evaluation.
    const std::string reply = Ask(10, DebugPayload().U32(1).U32(4).Block(DebugConstantCode(2.5)));
    ReplyReader in{reply};
    in.Bytes(12);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 4u);
    EXPECT_EQ(in.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(in.F64(), 2.5);
}

// ---- breakpoints and pausing -------------------------------------------------------------------------

DebugPayload Breakpoint(uint64_t address, bool enabled, double condition) {
    // The condition is built in a payload of its own first, because its size in bytes has to be
    // sent ahead of it.
    DebugPayload condBlock;
    condBlock.Block(DebugConstantCode(condition));
    return DebugPayload()
        .U32(1)
        .U64(address)
        .U32(enabled ? 1 : 0)
        .U32(uint32_t(condBlock.bytes.size()))
        .Raw(condBlock.bytes);
}

TEST_F(DebugLinkTest, ABreakpointStopsOnlyWhenItsConditionIsAboveOneHalf) {
    g_LoadedGame.hasHeader = true;
    g_LoadedGame.header.modelVersion = 2;  // conditions are a feature of the newer model
    CCode* unit = Unit(DebugConstantCode(1), "gml_watched");
    const uint64_t address = Debug_CodeAddress(unit);
    Connect();

    for (double condition : {0.5, 1.0}) {
        // Each round must start without the breakpoint of the last one. An address keeps the first
        // enabled breakpoint it gets, so the old condition would otherwise win over the new one.
        Breakpoint_RestoreAll();
        Breakpoint_ResetAll();
        Send(DebugPacket(9, Breakpoint(address, true, condition)));
        ASSERT_TRUE(WaitUntil([&] { return Breakpoint_Find(unit->vmBuffer->data) != nullptr; }, Tick));
        // A second enabled breakpoint for the address changes nothing, its condition included.
        Send(DebugPacket(9, Breakpoint(address, true, condition > 0.75 ? 0.0 : 1.0)));
        // Packets are handled in the order sent, so the reply to this command proves that both
        // breakpoint packets before it are done.
        Send(DebugPacket(15));
        ASSERT_FALSE(NextReply().empty());  // both packets handled
        Send(DebugPacket(15));
        // Nothing ticks between here and the run, so both packets wait in the socket. If the
        // breakpoint stops the code, the pause answers 15 and then takes 4 as the order to resume;
        // without that 4 the run below would not return.
        Send(DebugPacket(4));
        // The stop serves the debugger: the reply to 15 comes from inside the pause.
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(result.real, 1);
        // Nothing polls the server out here: a reply can only come from the pause.
        client.Drain();
        // The step passed here does nothing, so the server is not polled by accident. For 0.5
        // there is no wait, and the client must have received nothing.
        if (condition > 0.75) client.ReadAtLeast(16, [] {});
        EXPECT_EQ(!client.received.empty(), condition > 0.75) << "condition " << condition;
        // When the code did not stop, the two packets are still unread. This call ticks until the
        // reply to 15 is taken off, so it cannot be mistaken for a reply in the next round.
        NextReply();
    }
}

TEST_F(DebugLinkTest, BreakpointsAreTakenOnlyOnInstructionsOfLoadedCode) {
    CCode* unit = Unit(DebugConstantCode(1), "gml_target");
    const uint64_t address = Debug_CodeAddress(unit);
    Connect();
    // Inside the double's operand, before the code, and far away.
    for (uint64_t bad : {address + 4, address - 4, uint64_t(0x1000)}) {
        Send(DebugPacket(9, DebugPayload().U32(1).U64(bad).U32(1)));
    }
    // The first instruction is 4 bytes with an operand of 8, so the next one starts at 12. The
    // offset 4 tried above falls inside the operand.
    Send(DebugPacket(9, DebugPayload().U32(1).U64(address + 12).U32(1)));
    // This packet was sent last, so once its breakpoint exists the three before it have been dealt
    // with, and their refusals can be counted.
    ASSERT_TRUE(WaitUntil([&] { return Breakpoint_Find(unit->vmBuffer->data + 12) != nullptr; }, Tick));
    EXPECT_EQ(Breakpoint_Find(unit->vmBuffer->data + 4), nullptr);
    size_t refusals = 0;
    // The search resumes one character after each hit. Starting again from the hit itself would
    // find the same message without end.
    for (size_t at = 0; (at = console.text.find("Debugger breakpoint refused", at)) != std::string::npos; ++at) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 3u);
}

TEST_F(DebugLinkTest, PausedFramesRunNoBodyWhileReadsAreAnswered) {
    Connect();
    Send(DebugPacket(3));
    ASSERT_TRUE(WaitUntil([] { return Debug_IsPaused(); }, Tick));
    EXPECT_TRUE(g_FrameSettings.debuggerPaused);
    // The answer arrives although the game is paused: the ticks go on serving the debugger while
    // the frame's own work is held back.
    const std::string reply = Ask(11, DebugPayload().U32(0));
    ReplyReader in{reply};
    in.Bytes(12);
    EXPECT_EQ(in.U32(), 1u);  // paused
    Send(DebugPacket(4));
    ASSERT_TRUE(WaitUntil([] { return !Debug_IsPaused(); }, Tick));
    EXPECT_FALSE(g_FrameSettings.debuggerPaused);
}

TEST_F(DebugLinkTest, DisconnectingWhilePausedResumesAndClearsEveryBreakpoint) {
    CCode* unit = Unit(DebugConstantCode(1), "gml_target");
    uint32_t original;
    // The first word is noted before the breakpoint is set, so that the last check can tell
    // whether the instruction was put back.
    std::memcpy(&original, unit->vmBuffer->data, 4);
    Connect();
    Send(DebugPacket(9, DebugPayload().U32(1).U64(Debug_CodeAddress(unit)).U32(1)));
    Send(DebugPacket(3));
    // Ask waits for its reply, so the breakpoint and the pause sent before it have taken effect
    // too. The second word, 2, has bit 1 set, which turns the limit off.
    Ask(1, DebugPayload().U32(0).U32(2));  // the frame-rate limit off
    ASSERT_TRUE(Debug_IsPaused());
    ASSERT_FALSE(g_FrameSettings.timingWait);
    ASSERT_NE(Breakpoint_Find(unit->vmBuffer->data), nullptr);

    client.Close();
    ASSERT_TRUE(WaitUntil([] { return !Debug_IsConnected(); }, Tick));
    // A debugger that vanishes can no longer send a resume, so the link has to undo what it
    // changed: the pause, the frame-rate setting and the breakpoints.
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_FALSE(g_FrameSettings.debuggerPaused);
    EXPECT_TRUE(g_FrameSettings.timingWait);
    EXPECT_EQ(Breakpoint_Find(unit->vmBuffer->data), nullptr);
    uint32_t now;
    std::memcpy(&now, unit->vmBuffer->data, 4);
    // Removing the entry from the table is not enough. The code itself must hold its first
    // instruction again, or the unit would still stop there.
    EXPECT_EQ(now, original);
}

TEST_F(DebugLinkTest, TheDebuggerThreadAnswersWhileAModalDialogIsOpen) {
    Connect();
    Function_AddTable(Interaction_Builtins);
    std::string answered;
    bool threadRan = false;
    // The hook takes the place of the dialog and runs inside the call to show_question, when the
    // link has already started its thread. It holds this thread just as a real dialog would.
    HostDialog_SetTestHook([&](const HostDialogRequest&, HostDialogAnswer& answer) {
        threadRan = Debug_ThreadRunning();
        Send(DebugPacket(15));
        // Nothing on this thread polls the server now: the Debugger Thread answers.
        answered = NextReply([] {});
        answer.ok = true;
    });
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("show_question", &index));
    ScriptValue text;
    ScriptValue_SetString(&text, "Go on?");
    ScriptValue result;
    Function_Record(index)->function(result, nullptr, nullptr, 1, &text);
    ScriptValue_Free(&text);
    // The hook refers to local variables of this case, so it must be removed before they go out of
    // scope.
    HostDialog_SetTestHook(nullptr);
    EXPECT_TRUE(threadRan);
    EXPECT_EQ(answered.size(), 16u);
    EXPECT_FALSE(Debug_ThreadRunning());  // stopped before game code runs again
}

// ---- bad input -------------------------------------------------------------------------------------

TEST_F(DebugLinkTest, BadPacketsAreRefusedAndTheGameGoesOn) {
    CCode* unit = Unit(DebugConstantCode(1), "gml_target");
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        // Null when the input is answered in a not-found form or by dropping the connection, and
        // no message is required. Otherwise the text must appear on the console.
        const char* printed;
        std::vector<uint8_t> rest = {};  // sent once the packet has waited a few frames
    };
    DebugPayload outside;  // a variable patch whose word lies past the block
    outside.Str("w").U32(8).U32(0).U32(0).U32(1).Str("x").U32(1).U32(0).U32(4).U32(0).U32(0).U32(0);
    DebugPayload lowString;  // a string patch below offset 4
    lowString.Str("w").U32(8).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(2);
    DebugPayload endString;  // a string patch at the block's end: the push's operand would lie past it
    // The block is 8 bytes long, and the last two words give one patch at offset 8, the first byte
    // after it. The case above has its patch at offset 2, so the two cases try both ends of the
    // permitted range.
    endString.Str("w").U32(8).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(8);
    DebugPayload longString;
    // The text claims 1000 bytes and two follow.
    longString.U32(1).U32(1).U32(1).U32(1).U32(1).U32(1000).Raw({'a', 'b'});
    std::vector<uint8_t> shortHeader = DebugPacket(15);
    shortHeader.resize(10);
    const Case cases[] = {
        {"a breakpoint inside an operand",
         DebugPacket(9, DebugPayload().U32(1).U64(Debug_CodeAddress(unit) + 4).U32(1)), "Debugger breakpoint refused"},
        {"a patch past the block", DebugPacket(10, DebugPayload().U32(1).U32(1).Raw(outside.bytes)),
         "a variable patch outside the code block"},
        {"a string patch below 4", DebugPacket(10, DebugPayload().U32(1).U32(1).Raw(lowString.bytes)),
         "a string patch outside the code block"},
        {"a string patch at the end", DebugPacket(10, DebugPayload().U32(1).U32(1).Raw(endString.bytes)),
         "a string patch outside the code block"},
        {"a string past the packet", DebugPacket(17, longString), "a string runs past the end of the packet"},
        {"a count larger than the bytes", DebugPacket(7, DebugPayload().U32(1000000)),
         "a count larger than the bytes left in the packet"},
        {"an object never sent", DebugPacket(8, DebugPayload().U32(1).U64(77)), nullptr},
        {"an array never sent", DebugPacket(12, DebugPayload().U32(1).U64(77).U32(0)), nullptr},
        {"an instance that does not exist", DebugPacket(7, DebugPayload().U32(1).U32(424242)), nullptr},
        // The start of a header waits for the rest of it, which here announces a packet past the cap.
        {"a packet shorter than its header", shortHeader, nullptr, {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, because several expect the same message and an earlier one would
        // satisfy the check.
        console.text.clear();
        TestTcpClient peer;
        Connect(peer);
        ASSERT_TRUE(peer.Send(c.packet.data(), c.packet.size()));
        if (!c.rest.empty()) {
            // Twenty ticks give the link time to act too early. It must neither answer nor close
            // the connection while the header is incomplete.
            for (int i = 0; i < 20; ++i) Tick();
            EXPECT_TRUE(peer.Drain().empty());
            EXPECT_FALSE(peer.PeerClosed());
            ASSERT_TRUE(peer.Send(c.rest.data(), c.rest.size()));
        }
        // Either an answer in its not-found form, a printed refusal, or the connection dropped.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !peer.Drain().empty() || !peer.received.empty() || peer.PeerClosed() ||
                       (c.printed && console.text.find(c.printed) != std::string::npos);
            },
            Tick))
            << console.text;
        // The wait may have ended through an answer or a closed connection, so the message is
        // checked again by itself.
        if (c.printed) EXPECT_NE(console.text.find(c.printed), std::string::npos) << console.text;
        if (!peer.received.empty()) {
            // The not-found forms: found 0 / valid 0 / no rows.
            ReplyReader in{peer.received};
            EXPECT_EQ(in.U32(), kDebugMagic);
        }
        peer.Close();
        // The link must have noticed the departure before the next case connects. The server has
        // to survive it, as one bad peer may not end the service for the next.
        ASSERT_TRUE(WaitUntil([] { return !Debug_IsConnected(); }, Tick));
        EXPECT_TRUE(Debug_ServerExists());
    }
}

// Random changes of recorded packets, fed straight to the packet handler: none crashes or hangs.
TEST_F(DebugLinkTest, MutatedPacketsNeverCrashTheLink) {
    CCode* unit = Unit(DebugConstantCode(1), "gml_target");
    auto samples = DebugSamplePackets();
    // This sample has the address of a real unit, so some changed packets still get as far as
    // setting a breakpoint. Invented addresses would be turned away at the first check.
    samples.push_back(DebugPacket(9, DebugPayload().U32(1).U64(Debug_CodeAddress(unit)).U32(1)));
    // The seed is fixed, so a round that fails can be run again with the same build.
    std::mt19937 random(20261214);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> packet = samples[random() % samples.size()];
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            switch (random() % 4) {
                case 0: packet[random() % packet.size()] = uint8_t(random()); break;
                // The new size runs from 0 to the present one, so a packet can be cut anywhere or
                // lose everything.
                case 1: packet.resize(random() % (packet.size() + 1)); break;
                case 2: packet.insert(packet.begin() + long(random() % (packet.size() + 1)), uint8_t(random())); break;
                default:
                    // Flips a byte after the first 12, so the header stays as it was and the
                    // damage reaches the command's own fields. With 13 bytes the remainder is by
                    // 1, and index 12 is the one choice.
                    if (packet.size() > 12) packet[12 + random() % (packet.size() - 12)] ^= 0xFF;
                    break;
            }
            // An empty packet would make the next change take a remainder by zero, so one byte is
            // put back at once.
            if (packet.empty()) packet.push_back(0);
        }
        Debug_SetPaused(false);  // a mutated pause would hold the next packets' frames, not the handler
        Debug_ProcessPacket(nullptr, packet.data(), packet.size());
    }
    // Some rounds may have set a breakpoint in the unit. It is undone here, while the unit's code
    // still exists; TearDown frees the code table.
    Breakpoint_RestoreAll();
    SUCCEED();
}

}  // namespace
