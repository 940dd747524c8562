#include "tests/support/box_watcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/support/import_slots.h"
#include "tests/support/input.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"

namespace {

constexpr DWORD SWEEP_INTERVAL_MS = 5;
constexpr DWORD STEP_MS = 2;
// How long one real click may take to close a box before the next one.
constexpr DWORD REAL_CLICK_WAIT_MS = 1000;
// Windows gives this class to standard dialogs in general, so other dialogs of a watched thread or
// process match as well.
constexpr char BOX_CLASS[] = "#32770";

// A MessageBoxA call of this process while it runs, with the box it made.
struct BoxCall {
    DWORD threadId;
    HWND owner;
    std::string caption;
    std::string text;
    UINT flags;
    // Null until NoteBoxCreation sees the window; that is how a call still waiting for its box is
    // told apart.
    HWND box;
};

std::mutex registryMutex;
// Held by pointer so that a BoxCall keeps its address when the vector grows or shrinks during a
// blocking call.
std::vector<std::unique_ptr<BoxCall>> openCalls;
// Points into live BoxWatcher objects; Stop takes the entry out before the object goes away.
std::vector<const BoxWatchOptions*> runningWatches;
std::unique_ptr<ImportHook<decltype(&MessageBoxA)>> messageBoxHook;

std::string Text(const char* text)
{
    return text ? text : "";
}

// The box a call makes is the first dialog its thread creates while the
// call is the innermost one without a box.
LRESULT CALLBACK NoteBoxCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && ClassNameOf(reinterpret_cast<HWND>(wParam)) == BOX_CLASS) {
        const DWORD thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(registryMutex);
        // Newest call first: with nested boxes on one thread, the outer call already has its
        // window and is passed over.
        for (auto call = openCalls.rbegin(); call != openCalls.rend(); ++call) {
            if ((*call)->threadId != thread || (*call)->box) continue;
            (*call)->box = reinterpret_cast<HWND>(wParam);
            break;
        }
    }
    // The result has to be passed on, since a non-zero answer to HCBT_CREATEWND would stop the
    // window from being created.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int WINAPI RecordingMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    const DWORD thread = GetCurrentThreadId();
    if (!BoxWatcher::Covers(thread)) {
        char details[64];
        std::snprintf(details, sizeof details, "flags 0x%X, owner %p", flags, static_cast<void*>(owner));
        ADD_FAILURE() << "a message box nobody expected: caption \"" << PrintableBytes(Text(caption))
                      << "\", text \"" << PrintableBytes(Text(text)) << "\", " << details;
        return IDOK;  // as if the user had pressed OK at once
    }
    BoxCall* call = nullptr;
    {
        // The lock must end before the real call. That call blocks until the box closes, and
        // meanwhile NoteBoxCreation on this thread and Read on the watcher thread need the same
        // mutex.
        std::lock_guard<std::mutex> lock(registryMutex);
        openCalls.push_back(std::make_unique<BoxCall>(BoxCall{thread, owner, Text(caption), Text(text), flags, nullptr}));
        call = openCalls.back().get();
    }
    // Hooks this thread only. If it fails the box still opens, but no window is matched to the
    // call, and Read falls back to what the window itself shows.
    HHOOK creations = SetWindowsHookExA(WH_CBT, NoteBoxCreation, nullptr, thread);
    const int result = messageBoxHook->Original()(owner, text, caption, flags);
    if (creations) UnhookWindowsHookEx(creations);
    std::lock_guard<std::mutex> lock(registryMutex);
    // Looked up by address, because calls on other threads may have shifted the positions
    // meanwhile.
    for (auto at = openCalls.begin(); at != openCalls.end(); ++at)
        if (at->get() == call) {
            openCalls.erase(at);
            break;
        }
    return result;
}

void InstallMessageBoxHook()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    // The guard and each new watcher come through here, so the hook is made by whoever is first
    // and then kept.
    if (!messageBoxHook)
        messageBoxHook = std::make_unique<ImportHook<decltype(&MessageBoxA)>>(ImportSlot_MessageBoxA, RecordingMessageBox);
}

struct BoxSearch {
    DWORD processId;
    std::vector<HWND>* found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<BoxSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // A processId of 0 accepts windows of any process; FindBoxes uses that when the thread already
    // limits the search.
    if ((!search->processId || process == search->processId) && ClassNameOf(window) == BOX_CLASS)
        search->found->push_back(window);
    return TRUE;
}

BoxWatchOptions ThisThread()
{
    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    return options;
}

}  // namespace

BoxIcon IconOfFlags(UINT flags)
{
    // The mask drops buttons and other options: MB_OKCANCEL | MB_ICONWARNING is 0x31, and masked
    // it is 0x30, a warning. An icon value outside these cases ends as Unknown.
    switch (flags & MB_ICONMASK) {
    case 0: return BoxIcon::None;
    case MB_ICONERROR: return BoxIcon::Error;
    case MB_ICONWARNING: return BoxIcon::Warning;
    case MB_ICONINFORMATION: return BoxIcon::Information;
    case MB_ICONQUESTION: return BoxIcon::Question;
    }
    return BoxIcon::Unknown;
}

const char* BoxIconName(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Error: return "error";
    case BoxIcon::Warning: return "warning";
    case BoxIcon::Information: return "information";
    case BoxIcon::Question: return "question";
    case BoxIcon::Unknown: break;
    }
    return "unknown";
}

void GuardAgainstUnexpectedBoxes()
{
    InstallMessageBoxHook();
}

std::vector<HWND> FindBoxes(DWORD threadId, DWORD processId)
{
    std::vector<HWND> boxes;
    // A thread id takes precedence over a process id. With both 0, the dialogs of every process
    // are collected.
    BoxSearch search{threadId ? 0 : processId, &boxes};
    if (threadId) {
        EnumThreadWindows(threadId, CollectBox, reinterpret_cast<LPARAM>(&search));
    } else {
        EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    }
    return boxes;
}

HWND FindMessageBox(DWORD processId)
{
    for (HWND box : FindBoxes(0, processId))
        if (IsWindowVisible(box)) return box;
    return nullptr;
}

size_t VisibleBoxCount(DWORD threadId)
{
    size_t count = 0;
    for (HWND box : FindBoxes(threadId)) count += IsWindowVisible(box) != FALSE;
    return count;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs)
{
    HWND box = nullptr;
    // The condition also stores the window it finds, so box is still null if the time runs out.
    WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, timeoutMs);
    return box;
}

HWND BoxTextControl(HWND box)
{
    return GetDlgItem(box, BOX_TEXT_CONTROL_ID);
}

std::string MessageBoxText(HWND box)
{
    return WindowText(BoxTextControl(box));
}

HWND BoxButton(HWND box, int id)
{
    return GetDlgItem(box, id);
}

// ThisThread runs on the caller's thread, before the watcher thread exists, so it takes the right
// id.
BoxWatcher::BoxWatcher() : BoxWatcher(ThisThread()) {}

BoxWatcher::BoxWatcher(BoxWatchOptions options) : options_(std::move(options))
{
    if (!options_.threadId && !options_.processId) options_.processId = GetCurrentProcessId();
    InstallMessageBoxHook();
    {
        // Registered before the constructor returns, so a box opened right afterwards is already
        // covered.
        std::lock_guard<std::mutex> lock(registryMutex);
        runningWatches.push_back(&options_);
    }
    // A manual-reset event stays set once Stop signals it. It has to exist before the thread
    // starts, because Run waits on it.
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { Run(); });
}

BoxWatcher::~BoxWatcher()
{
    // Stop joins the thread first; closing the event earlier would pull it away from the wait in
    // Run.
    Stop();
    CloseHandle(stopEvent_);
}

bool BoxWatcher::Covers(DWORD threadId)
{
    const DWORD process = GetCurrentProcessId();
    std::lock_guard<std::mutex> lock(registryMutex);
    // A watch with a thread id covers that thread alone; one without covers every thread, but only
    // if it watches this process.
    for (const BoxWatchOptions* watch : runningWatches)
        if (watch->threadId == threadId || (!watch->threadId && watch->processId == process)) return true;
    return false;
}

void BoxWatcher::Run()
{
    do {
        Sweep();
    } while (WaitForSingleObject(stopEvent_, SWEEP_INTERVAL_MS) == WAIT_TIMEOUT);
    // One more pass after the stop signal catches a box that opened since the last sweep.
    Sweep();
}

void BoxWatcher::Sweep()
{
    // A box that owns a nested box is disabled until that one is gone:
    // it is pressed on a later sweep.
    for (HWND box : FindBoxes(options_.threadId, options_.processId)) Handle(box);
}

BoxRecord BoxWatcher::Read(HWND box) const
{
    BoxRecord record;
    record.box = box;
    record.threadId = GetWindowThreadProcessId(box, nullptr);
    record.shownText = WindowText(BoxTextControl(box), options_.boundMs);
    record.wideCaption = WideWindowText(box, options_.boundMs);
    record.wideText = WideWindowText(BoxTextControl(box), options_.boundMs);
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        for (const auto& call : openCalls) {
            // Matches by window handle. If no call fits, called stays false and the fields are
            // read from the window below.
            if (call->box != box) continue;
            record.called = true;
            record.owner = call->owner;
            record.caption = call->caption;
            record.text = call->text;
            record.flags = call->flags;
            record.icon = IconOfFlags(call->flags);
        }
    }
    if (!record.called) {
        record.owner = GetWindow(box, GW_OWNER);
        record.caption = WindowText(box, options_.boundMs);
        record.text = record.shownText;
    }
    // Keeps the order of watchedWindows, so enabled[i] belongs to watchedWindows[i].
    for (HWND window : options_.watchedWindows) record.enabled.push_back(IsWindowEnabled(window) != 0);
    return record;
}

// Takes one box from first sight to its press, on the watcher thread. A new box is recorded once;
// one already recorded and not dismissed goes straight to the press.
void BoxWatcher::Handle(HWND box)
{
    size_t index = 0;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < boxes_.size(); ++i) {
            // Windows may reuse a handle, so a dismissed record with the same value belongs to an
            // earlier box and does not count.
            if (boxes_[i].box == box && !boxes_[i].dismissed) {
                index = i;
                known = true;
            }
        }
    }

    const DWORD bound = options_.boundMs;
    if (!known) {
        // Dialogs are created before they are shown and filled, so reading at once could miss the
        // text or the button.
        WaitUntil([&] { return !IsWindow(box) || (IsWindowVisible(box) && BoxButton(box, options_.button)); },
                  bound, STEP_MS);
        if (!IsWindow(box)) return;
        const BoxRecord record = Read(box);
        // Called without mutex_ held, so the callback may use Count, Boxes or Describe without a
        // deadlock.
        if (options_.onBox) options_.onBox(record);
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(record);
        // The index stays valid after the lock is released: only this thread adds records, and
        // none are removed.
        index = boxes_.size() - 1;
    }

    // IsWindowEnabled is also false for a window that no longer exists. The second test lets such
    // a box go on, to be marked dismissed below.
    if (!IsWindowEnabled(box) && IsWindow(box)) return;

    HWND button = BoxButton(box, options_.button);
    bool gone = false;
    if (options_.press == BoxPress::RealInput) {
        // As a user does: point at the button once the box is in front,
        // click, and click again if the box did not take the first one.
        const DWORD start = GetTickCount();
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 still
        // gives 32 ms.
        while (!gone && GetTickCount() - start < bound) {
            SetForegroundWindow(box);
            const POINT centre = WindowCentre(button);
            MovePointerTo(centre.x, centre.y);
            const bool pointed = WaitUntil(
                [&] { return GetForegroundWindow() == box && WindowFromPoint(centre) == button; },
                REAL_CLICK_WAIT_MS, STEP_MS);
            // Never click what lies behind a box that went meanwhile.
            if (pointed && IsWindow(box)) {
                ButtonDown();
                ButtonUp();
            }
            gone = WaitUntil([&] { return !IsWindow(box); }, REAL_CLICK_WAIT_MS, STEP_MS);
        }
    } else {
        // Sent with a time limit, so a box whose thread has stopped answering cannot block the
        // watcher for good.
        SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, bound, nullptr);
        gone = WaitUntil([&] { return !IsWindow(box); }, bound, STEP_MS);
    }
    if (!gone) {
        // Never leave a box up: the test fails on `dismissed`, not by hanging.
        PostMessageA(box, WM_COMMAND, options_.button, 0);
        WaitUntil([&] { return !IsWindow(box); }, bound, STEP_MS);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Holds the result of the press alone: a box that closed only after the posted WM_COMMAND
    // stays marked as not dismissed.
    boxes_[index].dismissed = gone;
}

bool BoxWatcher::WaitForBoxes(size_t count, DWORD timeoutMs)
{
    return WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (boxes_.size() < count) return false;
            // A box that went is waited for until its record says so, so
            // that the caller reads final records.
            for (const BoxRecord& record : boxes_) {
                if (!record.dismissed) return false;
            }
            return true;
        },
        timeoutMs);
}

size_t BoxWatcher::Count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_.size();
}

std::vector<BoxRecord> BoxWatcher::Boxes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, because the watcher thread may add records while the caller reads.
    return boxes_;
}

const std::vector<BoxRecord>& BoxWatcher::Stop()
{
    // Makes repeated calls harmless: the destructor calls Stop again after a test has done so.
    if (!stopped_) {
        stopped_ = true;
        SetEvent(stopEvent_);
        // After the join no other thread touches boxes_, so the reference returned below can be
        // read without the lock. The watch stays registered until then, which keeps boxes covered
        // during the last sweep.
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> lock(registryMutex);
        for (auto at = runningWatches.begin(); at != runningWatches.end(); ++at)
            if (*at == &options_) {
                runningWatches.erase(at);
                break;
            }
    }
    return boxes_;
}

std::string BoxWatcher::Describe() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out = std::to_string(boxes_.size()) + " box(es)";
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const BoxRecord& r = boxes_[i];
        char line[160];
        // snprintf cuts to the size of the line buffer; caption and text, which can be long, are
        // therefore added to the string directly.
        std::snprintf(line, sizeof(line), "\n  #%u %s flags 0x%X (icon %s) owner %p %s enabled [",
                      static_cast<unsigned>(i), r.called ? "called with" : "of another process", r.flags,
                      BoxIconName(r.icon), static_cast<void*>(r.owner), r.dismissed ? "dismissed" : "NOT dismissed");
        out += line;
        for (size_t w = 0; w < r.enabled.size(); ++w) out += (w ? "," : "") + std::string(r.enabled[w] ? "1" : "0");
        out += "] caption \"" + PrintableBytes(r.caption) + "\" text \"" + PrintableBytes(r.text.substr(0, 200)) + "\"";
        if (r.shownText != r.text) out += " showing \"" + PrintableBytes(r.shownText.substr(0, 200)) + "\"";
    }
    return out;
}
