// Message boxes as a user meets them. A watcher thread waits for each
// "#32770" box of a thread (or of a process), records it and presses its
// button, as a user would. In this process every MessageBoxA call is seen
// where it is made (through the program's import of it), so the record holds
// what the box was asked for: owner, caption, text bytes and flags. A box of
// another process gives what can be read from outside: caption, text, owner.
//
// A box that no watcher expects fails the running test at once, with its
// caption and text, and is never shown (the guard is set up by the tests'
// main).
//
//     BoxWatcher boxes;                          // boxes of this thread
//     LoadIconResource(7, "", 1);                // blocks while the box is up
//     const auto& seen = boxes.Stop();
//     ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
//     EXPECT_EQ(seen[0].flags, MB_ICONERROR) << boxes.Describe();
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/window_facts.h"

// The text of a box is its static control with this id.
constexpr int BOX_TEXT_CONTROL_ID = 0xFFFF;

// The icon the flags of a box ask for.
enum class BoxIcon { None, Error, Warning, Information, Question, Unknown };
BoxIcon IconOfFlags(UINT flags);
const char* BoxIconName(BoxIcon icon);

// How the button is pressed: BM_CLICK sent to it, or a real click (the
// pointer moved onto the button, SendInput); the latter needs the desktop
// lock of an INPUT test.
enum class BoxPress { ButtonMessage, RealInput };

struct BoxRecord {
    HWND box = nullptr;
    DWORD threadId = 0;
    bool called = false;            // the MessageBoxA call was seen (a box of this process)
    HWND owner = nullptr;           // the owner passed; for another process's box its GW_OWNER
    std::string caption;            // Windows-1252 bytes
    std::string text;               // the text passed; for another process's box the one shown
    std::string shownText;          // the bytes of the text control while the box was up
    std::wstring wideCaption;       // caption and text as the box showed them, in UTF-16
    std::wstring wideText;
    UINT flags = 0;                 // the flags passed; 0 for another process's box
    BoxIcon icon = BoxIcon::Unknown;  // of the flags; Unknown for another process's box
    std::vector<bool> enabled;      // per watched window, while the box was up
    bool dismissed = false;         // gone within the bound after the press
};

struct BoxWatchOptions {
    DWORD threadId = 0;   // boxes of this thread; 0 means every thread of processId
    DWORD processId = 0;  // 0 means this process
    std::vector<HWND> watchedWindows;
    BoxPress press = BoxPress::ButtonMessage;
    int button = IDOK;     // the button pressed
    DWORD boundMs = 5000;  // for each step: the box getting ready, the box going
    // Runs on the watcher thread while the box is up, before it is pressed.
    std::function<void(const BoxRecord&)> onBox;
};

class BoxWatcher {
public:
    // Watches the boxes of the calling thread.
    BoxWatcher();
    explicit BoxWatcher(BoxWatchOptions options);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // True once `count` boxes were seen and pressed, within `timeoutMs`.
    // Keeps the calling thread's messages flowing while it waits.
    bool WaitForBoxes(size_t count, DWORD timeoutMs = 5000);
    size_t Count() const;
    std::vector<BoxRecord> Boxes() const;
    // Ends the watch; a box that is still up is recorded and pressed first.
    const std::vector<BoxRecord>& Stop();
    // Every box seen so far, one line each, for failure messages.
    std::string Describe() const;

    // Whether a running watcher covers boxes of this thread of this process.
    static bool Covers(DWORD threadId);

private:
    void Run();
    void Sweep();
    void Handle(HWND box);
    BoxRecord Read(HWND box) const;

    BoxWatchOptions options_;
    mutable std::mutex mutex_;
    std::vector<BoxRecord> boxes_;
    HANDLE stopEvent_ = nullptr;
    std::thread thread_;
    bool stopped_ = false;
};

// Sets up the guard against boxes no watcher expects, for the program's life.
void GuardAgainstUnexpectedBoxes();

// The "#32770" windows of a thread, or with threadId 0 of a process.
std::vector<HWND> FindBoxes(DWORD threadId, DWORD processId = 0);
// How many boxes of the thread are visible.
size_t VisibleBoxCount(DWORD threadId);
// A visible box of the process, or null; and a bounded wait for one.
HWND FindMessageBox(DWORD processId);
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs);
HWND BoxTextControl(HWND box);
// The text a box shows.
std::string MessageBoxText(HWND box);
HWND BoxButton(HWND box, int id = IDOK);
