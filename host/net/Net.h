#pragma once
// IPv4 sockets of the host: TCP streams and UDP datagrams, non-blocking mode, socket options, name
// resolution and a readiness wait over many handles at once. Handles are plain numbers (-1 none).
//
// Errors are reported as the socket error numbers the runner prints (10035 "would block", 10036
// "in progress", 10061 "connection refused", ...); kNetErrorOther stands for a system error that has
// no number of its own there. A send never raises a signal when the peer has gone.

#include <cstdint>
#include <string>

using NetHandle = int;
constexpr NetHandle kNetNoHandle = -1;

constexpr int kNetErrorInterrupted = 10004;
constexpr int kNetErrorWouldBlock = 10035;
constexpr int kNetErrorInProgress = 10036;
constexpr int kNetErrorTimedOut = 10060;
constexpr int kNetErrorRefused = 10061;
constexpr int kNetErrorOther = 1;

// An IPv4 address and port, both in host byte order.
struct NetAddress {
    uint32_t ip = 0;
    int port = 0;
};
constexpr uint32_t kNetLoopback = 0x7F000001;
constexpr uint32_t kNetAnyAddress = 0;
constexpr uint32_t kNetBroadcast = 0xFFFFFFFF;

// The error of the calling thread's last failed call, as a runner error number.
int HostNet_LastError();

NetHandle HostNet_Socket(bool datagram);
// Shuts both directions down and closes; nothing for kNetNoHandle.
void HostNet_Close(NetHandle handle);

bool HostNet_SetNonBlocking(NetHandle handle, bool on);
bool HostNet_SetNoDelay(NetHandle handle);
bool HostNet_SetLinger(NetHandle handle, bool on, int seconds);
bool HostNet_SetReuseAddress(NetHandle handle);
bool HostNet_SetBroadcast(NetHandle handle);
// Receive and send time-outs in milliseconds (0: none).
bool HostNet_SetTimeouts(NetHandle handle, int readMs, int writeMs);

// 0, or -1 (HostNet_LastError tells why).
int HostNet_Bind(NetHandle handle, const NetAddress& address);
// A backlog of kNetSystemBacklog queues as many connections as the system allows.
constexpr int kNetSystemBacklog = -1;
int HostNet_Listen(NetHandle handle, int backlog);
// The new connection's handle and its peer, or kNetNoHandle.
NetHandle HostNet_Accept(NetHandle handle, NetAddress* peer);
// 0 when connected, kNetErrorWouldBlock while a non-blocking connect goes on, else the error.
int HostNet_Connect(NetHandle handle, const NetAddress& address);
// The outcome of a finished non-blocking connect: 0, or its error (reading it clears it).
int HostNet_ConnectError(NetHandle handle);

// Bytes sent or received, or -1. A receive of 0 on a stream means the peer closed it.
int HostNet_Send(NetHandle handle, const void* bytes, int count);
// The same without waiting, whatever the socket's mode: what the system takes now, or -1 with
// kNetErrorWouldBlock when it takes nothing.
int HostNet_SendNoWait(NetHandle handle, const void* bytes, int count);
int HostNet_SendTo(NetHandle handle, const NetAddress& to, const void* bytes, int count);
int HostNet_Receive(NetHandle handle, void* bytes, int count);
int HostNet_ReceiveFrom(NetHandle handle, void* bytes, int count, NetAddress* from);
// Bytes waiting to be read (the next datagram's size on a datagram socket); 0 on failure.
int HostNet_Available(NetHandle handle);

bool HostNet_PeerAddress(NetHandle handle, NetAddress* out);
bool HostNet_LocalAddress(NetHandle handle, NetAddress* out);

// "localhost" is the loopback address; a dotted address is taken as it is; anything else goes to
// the system's resolver and its first IPv4 result. On failure *error holds the resolver's code.
bool HostNet_Resolve(const char* host, uint32_t* ip, int* error);
std::string HostNet_AddressText(uint32_t ip);

// Waits until one of the handles is ready or the time-out (ms; 0 looks once, -1 waits) passes.
// Returns how many are ready, 0 on time-out, -1 on failure.
struct NetPollEntry {
    NetHandle handle = kNetNoHandle;
    bool wantRead = true;
    bool wantWrite = false;
    bool readable = false;
    bool writable = false;
    bool failed = false;  // error or hang-up
};
int HostNet_Poll(NetPollEntry* entries, int count, int timeoutMs);
