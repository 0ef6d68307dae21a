#pragma once
// How the runner listens to the Steam client. A CCallback registers for a broadcast callback id for
// its whole life; a CCallResult waits for the answer to one call. Both run inside
// SteamAPI_RunCallbacks during the frame's Steam step, on the main thread.
//
// Handlers made for one call derive from SteamCallHandler: they delete themselves after their
// answer has run. A handler whose call the client refused (call 0) is deleted at once, since no
// answer will ever come; those still waiting when Steam stops are deleted by the shutdown.

#include "Files/Steam/SteamCore.h"

template <typename Handler, typename Parameter>
class CCallback final : public CCallbackBase {
public:
    using Member = void (Handler::*)(Parameter*);

    CCallback(Handler* handler, Member member) : handler_(handler), member_(member) {
        callbackId = Parameter::kCallbackId;
        Steam_RegisterCallback(this, Parameter::kCallbackId);
    }
    ~CCallback() {
        if (callbackFlags & kFlagRegistered) Steam_UnregisterCallback(this);
    }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* parameter, bool, SteamAPICall_t) override {
        (handler_->*member_)(static_cast<Parameter*>(parameter));
    }
    void Run(void* parameter) override { (handler_->*member_)(static_cast<Parameter*>(parameter)); }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Parameter)); }

private:
    Handler* handler_;
    Member member_;
};

template <typename Handler, typename Parameter>
class CCallResult final : public CCallbackBase {
public:
    using Member = void (Handler::*)(Parameter*, bool ioFailure);

    CCallResult() { callbackId = Parameter::kCallbackId; }
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Binds to a call; a call of 0 leaves the object unbound.
    void Set(SteamAPICall_t call, Handler* handler, Member member) {
        if (call_) Steam_UnregisterCallResult(this, call_);
        call_ = call;
        handler_ = handler;
        member_ = member;
        if (call) Steam_RegisterCallResult(this, call);
    }
    void Cancel() {
        if (call_) Steam_UnregisterCallResult(this, call_);
        call_ = 0;
    }
    bool IsActive() const { return call_ != 0; }

    void Run(void* parameter, bool ioFailure, SteamAPICall_t call) override {
        if (call != call_) return;
        call_ = 0;
        (handler_->*member_)(static_cast<Parameter*>(parameter), ioFailure);
    }
    void Run(void* parameter) override {
        call_ = 0;
        (handler_->*member_)(static_cast<Parameter*>(parameter), false);
    }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(Parameter)); }

private:
    SteamAPICall_t call_ = 0;
    Handler* handler_ = nullptr;
    Member member_ = nullptr;
};

// The base of the handlers made for one call; they are tracked so that shutdown frees the ones
// whose answer never came.
class SteamCallHandler {
public:
    SteamCallHandler();
    virtual ~SteamCallHandler();
    SteamCallHandler(const SteamCallHandler&) = delete;
    SteamCallHandler& operator=(const SteamCallHandler&) = delete;
};

// Binds a new one-call handler's result object to a call and keeps it, or deletes the handler when
// the client refused the call.
template <typename Handler, typename Parameter>
void Steam_Bind(Handler* handler, CCallResult<Handler, Parameter>& result, SteamAPICall_t call,
                typename CCallResult<Handler, Parameter>::Member member) {
    if (!call) {
        delete handler;
        return;
    }
    result.Set(call, handler, member);
}

// Deletes every one-call handler still waiting (their results unregister themselves).
void Steam_FreeCallHandlers();
