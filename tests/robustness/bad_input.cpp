#include "tests/robustness/bad_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "reslib/loader_reports.h"
#include "runtime/module_table.h"
#include "tests/reslib/reslib_fixtures.h"
#include "tests/robustness/run_counts.h"
#include "tests/support/library_loaders.h"
#include "tests/support/window_facts.h"

using namespace vantrel;

namespace {

constexpr const char* FILE_NAMES[] = {
    "own (null)",      "own (empty)", "missing",         "directory",     "empty file",  "not a PE",
    "cut after DOS header", "cut after headers", "cut in half", "fixture A", "fixture B", "code fixture",
    "program file",    "32-bit system DLL", "64-bit PE", "long name", "100,000-character name", "random bytes"};
// Catches a missing or extra name only. The names are looked up by the enum's value, so their
// order must follow FileKind as well.
static_assert(std::size(FILE_NAMES) == static_cast<size_t>(FileKind::Count), "a name for every file kind");

// The length the string loader is expected to apply when it is given a maximum of 0.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;
constexpr size_t HUGE_TEXT = 100000;

constexpr int32_t EDGE_NUMBERS[] = {
    INT32_MIN, INT32_MIN + 1, -100000, -65536, -65535, -32768, -2, -1, 0, 1, 2, 3, 7, 99, 100, 200,
    32511, 32512, 32513, 32516, 32517, 32518, 32641, 32642, 32643, 32646, 32647, 32648, 32649, 32659,
    32662, 32663, 32664, 32733, 32734, 32735, 32766, 32767, 32768, 65534, 65535, 65536, 65537,
    INT32_MAX - 1, INT32_MAX};
constexpr int32_t EDGE_MAXIMUM_LENGTHS[] = {
    0, 1, 2, 10, 31, 32, 100, 254, 255, 256, 299, 300, 301, 1000, 63998, 63999, 64000, 64001,
    1 << 20, INT32_MAX, -1, -2, -255, -256, INT32_MIN};
constexpr int32_t OTHER_REPORT_FLAGS[] = {-1, 2, 0x100, INT32_MIN, INT32_MAX};
constexpr int32_t LITTLE_ROOM[] = {0, 1, 2, 3, 8, 20, 22, 23, 24, 40, 100, 255, 256, 1000};
// Names a caller might pass: the resources' own names in other cases,
// names that read as numbers, format directives, paths, odd bytes.
const char* const CRAFTED_NAMES[] = {
    "icon_1",  "ICON_1", "Icon_1 ", "bitmap_1", "BITMAP_1", "menu_1", "MENU_1",  "picture", "PICTURE",
    "pointer", "POINTER", "image",   "IMAGE",    "baum",     "BAUM",   "#1",      "#0",      "#65535",
    "#65536",  "#-1",    "#",       "#4294967297", "%s%s%s%s%n", "%ld", "con", "..\\..\\fixture_a.dll",
    "\xFF\xFE\xFD", "\x81\x8D\x8F\x90\x9D", "\r\n\t", "Gr\xFC\xDF\x65" /* "Grüße" */, "&Datei"};
struct KnownResource {
    LoadedKind loader;
    int32_t number;
    const char* name;
};
const KnownResource KNOWN_RESOURCES[] = {
    {LoadedKind::Icon, 1, ""},           {LoadedKind::Icon, -1, "icon_1"},     {LoadedKind::Icon, -1, "picture"},
    {LoadedKind::Icon, 32512, ""},       {LoadedKind::Bitmap, 1, ""},          {LoadedKind::Bitmap, -1, "bitmap_1"},
    {LoadedKind::Bitmap, -7, "image"},   {LoadedKind::Bitmap, 32767, ""},      {LoadedKind::Menu, -1, "menu_1"},
    {LoadedKind::Menu, INT32_MIN, "baum"}, {LoadedKind::Menu, 0, ""},          {LoadedKind::Menu, 1, ""},
    {LoadedKind::Cursor, 1, ""},         {LoadedKind::Cursor, -1, "pointer"},  {LoadedKind::Cursor, 32649, ""},
    {LoadedKind::String, 1, ""},         {LoadedKind::String, 2, ""},          {LoadedKind::String, 100, ""},
    {LoadedKind::String, 200, ""},       {LoadedKind::String, 65535, ""},
};
// The literal is split before the e because a hex escape takes every hex digit that follows it;
// unsplit, the e would become part of the escape.
constexpr char HELD_TEXT[] = "Vom Aufrufer gehalten: Gr\xFC\xDF" "e";
constexpr char HELD_BELOW_CURSOR[] = "Gehalten vor dem Cursor";

// Printed by the crash filter: the call that was running.
char CurrentCall[600];
// Whatever filter was installed before SetUp. The crash filter passes the exception on to it, and
// TearDown puts it back.
LPTOP_LEVEL_EXCEPTION_FILTER PreviousFilter;

// Prints a description that RunCall prepared beforehand, so no text has to be put together while
// the process is crashing. The flush comes before the exception is handed on, since the process
// may not return from there.
LONG WINAPI PrintCallThenReport(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "\ncrash during %s\n", CurrentCall);
    std::fflush(stderr);
    return PreviousFilter ? PreviousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// The array's length is deduced, and the distribution includes both ends, hence N - 1.
template <typename T, size_t N>
T Pick(std::mt19937& random, const T (&items)[N])
{
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

bool Chance(std::mt19937& random, double probability)
{
    return std::bernoulli_distribution(probability)(random);
}

int64_t Between(std::mt19937& random, int64_t low, int64_t high)
{
    return std::uniform_int_distribution<int64_t>(low, high)(random);
}

// A lowest value of 1 keeps NULs out, so a C string made from the result has its full length. The
// distribution works on int because the standard does not allow it for character types.
std::string RandomBytes(std::mt19937& random, size_t length, unsigned char lowest)
{
    std::string text(length, ' ');
    std::uniform_int_distribution<int> byte(lowest, 255);
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

// Changes a to z only and leaves bytes above 127 alone, whatever the locale. Names are compared in
// this form with the upper-case names in HELD.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Keeps messages short for names of up to 100,000 bytes: at most 40 bytes are shown, then the true
// length. For 45 bytes the result is the first 40, three dots and (45).
std::string Shown(const std::string& text)
{
    std::string shown = PrintableBytes(text.substr(0, 40));
    if (text.size() > 40) shown += "...";
    return "\"" + shown + "\" (" + std::to_string(text.size()) + ")";
}

const char* LoaderName(LoadedKind loader)
{
    return LoaderOf(loader).function;
}

std::string DescribeCall(const BadCall& call)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s%s(number %ld, ", LoaderName(call.loader), call.shortForm ? " (short)" : "",
                  static_cast<long>(call.number));
    std::string out = text;
    if (call.loader == LoadedKind::String) {
        out += "maximum length " + std::to_string(call.maximumLength);
    } else {
        out += "name " + (call.nullName ? std::string("null") : Shown(call.name));
        if (call.nameAtCursor) out += " at the cursor";
    }
    out += ", report " + std::to_string(call.reportFlag) + ", file " + FILE_NAMES[static_cast<int>(call.file)];
    if (!call.fileName.empty()) out += " " + Shown(call.fileName);
    if (call.fileAtCursor) out += " at the cursor";
    out += ")";
    if (call.callerFillsSlot1) out += ", slot 1 filled by the caller";
    out += ", cursor at " + std::to_string(call.cursorOffset);
    return out;
}

bool OwnFile(FileKind file)
{
    return file == FileKind::OwnNull || file == FileKind::OwnEmpty;
}

// Whether the file is mapped at all; the rest are not images one can read.
bool FileLoads(FileKind file)
{
    switch (file) {
    case FileKind::OwnNull:
    case FileKind::OwnEmpty:
    case FileKind::FixtureA:
    case FileKind::FixtureB:
    case FileKind::CodeFixture:
    case FileKind::ProgramFile:
    case FileKind::System32:
    // A 64-bit image counts as well: the 32-bit test process does not run it but must be able to
    // read it for its resources.
    case FileKind::System64:
        return true;
    default:
        return false;
    }
}

// What a module holds: the resources the test build put there.
enum class Holder { Own, Fixture, Unknown };

// The program opened by its file name holds the same resources as the running module, so it shares
// Own. The default also takes in files that do not load, which is why callers ask FileLoads first.
Holder HolderOf(FileKind file)
{
    switch (file) {
    case FileKind::OwnNull:
    case FileKind::OwnEmpty:
    case FileKind::ProgramFile:
        return Holder::Own;
    case FileKind::FixtureA:
    case FileKind::FixtureB:
    case FileKind::CodeFixture:
        return Holder::Fixture;
    default:
        return Holder::Unknown;
    }
}

enum class Presence { Absent, Present, Unknown };

struct Held {
    LoadedKind loader;
    Holder holder;
    std::vector<int32_t> numbers;
    std::vector<const char*> names;
};

const Held HELD[] = {
    {LoadedKind::Icon, Holder::Own, {1}, {"ICON_1"}},
    {LoadedKind::Bitmap, Holder::Own, {1}, {"BITMAP_1"}},
    {LoadedKind::Menu, Holder::Own, {}, {"MENU_1"}},
    {LoadedKind::Cursor, Holder::Own, {}, {}},
    {LoadedKind::Icon, Holder::Fixture, {0, 1, 32511, 32518}, {"PICTURE"}},
    {LoadedKind::Cursor, Holder::Fixture, {1, 32511, 32517, 32641, 32647, 32664}, {"POINTER"}},
    {LoadedKind::Bitmap, Holder::Fixture, {1, 32733, 32768}, {"IMAGE"}},
    {LoadedKind::Menu, Holder::Fixture, {0, 1, 32512}, {"BAUM"}},
};

// The library's system numbers of a loader, and what this Wine gives of
// them; the others may or may not exist.
struct SystemNumbers {
    LoadedKind loader;
    std::vector<int32_t> present;
    std::vector<int32_t> absent;
};

const SystemNumbers SYSTEM_NUMBERS[] = {
    {LoadedKind::Icon, {32512, 32517}, {}},
    {LoadedKind::Bitmap, {32734, 32767}, {}},
    {LoadedKind::Cursor, {32512, 32642, 32646, 32648, 32649, 32659, 32660, 32661, 32662}, {32663}},
};

bool Contains(const std::vector<int32_t>& numbers, int32_t number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Whether a handle loader must find the resource, must not, or may.
Presence ExpectedPresence(const BadCall& call)
{
    // Comes before the system numbers: when the named file cannot be loaded, even a number such as
    // 32512 must give 0.
    if (!FileLoads(call.file) || call.number > 65535) return Presence::Absent;
    // System numbers are settled before the module is looked at, so they give the same answer for
    // every file that loads. A number that IsSystemNumber rejects goes on to the module's own row.
    if (call.number >= 0) {
        for (const SystemNumbers& system : SYSTEM_NUMBERS) {
            if (system.loader != call.loader || !IsSystemNumber(call.loader, call.number)) continue;
            if (Contains(system.present, call.number)) return Presence::Present;
            if (Contains(system.absent, call.number)) return Presence::Absent;
            return Presence::Unknown;
        }
    }
    const Holder holder = HolderOf(call.file);
    if (holder == Holder::Unknown) return Presence::Unknown;
    // "#n" names a number; the system reads it its own way.
    if (call.number < 0 && !call.nullName && !call.name.empty() && call.name[0] == '#') return Presence::Unknown;
    // A number of 0 or more is looked up in the numbers, a negative one by name. For the program's
    // icons, -1 with "icon_1" becomes ICON_1 and is present, while "Icon_1 " keeps its trailing
    // space and is absent. A null name is treated like the empty one and matches nothing.
    for (const Held& held : HELD) {
        if (held.loader != call.loader || held.holder != holder) continue;
        if (call.number >= 0) return Contains(held.numbers, call.number) ? Presence::Present : Presence::Absent;
        const std::string name = Upper(call.nullName ? "" : call.name);
        for (const char* known : held.names)
            if (name == known) return Presence::Present;
        return Presence::Absent;
    }
    // Each of the four handle loaders has a row for Own and one for Fixture, so this is left for a
    // loader without rows.
    return Presence::Absent;
}

// One string table entry as the test build stores it, byte for byte in the code page of the
// resources.
struct Entry {
    Holder holder;
    FileKind file;  // FileKind::Count: every file of the holder
    int32_t number;
    std::string text;
};

// The 62-character pattern is repeated five times to 310 and cut to 300. That is more than the
// default maximum of 255, so entry 200 shows whether the default really cuts.
std::string LongEntry()
{
    std::string text;
    while (text.size() < 300) text += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return text.substr(0, 300);
}

// The first fitting row wins, so the rows for fixture B must stay ahead of the general ones.
// Number 1 from fixture B finds its own text, while number 2 has no such row and falls through to
// the shared one.
const Entry ENTRIES[] = {
    {Holder::Own, FileKind::Count, 1, "Vantrel DEMO Stringeintrag Nr. 1"},
    {Holder::Own, FileKind::Count, 2, "Vantrel DEMO Stringeintrag Nr. 2"},
    {Holder::Fixture, FileKind::FixtureB, 1, "Datei B: Eintrag eins"},
    {Holder::Fixture, FileKind::FixtureB, 100, "Datei B: Eintrag hundert"},
    {Holder::Fixture, FileKind::Count, 1, "Datei A: Eintrag eins"},
    {Holder::Fixture, FileKind::Count, 2, "Gr\xFC\xDF" "e\r\naus der Datei"},
    {Holder::Fixture, FileKind::Count, 100, "Datei A: Eintrag hundert"},
    {Holder::Fixture, FileKind::Count, 200, LongEntry()},
    {Holder::Fixture, FileKind::Count, 65535, "Der letzte Eintrag"},
};

// The text the string loader must give, or nothing when it cannot be known.
std::optional<std::string> ExpectedText(const BadCall& call, int32_t room)
{
    // The empty text here is a firm expectation, unlike nullopt, which makes RunCall skip the
    // comparison.
    if (!FileLoads(call.file) || call.number < 0 || call.number > 65535) return std::string();
    int32_t maximum = call.maximumLength == 0 ? DEFAULT_MAXIMUM_LENGTH : call.maximumLength;
    if (maximum < 0) return std::string();
    // Both limits count characters without the NUL. Entry 1 of the program with maximum 0 and a
    // room of 20 becomes min(255, 20) = 20 characters, "Vantrel DEMO Stringe".
    maximum = std::min(maximum, room);
    const Holder holder = HolderOf(call.file);
    // Placed after the range and maximum checks, so a system DLL still has to give the empty text
    // for a negative number or a negative maximum.
    if (holder == Holder::Unknown) return std::nullopt;
    for (const Entry& entry : ENTRIES) {
        if (entry.holder != holder || entry.number != call.number) continue;
        if (entry.file != FileKind::Count && entry.file != call.file) continue;
        return entry.text.substr(0, static_cast<size_t>(maximum));
    }
    return std::string();
}

// The report a failed call shows, as far as the work area's room let it be built.
std::string ExpectedReport(const BadCall& call, int32_t room)
{
    std::string text = LoaderOf(call.loader).reportPrefix;
    if (call.loader == LoadedKind::String || call.number >= 0) {
        text += std::to_string(call.number);
    } else if (!call.nullName) {
        text += call.name;
    }
    const std::string suffix = call.loader == LoadedKind::String ? MISSING_STRING_SUFFIX : MISSING_RESOURCE_SUFFIX;
    // A long name is cut so that the whole report fits a box.
    text = text.substr(0, BOX_TEXT_LIMIT - suffix.size()) + suffix;
    return text.substr(0, static_cast<size_t>(room));
}

}  // namespace

namespace {

// A live object of the loader's kind, released as its owner, the caller, does.
std::string CheckAndRelease(LoadedKind loader, void* handle)
{
    std::string out;
    switch (loader) {
    case LoadedKind::Menu:
        if (!IsMenu(static_cast<HMENU>(handle))) out = "the handle is no menu";
        DestroyMenu(static_cast<HMENU>(handle));
        break;
    case LoadedKind::Bitmap:
        if (GetObjectType(handle) != OBJ_BITMAP) out = "the handle is no bitmap";
        DeleteObject(handle);
        break;
    case LoadedKind::Icon:
    case LoadedKind::Cursor: {
        ICONINFO info{};
        if (GetIconInfo(static_cast<HICON>(handle), &info)) {
            if (info.hbmMask) DeleteObject(info.hbmMask);
            if (info.hbmColor) DeleteObject(info.hbmColor);
        } else {
            out = "the handle is no icon or cursor";
        }
        if (loader == LoadedKind::Icon) {
            DestroyIcon(static_cast<HICON>(handle));
        } else {
            DestroyCursor(static_cast<HCURSOR>(handle));
        }
        break;
    }
    case LoadedKind::String:
        break;
    }
    return out;
}

// Looks for a named event whose name contains the process id, so a test program running at the
// same time cannot be mistaken for this one. After CloseHandle the handle's value is only compared
// with null.
bool CodeFixtureRan()
{
    char name[64];
    wsprintfA(name, "VantrelFixtureCodeRan-%08lX", GetCurrentProcessId());
    HANDLE mark = OpenEventA(SYNCHRONIZE, FALSE, name);
    if (mark) CloseHandle(mark);
    return mark != nullptr;
}

// Collects instead of stopping, so one call can report several broken rules. An empty text at the
// end means that all of them held.
void Fail(std::string& out, const std::string& what)
{
    out += "\n  " + what;
}

}  // namespace

void BadInputTest::SetUp()
{
    RuntimeFixture::SetUp();
    // Set after the base fixture's SetUp, so this filter is the one on top during the calls.
    PreviousFilter = SetUnhandledExceptionFilter(PrintCallThenReport);

    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, MAX_PATH);  // the program itself, as a file to load from
    // File names are appended directly, so FixturePath must end the folder with a separator.
    const std::string folder = FixturePath("");
    // Returns a reference into files_, indexed by kind. OwnNull and OwnEmpty keep an empty name,
    // and RandomName gets its name for each call in MakeCall.
    auto at = [&](FileKind kind) -> std::string& { return files_[static_cast<int>(kind)]; };
    at(FileKind::Missing) = folder + "missing.dll";
    at(FileKind::Directory) = folder + "a_directory";
    at(FileKind::EmptyFile) = folder + "empty.dll";
    at(FileKind::NotPe) = folder + "not_pe.dll";
    at(FileKind::CutDosHeader) = folder + "cut_dos_header.dll";
    at(FileKind::CutHeaders) = folder + "cut_headers.dll";
    at(FileKind::CutHalf) = folder + "cut_half.dll";
    at(FileKind::FixtureA) = folder + "fixture_a.dll";
    at(FileKind::FixtureB) = folder + "fixture_b.dll";
    at(FileKind::CodeFixture) = folder + "code_fixture.dll";
    at(FileKind::ProgramFile) = program;
    at(FileKind::System32) = std::string(system) + "\\user32.dll";
    // A 32-bit process reaches the 64-bit system32 through sysnative.
    at(FileKind::System64) = "C:\\windows\\sysnative\\user32.dll";
    // 3 + 300 + 4 = 307 characters, past the MAX_PATH of 260.
    at(FileKind::LongName) = "C:\\" + std::string(300, 'n') + ".dll";
    // The filling is shortened by the folder's length, so the whole path has exactly 100,000
    // characters.
    at(FileKind::HugeName) = folder + std::string(HUGE_TEXT - folder.size(), 'x');

    // The caller's own holdings, which no call may touch.
    heldText_ = HELD_TEXT;
    // held_ gets the library's copy, while heldText_ stays outside the library as the reference to
    // compare with.
    StringNewCopy(&held_, heldText_.c_str());
    // This text has to be the first one in the work area, because RunCall compares the area's very
    // start with it. The cursor after sealing becomes base_, the lowest place from which a call
    // may start.
    WorkAppendText(HELD_TEXT);
    WorkSealText();
    base_ = WorkCursor;
    slot0_ = reinterpret_cast<HMODULE>(ModuleOpen(0, at(FileKind::FixtureB).c_str()));
    // For ID_AUTO the returned id is the address of a ModuleRecord, or 0 on failure. The module is
    // remembered so that a later change in the record is noticed; RunCalls asserts that it loaded.
    dynamicId_ = ModuleOpen(ID_AUTO, at(FileKind::FixtureA).c_str());
    if (dynamicId_) dynamicModule_ = reinterpret_cast<ModuleRecord*>(dynamicId_)->module;
    BoxWatchOptions options;
    // Limits the watcher to boxes of the thread that makes the calls.
    options.threadId = GetCurrentThreadId();
    boxes_.emplace(options);
}

void BadInputTest::TearDown()
{
    boxes_.reset();
    SetUnhandledExceptionFilter(PreviousFilter);
    // Freed before the base TearDown, while the library's runtime is still up.
    StringFree(held_);
    held_ = nullptr;
    RuntimeFixture::TearDown();
}

BadCall BadInputTest::MakeCall(std::mt19937& random, Reporting reporting) const
{
    BadCall call;
    call.loader = static_cast<LoadedKind>(Between(random, 0, 4));
    call.number = Chance(random, 0.7) ? Pick(random, EDGE_NUMBERS)
                  : Chance(random, 0.5) ? static_cast<int32_t>(random())
                                        : static_cast<int32_t>(Between(random, -10, 70000));

    const int64_t nameKind = Between(random, 0, 99);
    if (nameKind < 8) {
        call.nullName = true;
    } else if (nameKind < 16) {
        call.name = "";
    } else if (nameKind < 46) {
        call.name = Pick(random, CRAFTED_NAMES);
    } else if (nameKind < 86) {
        call.name = RandomBytes(random, static_cast<size_t>(Between(random, 1, 24)), 1);
    } else if (nameKind < 96) {
        call.name = RandomBytes(random, static_cast<size_t>(Between(random, 25, 2000)), 1);
    } else if (nameKind < 99) {
        call.name = RandomBytes(random, static_cast<size_t>(Between(random, 2001, 65000)), 1);
    } else {
        const size_t length = Chance(random, 0.5) ? HUGE_TEXT : static_cast<size_t>(Between(random, 65001, HUGE_TEXT));
        call.name = RandomBytes(random, length, 1);
    }
    // Now and then a resource the module may well have, so that calls
    // succeed too and their handles go back to the caller.
    if (Chance(random, 0.15)) {
        const KnownResource& known = Pick(random, KNOWN_RESOURCES);
        call.loader = known.loader;
        call.number = known.number;
        call.nullName = false;
        call.name = known.name;
    }

    if (Chance(random, 0.3)) {
        call.file = Chance(random, 0.5) ? FileKind::OwnNull : FileKind::OwnEmpty;
    } else {
        call.file = static_cast<FileKind>(Between(random, 2, static_cast<int>(FileKind::Count) - 1));
    }
    if (call.file == FileKind::RandomName) {
        call.fileName = FixturePath("") + RandomBytes(random, static_cast<size_t>(Between(random, 1, 40)), 32);
        // Practically never, but a random name must not name a file that exists.
        if (GetFileAttributesA(call.fileName.c_str()) != INVALID_FILE_ATTRIBUTES) call.fileName += "-";
    } else if (!OwnFile(call.file)) {
        call.fileName = files_[static_cast<int>(call.file)];
    }
    call.shortForm = call.file == FileKind::OwnEmpty && Chance(random, 0.5);

    call.maximumLength = Chance(random, 0.8) ? Pick(random, EDGE_MAXIMUM_LENGTHS) : static_cast<int32_t>(random());
    if (reporting == Reporting::Sometimes) {
        const int64_t report = Between(random, 0, 99);
        call.reportFlag = report < 55 ? 0 : report < 90 ? 1 : Pick(random, OTHER_REPORT_FLAGS);
    }
    call.callerFillsSlot1 = !OwnFile(call.file) && Chance(random, 0.1);

    const int32_t baseOffset = static_cast<int32_t>(base_ - StringWorkArea);
    const int64_t place = Between(random, 0, 99);
    if (place < 80) {
        call.cursorOffset = baseOffset;
    } else if (place < 92) {
        call.cursorOffset = WORK_AREA_SIZE - 1 - Pick(random, LITTLE_ROOM);
    } else {
        call.cursorOffset = static_cast<int32_t>(Between(random, baseOffset + 64, 48000));
    }
    const int32_t room = WORK_AREA_SIZE - 1 - call.cursorOffset;
    const bool nameFits = !call.nullName && static_cast<int64_t>(call.name.size()) < room;
    call.nameAtCursor = call.loader != LoadedKind::String && nameFits && Chance(random, 0.05);
    const int64_t fileRoom = room - (call.nameAtCursor ? static_cast<int64_t>(call.name.size()) + 1 : 0);
    call.fileAtCursor = !call.fileName.empty() && static_cast<int64_t>(call.fileName.size()) < fileRoom &&
                        Chance(random, 0.05);
    return call;
}

std::string BadInputTest::RunCall(const BadCall& call)
{
    std::string out;
    char* start = StringWorkArea + call.cursorOffset;
    // A caller that built a text and stepped past it holds that text too.
    char* heldBelow = nullptr;
    if (start != base_) {
        heldBelow = start - sizeof HELD_BELOW_CURSOR;
        std::memcpy(heldBelow, HELD_BELOW_CURSOR, sizeof HELD_BELOW_CURSOR);
    }
    WorkCursor = start;

    const char* name = call.nullName ? nullptr : call.name.c_str();
    char* free = start;
    if (call.nameAtCursor) {
        std::memcpy(free, call.name.c_str(), call.name.size() + 1);
        name = free;
        free += call.name.size() + 1;
    }
    const char* file = call.file == FileKind::OwnNull ? nullptr : call.fileName.c_str();
    if (call.fileAtCursor) {
        std::memcpy(free, call.fileName.c_str(), call.fileName.size() + 1);
        file = free;
    }
    HMODULE callersSlot1 = nullptr;
    if (call.callerFillsSlot1) {
        callersSlot1 = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, files_[static_cast<int>(FileKind::FixtureB)].c_str()));
        ++figures_.slot1Filled;
    }
    const int32_t room = WorkRoom();
    const size_t boxesBefore = boxes_->Count();

    std::snprintf(CurrentCall, sizeof CurrentCall, "%s", DescribeCall(call).c_str());
    void* handle = nullptr;
    std::string text;
    if (call.loader == LoadedKind::String) {
        char* result = call.shortForm
                           ? LoadStringResource(WorkCursor, call.number, call.maximumLength, call.reportFlag)
                           : LoadStringResource(WorkCursor, call.number, call.maximumLength, call.reportFlag, file);
        if (result != start) Fail(out, "the text does not start at the destination");
        if (WorkCursor != start + std::strlen(start)) Fail(out, "the work cursor is not on the text's NUL");
        text = start;
        StringVariable kept = nullptr;
        StringAssignFromWork(&kept, start);
        if (!kept || text != kept) Fail(out, "the kept text differs from the one given");
        StringFree(kept);
    } else {
        const Loader& loader = LOADERS[static_cast<int>(call.loader)];
        handle = call.shortForm ? loader.own(call.number, name, call.reportFlag)
                                : loader.full(call.number, name, call.reportFlag, file);
    }
    std::snprintf(CurrentCall, sizeof CurrentCall, "the checks after %s", DescribeCall(call).c_str());

    // What the call must have left as it was.
    if (ModuleTable.records[LOADER_MODULE_SLOT].module) Fail(out, "slot 1 holds a module");
    if (callersSlot1 && IsMapped(callersSlot1)) Fail(out, "the caller's module of slot 1 is still mapped");
    if (WorkCursor != start)
        Fail(out, "the work cursor moved by " + std::to_string(WorkCursor - start));
    if (!HeapValidate(MainHeap, 0, nullptr)) Fail(out, "the main heap does not validate");
    if (!HeapValidate(NodeHeap, 0, nullptr)) Fail(out, "the node heap does not validate");
    if (!held_ || heldText_ != held_) Fail(out, "the caller's string variable changed");
    if (std::memcmp(StringWorkArea, HELD_TEXT, sizeof HELD_TEXT) != 0)
        Fail(out, "the caller's text at the work area's start changed");
    if (heldBelow && std::memcmp(heldBelow, HELD_BELOW_CURSOR, sizeof HELD_BELOW_CURSOR) != 0)
        Fail(out, "the caller's text below the cursor changed");
    if (!call.nameAtCursor && name && call.name != name) Fail(out, "the name argument changed");
    if (!call.fileAtCursor && file && call.fileName != file) Fail(out, "the file argument changed");
    if (ModuleTable.records[0].module != slot0_ || !IsMapped(slot0_)) Fail(out, "the caller's slot 0 lost its module");
    if (!dynamicId_ || reinterpret_cast<ModuleRecord*>(dynamicId_)->module != dynamicModule_ ||
        !IsMapped(dynamicModule_))
        Fail(out, "the caller's dynamic module is gone");

    // The result.
    bool failed = false;
    if (call.loader == LoadedKind::String) {
        failed = text.empty();
        const std::optional<std::string> expected = ExpectedText(call, room);
        if (expected && text != *expected)
            Fail(out, "text " + Shown(text) + ", expected " + Shown(*expected));
        const int32_t maximum = call.maximumLength == 0 ? DEFAULT_MAXIMUM_LENGTH : call.maximumLength;
        if (static_cast<int64_t>(text.size()) > std::max(maximum, 0))
            Fail(out, "the text is longer than the maximum length");
    } else {
        failed = handle == nullptr;
        const Presence expected = ExpectedPresence(call);
        if (expected == Presence::Absent && handle) Fail(out, "a handle where nothing can be loaded");
        if (expected == Presence::Present && !handle) Fail(out, "0 for a resource the module has");
        if (handle) {
            const std::string released = CheckAndRelease(call.loader, handle);
            if (!released.empty()) Fail(out, released);
        }
    }
    if (!failed) ++figures_.loaded;

    // The report.
    const std::vector<BoxRecord> seen = boxes_->Boxes();
    const size_t shown = seen.size() - boxesBefore;
    const size_t expectedBoxes = call.reportFlag != 0 && failed ? 1 : 0;
    figures_.boxes += static_cast<int64_t>(shown);
    if (shown != expectedBoxes) {
        Fail(out, std::to_string(shown) + " boxes, expected " + std::to_string(expectedBoxes) + "; " +
                      boxes_->Describe());
    } else if (shown == 1) {
        const BoxRecord& box = seen.back();
        const std::string& text = box.shownText;
        const bool moduleMissing = !FileLoads(call.file);
        const std::string caption = moduleMissing ? "Fehler" : "Info";
        const std::string expected =
            moduleMissing ? std::string(REPORT_EXTERNAL_MODULE_MISSING) : ExpectedReport(call, room);
        if (box.caption != caption) Fail(out, "box caption \"" + PrintableBytes(box.caption) + "\"");
        if (text != expected) {
            size_t same = 0;
            while (same < text.size() && same < expected.size() && text[same] == expected[same]) ++same;
            Fail(out, "box text " + Shown(text) + ", expected " + Shown(expected) + ", the same up to " +
                          std::to_string(same));
        }
        if (box.text != box.shownText) Fail(out, "the box shows other bytes than it was given");
        if (box.flags != MB_ICONERROR) Fail(out, "box flags " + std::to_string(box.flags) + ", expected MB_ICONERROR");
        if (box.owner != nullptr) Fail(out, "the box has an owner, with no window of the thread in front");
    }

    WorkCursor = base_;
    return out;
}

void BadInputTest::RunCalls(int64_t count, Reporting reporting, const char* figuresName)
{
    ASSERT_TRUE(slot0_ && dynamicModule_) << "the caller's modules did not load";
    const uint32_t seed = RunSeed(0x5EED2024);
    std::mt19937 random(seed);
    const DWORD started = GetTickCount();
    for (int64_t i = 0; i < count; ++i) {
        const BadCall call = MakeCall(random, reporting);
        ++figures_.calls;
        ++figures_.perLoader[static_cast<int>(call.loader)];
        ++figures_.perFile[static_cast<int>(call.file)];
        if (call.loader != LoadedKind::String) {
            if (call.nullName) ++figures_.nullNames;
            if (!call.nullName && call.name.empty()) ++figures_.emptyNames;
            if (call.name.size() > 2000) ++figures_.longNames;
            figures_.longestName = std::max<int64_t>(figures_.longestName, static_cast<int64_t>(call.name.size()));
        } else {
            if (call.maximumLength < 0) ++figures_.negativeMaximum;
            if (call.maximumLength >= WORK_AREA_SIZE) ++figures_.hugeMaximum;
        }
        if (call.reportFlag) ++figures_.reporting;
        if (call.nameAtCursor || call.fileAtCursor) ++figures_.argumentsAtCursor;
        if (WORK_AREA_SIZE - 1 - call.cursorOffset < 256) ++figures_.littleRoom;

        const std::string broken = RunCall(call);
        if (!broken.empty()) {
            ADD_FAILURE() << "call " << i << " of seed " << seed << ": " << DescribeCall(call) << broken;
            break;
        }
    }
    EXPECT_FALSE(CodeFixtureRan()) << "the code fixture's DllMain ran";
    EXPECT_TRUE(boxes_->WaitForBoxes(static_cast<size_t>(figures_.boxes))) << boxes_->Describe();

    const BadInputFigures& f = figures_;
    std::string text = "seed " + std::to_string(seed) + ", " + std::to_string(f.calls) + " calls in " +
                       std::to_string(GetTickCount() - started) + " ms (";
    for (int i = 0; i < 5; ++i)
        text += std::string(i ? ", " : "") + LoaderName(static_cast<LoadedKind>(i)) + " " + std::to_string(f.perLoader[i]);
    text += "); files:";
    for (int i = 0; i < static_cast<int>(FileKind::Count); ++i)
        text += std::string(i ? "," : "") + " " + FILE_NAMES[i] + " " + std::to_string(f.perFile[i]);
    text += "; names null " + std::to_string(f.nullNames) + ", empty " + std::to_string(f.emptyNames) +
            ", over 2,000 characters " + std::to_string(f.longNames) + ", longest " + std::to_string(f.longestName) +
            "; maximum lengths negative " + std::to_string(f.negativeMaximum) + ", beyond the work area " +
            std::to_string(f.hugeMaximum) + "; report flag set " + std::to_string(f.reporting) + ", boxes " +
            std::to_string(f.boxes) + "; arguments in the work area " + std::to_string(f.argumentsAtCursor) +
            ", slot 1 filled by the caller " + std::to_string(f.slot1Filled) + ", under 256 characters of room " +
            std::to_string(f.littleRoom) + "; loaded " + std::to_string(f.loaded);
    ReportFigures(figuresName, text);
}
