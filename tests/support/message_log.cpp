/*
 * Records window messages and window creations of the current thread through Windows hooks, and
 * compares recorded messages with expected rows. A hook procedure finds its recorder through a
 * static pointer and hands the message to Take, which filters it and stores it in the log. Compare
 * then walks expected and recorded rows side by side and turns the first difference into text,
 * using the name tables. Both recorders work only between construction and destruction, on the
 * thread that built them.
 */
#include "tests/support/message_log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "ui/windows/events.h"

using namespace vantrel;

namespace {

struct Name {
    UINT number;
    const char* name;
};

// The first use expands to the number and the second, with #, keeps the spelling, so one argument
// gives both halves of a row.
#define NAMED(message) {message, #message}
const Name MESSAGE_NAMES[] = {
    NAMED(WM_NULL), NAMED(WM_CREATE), NAMED(WM_DESTROY), NAMED(WM_MOVE), NAMED(WM_SIZE), NAMED(WM_ACTIVATE),
    NAMED(WM_SETFOCUS), NAMED(WM_KILLFOCUS), NAMED(WM_ENABLE), NAMED(WM_SETTEXT), NAMED(WM_GETTEXT),
    NAMED(WM_PAINT), NAMED(WM_CLOSE), NAMED(WM_QUIT), NAMED(WM_ERASEBKGND), NAMED(WM_SHOWWINDOW),
    NAMED(WM_ACTIVATEAPP), NAMED(WM_SETCURSOR), NAMED(WM_MOUSEACTIVATE), NAMED(WM_GETMINMAXINFO),
    NAMED(WM_SETFONT), NAMED(WM_GETFONT), NAMED(WM_WINDOWPOSCHANGING), NAMED(WM_WINDOWPOSCHANGED),
    NAMED(WM_NOTIFY), NAMED(WM_GETICON), NAMED(WM_NCCREATE), NAMED(WM_NCDESTROY), NAMED(WM_NCCALCSIZE),
    NAMED(WM_NCHITTEST), NAMED(WM_NCPAINT), NAMED(WM_NCACTIVATE), NAMED(WM_NCMOUSEMOVE),
    NAMED(WM_NCLBUTTONDOWN), NAMED(WM_KEYDOWN), NAMED(WM_KEYUP), NAMED(WM_CHAR), NAMED(WM_SYSKEYDOWN),
    NAMED(WM_SYSKEYUP), NAMED(WM_SYSCHAR), NAMED(WM_COMMAND), NAMED(WM_SYSCOMMAND), NAMED(WM_TIMER),
    NAMED(WM_HSCROLL), NAMED(WM_VSCROLL), NAMED(WM_INITMENU), NAMED(WM_INITMENUPOPUP), NAMED(WM_MENUSELECT),
    NAMED(WM_ENTERIDLE), NAMED(WM_CTLCOLORSTATIC), NAMED(WM_CTLCOLORBTN), NAMED(WM_MOUSEMOVE),
    NAMED(WM_LBUTTONDOWN), NAMED(WM_LBUTTONUP), NAMED(WM_LBUTTONDBLCLK), NAMED(WM_RBUTTONDOWN),
    NAMED(WM_RBUTTONUP), NAMED(WM_RBUTTONDBLCLK), NAMED(WM_PARENTNOTIFY), NAMED(WM_ENTERMENULOOP),
    NAMED(WM_EXITMENULOOP), NAMED(WM_SIZING), NAMED(WM_CAPTURECHANGED), NAMED(WM_MOVING),
    NAMED(WM_ENTERSIZEMOVE), NAMED(WM_EXITSIZEMOVE), NAMED(WM_PRINT), NAMED(WM_PRINTCLIENT),
    NAMED(STM_SETICON), NAMED(STM_GETICON), NAMED(STM_SETIMAGE), NAMED(STM_GETIMAGE), NAMED(BM_CLICK),
    NAMED(MSG_CONTROL_EVENT), NAMED(MSG_NOTIFY_ICON), NAMED(MSG_NOTIFY_ICON_REPOST),
};
const Name EVENT_NAMES[] = {
    NAMED(EVENT_MOVE), NAMED(EVENT_SIZE), NAMED(EVENT_CLOSE), NAMED(EVENT_CONTROL),
    NAMED(EVENT_MENU), NAMED(EVENT_NOTIFY_ICON), NAMED(EVENT_ACTIVATE),
};
#undef NAMED

const char* Find(const Name* names, size_t count, UINT number)
{
    for (size_t i = 0; i < count; ++i)
        if (names[i].number == number) return names[i].name;
    return nullptr;
}

const char* KindName(unsigned kind)
{
    // The first bit found in this order names the row: SENT | POSTED prints as sent.
    if (kind & SENT) return " sent";
    if (kind & POSTED) return " posted";
    if (kind & PENDING) return " pending";
    return "";
}

std::string Hex(uintptr_t value)
{
    // Room for 0x, the eight digits of a 32-bit long and the terminator: 11 characters at most.
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

std::string DescribeExpected(const MessageRow& row)
{
    std::string text = (row.flags & PENDING) ? std::string("(no message)") : MessageName(row.message);
    text += KindName(row.flags & ROW_KINDS);
    if (row.flags & WPARAM_CHECKED) text += " wParam " + Hex(row.wParam);
    if (row.flags & LPARAM_CHECKED) text += " lParam " + Hex(static_cast<uintptr_t>(row.lParam));
    if (row.flags & EVENT_CHECKED) text += " -> " + EventName(row.event);
    if (row.flags & ROW_OPTIONAL) text += " (optional)";
    if (row.flags & ROW_REPEATED) text += " (repeated)";
    return text;
}

std::string DescribeRecorded(const RecordedMessage& row)
{
    std::string text = row.kind == PENDING ? std::string("(no message)") : MessageName(row.message);
    text += KindName(row.kind);
    if (row.kind != PENDING) {
        text += " to " + Hex(reinterpret_cast<uintptr_t>(row.window)) + " wParam " + Hex(row.wParam) + " lParam " +
                Hex(static_cast<uintptr_t>(row.lParam));
    }
    // A sent message does not come from the event wait, so it has no event to show. Rows of kind 0
    // do show theirs.
    if (row.kind != SENT) text += " -> " + EventName(row.event);
    return text;
}

// An expected PENDING row ignores the message number and asks only that the recorded row be
// pending too; any other row needs equal numbers. Parameters and event count only when their flag
// is set. A row recorded with kind 0 fails against an expected row that names a kind, since the
// masks share no bit.
bool Matches(const MessageRow& expected, const RecordedMessage& row)
{
    if (expected.flags & PENDING) {
        if (row.kind != PENDING) return false;
    } else if (expected.message != row.message) {
        return false;
    }
    const unsigned kinds = expected.flags & ROW_KINDS;
    return (!kinds || (kinds & row.kind)) && (!(expected.flags & WPARAM_CHECKED) || expected.wParam == row.wParam) &&
           (!(expected.flags & LPARAM_CHECKED) || expected.lParam == row.lParam) &&
           (!(expected.flags & EVENT_CHECKED) || expected.event == row.event);
}

}  // namespace

std::string MessageName(UINT message)
{
    if (const char* name = Find(MESSAGE_NAMES, std::size(MESSAGE_NAMES), message)) return name;
    char text[24];
    std::snprintf(text, sizeof text, "message %u", message);
    return text;
}

std::string EventName(int32_t event)
{
    // Without this, 0 would fall through to the message table and print as WM_NULL.
    if (event == 0) return "0";
    if (const char* name = Find(EVENT_NAMES, std::size(EVENT_NAMES), static_cast<UINT>(event))) return name;
    // The event wait returns the number of a message that raised no event.
    return MessageName(static_cast<UINT>(event));
}

void MessageLog::Record(const RecordedMessage& row)
{
    // The filter works as rows arrive, so rows stored before KeepOnly was called remain.
    if (!filter_.empty() && std::find(filter_.begin(), filter_.end(), row.message) == filter_.end()) return;
    rows_.push_back(row);
}

MessageLog MessageLog::For(HWND window, std::vector<UINT> keep) const
{
    MessageLog log;
    log.KeepOnly(std::move(keep));
    for (const RecordedMessage& row : rows_)
        if (row.window == window) log.Record(row);
    return log;
}

std::vector<HWND> MessageLog::WindowsOf(UINT message, const WPARAM* wParam) const
{
    std::vector<HWND> windows;
    for (const RecordedMessage& row : rows_)
        if (row.message == message && (!wParam || row.wParam == *wParam)) windows.push_back(row.window);
    // A window appears once for each matching row, so it can be listed several times.
    return windows;
}

std::string MessageLog::Describe() const
{
    std::string text;
    for (size_t i = 0; i < rows_.size(); ++i) text += "\n    " + std::to_string(i) + " " + DescribeRecorded(rows_[i]);
    return text.empty() ? "\n    (nothing)" : text;
}

// Walks both lists once, with i on the expected and j on the recorded rows, and never goes back.
// Expected move, optional size, repeated paint against recorded move, paint, paint: move takes one
// row, size is skipped, paint takes both, and the result is empty. An optional row takes a match
// at once, even if a later required row then finds none.
std::string MessageLog::Compare(const MessageSequence& expected) const
{
    std::string difference;
    size_t i = 0;
    size_t j = 0;
    while (i < expected.size() && difference.empty()) {
        const MessageRow& row = expected[i];
        if (j < rows_.size() && Matches(row, rows_[j])) {
            ++j;
            // Takes every further match, so an equal expected row right after a repeated one would
            // find nothing left.
            if (row.flags & ROW_REPEATED)
                while (j < rows_.size() && Matches(row, rows_[j])) ++j;
            ++i;
        } else if (row.flags & ROW_OPTIONAL) {
            ++i;
        } else if (j < rows_.size()) {
            difference = "expected row " + std::to_string(i) + " " + DescribeExpected(row) + ", recorded row " +
                         std::to_string(j) + " is " + DescribeRecorded(rows_[j]);
        } else {
            difference = "expected row " + std::to_string(i) + " " + DescribeExpected(row) + " is missing";
        }
    }
    // All expected rows are used up here; whatever is still recorded is surplus.
    if (difference.empty() && j < rows_.size())
        difference = "recorded row " + std::to_string(j) + " " + DescribeRecorded(rows_[j]) + " is not expected";
    if (difference.empty()) return "";
    std::string text = difference + "\n  expected:";
    for (size_t k = 0; k < expected.size(); ++k) text += "\n    " + std::to_string(k) + " " + DescribeExpected(expected[k]);
    if (expected.empty()) text += "\n    (nothing)";
    return text + "\n  recorded:" + Describe();
}

// Hook procedures get no user pointer, so the recorder is found through this. A second recorder
// would replace the first, and the end of either clears it.
MessageRecorder* MessageRecorder::active_;

MessageRecorder::MessageRecorder(HWND window, unsigned kinds) : window_(window), kinds_(kinds)
{
    active_ = this;
    // The thread id limits the hook to this thread, so no DLL module is needed.
    sentHook_ = (kinds & SENT) ? SetWindowsHookExA(WH_CALLWNDPROC, Sent, nullptr, GetCurrentThreadId()) : nullptr;
    postedHook_ = (kinds & POSTED) ? SetWindowsHookExA(WH_GETMESSAGE, Posted, nullptr, GetCurrentThreadId()) : nullptr;
}

MessageRecorder::~MessageRecorder()
{
    if (sentHook_) UnhookWindowsHookEx(sentHook_);
    if (postedHook_) UnhookWindowsHookEx(postedHook_);
    active_ = nullptr;
}

void MessageRecorder::Take(const RecordedMessage& row)
{
    if ((window_ && row.window != window_) || !(row.kind & kinds_)) return;
    log.Record(row);
    // The lParam points to a rectangle that is valid only during the send, so it is copied now.
    // This happens even when the log's own filter drops the row.
    if (row.message == WM_SIZING && row.kind == SENT)
        sizingRects.push_back(*reinterpret_cast<const RECT*>(row.lParam));
}

LRESULT CALLBACK MessageRecorder::Sent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && active_) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        active_->Take({sent->hwnd, sent->message, sent->wParam, sent->lParam, SENT});
    }
    // Other hooks of the chain must still see the message; the first argument is ignored by the
    // system.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MessageRecorder::Posted(int code, WPARAM wParam, LPARAM lParam)
{
    // A look at the queue that leaves the message there is no taking.
    if (code == HC_ACTION && wParam == PM_REMOVE && active_) {
        const auto* posted = reinterpret_cast<const MSG*>(lParam);
        active_->Take({posted->hwnd, posted->message, posted->wParam, posted->lParam, POSTED});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

CreationRecorder* CreationRecorder::active_;

CreationRecorder::CreationRecorder()
{
    active_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

CreationRecorder::~CreationRecorder()
{
    if (hook_) UnhookWindowsHookEx(hook_);
    active_ = nullptr;
}

// The pointer leads into `creations` and goes stale when another creation is recorded. If the
// system reused a handle, the earliest creation is returned.
const Creation* CreationRecorder::Of(HWND window) const
{
    for (const Creation& c : creations)
        if (c.window == window) return &c;
    return nullptr;
}

LRESULT CALLBACK CreationRecorder::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (active_ && code == HCBT_CREATEWND) {
        // The structure lives only for this call, so its strings are copied. A class given by atom
        // has a zero high word and must not be read as text. Position and size become edges: x 10,
        // y 20, cx 100, cy 50 give 10, 20, 110, 70.
        const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        active_->creations.push_back({reinterpret_cast<HWND>(wParam), static_cast<DWORD>(cs->style), cs->dwExStyle,
                                      HIWORD(reinterpret_cast<uintptr_t>(cs->lpszClass)) ? cs->lpszClass : "(atom)",
                                      cs->lpszName ? cs->lpszName : "", cs->hwndParent,
                                      reinterpret_cast<intptr_t>(cs->hMenu),
                                      RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy}});
    } else if (active_ && code == HCBT_DESTROYWND) {
        active_->destructions.push_back(reinterpret_cast<HWND>(wParam));
    }
    // A nonzero result would forbid the creation or destruction, so the answer is left to the next
    // hook.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
