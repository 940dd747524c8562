// What the process holds, counted so that two counts taken around a long
// run show whether anything was left behind:
// - the busy blocks of both private heaps (HeapWalk), by address and size;
//   the tables' record blocks, which only grow, are left out;
// - GDI objects: how many more can still be made. GetGuiResources gives 0
//   under Wine, but Wine's GDI handle table is per process and of fixed
//   size, so its free room counts every GDI object of the process exactly;
// - USER objects of this process: menus, accelerator tables, icons and
//   cursors, by asking every slot of Wine's user handle table with a handle
//   whose upper word is 0, which Wine takes for whatever object of the
//   process the slot holds (objects of other processes do not answer);
// - windows of this thread: the top-level ones (EnumThreadWindows) and all
//   their descendants;
// - file views: every image or file mapping in the address space
//   (VirtualQuery), with the file it maps.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/heap_census.h"

struct FileView {
    uintptr_t base;
    std::string file;
    bool operator==(const FileView& other) const { return base == other.base && file == other.file; }
};

struct Census {
    std::vector<HeapBlock> mainHeap;  // without the table blocks
    std::vector<HeapBlock> nodeHeap;
    int tableBlocks = 0;              // the table blocks found among the main heap's
    int64_t freeGdiHandles = 0;
    int menus = 0;
    int acceleratorTables = 0;
    int iconsAndCursors = 0;
    int threadWindows = 0;
    std::vector<FileView> fileViews;
};

Census TakeCensus();
// "" when `after` holds what `before` held, else every difference.
std::string CompareCensus(const Census& before, const Census& after);
// The counts in one line, for the figures.
std::string DescribeCensus(const Census& census);

// Counts on their own, for tests that look at one kind.
int64_t FreeGdiHandles();
int CountIconsAndCursors();
int CountThreadWindows();
std::vector<FileView> FileViews();
