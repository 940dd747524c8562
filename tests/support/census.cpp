/*
 * Takes a snapshot of the heap blocks, handles, windows and mapped files the process holds, and
 * turns the difference between two snapshots into text. TakeCensus reads the runtime's global
 * heaps and tables and calls the counting functions; CompareCensus and DescribeCensus work on the
 * stored values alone. A snapshot keeps addresses, sizes, names and counts, never live objects, so
 * it can be compared after the things it lists are gone. Handles are counted by probing: trying
 * each possible value, or creating objects until the system refuses.
 */
#include "tests/support/census.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "vantrel/core.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

// Wine's user handles: slot n is the handle 0x20 + 2n (in the low word), up
// to 0xFFEF; the upper word counts the slot's reuses.
constexpr unsigned FIRST_USER_HANDLE = 0x0020;
// Steps of 2 from 0x20 stay even, so the last value tried is 0xFFEE, slot 32743; one sweep asks
// 32744 slots.
constexpr unsigned LAST_USER_HANDLE = 0xFFEF;
// Only a reserve, not a limit: the probe's vector still grows if more regions than this can be
// made.
constexpr size_t GDI_PROBE_RESERVE = 70000;

template <typename Handle>
Handle UserSlot(unsigned low)
{
    // Widened to pointer size before the cast, so everything above the low word is 0.
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(low));
}

template <typename Test>
int CountUserSlots(Test test)
{
    int count = 0;
    for (unsigned low = FIRST_USER_HANDLE; low <= LAST_USER_HANDLE; low += 2)
        if (test(low)) ++count;
    return count;
}

// The records pointers are read afresh on each call, so a table that has moved to a larger block
// is still recognised. Only the start address of a block matches, and a null records pointer
// matches no busy block.
bool IsTableBlock(uintptr_t address)
{
    const uintptr_t tables[] = {reinterpret_cast<uintptr_t>(WindowTable.records),
                                reinterpret_cast<uintptr_t>(ControlTable.records),
                                reinterpret_cast<uintptr_t>(ModuleTable.records)};
    return std::find(std::begin(tables), std::end(tables), address) != std::end(tables);
}

// The enumeration passes the address of the caller's int through LPARAM; returning TRUE keeps it
// going.
BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountWindowAndDescendants(HWND window, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    // EnumChildWindows already visits descendants of every depth, so its callback must not
    // recurse. A top-level window with one child and one grandchild adds 3; recursion would count
    // the grandchild twice.
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// Lists the items of `from` that have no equal in `in`, so swapping the two arguments turns "left"
// into "gone". An item changed in place shows up both ways: another file mapped at the same base
// is one view gone and one left. Only the first eight are written out; with 11 missing, eight
// lines are followed by "... 3 more".
template <typename Item>
std::string Missing(const std::vector<Item>& from, const std::vector<Item>& in, const char* what,
                    std::string (*describe)(const Item&))
{
    std::string out;
    int shown = 0;
    for (const Item& item : from) {
        if (std::find(in.begin(), in.end(), item) != in.end()) continue;
        if (shown++ < 8) out += std::string("\n    ") + what + " " + describe(item);
    }
    if (shown > 8) out += "\n    ... " + std::to_string(shown - 8) + " more";
    return out;
}

std::string DescribeBlock(const HeapBlock& block)
{
    char text[48];
    std::snprintf(text, sizeof text, "%08lx size %lu", static_cast<unsigned long>(block.address),
                  static_cast<unsigned long>(block.size));
    return text;
}

std::string DescribeView(const FileView& view)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lx ", static_cast<unsigned long>(view.base));
    return text + view.file;
}

void CompareCount(std::string& out, const char* what, int64_t before, int64_t after)
{
    if (before != after)
        out += std::string("\n  ") + what + ": " + std::to_string(before) + " before, " + std::to_string(after) +
               " after";
}

}  // namespace

// Creates regions until the system refuses, then deletes them all, so the table has the same room
// afterwards. One GDI object left behind lowers the result by one. While the loop runs the table
// fills up, and a GDI call on another thread can fail.
int64_t FreeGdiHandles()
{
    std::vector<HRGN> made;
    // Reserved ahead, so the vector does not have to move its contents while the handles run out.
    made.reserve(GDI_PROBE_RESERVE);
    while (HRGN region = CreateRectRgn(0, 0, 1, 1)) made.push_back(region);
    for (HRGN region : made) DeleteObject(region);
    return static_cast<int64_t>(made.size());
}

int CountIconsAndCursors()
{
    return CountUserSlots([](unsigned low) {
        ICONINFO info{};
        // Fails for a slot that is empty or holds another kind of object, which is how the slot is
        // told apart.
        if (!GetIconInfo(UserSlot<HICON>(low), &info)) return false;
        // The two bitmaps are copies made for the caller.
        if (info.hbmMask) DeleteObject(info.hbmMask);
        // Null for a black-and-white icon. Bitmaps kept here would lower the free GDI count that
        // TakeCensus takes later.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        return true;
    });
}

int CountThreadWindows()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindowAndDescendants, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::vector<FileView> FileViews()
{
    std::vector<FileView> views;
    MEMORY_BASIC_INFORMATION info{};
    // Walks the address space region by region from 0; VirtualQuery returns less than the full
    // size once the address is past the last region it can describe, which ends the loop.
    for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) == sizeof info;) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(info.BaseAddress);
        // One mapping is split into several regions when its pages differ in protection. Only the
        // region at the allocation base counts, so an image with many sections gives one view.
        if ((info.Type == MEM_IMAGE || info.Type == MEM_MAPPED) && info.BaseAddress == info.AllocationBase) {
            char file[MAX_PATH] = "";
            // If this fails, the name stays empty and the view is still recorded by its base.
            GetMappedFileNameA(GetCurrentProcess(), info.BaseAddress, file, MAX_PATH);
            views.push_back({base, file});
        }
        const uintptr_t next = base + info.RegionSize;
        // Stops if the sum wraps round: in a 32-bit process a region at 0xFFFF0000 of size 0x10000
        // gives 0, and the walk would start over for ever.
        if (next <= at) break;
        at = next;
    }
    return views;
}

Census TakeCensus()
{
    Census census;
    for (const HeapBlock& block : BusyBlocks(MainHeap)) {
        if (IsTableBlock(block.address)) {
            ++census.tableBlocks;
        } else {
            census.mainHeap.push_back(block);
        }
    }
    census.nodeHeap = BusyBlocks(NodeHeap);
    // IsMenu gives a BOOL; the comparison makes it the bool the count tests.
    census.menus = CountUserSlots([](unsigned low) { return IsMenu(UserSlot<HMENU>(low)) != FALSE; });
    census.acceleratorTables =
        CountUserSlots([](unsigned low) { return CopyAcceleratorTableA(UserSlot<HACCEL>(low), nullptr, 0) > 0; });
    census.iconsAndCursors = CountIconsAndCursors();
    census.threadWindows = CountThreadWindows();
    census.fileViews = FileViews();
    // Last, so that nothing above made a GDI object after it was counted.
    census.freeGdiHandles = FreeGdiHandles();
    return census;
}

// Blocks are compared one by one as well as by number: one block freed and another allocated
// elsewhere leaves the count equal but still gives a "left" and a "gone" line.
std::string CompareCensus(const Census& before, const Census& after)
{
    std::string out;
    std::string blocks = Missing(after.mainHeap, before.mainHeap, "main heap block left:", DescribeBlock) +
                         Missing(before.mainHeap, after.mainHeap, "main heap block gone:", DescribeBlock) +
                         Missing(after.nodeHeap, before.nodeHeap, "node heap block left:", DescribeBlock) +
                         Missing(before.nodeHeap, after.nodeHeap, "node heap block gone:", DescribeBlock);
    if (!blocks.empty()) out += "\n  heaps:" + blocks;
    // The totals are compared separately because the lists above stop at eight entries each.
    CompareCount(out, "main heap busy blocks", static_cast<int64_t>(before.mainHeap.size()),
                 static_cast<int64_t>(after.mainHeap.size()));
    CompareCount(out, "node heap busy blocks", static_cast<int64_t>(before.nodeHeap.size()),
                 static_cast<int64_t>(after.nodeHeap.size()));
    CompareCount(out, "table blocks", before.tableBlocks, after.tableBlocks);
    CompareCount(out, "free GDI handles", before.freeGdiHandles, after.freeGdiHandles);
    CompareCount(out, "menus", before.menus, after.menus);
    CompareCount(out, "accelerator tables", before.acceleratorTables, after.acceleratorTables);
    CompareCount(out, "icons and cursors", before.iconsAndCursors, after.iconsAndCursors);
    CompareCount(out, "windows of the thread", before.threadWindows, after.threadWindows);
    const std::string views = Missing(after.fileViews, before.fileViews, "view left:", DescribeView) +
                              Missing(before.fileViews, after.fileViews, "view gone:", DescribeView);
    if (!views.empty()) out += "\n  file views:" + views;
    return out;
}

std::string DescribeCensus(const Census& census)
{
    char text[256];
    // The size limit makes snprintf cut a line that would not fit.
    std::snprintf(text, sizeof text,
                  "main heap %u busy blocks (+%d table blocks), node heap %u, free GDI handles %lld, menus %d, "
                  "accelerator tables %d, icons and cursors %d, thread windows %d, file views %u",
                  static_cast<unsigned>(census.mainHeap.size()), census.tableBlocks,
                  static_cast<unsigned>(census.nodeHeap.size()), static_cast<long long>(census.freeGdiHandles),
                  census.menus, census.acceleratorTables, census.iconsAndCursors, census.threadWindows,
                  static_cast<unsigned>(census.fileViews.size()));
    return text;
}
