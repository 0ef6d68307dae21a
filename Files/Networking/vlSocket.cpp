/*
 * Carries one socket through its life: opening, connecting, the runner handshake, sending and
 * receiving, for client sockets and for those a vlServer accepts. Received stream bytes pass from
 * ReadPackets to HandleChunk, through the WebSocket decoder where that kind is used, to
 * HandleMessage and its splitter, and end either in the owning server's HandlePacket or in
 * DispatchPacket, which raises the network event. Stream sends meet in Write, which keeps what the
 * system will not take yet; Flush must be called again later to move it on. A connect either
 * blocks inside Connect or is left pending and advanced by Tick. The flags failed, refused and
 * closing stop work between steps, because events run in the middle of a read.
 */
#include "Files/Networking/vlSocket.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/File/IBuffer.h"
#include "Files/Networking/NetHandshake.h"
#include "Files/Networking/NetTable.h"
#include "Files/Networking/Rely.h"
#include "Files/Networking/vlServer.h"
#include "host/os/Os.h"

namespace {

// Shared by all sockets, not kept per socket: constructing any vlSocket clears it, so it has to be
// read before another socket is made.
int g_lastError = 0;

// The size ReadPackets shrinks the read area back to on a socket that was not accepted by a
// server; accepted ones rest at the smaller size below.
constexpr int kScriptReceiveArea = 65536;
constexpr int kAcceptedReceiveArea = int(kServerClientReadArea);
// ProcessHandshake does not try to read the upgrade answer before this many bytes have arrived.
constexpr int kWebSocketUpgradeNeed = 13;
// Stores freed of at least this much are handed back to the system at once.
constexpr size_t kGiveBackAt = 1024 * 1024;
// A read area that grew to this much for one read is handed back after it.
constexpr size_t kGiveBackReadAt = 256 * 1024;
// Bounds one ReadDatagrams call, so that a steady flood of datagrams cannot keep the caller in its
// loop.
constexpr int kDatagramsPerPass = 4096;
// A send queue up to this size stays allocated once empty.
constexpr size_t kKeptQueue = 64 * 1024;

// A send that the system refused for now (its buffer is full), not for good.
bool SendWouldWait() {
    // Reads the error of the latest call, so it must run straight after the failed send, before
    // any other socket call can replace the code.
    const int error = HostNet_LastError();
    return error == kNetErrorWouldBlock || error == kNetErrorInterrupted;
}

struct ErrorText {
    int code;
    const char* text;
};
// Keyed by Winsock error numbers. A code that is not listed has no text, and Net_PrintLastError
// then prints nothing at all.
constexpr ErrorText kErrorTexts[] = {
    {10004, "Error (WSAEINTR): interrupted system call\n"},
    {10009, "Error (WSAEBADF): bad file number\n"},
    {10013, "Error (WSAEACCES): permission denied\n"},
    {10014, "Error (WSAEFAULT): bad address\n"},
    {10022, "Error (WSAEINVAL): invalid argument\n"},
    {10024, "Error (WSAEMFILE): too many open files\n"},
    {10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {10037, "Error (WSAEALREADY): operation already in progress\n"},
    {10038, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {10039, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {10041, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {10045, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

// The option is tested first, so the hex text is not built for each packet while dumping is off.
void Dump(const char* label, const uint8_t* bytes, size_t count) {
    if (!g_NetworkOptions.debugDump) return;
    ReleaseConsole->Output("%s", label);
    ReleaseConsole->Output("%s", Net_HexDump(bytes, count).c_str());
}

// Waits at most the time-out for the handle to become readable (or writable).
bool WaitFor(NetHandle handle, bool write, int timeoutMs) {
    NetPollEntry entry;
    entry.handle = handle;
    entry.wantRead = !write;
    entry.wantWrite = write;
    // For a write wait a failed handle counts as ready too, so a refused connect ends the wait at
    // once instead of running to the time-out. Callers must then ask HostNet_ConnectError which of
    // the two it was.
    return HostNet_Poll(&entry, 1, timeoutMs) > 0 && (write ? entry.writable || entry.failed : entry.readable);
}

// Net_Clock counts microseconds, hence the division: a difference of 2,500,000 gives 2500 ms.
int64_t ElapsedMs(int64_t start) { return (Net_Clock() - start) / 1000; }

// True while the first bytes of an answer can still be the right one: the server judges the
// answer's three words, so only their 12 bytes are compared.
bool AnswerMayMatch(const uint8_t* bytes, size_t count) {
    // With 5 bytes received, 5 are compared; with 16, the comparison stops at 12. No bytes at all
    // still count as a possible match.
    uint8_t expected[12];
    for (int i = 0; i < 3; ++i) Net_WriteLE32(expected + i * 4, kHandshakeAnswer[i]);
    return std::memcmp(bytes, expected, std::min(count, sizeof expected)) == 0;
}

}  // namespace

int Net_LastError() { return g_lastError; }
void Net_SetLastError(int error) { g_lastError = error; }

const char* Net_ErrorText(int error) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == error) return entry.text;
    }
    return nullptr;
}

void Net_PrintLastError() {
    if (const char* text = Net_ErrorText(HostNet_LastError())) ReleaseConsole->Output("%s", text);
}

// Gives an empty string when the name does not resolve, and leaves the reason in the shared last
// error.
std::string Net_ResolveToText(const char* host) {
    uint32_t ip = 0;
    int error = 0;
    if (!HostNet_Resolve(host, &ip, &error)) {
        g_lastError = error;
        return "";
    }
    return HostNet_AddressText(ip);
}

// Opens nothing yet: the handle comes later from Create, CreateForServer or ConnectTCP.
vlSocket::vlSocket(int32_t kind) : kind(kind) { g_lastError = 0; }

// Takes over a handle that is already connected; the destructor closes it. The accepted mark has
// lasting effects: frames go out unmasked, and the read area rests at the small size.
vlSocket::vlSocket(NetHandle handle, int32_t kind, bool smallReceiveArea) : handle(handle), kind(kind) {
    g_lastError = 0;
    accepted = true;
    if (smallReceiveArea) receive.resize(kAcceptedReceiveArea);
}

// Close comes first because it still tries to send what is queued. The broadcast handle is
// separate from the main one, and Close does not touch it.
vlSocket::~vlSocket() {
    Close();
    HostNet_Close(broadcastHandle);
    ReleaseStores();
}

// Vectors keep their memory when cleared, so the read area is swapped with an empty one to free
// it. The size has to be measured before anything is emptied, or a large store would no longer
// show.
void vlSocket::ReleaseStores() {
    const bool large = HeldCapacity() >= kGiveBackAt;
    std::vector<uint8_t>().swap(receive);
    splitter.Clear();
    frames.Clear();
    upgradeRequest.Clear();
    // A large unfinished packet's memory goes back to the system.
    if (large) HostMemory_GiveBack();
}

NetHandle vlSocket::Create() {
    handle = HostNet_Socket(kind == kSocketUdp);
    return handle;
}

// Prepares a handle for Bind and Listen. A socket that cannot be made or cannot take the no-delay
// option ends the set-up with an error, while trouble with linger or non-blocking mode is only
// logged. The time-outs stored earlier are applied last, and their result is the return value.
int vlSocket::CreateForServer() {
    if (kind != kSocketTcp && kind != kSocketWebSocket && kind != kSocketUdp) return -1;
    if (handle == kNetNoHandle && Create() == kNetNoHandle) {
        ReleaseConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (kind != kSocketUdp) {
        if (!HostNet_SetNoDelay(handle)) {
            ReleaseConsole->Output("Error (0x%8x): Could not set socket option\n", HostNet_LastError());
            return HostNet_LastError();
        }
        // Linger is switched on, with a time of zero, only for debug servers, so debug has to be
        // set before this call, as vlServer::Start does.
        if (!HostNet_SetLinger(handle, debug, 0)) {
            ReleaseConsole->Output("Error (0x%08x): Could not set socket option\n", HostNet_LastError());
        }
    }
    if (!HostNet_SetNonBlocking(handle, true)) ReleaseConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(readTimeout, writeTimeout);
}

// Tries a plain bind first and turns on address reuse only when that fails, so a port in ordinary
// use is not shared without a logged error. The result of the last attempt is returned, and zero
// means bound.
int vlSocket::Bind(int bindPort) {
    const NetAddress any{bindAddress, bindPort};
    int result = HostNet_Bind(handle, any);
    if (result != 0) {
        ReleaseConsole->Output("Error (0x%8x): Can't bind port\n", HostNet_LastError());
        ReleaseConsole->Output("Setting SO_REUSEADDR and retrying...");
        HostNet_SetReuseAddress(handle);
        result = HostNet_Bind(handle, any);
        if (result != 0) {
            ReleaseConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", HostNet_LastError());
        }
    }
    return result;
}

int vlSocket::Listen(int backlog) {
    const int result = HostNet_Listen(handle, backlog);
    if (result != 0) ReleaseConsole->Output("Error: Can't listen to socket\n");
    return result;
}

// The local handle hides the member flag of the same name; the listening socket's own accepted
// mark is not changed here.
NetHandle vlSocket::Accept(NetAddress* peer) {
    const NetHandle accepted = HostNet_Accept(handle, peer);
    if (accepted == kNetNoHandle) Net_PrintLastError();
    return accepted;
}

// The values are stored even without a handle, so they may be set early; CreateForServer applies
// them once the handle exists.
int vlSocket::SetTimeouts(int readMs, int writeMs) {
    readTimeout = readMs;
    writeTimeout = writeMs;
    if (handle == kNetNoHandle) return 0;
    return HostNet_SetTimeouts(handle, readMs, writeMs) ? 0 : -1;
}

// Lingering for zero seconds makes the later close drop the connection outright, so the port does
// not stay in TIME_WAIT. Without a handle this reports an error and returns -1.
int vlSocket::AvoidTimeWait() {
    if (handle != kNetNoHandle && HostNet_SetLinger(handle, true, 0)) return 0;
    ReleaseConsole->Output("Error (0x%08x): Could not set socket option\n", HostNet_LastError());
    return -1;
}

// May be called repeatedly: after the first time the handle is gone and nothing happens. The
// handshake paths rely on this, closing the socket before FailConnect closes it again.
void vlSocket::Close() {
    if (handle == kNetNoHandle) return;
    // What the system takes now of the kept sends goes; the rest is lost with the connection.
    Flush();
    // Flush returns with bytes still queued when the system's buffer is full; they must not remain
    // for a connection opened later on the same object.
    DropQueue();
    HostNet_Close(handle);
    handle = kNetNoHandle;
}

// ---------------------------------------------------------------------------------------------
// Connecting

int vlSocket::ConnectTCP(const char* host, int targetPort) {
    // Returns 0 both for a finished connect and, with the non-blocking option, for one that has
    // merely started; connectPending tells them apart. Any failure gives -1, with the handle
    // closed if it had been opened.
    uint32_t ip = 0;
    int error = 0;
    if (!HostNet_Resolve(host, &ip, &error)) {
        g_lastError = error;
        return -1;
    }
    // Fifteen characters are the longest dotted IPv4 address, as in 255.255.255.255.
    address = HostNet_AddressText(ip).substr(0, 15);
    port = targetPort;
    // A handle made earlier is used as it is, so options or a binding already set on it stay in
    // force.
    if (handle == kNetNoHandle) handle = HostNet_Socket(false);
    if (handle == kNetNoHandle) return -1;
    HostNet_SetNoDelay(handle);
    // In this mode the connect call returns at once, which lets the option's time-out below decide
    // how long to wait rather than the system's own.
    if (!HostNet_SetNonBlocking(handle, true))
        ReleaseConsole->Output("ioctlsocket failed with error: %ld\n", long(HostNet_LastError()));
    const int result = HostNet_Connect(handle, NetAddress{ip, targetPort});
    // Would-block means that the connect is under way, so it is not recorded as an error.
    g_lastError = result == kNetErrorWouldBlock ? 0 : result;
    if (result != 0 && result != kNetErrorWouldBlock) {
        Close();
        return -1;
    }
    if (g_NetworkOptions.nonBlockingConnect) {
        connectPending = true;
        connectStart = Net_Clock();
        return 0;
    }
    if (!WaitFor(handle, true, g_NetworkOptions.connectTimeoutMs)) {
        ReleaseConsole->Output("Socket timeout connecting\n");
        Close();
        return -1;
    }
    // A refused connect shows as ready too: its error decides.
    const int outcome = HostNet_ConnectError(handle);
    if (outcome != 0) {
        g_lastError = outcome;
        Close();
        return -1;
    }
    // Reached only after a waited-for connect; the pending path has returned by now and leaves the
    // handle non-blocking.
    HostNet_SetNonBlocking(handle, false);
    return 0;
}

// Runs the stages in a fixed order: TCP connect, WebSocket upgrade for that kind, then greeting
// with answer, then confirmation. With the non-blocking option it only notes what is wanted and
// returns 0, and Tick carries out the same stages and reports the outcome as an event.
int vlSocket::Connect(const char* host, int targetPort, bool handshake) {
    const int result = ConnectTCP(host, targetPort);
    if (result != 0) return result;
    if (g_NetworkOptions.nonBlockingConnect) {
        handshakeWanted = handshake;
        // Set even when no runner handshake is wanted, since a WebSocket still has to be upgraded;
        // ProcessHandshake sees handshakeWanted and finishes early.
        handshakeAfterConnect = true;
        return 0;
    }
    bool stepOneDone = false;
    if (kind == kSocketWebSocket) {
        webSocketKey = WebSocket_NewKey();
        const std::string request = WebSocket_UpgradeRequest(webSocketKey);
        Write(request.data(), int(request.size()));
        const int upgraded = ReadUpgradeResponse(kHandshakeStepMs, handshake);
        if (upgraded == 0) {
            ReleaseConsole->Output("Socket(%d): synchronous WebSocket handshake failed.\n", id);
            Close();
            return -1;
        }
        ReleaseConsole->Output("Socket(%d): synchronous WebSocket handshake completed.\n", id);
        // The server's greeting may arrive in the same read as its upgrade answer. It has then
        // been consumed and answered already, and waiting for it again would time out.
        stepOneDone = upgraded == 2;
    }
    if (!handshake) {
        state = kSocketConnected;
        return 0;
    }
    if (!stepOneDone) {
        if (!HandshakeStep1(kHandshakeStepMs, nullptr, 0)) {
            ReleaseConsole->Output("Socket(%d): synchronous handshake step 1 failed.\n", id);
            Close();
            return -1;
        }
        ReleaseConsole->Output("Socket(%d): synchronous handshake step 1 completed.\n", id);
    }
    if (!HandshakeStep2(kHandshakeStepMs)) {
        ReleaseConsole->Output("Socket(%d): synchronous handshake step 2 failed.\n", id);
        Close();
        return -1;
    }
    ReleaseConsole->Output("Socket(%d): synchronous handshake step 2 completed.\n", id);
    state = kSocketConnected;
    return 0;
}

// The flags are cleared and the handle closed before the event goes out, so a handler sees a dead
// socket, and a later Tick does not report the failure twice.
void vlSocket::FailConnect() {
    connectPending = false;
    connectStart = 0;
    handshakeRunning = false;
    Close();
    Network_DispatchConnectResult(id, false);
}

// Moves a non-blocking connect forward without waiting. The connect is settled first and the
// handshake second, so a connect that completes can take its first handshake step in the same
// call.
void vlSocket::Tick() {
    if (connectPending && handle != kNetNoHandle) {
        if (WaitFor(handle, true, 0)) {
            const int outcome = HostNet_ConnectError(handle);
            if (outcome != 0) {
                // Refused: report it now, and keep the error.
                g_lastError = outcome;
                FailConnect();
                return;
            }
            connectPending = false;
            connectStart = 0;
            if (handshakeAfterConnect) {
                handshakeStep = kStepStart;
                handshakeRunning = true;
            } else {
                state = kSocketConnected;
                Network_DispatchConnectResult(id, true);
            }
        } else if (Net_Clock() - connectStart > int64_t(g_NetworkOptions.connectTimeoutMs) * 1000) {
            // The time-out is widened to 64 bits before it is turned into microseconds: 3,000,000
            // ms would become 3,000,000,000, which no longer fits in 32 bits.
            FailConnect();
            return;
        }
    }
    if (handshakeRunning && !closing) {
        const int result = ProcessHandshake();
        if (result == 0) {
            FailConnect();
        } else if (result == 2) {
            // Cleared before the event, so that a handler cannot lead back into a finished
            // handshake.
            handshakeRunning = false;
            state = kSocketConnected;
            Network_DispatchConnectResult(id, true);
        }
    }
}

// Takes one step per call and returns 0 for failure, 1 for still going and 2 for finished. On
// failure the caller, Tick, reports the result.
int vlSocket::ProcessHandshake() {
    const int64_t now = Net_Clock();
    // Measured from the start of the current stage, since handshakeStart is reset whenever a stage
    // begins, so each stage gets the whole time-out. In kStepStart the value is still stale and is
    // not looked at.
    const bool expired = now - handshakeStart > int64_t(g_NetworkOptions.connectTimeoutMs) * 1000;
    // A short unmasked frame has a 2-byte header, so over WebSocket the greeting and confirmation
    // need 2 more bytes before they are complete.
    const int frameHeader = kind == kSocketWebSocket ? 2 : 0;
    switch (handshakeStep) {
        case kStepStart:
            handshakeStart = now;
            if (kind == kSocketWebSocket) {
                ReleaseConsole->Output("Starting WebSocket handshake for socket(%d) at t=%lld\n", id, (long long)now);
                webSocketKey = WebSocket_NewKey();
                const std::string request = WebSocket_UpgradeRequest(webSocketKey);
                Write(request.data(), int(request.size()));
                handshakeStep = kStepUpgrade;
                return 1;
            }
            if (!handshakeWanted) return 2;
            ReleaseConsole->Output("Starting ZDS handshake for socket(%d) at t=%lld\n", id, (long long)now);
            handshakeStep = kStepGreeting;
            return 1;
        case kStepGreeting: {
            const int have = BytesAvailable();
            ReleaseConsole->Output("Socket(%d): Waiting for handshake step 1 (have %d, need %d)\n", id, have,
                                   kHandshakeGreetingSize);
            // The message is left in the system's buffer until it is there in full. HandshakeStep1
            // is called with no time to wait, and ReadSync would take a partial message out and
            // the step would fail.
            if (have < kHandshakeGreetingSize + frameHeader) {
                if (!expired) return 1;
                ReleaseConsole->Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", id,
                                       (long long)handshakeStart, (long long)now);
                Close();
                return 0;
            }
            if (!HandshakeStep1(0, nullptr, 0)) {
                ReleaseConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
                Close();
                return 0;
            }
            ReleaseConsole->Output("Socket(%d): Handshake step 1 completed.\n", id);
            handshakeStart = now;
            handshakeStep = kStepConfirmation;
            return 1;
        }
        case kStepConfirmation: {
            const int have = BytesAvailable();
            ReleaseConsole->Output("Socket(%d): Waiting for handshake step 2 (have %d, need %d)\n", id, have,
                                   kHandshakeConfirmationSize);
            if (have < kHandshakeConfirmationSize + frameHeader) {
                if (!expired) return 1;
                ReleaseConsole->Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", id,
                                       (long long)handshakeStart, (long long)now);
                Close();
                return 0;
            }
            if (!HandshakeStep2(0)) {
                ReleaseConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
                Close();
                return 0;
            }
            ReleaseConsole->Output("Socket(%d): Handshake completed.\n", id);
            return 2;
        }
        case kStepUpgrade: {
            const int have = BytesAvailable();
            ReleaseConsole->Output("Socket(%d): Waiting for websocket handshake (have %d, need %d)\n", id, have,
                                   kWebSocketUpgradeNeed);
            // Only looks at how much has arrived; the bytes stay with the system until
            // ReadUpgradeResponse takes them.
            if (have < kWebSocketUpgradeNeed) {
                if (!expired) return 1;
                ReleaseConsole->Output("Socket(%d): WebSocket handshake expired (start=%lld, now=%lld).\n", id,
                                       (long long)handshakeStart, (long long)now);
                Close();
                return 0;
            }
            const int upgraded = ReadUpgradeResponse(0, handshakeWanted);
            // ReadUpgradeResponse has closed the socket itself when it returns 0.
            if (upgraded == 0) return 0;
            ReleaseConsole->Output("Socket(%d): WebSocket handshake completed.\n", id);
            if (!handshakeWanted) return 2;
            handshakeStart = now;
            // The greeting came right behind the upgrade answer and has been answered, so the next
            // thing to expect is the confirmation.
            if (upgraded == 2) {
                ReleaseConsole->Output("Socket(%d): Handshake step 1 completed (was after WS handshake).\n", id);
                handshakeStep = kStepConfirmation;
            } else {
                handshakeStep = kStepGreeting;
            }
            return 1;
        }
        default: return 0;
    }
}

// Collects one handshake message of a known size. Returns the number of bytes in out, which after
// a time-out may be fewer than wanted, so callers compare it with the exact size. A time-out of 0
// makes a single attempt.
int vlSocket::ReadSync(int timeoutMs, int wanted, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t start = Net_Clock();
    // The upgrade answer is plain HTTP; frames start after it. ReadUpgradeResponse moves
    // handshakeStep on for this reason.
    const bool decode = kind == kSocketWebSocket && handshakeStep != kStepUpgrade;
    // Adds the header of an unmasked frame by payload size: 12 bytes wanted become 14, 200 become
    // 204, and 70,000 become 70,010.
    const int frameWanted = !decode ? wanted : wanted + (wanted > 125 ? (wanted >= 65536 ? 10 : 4) : 2);
    std::vector<uint8_t> raw;
    bool gotMessage = false;
    WebSocketDecoder::Handlers handlers;
    handlers.message = [&](const uint8_t* bytes, size_t count) {
        // One call yields one message; a second one would otherwise overwrite it.
        if (gotMessage) return;
        out.assign(bytes, bytes + count);
        gotMessage = true;
    };
    for (;;) {
        if (handle == kNetNoHandle) return 0;
        const int available = HostNet_Available(handle);
        // Asks for no more than the message still lacks, so data sent right behind it stays in the
        // system's buffer for the normal read path.
        const int need = frameWanted - int(raw.size());
        if (available > 0 && need > 0) {
            std::vector<uint8_t> chunk(size_t(std::min(available, need)));
            const int got = HostNet_Receive(handle, chunk.data(), int(chunk.size()));
            if (got > 0) raw.insert(raw.end(), chunk.begin(), chunk.begin() + got);
        }
        if (int(raw.size()) >= frameWanted) break;
        if (ElapsedMs(start) >= timeoutMs) {
            if (timeoutMs > 0) ReleaseConsole->Output("Socket(%d): Synchronous read timed out.\n", id);
            break;
        }
        // Keep the servers served while the main thread waits here, and this socket's sends going.
        Flush();
        Network_PollServers();
        // Wakes early when data comes, and otherwise after 10 ms, so that the servers and the
        // time-out are looked at regularly.
        WaitFor(handle, false, 10);
    }
    if (!decode) {
        out = raw;
        return int(out.size());
    }
    // The socket's own decoder is used, not a temporary one. If the frame is not complete no
    // message is handed over, out stays empty and the result is 0.
    if (frames.Feed(raw.data(), raw.size(), handlers) != WebSocketDecoder::Result::Fine) return 0;
    return int(out.size());
}

// Returns 0 when the upgrade failed and the socket was closed, 1 when it succeeded, and 2 when the
// runner's greeting came along with it and has been answered too.
int vlSocket::ReadUpgradeResponse(int timeoutMs, bool handshake) {
    handshakeStep = kStepUpgrade;
    const int64_t start = Net_Clock();
    std::vector<uint8_t> raw;
    size_t headerEnd = 0;
    for (;;) {
        if (handle == kNetNoHandle) return 0;
        const int available = HostNet_Available(handle);
        if (available > 0) {
            std::vector<uint8_t> chunk(size_t(std::min(available, 65536)));
            const int got = HostNet_Receive(handle, chunk.data(), int(chunk.size()));
            if (got > 0) raw.insert(raw.end(), chunk.begin(), chunk.begin() + got);
        }
        // The whole text is searched afresh on each turn, because the blank line that ends the
        // headers may be split between two reads.
        const std::string text(raw.begin(), raw.end());
        if (text.find("\r\n\r\n") != std::string::npos || raw.size() >= 65536) break;
        if (ElapsedMs(start) >= timeoutMs) break;
        Network_PollServers();
        WaitFor(handle, false, 10);
    }
    if (!WebSocket_CheckAnswer(raw.data(), raw.size(), webSocketKey, &headerEnd)) {
        Close();
        return 0;
    }
    // From here on ReadSync has to unwrap frames, and it decides that by this step.
    handshakeStep = kStepGreeting;
    if (headerEnd >= raw.size()) return 1;
    // Frames that came with the answer.
    const uint8_t* rest = raw.data() + headerEnd;
    const size_t restCount = raw.size() - headerEnd;
    if (handshake) {
        std::vector<uint8_t> message;
        bool got = false;
        WebSocketDecoder::Handlers handlers;
        handlers.message = [&](const uint8_t* bytes, size_t count) {
            if (!got) message.assign(bytes, bytes + count);
            got = true;
        };
        frames.Feed(rest, restCount, handlers);
        // HandshakeStep1 checks the message that was just decoded instead of reading from the
        // socket, and sends the answer on a match.
        return got && HandshakeStep1(0, message.data(), int(message.size())) ? 2 : 1;
    }
    // Without a runner handshake these frames are already data. With no owner they become network
    // events at once, before Connect returns or Tick reports the connect.
    HandleChunk(rest, restCount, nullptr);
    return 1;
}

// The handshake travels without the runner's packet header, but over WebSocket it still needs a
// frame around it.
int vlSocket::SendHandshakeBytes(const void* bytes, int count) {
    return kind == kSocketWebSocket ? WriteWebSocketFrame(bytes, count, false) : Write(bytes, count);
}

// Checks the greeting and sends the answer. With given set, those bytes are judged; with null, the
// greeting is read from the socket first.
bool vlSocket::HandshakeStep1(int timeoutMs, const uint8_t* given, int count) {
    std::vector<uint8_t> read;
    if (!given) {
        count = ReadSync(timeoutMs, kHandshakeGreetingSize, read);
        given = read.data();
    }
    // The size is compared first, so a short or timed-out read does not reach the memory
    // comparison.
    if (count != kHandshakeGreetingSize || std::memcmp(given, kHandshakeGreeting, kHandshakeGreetingSize) != 0) {
        return false;
    }
    uint8_t answer[kHandshakeAnswerSize];
    // Four words are sent, although the server's HandlePacket compares just the first three.
    for (int i = 0; i < 4; ++i) Net_WriteLE32(answer + i * 4, kHandshakeAnswer[i]);
    SendHandshakeBytes(answer, kHandshakeAnswerSize);
    return true;
}

bool vlSocket::HandshakeStep2(int timeoutMs) {
    std::vector<uint8_t> read;
    if (ReadSync(timeoutMs, kHandshakeConfirmationSize, read) != kHandshakeConfirmationSize) return false;
    for (int i = 0; i < 3; ++i) {
        if (Net_ReadLE32(read.data() + i * 4) != kHandshakeConfirmation[i]) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sending

int vlSocket::Write(const void* bytes, int count) {
    // For streams, returning count means the bytes were accepted, not that they have left: some or
    // all may wait in the queue. A return of -1 means none of this call's bytes were queued.
    if (handle == kNetNoHandle || count < 0) return -1;
    // Datagrams bypass the queue, so the caller gets the system's own result.
    if (kind == kSocketUdp) return HostNet_Send(handle, bytes, count);
    if (count == 0) return 0;
    // What is kept goes first, so that the stream stays in order.
    if (QueuedBytes() > 0 && !Flush()) return -1;
    // Tested before any byte is sent, so a message is taken whole or not at all and the stream
    // never carries half of one for lack of room. The socket is not marked failed, and later
    // writes can succeed once the queue drains.
    if (QueuedBytes() + size_t(count) > kNetSendQueueCap) return -1;
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    size_t left = size_t(count);
    // When older bytes remain after the flush, nothing is sent directly and all of this call goes
    // behind them. Otherwise, if the system takes 600 of 1000 bytes, the last 400 are kept.
    if (QueuedBytes() == 0) {
        const int sent = HostNet_SendNoWait(handle, at, count);
        if (sent < 0 && !SendWouldWait()) {
            // A connect still under way has not failed: the send alone has.
            if (!connectPending) failed = true;
            return -1;
        }
        if (sent > 0) {
            at += sent;
            left -= size_t(sent);
        }
    }
    if (left > 0) Keep(at, left);
    return count;
}

// Appends to the queue. Write has already checked the cap, so the space needed never exceeds it;
// the sent bytes at the front are removed first, because they would take up room the check did not
// count.
void vlSocket::Keep(const uint8_t* bytes, size_t count) {
    if (m_queueAt > 0) {
        m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(m_queueAt));
        m_queueAt = 0;
    }
    const size_t needed = m_queue.size() + count;
    // Grown by doubling, never past the bound.
    if (needed > m_queue.capacity())
        m_queue.reserve(std::min(std::max(needed, m_queue.capacity() * 2), kNetSendQueueCap));
    m_queue.insert(m_queue.end(), bytes, bytes + count);
}

// True means the connection is still usable, not that the queue is empty. False comes when bytes
// were left and the handle is gone or a send failed for good; those bytes are then discarded.
bool vlSocket::Flush() {
    while (QueuedBytes() > 0) {
        if (handle == kNetNoHandle || failed) {
            DropQueue();
            return false;
        }
        const size_t left = QueuedBytes();
        // The send takes an int length, so a longer queue would be sent in several pieces.
        const int piece = int(std::min<size_t>(left, size_t(INT32_MAX)));
        const int sent = HostNet_SendNoWait(handle, m_queue.data() + m_queueAt, piece);
        if (sent < 0 && !SendWouldWait()) {
            failed = true;
            DropQueue();
            return false;
        }
        // The system's buffer is full for now; the rest waits for the next call.
        if (sent <= 0) break;
        m_queueAt += size_t(sent);
    }
    if (m_queueAt == m_queue.size()) {
        DropQueue();
    } else if (m_queueAt >= m_queue.size() / 2) {
        // Moving the remainder to the front costs a copy, so it waits until at least half has
        // gone: of 100,000 bytes, 60,000 sent moves the other 40,000, while 40,000 sent moves
        // nothing.
        m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(m_queueAt));
        m_queueAt = 0;
    }
    return true;
}

// Empties the queue, whether it was sent or given up. A small allocation is kept for the next
// send, a larger one is freed, and from kGiveBackAt upward the system gets the memory back too.
void vlSocket::DropQueue() {
    m_queueAt = 0;
    if (m_queue.capacity() > kKeptQueue) {
        const bool large = m_queue.capacity() >= kGiveBackAt;
        std::vector<uint8_t>().swap(m_queue);
        if (large) HostMemory_GiveBack();
    } else {
        m_queue.clear();
    }
}

// Header and payload go into one buffer and one Write, so they are accepted or turned down
// together. The result includes the header, so it is larger than count on success.
int vlSocket::WritePacket(const void* bytes, int count) {
    Dump("WRI : ", static_cast<const uint8_t*>(bytes), size_t(count));
    m_send.resize(size_t(count) + kPacketHeaderSize);
    Net_WriteHeader(m_send.data(), uint32_t(count));
    if (count > 0) std::memcpy(m_send.data() + kPacketHeaderSize, bytes, size_t(count));
    return Write(m_send.data(), int(m_send.size()));
}

// The framed flag is passed on to the frame builder. On success the result is the size of the
// whole frame and not the payload's, so callers should test for less than their count rather than
// for equality.
int vlSocket::WriteWebSocketFrame(const void* bytes, int count, bool framed, int opcode) {
    Dump("WRI : ", static_cast<const uint8_t*>(bytes), size_t(count));
    uint8_t key[4];
    const bool mask = !accepted;  // clients mask every frame, servers never
    if (mask) WebSocket_NewMask(key);
    WebSocket_BuildFrame(m_send, opcode, static_cast<const uint8_t*>(bytes), size_t(count), mask ? key : nullptr,
                         framed);
    return Write(m_send.data(), int(m_send.size()));
}

// Returns 0 on success, -1 when the host does not resolve, -2 without a handle or when the send
// fails, and -3 when only part was sent.
int vlSocket::SendToHost(const char* host, int targetPort, const void* bytes, int count) {
    uint32_t ip = 0;
    int error = 0;
    if (!HostNet_Resolve(host, &ip, &error)) {
        g_lastError = error;
        return -1;
    }
    if (handle == kNetNoHandle) return -2;
    const int sent = HostNet_SendTo(handle, NetAddress{ip, targetPort}, bytes, count);
    if (sent < 0) return -2;
    if (sent < count) return -3;
    return 0;
}

// Passes on the negative codes of SendToHost; otherwise the result is the datagram's length,
// including the packet header when framed is set.
int vlSocket::SendUDP(const char* host, int targetPort, const void* bytes, int count, bool framed) {
    const void* datagram = bytes;
    int length = count;
    if (framed) {
        m_send.resize(size_t(count) + kPacketHeaderSize);
        Net_WriteHeader(m_send.data(), uint32_t(count));
        if (count > 0) std::memcpy(m_send.data() + kPacketHeaderSize, bytes, size_t(count));
        datagram = m_send.data();
        length = int(m_send.size());
    }
    const int result = SendToHost(host, targetPort, datagram, length);
    return result < 0 ? result : length;
}

int vlSocket::Broadcast(int targetPort, const void* bytes, int count) {
    // The broadcast socket is made on first use and kept until the destructor, apart from the main
    // handle, so broadcasting works on a socket of any kind.
    if (broadcastHandle == kNetNoHandle) {
        broadcastHandle = HostNet_Socket(true);
        if (broadcastHandle == kNetNoHandle) return -1;
        if (!HostNet_SetBroadcast(broadcastHandle)) {
            // Closed and reset, so that the next call starts over instead of sending through a
            // handle without the broadcast option.
            HostNet_Close(broadcastHandle);
            broadcastHandle = kNetNoHandle;
            return -1;
        }
    }
    const int sent = HostNet_SendTo(broadcastHandle, NetAddress{kNetBroadcast, targetPort}, bytes, count);
    if (sent < 0) return -2;
    if (sent < count) return -3;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Receiving

int vlSocket::BytesAvailable() { return handle == kNetNoHandle ? 0 : HostNet_Available(handle); }

// Returns false when the connection is finished: closed by the peer, failed or refused.
// vlServer::StreamPass then disconnects it. It should be called once the handle is readable,
// because having nothing to read is taken as the peer's close.
bool vlSocket::ReadPackets(vlServer* owner) {
    if (handle == kNetNoHandle || refused || failed) return false;
    int available = BytesAvailable();
    if (available <= 0) return false;
    // What is there now, into one area that grows to it (at most the read cap a pass), handed on
    // as one chunk: the splitter keeps whatever part of a packet the reads end in.
    const size_t heldBefore = HeldCapacity();
    size_t used = 0;
    while (available > 0 && used < size_t(kNetReadCap)) {
        // Limits the read to what is left of the pass, so a fast sender cannot hold the caller;
        // the remainder is picked up on the next pass.
        const size_t wanted = std::min(size_t(available), size_t(kNetReadCap) - used);
        if (receive.size() < used + wanted) {
            if (receive.capacity() < used + wanted) {
                // Doubling saves repeated copies: with a capacity of 4096 and 5000 bytes waiting,
                // 8192 are reserved, provided the read cap allows it.
                receive.reserve(std::min(std::max(used + wanted, receive.capacity() * 2), size_t(kNetReadCap)));
            }
            receive.resize(used + wanted);
        }
        const int got = HostNet_Receive(handle, receive.data() + used, int(wanted));
        if (got <= 0) break;
        used += size_t(got);
        available = BytesAvailable();
    }
    // The pointer leads into receive, and events run before this call returns. Nothing reached
    // from here may resize that area or delete this socket.
    if (used > 0) HandleChunk(receive.data(), used, owner);
    // A read that grew the area gives it back, so that idle connections hold little; so does a
    // large packet's store once the packet has been delivered.
    const size_t resting = accepted ? kAcceptedReceiveArea : kScriptReceiveArea;
    if (receive.capacity() > resting) std::vector<uint8_t>(resting).swap(receive);
    // A store that grew by as much freed its old block, which is handed back too, before another
    // store's growth adds to it.
    const size_t heldAfter = HeldCapacity();
    if (heldBefore >= heldAfter + kGiveBackAt || heldAfter >= heldBefore + kGiveBackAt || used >= kGiveBackReadAt) {
        HostMemory_GiveBack();
    }
    // The flags are looked at again because the handling above can set them, even though bytes
    // were read.
    return used > 0 && !refused && !failed;
}

// Counts unfinished data only, not the read area. vlServer::AccountHeldBytes adds it up over all
// clients and drops the one that passes the cap.
size_t vlSocket::HeldBytes() const {
    return splitter.pendingBytes() + frames.pendingBytes() + upgradeRequest.pendingBytes();
}

// Counts allocated space rather than bytes in use, since this is what decides whether memory is
// worth handing back.
size_t vlSocket::HeldCapacity() const {
    return receive.capacity() + splitter.capacity() + frames.capacity() + upgradeRequest.capacity();
}

// Ends the connection over a message that is too long. Setting refused stops the loops further up
// the call chain, and makes ReadPackets return false so that the server removes the client.
void vlSocket::Refuse(uint64_t length) {
    ReleaseConsole->Output("Socket(%d): refused a packet of %llu bytes from %s, closing the connection.\n", id,
                           (unsigned long long)length, address.c_str());
    refused = true;
    splitter.Clear();
    frames.Clear();
    Close();
    state = kSocketClosed;
}

// Chooses the path for raw bytes by state and kind: an upgrade request, a plain stream, or frames
// to decode. A null owner marks a client socket, whose packets are dispatched directly.
void vlSocket::HandleChunk(const uint8_t* bytes, size_t count, vlServer* owner) {
    if (failed) return;
    if (owner && state == kSocketAwaitUpgrade) {
        HandleUpgradeRequest(bytes, count, owner);
        return;
    }
    if (kind != kSocketWebSocket) {
        HandleMessage(bytes, count, owner);
        return;
    }
    WebSocketDecoder::Handlers handlers;
    handlers.message = [&](const uint8_t* message, size_t size) {
        // One chunk can hold several messages, and the event of the first may close the socket;
        // the later ones are then skipped.
        if (!refused && !closing) HandleMessage(message, size, owner);
    };
    handlers.ping = [&](const uint8_t* payload, size_t size) {
        WriteWebSocketFrame(payload, int(size), false, kWsOpPong);
    };
    handlers.close = [&](int code) {
        // A negative code stands for a close frame without one. The handler just logs, and the
        // socket is left open here.
        if (code < 0) {
            ReleaseConsole->Output("Socket(%d): Connection closed, no error.\n", id);
        } else {
            ReleaseConsole->Output("Socket(%d): Connection closed, error code %d.\n", id, code);
        }
    };
    handlers.unknown = [&](int opcode, int header, size_t left) {
        ReleaseConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id, opcode,
                               header, int(left));
    };
    // The real length is not at hand here, so the smallest one past the cap is reported.
    if (frames.Feed(bytes, count, handlers) == WebSocketDecoder::Result::Refused) Refuse(kNetMessageCap + 1);
}

// Collects the client's HTTP request over as many reads as it takes, then hands it to the server
// in one piece.
void vlSocket::HandleUpgradeRequest(const uint8_t* bytes, size_t count, vlServer* owner) {
    switch (upgradeRequest.Feed(bytes, count)) {
        case WebSocketRequestReader::Result::Incomplete:
            // What is plainly no HTTP request is judged at once.
            if (upgradeRequest.request().size() < 4 || upgradeRequest.request().compare(0, 3, "GET") == 0) return;
            // Four or more bytes that do not begin with GET go to the server as they are, to be
            // judged there, instead of waiting for headers that may never come.
            break;
        case WebSocketRequestReader::Result::TooLong:
            ReleaseConsole->Output("Socket(%d): WS handshake failed (the request's headers run past %d bytes).\n", id,
                                   int(kWebSocketRequestCap));
            refused = true;
            Close();
            state = kSocketClosed;
            return;
        case WebSocketRequestReader::Result::Complete: break;
    }
    // Both parts are copied because the reader is cleared before they are used.
    const std::string request = upgradeRequest.request();
    const std::string rest = upgradeRequest.rest();
    upgradeRequest.Clear();
    // Changes the state when the upgrade is accepted. A state that still awaits the upgrade
    // afterwards means the answer could not be sent or the request was turned down, so the bytes
    // behind it are ignored.
    owner->HandlePacket(this, reinterpret_cast<const uint8_t*>(request.data()), request.size());
    // Frames the client sent right behind its request.
    if (!rest.empty() && state != kSocketAwaitUpgrade && !closing && !refused && handle != kNetNoHandle) {
        HandleChunk(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), owner);
    }
}

// Builds up the client's handshake answer, which may arrive in pieces, and returns how many of the
// given bytes belong to it. If 5 matching bytes come first, they are stored and nothing else
// happens until more arrive.
size_t vlSocket::GatherAnswer(const uint8_t* bytes, size_t count, vlServer* owner) {
    const size_t taken = std::min(count, sizeof m_answer - m_answerHave);
    std::memcpy(m_answer + m_answerHave, bytes, taken);
    m_answerHave += taken;
    // A wrong byte is passed on at once rather than waiting for the rest. The server then gets a
    // mismatch, or fewer than 12 bytes, and drops the client in either case.
    if (m_answerHave == sizeof m_answer || !AnswerMayMatch(m_answer, m_answerHave)) {
        owner->HandlePacket(this, m_answer, m_answerHave);
    }
    return taken;
}

void vlSocket::HandleMessage(const uint8_t* bytes, size_t count, vlServer* owner) {
    if (owner && state == kSocketGreeted) {
        // What follows the answer in the same read is the stream's first data.
        const size_t taken = GatherAnswer(bytes, count, owner);
        // Goes on only if the answer was complete and accepted. It may still be partial, or the
        // server may have dropped the connection during the call.
        if (state != kSocketConnected || closing || refused || handle == kNetNoHandle) return;
        bytes += taken;
        count -= taken;
        if (count == 0) return;
    }
    splitter.Feed(bytes, count);
    const uint8_t* packet = nullptr;
    size_t size = 0;
    // Tested again before every packet, since the event of the previous one may have closed or
    // refused the socket. An unfinished packet stays in the splitter for the next read.
    while (!closing && !refused && splitter.Next(&packet, &size)) {
        if (owner) {
            owner->HandlePacket(this, packet, size);
        } else {
            DispatchPacket(packet, size);
        }
    }
    // The flag is checked so that a connection already refused is not closed and logged a second
    // time.
    if (splitter.status() == PacketSplitter::Status::Refused && !refused) Refuse(splitter.refusedLength());
}

void vlSocket::ReadDatagrams() {
    // Larger than the biggest UDP payload over IPv4, 65,507 bytes, so a datagram is not cut short.
    if (receive.size() < 65536) receive.resize(65536);
    for (int taken = 0; taken < kDatagramsPerPass && handle != kNetNoHandle && !closing && WaitFor(handle, false, 0);
         ++taken) {
        const int available = HostNet_Available(handle);
        if (available > int(receive.size())) receive.resize(receive.size() + 32768);
        NetAddress from;
        const int got = HostNet_ReceiveFrom(handle, receive.data(), int(receive.size()), &from);
        if (got < 0) break;
        // Overwritten for each datagram before it is dispatched, so during the event the address
        // and port are those of its sender.
        address = HostNet_AddressText(from.ip);
        port = from.port;
        if (reliable) {
            const uint8_t* payload = nullptr;
            size_t size = 0;
            if (Rely_Receive(id, receive.data(), size_t(got), address, port, &payload, &size)) {
                // The payload goes on as it is: a runner header inside is the sender's own.
                DispatchPacket(payload, size);
            }
        } else if (got > 0) {
            // An empty datagram raises no event on this path, and the loop moves on to the next.
            DispatchPacket(receive.data(), size_t(got));
        }
    }
}

// Removes the runner's header if there is one, copies the payload into a script buffer and raises
// the network event. Data without a header is delivered as it is.
void vlSocket::DispatchPacket(const uint8_t* bytes, size_t count) {
    Dump("RCV : ", bytes, count);
    const uint8_t* payload = bytes;
    size_t size = count;
    if (Net_IsFramed(bytes, count)) {
        // Only what is there is delivered, whatever the header announces.
        payload = bytes + kPacketHeaderSize;
        // If the header announces 100 bytes and 40 follow it, 40 are delivered. The unsigned
        // subtraction relies on framed data being at least as long as its header.
        size = std::min<size_t>(Net_ReadLE32(bytes + 8), count - kPacketHeaderSize);
    }
    const int32_t buffer = g_NetworkServices.createBuffer(int(size), eBuffer_Fixed, 1);
    if (IBuffer* target = g_NetworkServices.findBuffer(buffer)) {
        if (size > 0) target->CopyFromMemory(payload, int(size), 0, int(size), 0);
    }
    Network_DispatchEvent(id, buffer, int32_t(size));
    // The buffer lives only for the length of the event, so a handler has to copy whatever it
    // wants to keep.
    g_NetworkServices.freeBuffer(buffer);
}

// When the peer cannot be asked, the address and port keep their earlier values and the old port
// is returned.
int vlSocket::ReadPeerName() {
    NetAddress peer;
    if (handle != kNetNoHandle && HostNet_PeerAddress(handle, &peer)) {
        address = HostNet_AddressText(peer.ip);
        otherPort = peer.port;
    }
    return otherPort;
}
