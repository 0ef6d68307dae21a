/*
 * Wraps the system's IPv4 sockets so that callers see host-order addresses and Windows-style error
 * numbers. A failing socket call goes through Fail, which turns errno into such a number and keeps
 * it per thread for HostNet_LastError; a success leaves the earlier number standing, except in
 * HostNet_ConnectError, which stores its result either way. A non-blocking connection takes
 * HostNet_SetNonBlocking, HostNet_Connect, a wait for writability in HostNet_Poll, then
 * HostNet_ConnectError. HostNet_Resolve stands apart: it hands back the resolver's own codes and
 * leaves the stored number alone.
 */
#include "host/net/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

thread_local int t_lastError = 0;

// Translates errno to the Windows socket numbers: EAGAIN gives 10035, for example, and a value not
// listed gives kNetErrorOther.
int MapErrno(int error) {
    switch (error) {
        case 0: return 0;
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EAGAIN: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EPROTOTYPE: return 10041;
        case EPROTONOSUPPORT: return 10043;
        case EOPNOTSUPP: return 10045;
        case EADDRINUSE: return 10048;
        case ECONNRESET: return 10054;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        default: return kNetErrorOther;
    }
}

// Must run straight after the failed call, since another library call in between could change
// errno. The -1 lets callers return it directly.
int Fail() {
    t_lastError = MapErrno(errno);
    return -1;
}

sockaddr_in ToSockaddr(const NetAddress& address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address.ip);
    out.sin_port = htons(static_cast<uint16_t>(address.port));
    return out;
}

NetAddress FromSockaddr(const sockaddr_in& in) { return NetAddress{ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)}; }

bool SetOption(NetHandle handle, int level, int name, const void* value, socklen_t size) {
    if (setsockopt(handle, level, name, value, size) == 0) return true;
    Fail();
    return false;
}

}  // namespace

int HostNet_LastError() { return t_lastError; }

NetHandle HostNet_Socket(bool datagram) {
    // SOCK_CLOEXEC keeps the socket from leaking into programs this process starts; HostNet_Accept
    // asks the same for accepted sockets.
    const int handle = socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (handle < 0) Fail();
    return handle < 0 ? kNetNoHandle : handle;
}

void HostNet_Close(NetHandle handle) {
    if (handle == kNetNoHandle) return;
    // Ends the connection even if another descriptor still refers to the socket, which close alone
    // would not do. Its result is ignored because an unconnected socket has nothing to shut down.
    shutdown(handle, SHUT_RDWR);
    close(handle);
}

bool HostNet_SetNonBlocking(NetHandle handle, bool on) {
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0) {
        Fail();
        return false;
    }
    return true;
}

bool HostNet_SetNoDelay(NetHandle handle) {
    const int on = 1;
    return SetOption(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool HostNet_SetLinger(NetHandle handle, bool on, int seconds) {
    const linger value{on ? 1 : 0, seconds};
    return SetOption(handle, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

bool HostNet_SetReuseAddress(NetHandle handle) {
    const int on = 1;
    return SetOption(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool HostNet_SetBroadcast(NetHandle handle) {
    const int on = 1;
    return SetOption(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

bool HostNet_SetTimeouts(NetHandle handle, int readMs, int writeMs) {
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
    const timeval read{readMs / 1000, (readMs % 1000) * 1000};
    const timeval write{writeMs / 1000, (writeMs % 1000) * 1000};
    return SetOption(handle, SOL_SOCKET, SO_RCVTIMEO, &read, sizeof read) &&
           SetOption(handle, SOL_SOCKET, SO_SNDTIMEO, &write, sizeof write);
}

int HostNet_Bind(NetHandle handle, const NetAddress& address) {
    const sockaddr_in in = ToSockaddr(address);
    return bind(handle, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0 ? 0 : Fail();
}

int HostNet_Listen(NetHandle handle, int backlog) {
    if (backlog == kNetSystemBacklog) backlog = SOMAXCONN;
    return listen(handle, backlog) == 0 ? 0 : Fail();
}

NetHandle HostNet_Accept(NetHandle handle, NetAddress* peer) {
    sockaddr_in in{};
    socklen_t size = sizeof in;
    // On Linux the new socket does not inherit the listener's non-blocking mode; a caller that
    // wants it must set it again.
    const int accepted = accept4(handle, reinterpret_cast<sockaddr*>(&in), &size, SOCK_CLOEXEC);
    if (accepted < 0) {
        Fail();
        return kNetNoHandle;
    }
    if (peer) *peer = FromSockaddr(in);
    return accepted;
}

int HostNet_Connect(NetHandle handle, const NetAddress& address) {
    const sockaddr_in in = ToSockaddr(address);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&in), sizeof in) == 0) return 0;
    // A connect still under way is reported as 10035, not as the 10036 that MapErrno would give
    // for EINPROGRESS, so callers test for one value.
    if (errno == EINPROGRESS || errno == EAGAIN) {
        t_lastError = kNetErrorWouldBlock;
        return kNetErrorWouldBlock;
    }
    Fail();
    // Returns the mapped error itself, a positive number, unlike HostNet_Bind and HostNet_Listen,
    // which return -1.
    return t_lastError;
}

int HostNet_ConnectError(NetHandle handle) {
    int error = 0;
    socklen_t size = sizeof error;
    // The call can succeed while the connect failed: the outcome arrives in error, and only a
    // failure of getsockopt itself goes through errno.
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Fail(), t_lastError;
    t_lastError = MapErrno(error);
    return t_lastError;
}

int HostNet_Send(NetHandle handle, const void* bytes, int count) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE. A stream may
    // take fewer than count bytes, so the caller must send the rest.
    const ssize_t sent = send(handle, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
    return sent < 0 ? Fail() : static_cast<int>(sent);
}

int HostNet_SendNoWait(NetHandle handle, const void* bytes, int count) {
    const ssize_t sent = send(handle, bytes, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent < 0 ? Fail() : static_cast<int>(sent);
}

int HostNet_SendTo(NetHandle handle, const NetAddress& to, const void* bytes, int count) {
    const sockaddr_in in = ToSockaddr(to);
    const ssize_t sent = sendto(handle, bytes, static_cast<size_t>(count), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&in), sizeof in);
    return sent < 0 ? Fail() : static_cast<int>(sent);
}

int HostNet_Receive(NetHandle handle, void* bytes, int count) {
    const ssize_t got = recv(handle, bytes, static_cast<size_t>(count), 0);
    return got < 0 ? Fail() : static_cast<int>(got);
}

int HostNet_ReceiveFrom(NetHandle handle, void* bytes, int count, NetAddress* from) {
    sockaddr_in in{};
    socklen_t size = sizeof in;
    // A datagram longer than count is cut and its remainder lost. On a datagram socket 0 means an
    // empty datagram, not a closed peer.
    const ssize_t got = recvfrom(handle, bytes, static_cast<size_t>(count), 0, reinterpret_cast<sockaddr*>(&in), &size);
    if (got < 0) return Fail();
    if (from) *from = FromSockaddr(in);
    return static_cast<int>(got);
}

int HostNet_Available(NetHandle handle) {
    int count = 0;
    if (ioctl(handle, FIONREAD, &count) != 0) {
        Fail();
        return 0;
    }
    return count;
}

bool HostNet_PeerAddress(NetHandle handle, NetAddress* out) {
    sockaddr_in in{};
    socklen_t size = sizeof in;
    if (getpeername(handle, reinterpret_cast<sockaddr*>(&in), &size) != 0) return Fail(), false;
    *out = FromSockaddr(in);
    return true;
}

// After a bind to port 0 this tells which port the system picked.
bool HostNet_LocalAddress(NetHandle handle, NetAddress* out) {
    sockaddr_in in{};
    socklen_t size = sizeof in;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&in), &size) != 0) return Fail(), false;
    *out = FromSockaddr(in);
    return true;
}

bool HostNet_Resolve(const char* host, uint32_t* ip, int* error) {
    if (error) *error = 0;
    // A null name fails with *error left at 0, so the return value, not the code, decides success.
    if (!host) return false;
    if (std::strcmp(host, "localhost") == 0) {
        *ip = kNetLoopback;
        return true;
    }
    in_addr dotted{};
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        *ip = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast of the first result valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host, nullptr, &hints, &found);
    if (result != 0 || !found) {
        if (error) *error = result != 0 ? result : kNetErrorOther;
        return false;
    }
    *ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

std::string HostNet_AddressText(uint32_t ip) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    return text;
}

int HostNet_Poll(NetPollEntry* entries, int count, int timeoutMs) {
    std::vector<pollfd> fds(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // poll skips negative descriptors, so an entry holding kNetNoHandle may stay in the array
        // and reports nothing.
        fds[size_t(i)].fd = entries[i].handle;
        fds[size_t(i)].events =
            static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
        fds[size_t(i)].revents = 0;
    }
    const int ready = poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
    if (ready < 0) return Fail();
    for (int i = 0; i < count; ++i) {
        const short got = fds[size_t(i)].revents;
        // A hang-up or error also counts as readable when reading was wanted, so that the caller's
        // next receive picks up the end or the error.
        entries[i].readable = (got & (POLLIN | POLLHUP | POLLERR)) != 0 && entries[i].wantRead;
        entries[i].writable = (got & POLLOUT) != 0;
        entries[i].failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return ready;
}
