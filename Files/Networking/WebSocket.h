#pragma once
// WebSocket (RFC 6455) as the runner speaks it: the upgrade request and answer, binary frames with
// or without masking, and the decoder that turns received bytes back into messages. Frames and
// messages above kNetMessageCap are refused and the connection closes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr const char* kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Base64 of the SHA-1 of the key followed by the GUID.
std::string WebSocket_AcceptValue(const std::string& key);
// A fresh key: Base64 of 16 random bytes.
std::string WebSocket_NewKey();
// The client's upgrade request for that key.
std::string WebSocket_UpgradeRequest(const std::string& key);
// The server's answer for an accept value.
std::string WebSocket_UpgradeAnswer(const std::string& accept);

// A server's reading of an upgrade request. On failure `error` holds the reason as it is printed
// ("'Sec-WebSocket-Key' was not sent", ...).
struct WebSocketUpgrade {
    bool ok = false;
    std::string key;
    std::string error;
};
WebSocketUpgrade WebSocket_ParseUpgrade(const uint8_t* bytes, size_t count);

// The longest upgrade request a server gathers; one whose headers have not ended by then is refused.
constexpr size_t kWebSocketRequestCap = 16 * 1024;

// Gathers a client's upgrade request from reads that may cut it anywhere, up to the blank line
// that ends its headers.
class WebSocketRequestReader {
public:
    enum class Result { Incomplete, Complete, TooLong };
    // Takes the bytes of one read. Complete: request() holds the request up to and including its
    // blank line, rest() the bytes that followed it. TooLong: nothing is kept.
    Result Feed(const uint8_t* bytes, size_t count);
    const std::string& request() const { return m_request; }
    const std::string& rest() const { return m_rest; }
    void Clear();
    size_t pendingBytes() const { return m_request.size() + m_rest.size(); }
    size_t capacity() const { return m_request.capacity() + m_rest.capacity(); }

private:
    std::string m_request;
    std::string m_rest;
};

// The client's reading of the answer: true for "HTTP/1.1 101" whose Sec-WebSocket-Accept matches
// the key sent. `headerEnd` receives the offset after the blank line (frames may follow).
bool WebSocket_CheckAnswer(const uint8_t* bytes, size_t count, const std::string& key, size_t* headerEnd);

constexpr int kWsOpContinuation = 0;
constexpr int kWsOpText = 1;
constexpr int kWsOpBinary = 2;
constexpr int kWsOpClose = 8;
constexpr int kWsOpPing = 9;
constexpr int kWsOpPong = 10;

// One frame, final, with the opcode. A mask key is given for client frames (null: unmasked).
// With a header, the runner header for the payload goes in front of it inside the frame.
void WebSocket_BuildFrame(std::vector<uint8_t>& out, int opcode, const uint8_t* payload, size_t count,
                          const uint8_t* maskKey, bool withRunnerHeader);
// Four random bytes for a client frame.
void WebSocket_NewMask(uint8_t out[4]);

// Decodes frames from a stream. Bytes of an unfinished frame are kept for the next Feed.
class WebSocketDecoder {
public:
    enum class Result { Fine, Closed, UnknownOpcode, Refused };
    struct Handlers {
        std::function<void(const uint8_t* bytes, size_t count)> message;
        std::function<void(const uint8_t* bytes, size_t count)> ping;
        // A close frame: the status code, or -1 when it carried none.
        std::function<void(int code)> close;
        // An unknown opcode: opcode, first header byte, bytes left.
        std::function<void(int opcode, int header, size_t left)> unknown;
    };
    // Decodes every whole frame. Closed and UnknownOpcode drop the rest of the chunk; Refused
    // means a frame or message over the cap, and the stream is unusable.
    Result Feed(const uint8_t* bytes, size_t count, const Handlers& handlers);
    void Clear();
    size_t pendingBytes() const { return m_pending.size(); }
    size_t capacity() const { return m_pending.capacity() + m_message.capacity(); }

private:
    std::vector<uint8_t> m_pending;
    std::vector<uint8_t> m_message;
    bool m_collecting = false;
};
