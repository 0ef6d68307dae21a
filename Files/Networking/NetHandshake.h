#pragma once
// The runner handshake: right after a connection is made the server sends the greeting, the client
// answers, the server confirms. A server that cannot take a client sends the refusal and closes.
// Client, server and tests share these values.

#include <cstdint>

// 17 characters and the zero byte.
constexpr char kHandshakeGreeting[18] = "ZDS-NET-HELLO-V01";
constexpr int kHandshakeGreetingSize = 18;
// Three words and a zero word, little-endian on the wire.
constexpr uint32_t kHandshakeAnswer[4] = {0x5A44534E, 0xA115C0DE, 0x00000001, 0};
constexpr int kHandshakeAnswerSize = 16;
// Three words.
constexpr uint32_t kHandshakeConfirmation[3] = {0x5A44534E, 0xC0FF1E5D, 0x00000001};
constexpr int kHandshakeConfirmationSize = 12;
// Six characters, no zero byte.
constexpr char kHandshakeRefusal[7] = "REFUSE";
constexpr int kHandshakeRefusalSize = 6;

// Each blocking handshake step waits at most this long.
constexpr int kHandshakeStepMs = 5000;
