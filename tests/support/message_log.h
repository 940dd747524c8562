// Recording what windows receive and comparing it with a sequence of
// expected rows, in the manner of the platform's own conformance tests:
//
//     static const MessageSequence CLICK = {
//         {WM_LBUTTONDOWN, POSTED | EVENT_CHECKED, 0, 0, WM_LBUTTONDOWN},
//         {WM_LBUTTONUP, POSTED | EVENT_CHECKED, 0, 0, EVENT_CONTROL},
//     };
//     EXPECT_EQ(log.Compare(CLICK), "");
//
// A mismatch prints the whole expected and recorded sequence with message
// and event names.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

// How a row came, and what of an expected row is compared besides the
// message number.
enum MessageRowFlags : unsigned {
    SENT = 0x01,     // reached a window procedure by a send (or a direct call)
    POSTED = 0x02,   // taken from the queue
    PENDING = 0x04,  // an event the event wait delivered without a message
    WPARAM_CHECKED = 0x10,
    LPARAM_CHECKED = 0x20,
    PARAMS_CHECKED = WPARAM_CHECKED | LPARAM_CHECKED,
    EVENT_CHECKED = 0x40,  // what the event wait returned for it
    ROW_OPTIONAL = 0x100,  // may be missing
    ROW_REPEATED = 0x200,  // one or more such rows in a row (none with ROW_OPTIONAL)
};
constexpr unsigned ROW_KINDS = SENT | POSTED | PENDING;

// An expected row; a row without a kind (SENT, POSTED, PENDING) matches any.
struct MessageRow {
    UINT message;
    unsigned flags = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int32_t event = 0;
};
using MessageSequence = std::vector<MessageRow>;

struct RecordedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned kind = 0;     // SENT, POSTED, PENDING, or 0: seen by a window procedure
    int32_t event = 0;     // for rows of the event wait
};

class MessageLog {
public:
    void Record(const RecordedMessage& row);
    void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { Record({window, message, wParam, lParam}); }
    void Clear() { rows_.clear(); }
    const std::vector<RecordedMessage>& Rows() const { return rows_; }

    // Only these messages are kept from now on; an empty filter keeps everything.
    void KeepOnly(std::vector<UINT> messages) { filter_ = std::move(messages); }
    // The rows of one window, only those listed in `keep` (all when empty).
    MessageLog For(HWND window, std::vector<UINT> keep = {}) const;
    // The windows that received `message` (with this wParam when given), in order.
    std::vector<HWND> WindowsOf(UINT message, const WPARAM* wParam = nullptr) const;

    // "" when the log is the expected sequence, else the first difference
    // and both sequences.
    std::string Compare(const MessageSequence& expected) const;
    // The rows, one a line, for failure messages.
    std::string Describe() const;

private:
    std::vector<RecordedMessage> rows_;
    std::vector<UINT> filter_;
};

std::string MessageName(UINT message);
std::string EventName(int32_t event);

// The messages a thread's windows receive while it lives: sent ones
// (WH_CALLWNDPROC) and posted ones as they are taken from the queue
// (WH_GETMESSAGE); with a window given, only that window's; with `kinds`
// SENT or POSTED, only those. One at a time.
class MessageRecorder {
public:
    explicit MessageRecorder(HWND window = nullptr, unsigned kinds = SENT | POSTED);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    MessageLog log;
    // The rectangle each WM_SIZING offered, in order (read before the
    // window procedure sees it).
    std::vector<RECT> sizingRects;

private:
    static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK Posted(int code, WPARAM wParam, LPARAM lParam);
    void Take(const RecordedMessage& row);
    HWND window_;
    unsigned kinds_;
    HHOOK sentHook_;
    HHOOK postedHook_;
    static MessageRecorder* active_;
};

// What CreateWindowExA was asked for, read from the CREATESTRUCT before the
// system adds bits of its own (WS_CLIPSIBLINGS on top-level windows).
struct Creation {
    HWND window;
    DWORD style;
    DWORD extendedStyle;
    std::string className;  // "(atom)" for a class given by atom
    std::string title;
    HWND parent;
    intptr_t menu;  // a child's id
    RECT outer;     // x, y, x + cx, y + cy as passed
};

// The windows this thread creates and destroys while it lives (WH_CBT).
// One at a time.
class CreationRecorder {
public:
    CreationRecorder();
    ~CreationRecorder();
    CreationRecorder(const CreationRecorder&) = delete;
    CreationRecorder& operator=(const CreationRecorder&) = delete;

    // The creation of `window`, or null.
    const Creation* Of(HWND window) const;

    std::vector<Creation> creations;
    std::vector<HWND> destructions;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    static CreationRecorder* active_;
};
