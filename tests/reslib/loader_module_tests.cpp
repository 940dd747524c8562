// What all five loaders share: the module a call reads from, chosen from
// the caller's file name argument, and the "Fehler" report when there is
// none, with its caption, text and flags as MessageBoxA was given them.
#include <cstring>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/import_slots.h"

using namespace vantrel;

namespace {

constexpr char OWN_MODULE_REPORT[] = "Interne-Handle konnte nicht ermittelt werden";

// One of the five loaders asking for resource 1 (by number): true when it
// gave something. What it gave is released.
struct AnyLoader {
    const char* name;
    bool (*load)(int32_t reportFlag, const char* fileName);
};

bool LoadedHandle(ResourceKind kind, int32_t reportFlag, const char* fileName)
{
    void* handle = LoaderOf(kind).full(1, "", reportFlag, fileName);
    if (kind == ResourceKind::Icon && handle && fileName && *fileName) DestroyIcon(static_cast<HICON>(handle));
    if (kind == ResourceKind::Cursor && handle && fileName && *fileName) DestroyCursor(static_cast<HCURSOR>(handle));
    if (kind != ResourceKind::Icon && kind != ResourceKind::Cursor) ReleaseHandle(kind, handle);
    return handle != nullptr;
}

const AnyLoader FIVE_LOADERS[] = {
    {"menu", [](int32_t report, const char* file) { return LoadedHandle(ResourceKind::Menu, report, file); }},
    {"icon", [](int32_t report, const char* file) { return LoadedHandle(ResourceKind::Icon, report, file); }},
    {"bitmap", [](int32_t report, const char* file) { return LoadedHandle(ResourceKind::Bitmap, report, file); }},
    {"cursor", [](int32_t report, const char* file) { return LoadedHandle(ResourceKind::Cursor, report, file); }},
    {"string",
     [](int32_t report, const char* file) {
         char* start = WorkCursor;
         const bool loaded = *LoadStringResource(start, 1, 100, report, file) != '\0';
         WorkCursor = start;
         return loaded;
     }},
};

// What MessageBoxA was called with, on the test's thread.
struct BoxCall {
    HWND owner;
    std::string caption;
    std::string text;
    UINT flags;
};
std::vector<BoxCall> BoxCalls;
DWORD TestThread;
decltype(&MessageBoxA) RealMessageBox;
decltype(&GetModuleHandleA) RealGetModuleHandle;
decltype(&HeapAlloc) RealHeapAlloc;

int WINAPI RecordingMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    if (GetCurrentThreadId() == TestThread) BoxCalls.push_back({owner, caption, text, flags});
    return RealMessageBox(owner, text, caption, flags);
}

// The program's own module handle, when the test takes it away.
bool OwnModuleMissing = false;
int OwnModuleQueries = 0;
HMODULE WINAPI OwnModuleHandle(LPCSTR name)
{
    if (!name && GetCurrentThreadId() == TestThread) {
        ++OwnModuleQueries;
        if (OwnModuleMissing) return nullptr;
    }
    return RealGetModuleHandle(name);
}

// Main-heap blocks of this size cannot be had, when the test says so.
SIZE_T FailingSize = 0;
LPVOID WINAPI FailingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    if (heap == MainHeap && size == FailingSize && GetCurrentThreadId() == TestThread) return nullptr;
    return RealHeapAlloc(heap, flags, size);
}

class LoaderModuleTest : public ReslibTest {
protected:
    void SetUp() override
    {
        RealMessageBox = boxHook.Original();
        RealGetModuleHandle = moduleHook.Original();
        RealHeapAlloc = heapHook.Original();
        TestThread = GetCurrentThreadId();
        BoxCalls.clear();
        OwnModuleMissing = false;
        OwnModuleQueries = 0;
        FailingSize = 0;
        ReslibTest::SetUp();
    }
    void TearDown() override
    {
        OwnModuleMissing = false;
        FailingSize = 0;
        ReslibTest::TearDown();
    }

    ImportHook<decltype(&MessageBoxA)> boxHook{ImportSlot_MessageBoxA, RecordingMessageBox};
    ImportHook<decltype(&GetModuleHandleA)> moduleHook{ImportSlot_GetModuleHandleA, OwnModuleHandle};
    ImportHook<decltype(&HeapAlloc)> heapHook{ImportSlot_HeapAlloc, FailingHeapAlloc};
};

TEST_F(LoaderModuleTest, NoOwnModuleHandleGivesOneErrorBoxAndLoadsNothing)
{
    OwnModuleMissing = true;
    size_t expected = 0;
    for (const AnyLoader& loader : FIVE_LOADERS) {
        for (const char* file : {EMPTY_TEXT, static_cast<const char*>(nullptr)}) {
            EXPECT_FALSE(loader.load(1, file)) << loader.name;
            ++expected;
            EXPECT_FALSE(loader.load(0, file)) << loader.name << " without report";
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

// When the copy of the file name cannot be made, the call still names a
// file: it never reads the program's own module (which has string 1, icon
// 1 and bitmap 1), reports the file as not loaded, and empties slot 1.
TEST_F(LoaderModuleTest, NamedFileWhoseNameCannotBeCopiedNeverReadsTheOwnModule)
{
    const std::string& file = fileA_;
    size_t expected = 0;
    for (const AnyLoader& loader : FIVE_LOADERS) {
        for (int32_t report : {1, 0}) {
            HMODULE callers = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileB_.c_str()));
            ASSERT_NE(callers, nullptr);
            OwnModuleQueries = 0;
            FailingSize = file.size() + 2;  // a copy takes length + 2 bytes
            EXPECT_FALSE(loader.load(report, file.c_str())) << loader.name << " report " << report;
            FailingSize = 0;
            EXPECT_EQ(OwnModuleQueries, 0) << loader.name << " asked for the own module";
            EXPECT_EQ(Slot1(), nullptr) << loader.name;
            EXPECT_FALSE(IsMapped(callers)) << loader.name;
            if (report) ++expected;
        }
        // With its copy, the same call loads from the file.
        EXPECT_TRUE(loader.load(0, file.c_str())) << loader.name;
    }
    ASSERT_EQ(BoxCalls.size(), expected) << DescribeBoxes();
    for (const BoxCall& box : BoxCalls) {
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_EQ(box.text, REPORT_EXTERNAL_MODULE_MISSING) << PrintableBytes(box.text);
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_EQ(TakeBoxes().size(), expected) << DescribeBoxes();
}

}  // namespace
