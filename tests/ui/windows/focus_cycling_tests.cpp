// Focus cycling through real Tab and Shift+Tab presses: the tab-stop rule
// (enabled, visible, WS_TABSTOP, descendants in enumeration order) and
// every situation of the behaviour table.
#include <string>
#include <vector>

#include "tests/support/input.h"
#include "tests/support/runtime_fixture.h"
#include "tests/ui/windows/event_pump.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// How a control of a case is made.
enum ControlKind {
    STOP,         // enabled, visible, WS_TABSTOP
    PLAIN,        // no WS_TABSTOP
    DISABLED,     // WS_TABSTOP but disabled
    HIDDEN,       // WS_TABSTOP but not visible
    NESTED_STOP,  // a tab stop inside a (non-stop) group box: a grandchild
};

// Negative, so neither value can be taken for an index into the controls. Target turns both into
// handles.
constexpr int FOCUS_WINDOW = -1;  // the window itself has the focus
constexpr int FOCUS_NONE = -2;    // nothing has the focus

struct FocusCase {
    const char* what;
    std::vector<ControlKind> controls;
    int focus;  // index of the control that has the focus first, or FOCUS_WINDOW / FOCUS_NONE
    bool shift;
    // Read like focus: an index, or FOCUS_WINDOW when the focus stays on the window.
    int expected;
};

// Indices count all controls of a case, skipped ones too: in {STOP, DISABLED, HIDDEN, STOP} Tab
// goes from 0 to 3. From a control that is no tab stop the directions differ: with {STOP, PLAIN,
// STOP} and 1 focused, Tab expects 1, so the focus stays, while Shift+Tab expects 2, the last
// stop.
const FocusCase FOCUS_CASES[] = {
    {"third of three, Tab", {STOP, STOP, STOP}, 2, false, 0},
    {"third of three, Shift+Tab", {STOP, STOP, STOP}, 2, true, 1},
    {"first of three, Tab", {STOP, STOP, STOP}, 0, false, 1},
    {"first of three, Shift+Tab", {STOP, STOP, STOP}, 0, true, 2},
    {"middle, Tab", {STOP, STOP, STOP}, 1, false, 2},
    {"middle, Shift+Tab", {STOP, STOP, STOP}, 1, true, 0},
    {"only stop, Tab", {PLAIN, STOP, PLAIN}, 1, false, 1},
    {"only stop, Shift+Tab", {PLAIN, STOP, PLAIN}, 1, true, 1},
    {"window itself, Tab", {STOP, STOP, STOP}, FOCUS_WINDOW, false, 0},
    {"window itself, Shift+Tab", {STOP, STOP, STOP}, FOCUS_WINDOW, true, 2},
    {"nothing focused, Tab", {STOP, STOP, STOP}, FOCUS_NONE, false, 0},
    {"nothing focused, Shift+Tab", {STOP, STOP, STOP}, FOCUS_NONE, true, 2},
    {"disabled and hidden skipped, Tab", {STOP, DISABLED, HIDDEN, STOP}, 0, false, 3},
    {"disabled and hidden skipped, Shift+Tab", {STOP, DISABLED, HIDDEN, STOP}, 3, true, 0},
    {"wrap past disabled and hidden, Tab", {DISABLED, STOP, STOP, HIDDEN}, 2, false, 1},
    {"wrap past disabled and hidden, Shift+Tab", {DISABLED, STOP, STOP, HIDDEN}, 1, true, 2},
    {"on a control without WS_TABSTOP, Tab", {STOP, PLAIN, STOP}, 1, false, 1},
    {"on a control without WS_TABSTOP, Shift+Tab", {STOP, PLAIN, STOP}, 1, true, 2},
    {"no tab stops, Tab", {PLAIN, DISABLED, HIDDEN}, 0, false, 0},
    {"no tab stops, Shift+Tab", {PLAIN, DISABLED, HIDDEN}, 0, true, 0},
    {"no tab stops, window itself, Tab", {PLAIN, PLAIN}, FOCUS_WINDOW, false, FOCUS_WINDOW},
    {"no tab stops, window itself, Shift+Tab", {PLAIN, PLAIN}, FOCUS_WINDOW, true, FOCUS_WINDOW},
    {"a grandchild counts, Tab", {STOP, NESTED_STOP, STOP}, 0, false, 1},
    {"a grandchild counts, Shift+Tab", {STOP, NESTED_STOP, STOP}, 2, true, 1},
};

class FocusCyclingTest : public RuntimeFixture {
protected:
    // A fresh window 0 (the old one closes) holding the case's controls.
    void Build(const std::vector<ControlKind>& kinds)
    {
        // Each control takes a row of 40, so three of them give a height of 180 and the last, at y
        // 90 and 25 high, still fits.
        window_ = reinterpret_cast<HWND>(CreateTopLevelWindow(0, 200, 150, 300, 60 + 40 * kinds.size(), 0xCC0000, "Fokus"));
        ASSERT_NE(window_, nullptr);
        // The old handles belong to the window just replaced and must not be reached through an
        // index again.
        controls_.clear();
        int y = 10;
        for (ControlKind kind : kinds) {
            DWORD style = BS_PUSHBUTTON;
            // The kinds differ only in these style bits. A disabled or hidden control keeps
            // WS_TABSTOP, so a search that looked at that bit alone would stop on it.
            if (kind != PLAIN) style |= WS_TABSTOP;
            if (kind != HIDDEN) style |= WS_VISIBLE;
            if (kind == DISABLED) style |= WS_DISABLED;
            // The size before the control is added gives ids 100, 101 and so on, in the order of
            // the case.
            const int id = 100 + static_cast<int>(controls_.size());
            HWND control;
            if (kind == NESTED_STOP) {
                // The group box gets no WS_TABSTOP and is not kept in controls_, so focus landing
                // on it would be named "another window".
                HWND group = CreateChild(window_, "BUTTON", 90, WS_VISIBLE | BS_GROUPBOX, 10, y - 5, 200, 38);
                control = CreateChild(group, "BUTTON", id, style, 10, 10, 100, 22, "innen");
            } else {
                control = CreateChild(window_, "BUTTON", id, style, 20, y, 100, 25, "Knopf");
            }
            ASSERT_NE(control, nullptr);
            controls_.push_back(control);
            y += 40;
        }
        // A failed assertion leaves only Build, so the test running the table asks HasFatalFailure
        // afterwards.
        ASSERT_TRUE(BringToForeground(window_));
    }

    HWND Target(int index) const
    {
        if (index == FOCUS_WINDOW) return window_;
        if (index == FOCUS_NONE) return nullptr;
        return controls_[index];
    }

    // Used on both sides of a comparison, so a failure reads "control 2" or "nothing" instead of
    // showing raw handles.
    std::string Name(HWND window) const
    {
        if (window == window_) return "the window";
        if (!window) return "nothing";
        for (size_t i = 0; i < controls_.size(); ++i)
            if (controls_[i] == window) return "control " + std::to_string(i);
        return "another window";
    }

    HWND window_ = nullptr;
    std::vector<HWND> controls_;
    EventPump pump_;
};

TEST_F(FocusCyclingTest, TabAndShiftTabFollowTheBehaviourTable)
{
    for (const FocusCase& c : FOCUS_CASES) {
        SCOPED_TRACE(c.what);
        Build(c.controls);
        if (HasFatalFailure()) return;
        SetFocus(Target(c.focus));
        // A start that did not take hold would make the result of the key press meaningless, so it
        // is checked first.
        ASSERT_EQ(GetFocus(), Target(c.focus)) << Name(GetFocus());
        // Building the window and setting the focus raise messages of their own. They are pumped
        // and forgotten, so the rows hold only the key press.
        pump_.Drain();
        pump_.Clear();

        PressKey(VK_TAB, c.shift);
        ASSERT_TRUE(pump_.UntilPumped(WM_KEYUP, c.shift ? VK_SHIFT : VK_TAB)) << pump_.Describe();
        // The focus is read once the last key is up, when the key-down message that moves it has
        // already been handled.
        EXPECT_EQ(Name(GetFocus()), Name(Target(c.expected)));
        EXPECT_FALSE(pump_.Returned(EVENT_MENU)) << pump_.Describe();
    }
}

TEST_F(FocusCyclingTest, FocusMessagesGoToTheTwoControlsInvolved)
{
    Build({STOP, STOP});
    SetFocus(controls_[0]);
    pump_.Drain();
    // Created after the first SetFocus, so the log holds only the change made by Tab.
    MessageRecorder recorder(nullptr, SENT);
    recorder.log.KeepOnly({WM_KILLFOCUS, WM_SETFOCUS});
    PressKey(VK_TAB);
    ASSERT_TRUE(pump_.UntilPumped(WM_KEYUP, VK_TAB)) << pump_.Describe();
    // Each message names the other side: WM_KILLFOCUS carries the window that gets the focus,
    // WM_SETFOCUS the one that lost it.
    const MessageSequence focusMoves = {
        {WM_KILLFOCUS, SENT | WPARAM_CHECKED, reinterpret_cast<WPARAM>(controls_[1])},
        {WM_SETFOCUS, SENT | WPARAM_CHECKED, reinterpret_cast<WPARAM>(controls_[0])},
    };
    // The whole log is compared first, which fixes the order and rules out further focus messages.
    // The two checks below then show which control received which message.
    EXPECT_EQ(recorder.log.Compare(focusMoves), "");
    EXPECT_EQ(recorder.log.For(controls_[0]).Compare({focusMoves[0]}), "") << "the first control loses it";
    EXPECT_EQ(recorder.log.For(controls_[1]).Compare({focusMoves[1]}), "") << "the second one gains it";
}

}  // namespace
