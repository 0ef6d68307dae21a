/*
 * Holds one first-in, first-out queue for the whole process; no lock guards it, so posting and
 * delivery belong on the same thread.
 */
#include "host/messages/WindowMessages.h"

#include <deque>

namespace {

std::deque<HostMessage> g_queue;

}  // namespace

void HostWindow_Post(const HostMessage& message) { g_queue.push_back(message); }

void HostWindow_PostQuit() {
    HostMessage quit;
    quit.kind = HostMessageKind::Quit;
    g_queue.push_back(quit);
}

void HostWindow_DiscardMessages() { g_queue.clear(); }

bool HostWindow_DeliverQueued(HostMessageHandler handler) {
    while (!g_queue.empty()) {
        HostMessage m = g_queue.front();
        // Removed before the handler runs, so the handler may itself post or discard; what it
        // posts is delivered in this same loop.
        g_queue.pop_front();
        if (m.kind == HostMessageKind::Quit) return true;
        if (handler) handler(m);
    }
    return false;
}
