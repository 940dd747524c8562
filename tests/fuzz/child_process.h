// The runner's side of a child process: starts it, hands it requests,
// waits for the answer with a bound on each call, and counts a child that
// died or stopped moving against the request it was working on.
#pragma once

#include <windows.h>

#include <string>

#include "tests/fuzz/channel.h"

enum class Outcome { Done, Crash, Hang, NoChild };

struct RouteResult {
    Outcome outcome = Outcome::NoChild;
    int32_t loaded = 0;
    int32_t call = -1;         // index of the call under way when it failed
    DWORD code = 0;            // exception code, or exit code
    DWORD address = 0;
    DWORD dataAddress = 0;
};

const char* OutcomeName(Outcome outcome);

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The request is written here before Begin.
    ChannelBlock& Block() { return *block_; }
    // Starts the child when there is none, and hands it the request.
    bool Begin();
    // Waits until the child answers, dies, or makes no progress for
    // `hangMilliseconds`; a child that died or hung is ended and replaced
    // on the next Begin.
    RouteResult Finish(DWORD hangMilliseconds);
    // Both at once.
    RouteResult Run(DWORD hangMilliseconds);

private:
    struct Process {
        HANDLE request = nullptr;
        HANDLE reply = nullptr;
        HANDLE process = nullptr;
        bool fresh = false;  // has answered no request yet
    };
    bool Launch(Process& child);
    static void End(Process& child);

    HANDLE mapping_ = nullptr;
    ChannelBlock* block_ = nullptr;
    HANDLE self_ = nullptr;
    Process current_;
    // Started ahead, so that a child that died is replaced at once: a start
    // under Wine takes longer than most files.
    Process spare_;
};
