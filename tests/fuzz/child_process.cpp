#include "tests/fuzz/child_process.h"

#include <cstdio>
#include <cstring>

#include "tests/support/fixture_paths.h"

namespace {

constexpr char CHILD_PROGRAM[] = "fuzz_child.exe";
constexpr DWORD STOP_WAIT_MILLISECONDS = 10000;

// Auto-reset and unsignalled at first: one SetEvent releases one wait, so neither side resets the
// event between turns.
HANDLE InheritableEvent()
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateEventA(&inherit, FALSE, FALSE, nullptr);
}

}  // namespace

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done: return "done";
    case Outcome::Crash: return "crash";
    case Outcome::Hang: return "hang";
    case Outcome::NoChild: return "no child";
    }
    return "?";
}

ChildProcess::ChildProcess()
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0, sizeof(ChannelBlock), nullptr);
    if (mapping_) block_ = static_cast<ChannelBlock*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChannelBlock)));
    // GetCurrentProcess gives a pseudo handle that means "myself" in whichever process uses it.
    // The duplicate is a real handle the child can inherit and wait on to notice the runner's end.
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self_, SYNCHRONIZE, TRUE, 0);
}

ChildProcess::~ChildProcess()
{
    End(current_);
    End(spare_);
    if (block_) UnmapViewOfFile(block_);
    if (mapping_) CloseHandle(mapping_);
    if (self_) CloseHandle(self_);
}

bool ChildProcess::Launch(Process& child)
{
    if (!block_) return false;
    child.request = InheritableEvent();
    child.reply = InheritableEvent();
    child.fresh = true;
    char commandLine[512];
    std::snprintf(commandLine, sizeof(commandLine), "\"%s\" %lu %lu %lu %lu", PathBesideProgram(CHILD_PROGRAM).c_str(),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mapping_)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(child.request)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(child.reply)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(self_)));
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        End(child);
        return false;
    }
    CloseHandle(info.hThread);
    child.process = info.hProcess;
    return true;
}

void ChildProcess::End(Process& child)
{
    if (child.process) {
        TerminateProcess(child.process, 1);
        // The next child may map the same file: this one must be gone first.
        WaitForSingleObject(child.process, STOP_WAIT_MILLISECONDS);
        CloseHandle(child.process);
    }
    if (child.request) CloseHandle(child.request);
    if (child.reply) CloseHandle(child.reply);
    child = Process{};
}

bool ChildProcess::Begin()
{
    if (!current_.process) {
        if (spare_.process) {
            current_ = spare_;
            // The handles now belong to current_ alone; left in both, they would be closed twice.
            spare_ = Process{};
        } else if (!Launch(current_)) {
            return false;
        }
        // A failure here is not fatal: the spare stays empty and a later Begin launches a child
        // directly.
        Launch(spare_);
    }
    block_->crashCode = 0;
    block_->crashAddress = 0;
    block_->crashDataAddress = 0;
    block_->callsStarted = 0;
    return SetEvent(current_.request) != FALSE;
}

RouteResult ChildProcess::Finish(DWORD hangMilliseconds)
{
    RouteResult result;
    if (!current_.process) return result;
    const HANDLE waits[] = {current_.reply, current_.process};
    // A child that has just started gets one more bound for its start.
    LONG progress = current_.fresh ? -1 : 0;
    // A fresh child starts from -1, which differs from the cleared count of 0. With a bound of
    // 5000 ms and no call started, it is a hang after two timeouts, 10000 ms; a used child is one
    // after 5000.
    current_.fresh = false;
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, hangMilliseconds);
        // The reply is first in the array, and the lowest signalled index wins, so a child that
        // answers and then dies still counts as done.
        if (woke == WAIT_OBJECT_0) {
            result.outcome = Outcome::Done;
            result.loaded = block_->loaded;
            return result;
        }
        if (woke == WAIT_TIMEOUT && block_->callsStarted != progress) {
            progress = block_->callsStarted;  // still moving: a new bound for the next call
            continue;
        }
        result.outcome = woke == WAIT_TIMEOUT ? Outcome::Hang : Outcome::Crash;
        break;
    }
    // The count is the index plus one: 4 means call 3 was under way, 0 gives -1, no call begun.
    result.call = block_->callsStarted - 1;
    result.code = block_->crashCode;
    result.address = block_->crashAddress;
    result.dataAddress = block_->crashDataAddress;
    // No code in the block means the child ended without its filter noting one. The exit code must
    // be read before End closes the handle.
    if (result.outcome == Outcome::Crash && !result.code) GetExitCodeProcess(current_.process, &result.code);
    End(current_);
    return result;
}

RouteResult ChildProcess::Run(DWORD hangMilliseconds)
{
    if (!Begin()) return RouteResult{};
    return Finish(hangMilliseconds);
}
