// Seeded bad input for the five loaders of the library. Each call gets a
// number, a name, a file, a maximum length and a report flag drawn from
// the edges of their domains and from random values; the caller around it
// holds texts (in a string variable and in the work area below the
// cursor) and modules (slot 0 and a dynamic one), sometimes puts its
// arguments at the work cursor, fills slot 1 or leaves little room in the
// work area. After every call:
// - no crash (a crash prints the call and ends the test program);
// - slot 1 is empty and the caller's modules are still there, mapped;
// - the work cursor is back where the call found it (for the string
//   loader: once the caller has kept the text);
// - HeapValidate holds for both private heaps;
// - every text the caller held, and its arguments, are unchanged;
// - the result is defined: 0 or a live object of the loader's kind, the
//   known text cut to the maximum length, 0 or the empty text where no
//   module or no identifier exists;
// - a box was shown exactly when the report flag was set and the call
//   failed, with the caption and text of that failure.
#pragma once

#include <stdint.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "vantrel/reslib.h"
#include "tests/support/box_watcher.h"
#include "tests/support/library_loaders.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

// The longest text a box can show: MessageBoxA makes a counted system
// string of it.
constexpr size_t BOX_TEXT_LIMIT = 32766;

enum class FileKind {
    OwnNull,       // a null file name: the program's own module
    OwnEmpty,      // the empty text, or the short form
    Missing,
    Directory,
    EmptyFile,
    NotPe,         // a text file
    CutDosHeader,  // the fixture DLL cut after 64 bytes
    CutHeaders,    // ... after its headers
    CutHalf,       // ... in the middle
    FixtureA,      // resource DLLs the build makes
    FixtureB,
    CodeFixture,   // a DLL whose DllMain would leave a mark
    ProgramFile,   // the test program's own file, by its name
    System32,      // a 32-bit system DLL of the prefix
    System64,      // a 64-bit PE: a system DLL of the prefix's system32
    LongName,      // a name longer than MAX_PATH
    HugeName,      // 100,000 characters
    RandomName,    // random bytes in the fixtures' folder
    Count
};

struct BadCall {
    LoadedKind loader = LoadedKind::Menu;
    bool shortForm = false;
    int32_t number = 0;
    bool nullName = false;
    std::string name;
    bool nameAtCursor = false;  // the name lies in the work area, at the cursor
    FileKind file = FileKind::OwnNull;
    std::string fileName;
    bool fileAtCursor = false;
    int32_t maximumLength = 0;  // the string loader's
    int32_t reportFlag = 0;
    bool callerFillsSlot1 = false;
    int32_t cursorOffset = 0;  // of the call's work cursor from the area's start
};

// Figures of one run, for the report.
struct BadInputFigures {
    int64_t calls = 0;
    int64_t perLoader[5] = {};
    int64_t perFile[static_cast<int>(FileKind::Count)] = {};
    int64_t nullNames = 0;
    int64_t emptyNames = 0;
    int64_t longNames = 0;  // over 2,000 characters
    int64_t longestName = 0;
    int64_t negativeMaximum = 0;
    int64_t hugeMaximum = 0;  // beyond the work area
    int64_t reporting = 0;
    int64_t boxes = 0;
    int64_t argumentsAtCursor = 0;
    int64_t slot1Filled = 0;
    int64_t littleRoom = 0;  // under 256 characters left in the work area
    int64_t loaded = 0;      // calls that gave a handle or a non-empty text
};

enum class Reporting { Never, Sometimes };

class BadInputTest : public RuntimeFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // `count` seeded calls; stops at the first call that breaks a rule.
    void RunCalls(int64_t count, Reporting reporting, const char* figuresName);

private:
    BadCall MakeCall(std::mt19937& random, Reporting reporting) const;
    // "" when every rule held, else what broke.
    std::string RunCall(const BadCall& call);

    std::string files_[static_cast<int>(FileKind::Count)];
    char* base_ = nullptr;          // the cursor behind the caller's first held text
    StringVariable held_ = nullptr;  // the caller's string variable
    std::string heldText_;
    HMODULE slot0_ = nullptr;       // the caller's modules
    intptr_t dynamicId_ = 0;
    HMODULE dynamicModule_ = nullptr;
    std::optional<BoxWatcher> boxes_;
    BadInputFigures figures_;
};
