// Watching real message boxes from a second thread: each "#32770" box of a
// thread (or of a process) is waited for, recorded and dismissed with its
// OK button, as a user would. A test never hangs on a box it did not expect:
// the watcher presses every box it sees, and the test checks the count.
//
//     BoxWatcher boxes;                          // boxes of this thread
//     LoadIconResource(7, "", 1);                // blocks while the box is up
//     const auto& seen = boxes.Stop();
//     ASSERT_EQ(seen.size(), 1u) << boxes.Describe();
//     EXPECT_EQ(seen[0].caption, "Info");
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The icon a box shows, told by comparing it with the system's icons.
enum class BoxIcon { None, Error, Warning, Information, Question, Unknown };
const char* BoxIconName(BoxIcon icon);

// How OK is pressed: BM_CLICK sent to the button, or a real click (the
// pointer moved onto the button, SendInput); the latter needs the desktop
// lock of an INPUT test.
enum class BoxPress { ButtonMessage, RealInput };

struct BoxRecord {
    HWND box = nullptr;
    DWORD threadId = 0;
    HWND owner = nullptr;           // GetWindow(box, GW_OWNER)
    std::string caption;            // Windows-1252 bytes
    std::string text;               // bytes of the text control (id 0xFFFF)
    BoxIcon icon = BoxIcon::None;
    std::vector<bool> enabled;      // per watched window, while the box was up
    bool dismissed = false;         // gone within the bound after the press
};

struct BoxWatchOptions {
    DWORD threadId = 0;   // boxes of this thread; 0 means every thread of processId
    DWORD processId = 0;  // 0 means this process
    std::vector<HWND> watchedWindows;
    BoxPress press = BoxPress::ButtonMessage;
    DWORD boundMs = 5000;  // for each step: the box getting ready, the box going
    // Runs on the watcher thread while the box is up, before OK is pressed.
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

private:
    void Run();
    void Sweep();
    void Handle(HWND box);

    BoxWatchOptions options_;
    mutable std::mutex mutex_;
    std::vector<BoxRecord> boxes_;
    std::vector<HWND> handled_;
    HANDLE stopEvent_ = nullptr;
    std::thread thread_;
    bool stopped_ = false;
};

// The text control and OK button of a box, found the way a user sees them.
HWND BoxTextControl(HWND box);
HWND BoxOkButton(HWND box);
// Writes bytes with non-printable ones as \r, \n or \xNN, for messages.
std::string PrintableBytes(const std::string& bytes);
