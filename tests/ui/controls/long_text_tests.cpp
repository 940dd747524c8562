// Text, frame and button controls created with texts of every length get
// their whole text, also over a control that held the id before.
#include <windows.h>

#include <string>

#include "tests/support/runtime_fixture.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"

using namespace vantrel;

namespace {

constexpr char PARENT_CLASS[] = "VantrelLongTextParent";
constexpr ObjectId CONTROL_ID = 12;

using CreateWithText = intptr_t (*)(ObjectId id, const char* text);

intptr_t MakeText(ObjectId id, const char* text)
{
    return CreateTextControl(id, 5, 5, 200, 40, text, 0);
}

intptr_t MakeFrame(ObjectId id, const char* text)
{
    return CreateFrameControl(id, 5, 5, 200, 40, text);
}

intptr_t MakeButton(ObjectId id, const char* text)
{
    return CreateButtonControl(id, 5, 5, 200, 40, text, 0);
}

// The buffer is one longer than GetWindowTextLengthA reports, for the terminating null.
// GetWindowTextA returns the count without that null, so a text of 5 characters is read into 6
// bytes and resized back to 5.
std::string WholeText(HWND window)
{
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

// A text that shows where a cut or a wrap happened.
std::string Numbered(size_t length)
{
    std::string text(length, ' ');
    // Each letter fills 1000 characters and the alphabet repeats after 26000. Index 65536 gives 65
    // % 26 = 13, the letter n, while index 0 gives a, so a text that starts again at 65536 differs
    // from the right one.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (i / 1000) % 26);
    return text;
}

}  // namespace

class LongTextTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = PARENT_CLASS;
        RegisterClassA(&windowClass);
        parent_ = CreateWindowExA(0, PARENT_CLASS, "Eltern", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        // The Make helpers pass no parent, so it has to be set here before a test creates a
        // control.
        SetControlParent(parent_);
    }
    void TearDown() override
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        DestroyWindow(parent_);
        UnregisterClassA(PARENT_CLASS, GetModuleHandleA(nullptr));
        RuntimeFixture::TearDown();
    }
    HWND parent_ = nullptr;
};

TEST_F(LongTextTest, EveryControlIsCreatedWithItsWholeTextOfAnyLength)
{
    ASSERT_NE(parent_, nullptr);
    const struct {
        const char* name;
        CreateWithText create;
    } kinds[] = {{"text", MakeText}, {"frame", MakeFrame}, {"button", MakeButton}};
    // Around the lengths at which a 16-bit length turns negative and wraps.
    const size_t lengths[] = {0, 1, 32766, 32767, 65535, 65536, 200000};

    for (const auto& kind : kinds) {
        for (size_t length : lengths) {
            const std::string text = Numbered(length);
            // The id is held by a control already: the new one replaces it.
            ASSERT_NE(kind.create(CONTROL_ID, "vorher"), 0) << kind.name;
            const intptr_t created = kind.create(CONTROL_ID, text.c_str());
            if (!created) {
                ADD_FAILURE() << kind.name << " with " << length << " characters was not created";
                // Without a window there is nothing to read, but the failure is not fatal and the
                // remaining lengths and kinds still run.
                continue;
            }
            HWND window = reinterpret_cast<HWND>(created);
            // The record has to name the new window, not the one created with "vorher" just before
            // under the same id.
            EXPECT_EQ(ControlTable.records[CONTROL_ID].window, window) << kind.name << ", " << length;
            const std::string shown = WholeText(window);
            EXPECT_EQ(shown.size(), length) << kind.name << " created with " << length << " characters";
            // Compared as a bool, so a mismatch does not print two texts of up to 200000
            // characters.
            EXPECT_TRUE(shown == text) << kind.name << " created with " << length
                                       << " characters holds another text";
        }
    }
}
