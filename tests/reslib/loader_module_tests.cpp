// What all five loaders share: the module a call reads from, chosen from
// the caller's file name argument, and the "Fehler" report when there is
// none, with its caption, text and flags as MessageBoxA was given them.
#include <cstring>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/call_recorder.h"
#include "tests/support/import_slots.h"
#include "tests/support/own_module_hook.h"

using namespace vantrel;

namespace {

constexpr char OWN_MODULE_REPORT[] = "Interne-Handle konnte nicht ermittelt werden";

// One of the five loaders asking for resource 1 (by number): true when it
// gave something. What it gave from a file is released (the own module's
// icons and cursors are shared).
bool LoadsResourceOne(const Loader& loader, int32_t reportFlag, const char* fileName)
{
    Loaded loaded = LibraryLoad(loader.kind, 1, "", reportFlag, fileName, 100);
    const bool any = loaded.Any();
    const bool shared = (loader.kind == LoadedKind::Icon || loader.kind == LoadedKind::Cursor) && !(fileName && *fileName);
    if (!shared) ReleaseLoaded(loader.kind, loaded);
    return any;
}

// What MessageBoxA was called with, on the test's thread.
struct BoxCall {
    HWND owner;
    std::string caption;
    std::string text;
    UINT flags;
};
std::vector<BoxCall> BoxCalls;
DWORD TestThread;
decltype(&HeapAlloc) RealHeapAlloc;

// Main-heap blocks of this size cannot be had, when the test says so.
SIZE_T FailingSize = 0;
LPVOID WINAPI FailingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    if (heap == MainHeap && size == FailingSize && GetCurrentThreadId() == TestThread) return nullptr;
    return RealHeapAlloc(heap, flags, size);
}

class LoaderModuleTest : public ReslibTest {
protected:
    LoaderModuleTest()
    {
        boxes_.Before<&ImportSlot_MessageBoxA>([](HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
            BoxCalls.push_back({owner, caption, text, flags});
        });
    }
    void SetUp() override
    {
        RealHeapAlloc = heapHook.Original();
        TestThread = GetCurrentThreadId();
        BoxCalls.clear();
        FailingSize = 0;
        ReslibTest::SetUp();
    }
    void TearDown() override
    {
        OwnModuleHook::missing = false;
        FailingSize = 0;
        ReslibTest::TearDown();
    }

    CallRecorder boxes_;  // of this thread
    OwnModuleHook ownModule_;  // taken away when the test says so
    ImportHook<decltype(&HeapAlloc)> heapHook{ImportSlot_HeapAlloc, FailingHeapAlloc};
};

TEST_F(LoaderModuleTest, NoOwnModuleHandleGivesOneErrorBoxAndLoadsNothing)
{
    OwnModuleHook::missing = true;
    size_t expected = 0;
    for (const Loader& loader : LOADERS) {
        for (const char* file : {EMPTY_TEXT, static_cast<const char*>(nullptr)}) {
            EXPECT_FALSE(LoadsResourceOne(loader, 1, file)) << loader.name;
            ++expected;
            EXPECT_FALSE(LoadsResourceOne(loader, 0, file)) << loader.name << " without report";
        }
    }
    // Not even a system number is taken without a module.
    EXPECT_EQ(LoadIconResource(32512, "", 1), nullptr);
    ++expected;

    ASSERT_EQ(BoxCalls.size(), expected) << DescribeBoxes();
    for (size_t i = 0; i < BoxCalls.size(); ++i) {
        EXPECT_EQ(BoxCalls[i].caption, "Fehler") << i;
        EXPECT_EQ(BoxCalls[i].text, OWN_MODULE_REPORT) << i << ": " << PrintableBytes(BoxCalls[i].text);
        EXPECT_EQ(BoxCalls[i].flags, static_cast<UINT>(MB_ICONERROR)) << i;
    }
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), expected) << DescribeBoxes();
    for (const BoxRecord& box : seen) {
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_TRUE(box.dismissed);
    }
}

// The own module is asked for until the system gives one: calls while it
// gives none are reported, the next one loads. A new set-up of the library
// asks afresh.
TEST_F(LoaderModuleTest, OwnModuleIsAskedForUntilGivenAndAfreshAfterANewSetUp)
{
    auto loadOne = [](int32_t report) {
        StringVariable text = nullptr;
        StringAssignFromWork(&text, LoadStringResource(WorkCursor, 1, 100, report));
        std::string kept = text ? text : "(null)";
        StringFree(text);
        return kept;
    };
    OwnModuleHook::missing = true;
    EXPECT_EQ(loadOne(1), "");
    EXPECT_EQ(loadOne(1), "");
    OwnModuleHook::missing = false;
    EXPECT_EQ(loadOne(1), "Vantrel DEMO Stringeintrag Nr. 1");

    OwnModuleHook::missing = true;
    LibraryShutdown();
    LibraryStartup();
    const int queries = OwnModuleHook::queries;
    EXPECT_EQ(loadOne(1), "");
    EXPECT_GT(OwnModuleHook::queries, queries) << "the new set-up did not ask for the own module";
    OwnModuleHook::missing = false;
    EXPECT_EQ(loadOne(0), "Vantrel DEMO Stringeintrag Nr. 1");

    ASSERT_EQ(BoxCalls.size(), 3u) << DescribeBoxes();
    for (const BoxCall& box : BoxCalls) {
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.text, OWN_MODULE_REPORT) << PrintableBytes(box.text);
    }
    EXPECT_EQ(TakeBoxes().size(), 3u) << DescribeBoxes();
}

// When the copy of the file name cannot be made, the call still names a
// file: it never reads the program's own module (which has string 1, icon
// 1 and bitmap 1), reports the file as not loaded, and empties slot 1.
TEST_F(LoaderModuleTest, NamedFileWhoseNameCannotBeCopiedNeverReadsTheOwnModule)
{
    const std::string& file = fileA_;
    size_t expected = 0;
    for (const Loader& loader : LOADERS) {
        for (int32_t report : {1, 0}) {
            HMODULE callers = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileB_.c_str()));
            ASSERT_NE(callers, nullptr);
            OwnModuleHook::queries = 0;
            FailingSize = file.size() + 2;  // a copy takes length + 2 bytes
            const bool loaded = LoadsResourceOne(loader, report, file.c_str());
            const DWORD reason = GetLastError();
            FailingSize = 0;
            EXPECT_FALSE(loaded) << loader.name << " report " << report;
            EXPECT_EQ(reason, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << loader.name << " report " << report;
            EXPECT_EQ(OwnModuleHook::queries, 0) << loader.name << " asked for the own module";
            EXPECT_EQ(Slot1(), nullptr) << loader.name;
            EXPECT_FALSE(IsMapped(callers)) << loader.name;
            if (report) ++expected;
        }
        // With its copy, the same call loads from the file.
        EXPECT_TRUE(LoadsResourceOne(loader, 0, file.c_str())) << loader.name;
    }
    ASSERT_EQ(BoxCalls.size(), expected) << DescribeBoxes();
    for (const BoxCall& box : BoxCalls) {
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.text, REPORT_EXTERNAL_MODULE_MISSING) << PrintableBytes(box.text);
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_EQ(TakeBoxes().size(), expected) << DescribeBoxes();
}

// When the copy of a name cannot be made, the call loads nothing (not by
// some other name), for want of memory, from the own module and from a
// file alike, through the short forms too.
TEST_F(LoaderModuleTest, NameThatCannotBeCopiedLoadsNothingForWantOfMemory)
{
    const char name[] = "ICON_1";
    for (const Loader& loader : HandleLoaders()) {
        for (const char* file : {static_cast<const char*>(nullptr), EMPTY_TEXT, fileA_.c_str()}) {
            FailingSize = sizeof(name) + 1;  // a copy takes length + 2 bytes
            SetLastError(0);
            void* handle = file ? loader.full(-1, name, 0, file) : loader.own(-1, name, 0);
            const DWORD reason = GetLastError();
            FailingSize = 0;
            EXPECT_EQ(handle, nullptr) << loader.function << " from " << Quoted(file);
            EXPECT_EQ(reason, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << loader.function << " from " << Quoted(file);
        }
    }
    EXPECT_EQ(Slot1(), nullptr);
}

}  // namespace
