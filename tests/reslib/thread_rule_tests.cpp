// The library belongs to the thread that set it up. A loader called from
// any other thread, or outside the span from start-up to shutdown, loads
// nothing, shows no box, writes nothing and gives 0 or the empty text with
// ERROR_INVALID_THREAD_ID, while the set-up thread goes on loading.
#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/heaps.h"
#include "tests/reslib/reslib_test.h"
#include "tests/support/handles.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

namespace {

std::string SystemFile(const char* name)
{
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

// What the calls of a thread that is not the library's gave.
struct Refusals {
    int calls = 0;
    int loaded = 0;         // gave a handle or a text
    int otherReasons = 0;   // left a last error other than ERROR_INVALID_THREAD_ID
    int written = 0;        // wrote into the destination of a text
    std::string firstOther; // the first call that did not give what the rule says

    void Note(const char* what, bool gave, DWORD reason)
    {
        ++calls;
        if (gave) ++loaded;
        if (reason != ERROR_INVALID_THREAD_ID) ++otherReasons;
        if ((gave || reason != ERROR_INVALID_THREAD_ID) && firstOther.empty()) {
            std::ostringstream out;
            out << what << " gave " << (gave ? "something" : "nothing") << " with the last error " << reason;
            firstOther = out.str();
        }
    }
};

// Every loader once, from the own module (with the report flag, which must
// show nothing) and from `file`.
void CallEveryLoader(Refusals& refusals, const char* file)
{
    for (const char* from : {static_cast<const char*>(""), file}) {
        for (const Loader& loader : HandleLoaders()) {
            SetLastError(0);
            void* handle = loader.full(1, "", 1, from);
            refusals.Note(loader.function, handle != nullptr, GetLastError());
        }
        SetLastError(0);
        const bool sizedIcon = LoadIconResource(1, "", 1, from, 16, 16) != nullptr;
        refusals.Note("LoadIconResource at 16 x 16", sizedIcon, GetLastError());
        SetLastError(0);
        const bool sizedCursor = LoadCursorResource(1, "", 1, from, 16, 16) != nullptr;
        refusals.Note("LoadCursorResource at 16 x 16", sizedCursor, GetLastError());

        // A destination of the thread's own: a refused call must not write to it.
        char destination[8];
        std::memset(destination, 'X', sizeof destination);
        SetLastError(0);
        const char* text = LoadStringResource(destination, 21, 100, 1, from);
        refusals.Note("LoadStringResource", !text || *text != '\0', GetLastError());
        if (std::memcmp(destination, "XXXXXXXX", sizeof destination) != 0) ++refusals.written;
    }
    for (const Loader& loader : HandleLoaders()) {
        SetLastError(0);
        void* handle = loader.own(1, "", 1);
        refusals.Note(loader.function, handle != nullptr, GetLastError());
    }
    SetLastError(0);
    char destination[8];
    std::memset(destination, 'X', sizeof destination);
    const char* text = LoadStringResource(destination, 1, 100, 1);
    refusals.Note("LoadStringResource", !text || *text != '\0', GetLastError());
    if (std::memcmp(destination, "XXXXXXXX", sizeof destination) != 0) ++refusals.written;
}

class ThreadRuleTest : public ReslibTest {};

// Two threads loading from shell32 in a loop: the set-up thread gets its
// icon and text every time, the other thread nothing, ever, and nothing of
// the library breaks.
TEST_F(ThreadRuleTest, AnotherThreadLoadingGetsNothingWhileTheSetUpThreadLoads)
{
    const std::string shell32 = SystemFile("shell32.dll");
    constexpr int ROUNDS = 200;
    std::atomic<bool> otherDone{false};
    Refusals refusals;
    std::thread other([&] {
        for (int i = 0; i < ROUNDS; ++i) CallEveryLoader(refusals, shell32.c_str());
        otherDone = true;
    });

    // At least as many rounds as the other thread makes, and on until it is
    // done (bounded, should it never be).
    int rounds = 0;
    int failures = 0;
    std::string firstFailure;
    StringVariable text = nullptr;
    for (; (rounds < ROUNDS || !otherDone) && rounds < 100 * ROUNDS; ++rounds) {
        SetLastError(0xDEAD);
        HICON icon = LoadIconResource(4, "", 0, shell32.c_str());
        const DWORD iconReason = GetLastError();
        StringAssignFromWork(&text, LoadStringResource(WorkCursor, 21, 100, 0, shell32.c_str()));
        const DWORD textReason = GetLastError();
        if (!icon || iconReason || !text || textReason) {
            if (!failures++) {
                firstFailure = "icon " + std::to_string(reinterpret_cast<uintptr_t>(icon)) + " (last error " +
                               std::to_string(iconReason) + "), text " + Quoted(text) + " (last error " +
                               std::to_string(textReason) + ")";
            }
        }
        if (icon) DestroyIcon(icon);
    }
    other.join();
    StringFree(text);

    EXPECT_TRUE(otherDone);
    EXPECT_EQ(failures, 0) << "of " << rounds << " rounds of the set-up thread; the first: " << firstFailure;
    EXPECT_EQ(refusals.calls, ROUNDS * 19);  // 7 calls for each of two sources, 5 short forms
    EXPECT_EQ(refusals.loaded, 0) << "of " << refusals.calls << " calls of the other thread; " << refusals.firstOther;
    EXPECT_EQ(refusals.otherReasons, 0) << "of " << refusals.calls << " calls; " << refusals.firstOther;
    EXPECT_EQ(refusals.written, 0) << "calls of the other thread wrote into their destination";
    EXPECT_EQ(Slot1(), nullptr);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
}

// The thread that set the library up is the one it belongs to, whichever
// that is: set up on a thread of its own, the library serves that thread
// and refuses the test's.
TEST(ThreadRuleOwnerTest, TheLibraryBelongsToTheThreadThatSetItUp)
{
    UniqueKernelHandle setUp(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle called(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    bool loadedThere = false;
    DWORD reasonThere = 0xDEAD;
    std::thread owner([&] {
        ReslibStartup();
        HICON icon = LoadIconResource(1, "", 0);
        loadedThere = icon != nullptr;
        reasonThere = GetLastError();
        SetEvent(setUp.get());
        // Bounded, so that a test that fails on its way still ends.
        WaitForSingleObject(called.get(), 10000);
        ReslibShutdown();
    });
    const bool ownerReady = WaitForSingleObject(setUp.get(), 10000) == WAIT_OBJECT_0;
    SetLastError(0);
    HICON here = LoadIconResource(1, "", 0);
    const DWORD reasonHere = GetLastError();
    SetEvent(called.get());
    owner.join();

    ASSERT_TRUE(ownerReady) << "the owner thread did not set the library up";
    EXPECT_TRUE(loadedThere) << "the set-up thread's own icon, last error " << reasonThere;
    EXPECT_EQ(reasonThere, 0u);
    EXPECT_EQ(here, nullptr);
    EXPECT_EQ(reasonHere, static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

// Before start-up and after shutdown no thread owns the library: its
// loaders refuse, even with the heaps gone, and crash nothing.
TEST(ThreadRuleOwnerTest, OutsideStartUpAndShutdownEveryLoaderRefuses)
{
    struct Pair {
        const char* name;
        void (*start)();
        void (*end)();
    };
    const Pair pairs[] = {
        {"ReslibStartup/ReslibShutdown", [] { ReslibStartup(); }, ReslibShutdown},
        {"RuntimeStartup/RuntimeShutdown", [] { RuntimeStartup(); },
         [] {
             RuntimeShutdown();
             HeapDestroy(MainHeap);
             MainHeap = nullptr;
         }},
    };
    const std::string shell32 = SystemFile("shell32.dll");
    for (const Pair& pair : pairs) {
        ProgramInstance = GetModuleHandleA(nullptr);
        StringWorkArea = nullptr;
        WorkCursor = nullptr;
        pair.start();
        pair.end();
        Refusals refusals;
        CallEveryLoader(refusals, shell32.c_str());
        EXPECT_EQ(refusals.loaded, 0) << "after " << pair.name << ": " << refusals.firstOther;
        EXPECT_EQ(refusals.otherReasons, 0) << "after " << pair.name << ": " << refusals.firstOther;
        EXPECT_EQ(refusals.written, 0) << "after " << pair.name;
    }
}

}  // namespace
