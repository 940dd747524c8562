// Module table: files in slots and under ID_AUTO ids, replacing a slot,
// growth, closing one or all, and what a mapped file may not do.
#include <string>
#include <vector>

#include "runtime/module_table.h"
#include "tests/runtime/heap_refusal.h"
#include "tests/support/call_recorder.h"
#include "tests/support/format_facts.h"
#include "tests/support/heap_census.h"
#include "tests/support/pe_layout.h"
#include "tests/reslib/reslib_fixtures.h"
#include "tests/support/import_slots.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

// The loads and frees the table made, in order.
struct ModuleCall {
    // False marks a free; such an entry carries only the handle, with an empty file name and zero
    // flags.
    bool load;
    HMODULE module;  // the handle loaded or freed
    std::string file;
    DWORD flags;
};
std::vector<ModuleCall> Calls;  // of every thread

class ModuleTableTest : public RuntimeFixture {
protected:
    ModuleTableTest()
    {
        recorder_.Before<&ImportSlot_FreeLibrary>([](HMODULE module) { Calls.push_back({false, module, {}, 0}); });
        recorder_.After<&ImportSlot_LoadLibraryExA>([](HMODULE module, LPCSTR file, HANDLE, DWORD flags) {
            Calls.push_back({true, module, file ? file : "(null)", flags});
        });
    }
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        Calls.clear();
    }

    // Reads the block directly with no range check, so the id must lie within the limit plus the
    // two spare slots.
    static HMODULE Slot(int id) { return ModuleTable.records[id].module; }
    // Derives the slot count from the size of the heap block, which shows the spare slots that the
    // limit does not count.
    static SIZE_T BlockSlots() { return HeapSize(MainHeap, 0, ModuleTable.records) / sizeof(ModuleRecord); }
    // For numbered slots only, where the result of ModuleOpen is the module handle. Under ID_AUTO
    // it is the address of a record, so those tests call ModuleOpen themselves.
    static HMODULE Open(ObjectId id, const char* name)
    {
        return reinterpret_cast<HMODULE>(ModuleOpen(id, FixturePath(name).c_str()));
    }
    static std::vector<HMODULE> Freed()
    {
        std::vector<HMODULE> freed;
        for (const ModuleCall& call : Calls) {
            if (!call.load) freed.push_back(call.module);
        }
        return freed;
    }

    const std::string fileA = FixturePath("fixture_a.dll");
    const std::string fileB = FixturePath("fixture_b.dll");
    CallRecorder recorder_{CallRecorder::EVERY_THREAD};
};

TEST_F(ModuleTableTest, InitTakesTwelveZeroedSlots)
{
    EXPECT_EQ(ModuleTable.limit, 10);
    ASSERT_EQ(BlockSlots(), 12u);
    // Slots 10 and 11 are the spares behind the limit, and they must be zeroed as well.
    for (int id = 0; id < 12; ++id) EXPECT_EQ(Slot(id), nullptr) << id;
    EXPECT_EQ(ModuleTable.dynamicList.head, nullptr);
}

// Without room for its slot (here: a table whose block was refused), a
// file is not kept mapped and the reason is told.
TEST_F(ModuleTableTest, WithoutRoomForTheSlotNothingStaysMappedAndTheReasonIsTold)
{
    ModuleTable = ModuleTableType{};
    {
        HeapRefusal refusal(HeapCall::MAIN_HEAP_ALLOC, 1);
        ModuleTableInit();
        EXPECT_TRUE(refusal.Refused());
    }
    ASSERT_EQ(ModuleTable.records, nullptr);
    SetLastError(0);
    EXPECT_EQ(Open(1, "fixture_a.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_TRUE(Calls[0].load && !Calls[1].load && Calls[1].module == Calls[0].module)
        << "the file that no slot could hold stays mapped";
    EXPECT_FALSE(IsMapped(Calls[0].module));
    // The fixture's shutdown closes nothing through a table without a block.
    ModuleTableInit();
}

TEST_F(ModuleTableTest, OpenMapsTheFileForResourcesOnlyAndCloseUnmapsIt)
{
    HMODULE module = Open(1, "fixture_a.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Slot(1), module);
    EXPECT_TRUE(IsMapped(module));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].file, fileA);
    EXPECT_EQ(Calls[0].flags, DWORD{DATA_FILE_MAPPING});
    // A data-file mapping is not a loaded module of the process.
    EXPECT_EQ(GetModuleHandleA(fileA.c_str()), nullptr);

    ModuleClose(1);
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_FALSE(IsMapped(module));
    EXPECT_EQ(Freed(), std::vector<HMODULE>{module});
}

// A file one of whose sections lies over its headers: this system maps it,
// but the view then starts with the section's bytes, and FreeLibrary
// refuses to unmap it. Closing the slot still gives the view back.
TEST_F(ModuleTableTest, CloseUnmapsAFileWhoseSectionLiesOverItsHeaders)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(fileA, bytes));
    const PeLayout layout = ReadPeLayout(bytes);
    ASSERT_TRUE(layout.valid);
    ASSERT_GE(layout.sections.size(), 2u);
    // A section header starts with an 8-byte name and the 4-byte virtual size, so its virtual
    // address is at offset 12. Zeroing those four bytes puts the first section at the image base,
    // where the headers lie.
    const uint32_t virtualAddressField = layout.sections[0].headerOffset + 12;
    for (int i = 0; i < 4; ++i) bytes[virtualAddressField + i] = 0;
    char folder[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string path = std::string(folder) + "vantrel_section_over_headers.dll";
    ASSERT_TRUE(WriteWholeFile(path, bytes));

    auto* module = reinterpret_cast<HMODULE>(ModuleOpen(1, path.c_str()));
    if (module) {
        ModuleClose(1);
        EXPECT_EQ(Slot(1), nullptr);
        EXPECT_FALSE(IsMapped(module));
    }
    // Comes after the close, since Windows does not delete a file that is still mapped, and before
    // the skip, which leaves the test at once.
    DeleteFileA(path.c_str());
    if (!module) GTEST_SKIP() << "this system does not map such a file";
}

TEST_F(ModuleTableTest, ReplacingASlotFreesTheOldModuleOnlyOnceTheNewFileLoaded)
{
    HMODULE first = Open(1, "fixture_a.dll");
    ASSERT_NE(first, nullptr);

    // Neither a missing file nor a null path may cost the slot the module it already holds.
    EXPECT_EQ(Open(1, "missing.dll"), nullptr);
    EXPECT_EQ(ModuleOpen(1, nullptr), 0);
    EXPECT_EQ(Slot(1), first);
    EXPECT_TRUE(IsMapped(first));
    EXPECT_TRUE(Freed().empty());

    // Drops the failed attempts from the record, so that entry 0 below is the load of the second
    // file.
    Calls.clear();
    HMODULE second = Open(1, "fixture_b.dll");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Slot(1), second);
    EXPECT_TRUE(IsMapped(second));
    EXPECT_FALSE(IsMapped(first));
    // The new file first, then the old module.
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_TRUE(Calls[0].load);
    EXPECT_EQ(Calls[0].file, fileB);
    EXPECT_FALSE(Calls[1].load);
    EXPECT_EQ(Calls[1].module, first);
}

TEST_F(ModuleTableTest, SlotsAtOrAboveTheLimitGrowTheTableAndKeepTheOthers)
{
    struct Case {
        int slot;
        int32_t limit;
        SIZE_T blockSlots;
    };
    // The new limit is the slot plus 30 and the block holds two more: slot 10 gives 40 and 42,
    // slot 25 gives 55 and 57. Slot 10 is the first one that the initial limit of 10 does not
    // cover.
    for (const Case& c : {Case{10, 40, 42}, Case{25, 55, 57}}) {
        // Each case needs the initial limit again; after the first one it would be 40, and slot 25
        // would no longer cause growth.
        EndRuntimeAndMainHeap();
        StartRuntimeAfresh();
        // Opened before the growth, so its handle has to be carried over into the larger block.
        HMODULE kept = Open(3, "fixture_b.dll");
        HMODULE module = Open(c.slot, "fixture_a.dll");
        ASSERT_NE(module, nullptr) << c.slot;
        EXPECT_EQ(ModuleTable.limit, c.limit) << c.slot;
        EXPECT_EQ(BlockSlots(), c.blockSlots) << c.slot;
        EXPECT_EQ(Slot(c.slot), module) << c.slot;
        EXPECT_EQ(Slot(3), kept) << c.slot;
        for (int id = 0; id < static_cast<int>(c.blockSlots); ++id) {
            if (id == 3 || id == c.slot) continue;
            EXPECT_EQ(Slot(id), nullptr) << c.slot << " slot " << id;
        }
    }
}

TEST_F(ModuleTableTest, AutoIdNamesItsNodeAndClosingFreesModuleAndNode)
{
    const size_t nodesBefore = BusyBlocks(NodeHeap).size();
    const intptr_t id = ModuleOpen(ID_AUTO, fileA.c_str());
    ASSERT_NE(id, 0);
    ASSERT_NE(ModuleTable.dynamicList.head, nullptr);
    EXPECT_EQ(id, reinterpret_cast<intptr_t>(PayloadOfNode(ModuleTable.dynamicList.head)));
    // Read before the close, which frees the node this record lives in.
    HMODULE module = reinterpret_cast<ModuleRecord*>(id)->module;
    EXPECT_NE(reinterpret_cast<intptr_t>(module), id);
    EXPECT_TRUE(IsMapped(module));
    // An automatic id costs one block on the node heap and leaves the numbered slots alone.
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodesBefore + 1);
    for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(Slot(slot), nullptr) << slot;

    ModuleClose(id);
    EXPECT_FALSE(IsMapped(module));
    EXPECT_EQ(ModuleTable.dynamicList.head, nullptr);
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodesBefore);
}

TEST_F(ModuleTableTest, ClosingAnEmptySlotOrAnIdNeverHandedOutChangesNothing)
{
    HMODULE module = Open(1, "fixture_a.dll");
    const intptr_t autoId = ModuleOpen(ID_AUTO, fileB.c_str());
    ASSERT_NE(autoId, 0);
    ModuleClose(autoId);
    Calls.clear();

    int32_t local = 0;
    // In turn: two empty slots, the spare slot at the limit, a negative number, two values that
    // were never handed out, one of them a stack address, and an automatic id whose node is
    // already freed.
    for (ObjectId id : {ObjectId{0}, ObjectId{2}, ObjectId{10}, ObjectId{-5}, ObjectId{0x10000},
                        reinterpret_cast<ObjectId>(&local), autoId}) {
        ModuleClose(id);
        EXPECT_TRUE(Calls.empty()) << "id " << id;
    }
    EXPECT_EQ(Slot(1), module);
    EXPECT_TRUE(IsMapped(module));
    EXPECT_EQ(ModuleTable.dynamicList.head, nullptr);
}

TEST_F(ModuleTableTest, OpenTakesOnlySlotNumbersAndAutoIds)
{
    const intptr_t autoId = ModuleOpen(ID_AUTO, fileA.c_str());
    Calls.clear();
    // The last id is still open, yet it is refused too: a file under an automatic id cannot be
    // replaced the way a slot can.
    for (ObjectId id : {ObjectId{-2}, ObjectId{INT32_MIN}, MAX_NUMBERED_ID + 1, autoId}) {
        EXPECT_EQ(ModuleOpen(id, fileA.c_str()), 0) << "id " << id;
    }
    // The id is rejected before the file is touched, and the table does not grow for it.
    EXPECT_TRUE(Calls.empty()) << Calls.size() << " loads or frees";
    EXPECT_EQ(ModuleTable.limit, 10);
}

TEST_F(ModuleTableTest, CloseAllFreesDynamicModulesNewestFirstThenSlotsDownward)
{
    const intptr_t older = ModuleOpen(ID_AUTO, fileA.c_str());
    const intptr_t newer = ModuleOpen(ID_AUTO, fileB.c_str());
    HMODULE slot0 = Open(0, "fixture_a.dll");
    HMODULE slot3 = Open(3, "fixture_b.dll");
    // Lies above the initial limit, so the table grows and the close must also cover the added
    // slots.
    HMODULE slot12 = Open(12, "fixture_a.dll");
    ASSERT_TRUE(older && newer && slot0 && slot3 && slot12);
    // The handles are copied out now because closing everything frees the nodes that hold them.
    HMODULE olderModule = reinterpret_cast<ModuleRecord*>(older)->module;
    HMODULE newerModule = reinterpret_cast<ModuleRecord*>(newer)->module;
    Calls.clear();

    ModuleCloseAll();
    const std::vector<HMODULE> expected{newerModule, olderModule, slot12, slot3, slot0};
    EXPECT_EQ(Freed(), expected);
    for (HMODULE module : expected) EXPECT_FALSE(IsMapped(module)) << module;
    EXPECT_EQ(ModuleTable.dynamicList.head, nullptr);
    // Runs up to and including the limit, which is still inside the block thanks to the spare
    // slots.
    for (int id = 0; id <= ModuleTable.limit; ++id) EXPECT_EQ(Slot(id), nullptr) << id;
}

}  // namespace
