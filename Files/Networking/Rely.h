#pragma once
// Reliable UDP: on a socket in reliable mode every framed send goes out as a numbered, checksummed
// packet {checksum, type, sequence} that is resent every 3 s until the peer acknowledges it; the
// receiver drops damaged packets and duplicates and acknowledges the numbers it took once a second
// (sooner when half its ring is waiting). Arrival order is not restored.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kRelyPlain = 0;
constexpr uint32_t kRelyData = 1;
constexpr uint32_t kRelyAck = 2;
constexpr int kRelyRing = 255;

// Sends the first size bytes of the buffer as a data packet and keeps it for resending. The
// payload bytes sent, or the negative send result (-4 when no more than the header went out).
int Rely_Send(int32_t socket, const char* host, int port, int32_t buffer, int size);
// Checks a received datagram; true with the payload to deliver.
bool Rely_Receive(int32_t socket, const uint8_t* datagram, size_t length, const std::string& address, int port,
                  const uint8_t** payload, size_t* size);
// The acknowledgement pass and the resend pass (end of every network tick).
void Rely_Tick();
// Packets still waiting for their acknowledgement (of one type, or all for -1). Two sockets that
// exchanged packets keep acknowledging each other's acknowledgements, so acknowledgements pend
// for ever; data packets do not.
int Rely_PendingCount(int type = -1);
void Rely_Reset();
