/*
 * Carries out both sides of the WebSocket upgrade, then packs payloads into frames and unpacks
 * received bytes into messages. A client makes a key, sends it in its request and accepts the
 * answer if it carries the value derived from that key. A server gathers reads up to the blank
 * line, parses the headers and answers with the same derivation. Bytes behind either blank line
 * already belong to the frame stream. The reader and the decoder keep the unfinished tail of their
 * stream between calls, so reads must be fed in order, with one object per connection.
 */
#include "Files/Networking/WebSocket.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "Files/Networking/NetFraming.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_Digest.h"

namespace {

// The buffer is cut at its first NUL, so whatever the encoder leaves unused does not become part
// of the string.
std::string Base64(const uint8_t* bytes, size_t count) {
    std::string out(Base64_EncodedSize(count), '\0');
    Base64_Encode(bytes, count, out.data());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// One engine per thread, seeded on that thread's first use, so callers on different threads need
// no lock.
std::mt19937_64& Random() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// Splits at CR, LF or CR LF.
std::vector<std::string> Lines(const uint8_t* bytes, size_t count) {
    // Blank lines are kept as empty strings: "A\r\n\r\n" gives "A" and "". A last line without an
    // ending is added too, unless it is empty.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < count; ++i) {
        const char c = char(bytes[i]);
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // The LF of a CR LF pair is swallowed here; otherwise each pair would add an empty
            // line. The bound comes first so that a CR in the last byte reads nothing past the
            // end.
            if (c == '\r' && i + 1 < count && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The value after the colon: optional spaces skipped, a line that ends at the colon gives "".
std::string ValueAfterColon(const std::string& line, size_t colon) {
    size_t at = colon + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // When nothing follows the colon, `at` equals the size, which substr accepts and answers with
    // an empty string.
    return line.substr(at);
}

}  // namespace

std::string WebSocket_AcceptValue(const std::string& key) {
    SHA1Context context;
    SHA1_Reset(&context);
    // The key goes in as the text that was sent; it is not decoded from Base64 first.
    const std::string joined = key + kWebSocketGuid;
    SHA1_Input(&context, joined.data(), joined.size());
    SHA1_Result(&context);
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i) {
        // The hash comes as five 32-bit words and is written high byte first, whatever the host's
        // byte order: 0xB37A4F2C becomes B3 7A 4F 2C.
        const uint32_t word = context.intermediateHash[i];
        digest[i * 4] = uint8_t(word >> 24);
        digest[i * 4 + 1] = uint8_t(word >> 16);
        digest[i * 4 + 2] = uint8_t(word >> 8);
        digest[i * 4 + 3] = uint8_t(word);
    }
    return Base64(digest, sizeof digest);
}

std::string WebSocket_NewKey() {
    uint8_t bytes[16];
    // Two 64-bit draws fill the 16 bytes, which encode to 24 characters.
    for (int i = 0; i < 16; i += 8) {
        const uint64_t value = Random()();
        std::memcpy(bytes + i, &value, 8);
    }
    return Base64(bytes, sizeof bytes);
}

std::string WebSocket_UpgradeRequest(const std::string& key) {
    return "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

std::string WebSocket_UpgradeAnswer(const std::string& accept) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           accept + "\r\n\r\n";
}

// A wrong Upgrade or Connection value ends the parse at that line, while missing headers are
// judged after the last line. `key` can therefore be filled although `ok` is false.
WebSocketUpgrade WebSocket_ParseUpgrade(const uint8_t* bytes, size_t count) {
    WebSocketUpgrade out;
    if (count < 4 || std::memcmp(bytes, "GET", 3) != 0) {
        out.error = "first packet isn't a HTTP request";
        return out;
    }
    bool upgrade = false, connection = false, key = false;
    for (const std::string& line : Lines(bytes, count)) {
        const size_t colon = line.find(':');
        // The request line normally has no colon and is passed over here, as is the blank line.
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        const std::string value = ValueAfterColon(line, colon);
        if (name == "Upgrade") {
            // The first nine characters decide, so text after "websocket" is tolerated. A shorter
            // value compares unequal without reading past its end.
            if (value.compare(0, 9, "websocket") != 0) {
                out.error = "'Upgrade' is not 'websocket'";
                return out;
            }
            upgrade = true;
        } else if (name == "Connection") {
            // Connection may be a list, such as "keep-alive, Upgrade", so the word is searched for
            // anywhere in the value.
            if (value.find("Upgrade") == std::string::npos) {
                out.error = "'Connection' does not contain 'Upgrade'";
                return out;
            }
            connection = true;
        } else if (name == "Sec-WebSocket-Key") {
            // An empty key is no key.
            out.key = value;
            key = !value.empty();
        }
    }
    // With several headers missing, one reason is given: the key comes first, then Connection,
    // then Upgrade.
    if (!key) {
        out.error = "'Sec-WebSocket-Key' was not sent";
    } else if (!connection) {
        out.error = "'Connection' was not sent";
    } else if (!upgrade) {
        out.error = "'Upgrade' was not sent";
    } else {
        out.ok = true;
    }
    return out;
}

WebSocketRequestReader::Result WebSocketRequestReader::Feed(const uint8_t* bytes, size_t count) {
    // The blank line may straddle the reads: look again at the last bytes already kept.
    const size_t from = m_request.size() < 3 ? 0 : m_request.size() - 3;
    // Never more than one byte past the cap is kept.
    const size_t readStart = m_request.size();
    // With 16000 bytes kept, 385 more fit. The min keeps the subtraction from wrapping below zero
    // once the store is full.
    const size_t room = kWebSocketRequestCap + 1 - std::min(readStart, kWebSocketRequestCap + 1);
    m_request.append(reinterpret_cast<const char*>(bytes), std::min(count, room));
    for (size_t at = from; at < m_request.size(); ++at) {
        if (m_request[at] != '\n') continue;
        const bool blank =
            (at >= 1 && m_request[at - 1] == '\n') || (at >= 3 && m_request.compare(at - 3, 4, "\r\n\r\n") == 0);
        if (!blank) continue;
        // An earlier read would have found a blank line ending in its own bytes: this one ends in
        // the bytes of this read, and whatever follows it there is the rest.
        const size_t used = at + 1 - readStart;
        // Copied from the caller's bytes and not from m_request, which may hold just the part of
        // this read that fitted under the cap.
        m_rest.assign(reinterpret_cast<const char*>(bytes) + used, count - used);
        m_request.resize(at + 1);
        return Result::Complete;
    }
    // 16384 bytes without a blank line still wait for more; the next byte makes the request too
    // long.
    if (m_request.size() > kWebSocketRequestCap) {
        Clear();
        return Result::TooLong;
    }
    return Result::Incomplete;
}

void WebSocketRequestReader::Clear() {
    // Swapping with an empty string gives the memory back, where clear() could keep the capacity.
    std::string().swap(m_request);
    std::string().swap(m_rest);
}

// False covers an answer that is still incomplete as well as a wrong one. `headerEnd` is written
// once the blank line is found, even if the accept value then fails to match, and is left alone
// before that.
bool WebSocket_CheckAnswer(const uint8_t* bytes, size_t count, const std::string& key, size_t* headerEnd) {
    if (count <= 11 || std::memcmp(bytes, "HTTP/1.1 101", 12) != 0) return false;
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    *headerEnd = end + 4;
    const std::string expected = WebSocket_AcceptValue(key);
    // Stops at the blank line, so frame bytes that arrived behind the answer are not read as
    // headers.
    for (const std::string& line : Lines(bytes, end)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The first Sec-WebSocket-Accept line settles the result; later ones are not looked at.
        if (line.substr(0, colon) == "Sec-WebSocket-Accept") return ValueAfterColon(line, colon) == expected;
    }
    return false;
}

void WebSocket_NewMask(uint8_t out[4]) {
    const uint64_t value = Random()();
    std::memcpy(out, &value, 4);
}

// Replaces what `out` held, so `payload` must not point into it. A null payload is fine when
// `count` is 0.
void WebSocket_BuildFrame(std::vector<uint8_t>& out, int opcode, const uint8_t* payload, size_t count,
                          const uint8_t* maskKey, bool withRunnerHeader) {
    const uint64_t length = count + (withRunnerHeader ? kPacketHeaderSize : 0);
    out.clear();
    // The top bit marks the frame as final: opcode 2 becomes 0x82.
    out.push_back(uint8_t(0x80 | (opcode & 15)));
    const uint8_t maskBit = maskKey ? 0x80 : 0;
    // The shortest of three length forms is used. 125 fits the second byte; 300 is written as 126,
    // 01, 2C; 65536 and above take 127 and eight bytes, high byte first.
    if (length <= 125) {
        out.push_back(uint8_t(maskBit | length));
    } else if (length < 65536) {
        out.push_back(uint8_t(maskBit | 126));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(length));
    } else {
        out.push_back(uint8_t(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
    }
    if (maskKey) out.insert(out.end(), maskKey, maskKey + 4);
    // Masking starts here, after the key, and so covers the runner header as well as the payload.
    // The key index counts from this point, as the decoder's does.
    const size_t start = out.size();
    if (withRunnerHeader) {
        uint8_t header[kPacketHeaderSize];
        Net_WriteHeader(header, static_cast<uint32_t>(count));
        out.insert(out.end(), header, header + kPacketHeaderSize);
    }
    if (count) out.insert(out.end(), payload, payload + count);
    if (maskKey) {
        for (size_t i = start; i < out.size(); ++i) out[i] ^= maskKey[(i - start) & 3];
    }
}

namespace {

// A store larger than this is given back once its frames have been decoded.
constexpr size_t kKeptStore = 64 * 1024;

// The whole length of the frame that these bytes begin (kept bytes, then the new ones), or 0 while
// its header is not all there.
uint64_t FrameTotal(const std::vector<uint8_t>& kept, const uint8_t* bytes, size_t count) {
    // 14 is the longest header: 2 fixed bytes, 8 of length and 4 of mask key. The bytes are joined
    // here because a header may be split between the kept bytes and the new read.
    uint8_t header[14];
    size_t have = std::min(kept.size(), sizeof header);
    std::copy(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(have), header);
    const size_t more = std::min(count, sizeof header - have);
    std::copy(bytes, bytes + more, header + have);
    have += more;
    if (have < 2) return 0;
    uint64_t length = header[1] & 0x7F;
    size_t size = 2;
    if (length == 126) {
        if (have < 4) return 0;
        length = uint64_t(header[2]) << 8 | header[3];
        size = 4;
    } else if (length == 127) {
        if (have < 10) return 0;
        length = 0;
        for (int i = 0; i < 8; ++i) length = length << 8 | header[2 + i];
        size = 10;
    }
    if (header[1] & 0x80) size += 4;
    // A length over the cap also gives 0, so no store is sized for a frame that Feed will refuse.
    return length > kNetMessageCap ? 0 : size + length;
}

}  // namespace

// Handlers run inside the loop with pointers into m_pending, so they must not call Feed or Clear
// on this decoder, and must copy what they want to keep.
WebSocketDecoder::Result WebSocketDecoder::Feed(const uint8_t* bytes, size_t count, const Handlers& handlers) {
    const size_t needed = m_pending.size() + count;
    if (needed > m_pending.capacity()) {
        // A large frame ends in a store of its own size.
        m_pending.reserve(Net_GrownStore(m_pending.capacity(), needed, FrameTotal(m_pending, bytes, count)));
    }
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    size_t at = 0;
    Result result = Result::Fine;
    // Each pass takes one frame at `at`. Breaking off without moving `at` leaves an unfinished
    // frame in place for the next read.
    while (at < m_pending.size()) {
        uint8_t* frame = m_pending.data() + at;
        const size_t left = m_pending.size() - at;
        if (left < 2) break;
        const bool final = (frame[0] & 0x80) != 0;
        const int opcode = frame[0] & 15;
        // 3 to 7 and 11 to 15 have no meaning in the protocol.
        if ((opcode >= 3 && opcode <= 7) || opcode > 10) {
            if (handlers.unknown) handlers.unknown(opcode, frame[0], left);
            result = Result::UnknownOpcode;
            at = m_pending.size();
            break;
        }
        const bool masked = (frame[1] & 0x80) != 0;
        uint64_t length = frame[1] & 0x7F;
        size_t header = 2;
        if (length == 126) {
            if (left < 4) break;
            length = uint64_t(frame[2]) << 8 | frame[3];
            header = 4;
        } else if (length == 127) {
            if (left < 10) break;
            length = 0;
            for (int i = 0; i < 8; ++i) length = length << 8 | frame[2 + i];
            header = 10;
        }
        // Checked as soon as the length is known, before its payload has come, so an oversized
        // frame is never gathered. It also keeps the sum below from overflowing.
        if (length > kNetMessageCap) {
            Clear();
            return Result::Refused;
        }
        const size_t keyAt = header;
        if (masked) header += 4;
        if (left < header + length) break;  // the rest comes with a later read
        uint8_t* payload = frame + header;
        if (masked) {
            // Unmasked in place. This happens once per frame, because a frame gets here when it is
            // whole and is then stepped over.
            for (uint64_t i = 0; i < length; ++i) payload[i] ^= frame[keyAt + (i & 3)];
        }
        at += header + static_cast<size_t>(length);
        if (opcode == kWsOpClose) {
            // The code is two bytes, high byte first: 03 E8 is 1000. A payload of 0 or 1 byte has
            // no code and gives -1.
            if (handlers.close) handlers.close(length >= 2 ? int(payload[0]) << 8 | payload[1] : -1);
            result = Result::Closed;
            at = m_pending.size();
            break;
        }
        // Control frames may come between the fragments of a message, so m_message is left
        // untouched.
        if (opcode == kWsOpPing) {
            if (handlers.ping) handlers.ping(payload, static_cast<size_t>(length));
            continue;
        }
        if (opcode == kWsOpPong) continue;
        // A message in one frame is handed over straight from m_pending without a copy. Fragments
        // still waiting are dropped.
        if (final && opcode != kWsOpContinuation) {
            m_collecting = false;
            m_message.clear();
            if (handlers.message) handlers.message(payload, static_cast<size_t>(length));
            continue;
        }
        if (opcode != kWsOpContinuation) m_message.clear();
        // Every fragment may be within the cap on its own, so the running total is checked before
        // it is added.
        if (m_message.size() + length > kNetMessageCap) {
            Clear();
            return Result::Refused;
        }
        m_message.insert(m_message.end(), payload, payload + length);
        m_collecting = true;
        if (final) {
            std::vector<uint8_t> message;
            // Moved out before the handler runs, so m_message is already empty for the next
            // message.
            message.swap(m_message);
            m_collecting = false;
            if (handlers.message) handlers.message(message.data(), message.size());
        }
    }
    // Removing the used bytes leaves m_pending starting at a frame header, which FrameTotal and
    // the next Feed rely on.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
    if (m_pending.empty() && m_pending.capacity() > kKeptStore) std::vector<uint8_t>().swap(m_pending);
    return result;
}

void WebSocketDecoder::Clear() {
    std::vector<uint8_t>().swap(m_pending);
    std::vector<uint8_t>().swap(m_message);
    m_collecting = false;
}
