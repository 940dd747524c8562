// The control table: ids numbered and ID_AUTO, growth (also while a
// control is being made or its predecessor destroyed), slots freed whatever
// destroys a control, id reuse, text setting and ids that hold nothing.
#include <memory>
#include <vector>

#include "runtime/heaps.h"
#include "tests/support/heap_census.h"
#include "tests/support/import_slots.h"
#include "tests/ui/controls/control_test_support.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/controls/image_control.h"

using namespace vantrel;

namespace {

// One way of making a control, so that a test can run the same steps over the kinds in KINDS. What
// create returns depends on the id: the window handle for a number, the address of the control's
// record for ID_AUTO, and 0 on failure. table is the ControlType that the record's type must point
// to afterwards.
struct Kind {
    const char* name;
    intptr_t (*create)(ObjectId id);
    const ControlType* table;
};

// Frame and button both expect ButtonKindTable, so a record's type does not tell these two apart.
// The image entry passes no image, which still has to give a control.
const Kind KINDS[] = {
    {"text", [](ObjectId id) { return CreateTextControl(id, 10, 10, 120, 20, "Text", 0); }, &TextKindTable},
    {"frame", [](ObjectId id) { return CreateFrameControl(id, 10, 40, 120, 60, "Frame"); }, &ButtonKindTable},
    {"button", [](ObjectId id) { return CreateButtonControl(id, 10, 110, 120, 30, "Button", 0); },
     &ButtonKindTable},
    {"image", [](ObjectId id) { return CreateImageControl(id, 150, 10, 40, 40, nullptr, WS_EX_CLIENTEDGE); },
     &ImageKindTable},
};

// The window of the control known by `controlId`, null when it holds none.
HWND ControlWindow(ObjectId controlId)
{
    // view is followed without a check, so this relies on the lookup giving a readable record even
    // for an id that holds nothing; found is the member that is null in that case.
    return ObjectTableLookup(ControlTable, controlId).view->window;
}

// Callback for EnumChildWindows; list carries the address of the caller's vector. Returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// EnumChildWindows also descends into children of children, so the list holds all descendants.
// Tests compare two such lists with ==, which notices a changed order as well as an added or lost
// window.
std::vector<HWND> ChildrenOf(HWND window)
{
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

// The windows the table's records name, dynamic records first.
std::vector<HWND> RecordedWindows()
{
    std::vector<HWND> windows;
    // The predicate turns down each record it is shown, so the search never stops early and
    // becomes a walk over the table.
    ObjectTableFind(ControlTable, [&windows](const ControlRecord& record) {
        windows.push_back(record.window);
        return false;
    });
    return windows;
}

// Uses plain TEST instead of the fixture, because the fixture would already have given the runtime
// a parent. It therefore has to start and end the runtime itself.
TEST(ControlsWithoutParent, CreationBeforeAnyParentReturnsZeroAndKeepsNothing)
{
    StartRuntimeAfresh();
    EXPECT_EQ(ControlParent, nullptr);
    EXPECT_EQ(ControlTable.limit, CONTROL_TABLE_INITIAL_LIMIT);
    EXPECT_EQ(HeapSize(MainHeap, 0, ControlTable.records), 32 * sizeof(ControlRecord));
    EXPECT_EQ(DefaultControlFont, GetStockObject(DEFAULT_GUI_FONT));

    // Counted after the start of the runtime, so that only blocks left behind by the failed
    // creations below can change the number.
    const size_t nodeBlocks = BusyBlocks(NodeHeap).size();
    for (const Kind& kind : KINDS) {
        EXPECT_EQ(kind.create(3), 0) << kind.name;
        EXPECT_EQ(kind.create(ID_AUTO), 0) << kind.name;
        EXPECT_EQ(ObjectTableLookup(ControlTable, 3).found, nullptr) << kind.name;
    }
    // The records taken for ID_AUTO go back when their window fails.
    EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodeBlocks);
    EXPECT_EQ(ControlTable.dynamicList.head, nullptr);
    EndRuntimeAndMainHeap();
}

class ControlTableTest : public ControlsFixture {};

// Checks both meanings of the returned value. For number 7 it is the window itself; for ID_AUTO it
// is the record's address, which the window carries as its GWL_ID and which the lookup accepts as
// an id.
TEST_F(ControlTableTest, NumberedIdReturnsTheWindowAndAutoIdTheRecordAddress)
{
    for (const Kind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        const intptr_t numbered = kind.create(7);
        HWND window = reinterpret_cast<HWND>(numbered);
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(GetWindowLongA(window, GWL_ID), 7);
        EXPECT_EQ(GetParent(window), parent.get());
        const ControlRecord* record = ObjectTableLookup(ControlTable, 7).found;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->window, window);
        EXPECT_EQ(record->type, kind.table);

        // Two automatic controls of the same kind live side by side, which shows that each gets a
        // record of its own.
        const intptr_t first = kind.create(ID_AUTO);
        const intptr_t second = kind.create(ID_AUTO);
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        EXPECT_NE(first, second);
        for (intptr_t address : {first, second}) {
            const auto* autoRecord = reinterpret_cast<const ControlRecord*>(address);
            ASSERT_TRUE(IsWindow(autoRecord->window));
            EXPECT_NE(reinterpret_cast<intptr_t>(autoRecord->window), address);
            EXPECT_EQ(GetWindowLongA(autoRecord->window, GWL_ID), address);
            EXPECT_EQ(autoRecord->type, kind.table);
            EXPECT_EQ(ObjectTableLookup(ControlTable, address).found, autoRecord);
        }
        // Frees number 7, so that the next kind starts with an empty slot instead of replacing
        // this control. The automatic controls stay until the fixture's parent window goes.
        DestroyWindow(window);
    }
}

TEST_F(ControlTableTest, IdBeyondTheLimitGrowsTheTableAndKeepsEarlierControls)
{
    HWND early = reinterpret_cast<HWND>(CreateTextControl(3, 10, 10, 50, 20, "early", 0));
    ASSERT_TRUE(early);
    HWND late = reinterpret_cast<HWND>(CreateButtonControl(100, 10, 40, 50, 20, "late", 0));
    ASSERT_TRUE(late);
    // The new limit follows the requested id: 100 gives 130, thirty more. The block holds two
    // records more than the limit, 132 here.
    EXPECT_EQ(ControlTable.limit, 130);
    EXPECT_EQ(HeapSize(MainHeap, 0, ControlTable.records), 132 * sizeof(ControlRecord));
    EXPECT_EQ(GetWindowLongA(late, GWL_ID), 100);
    EXPECT_EQ(ControlWindow(100), late);
    EXPECT_EQ(ControlWindow(3), early);
    // The moved block still serves the early control's procedure.
    DestroyWindow(early);
    EXPECT_EQ(ControlWindow(3), nullptr);
}

// A way for a control to end. Both the id and the container are passed so that one signature fits
// all entries; each entry uses just the one it needs.
struct Destroyer {
    const char* name;
    void (*destroy)(ObjectId controlId, HWND container);
};

const Destroyer DESTROYERS[] = {
    {"DestroyWindow on the control", [](ObjectId id, HWND) { DestroyWindow(ControlWindow(id)); }},
    {"destroying the parent", [](ObjectId, HWND container) { DestroyWindow(container); }},
};

// Runs each kind against each destroyer with one numbered and one automatic control, and expects
// the slot and the node heap to be as they were before.
TEST_F(ControlTableTest, SlotIsFreedWhateverDestroysTheControl)
{
    const size_t nodeBlocks = BusyBlocks(NodeHeap).size();
    for (const Kind& kind : KINDS)
        for (const Destroyer& destroyer : DESTROYERS) {
            SCOPED_TRACE(std::string(kind.name) + ", " + destroyer.name);
            // A container for each round, because one of the destroyers destroys it.
            // SetControlParent then makes the new controls its children, not children of the
            // fixture's window.
            HWND container = CreateRecordingWindow(0, 0, 300, 200, parent.get());
            SetControlParent(container);
            HWND numbered = reinterpret_cast<HWND>(kind.create(5));
            const ObjectId automatic = kind.create(ID_AUTO);
            ASSERT_TRUE(numbered);
            ASSERT_NE(automatic, 0);
            // Read before anything is destroyed: afterwards the record that leads from the id to
            // the window is gone.
            HWND automaticWindow = ControlWindow(automatic);

            destroyer.destroy(5, container);
            // When the destroyer takes the parent, the first call has already ended both controls,
            // and this one merely fails on a window that no longer exists.
            destroyer.destroy(automatic, container);
            EXPECT_FALSE(IsWindow(numbered));
            EXPECT_FALSE(IsWindow(automaticWindow));
            EXPECT_EQ(ObjectTableLookup(ControlTable, 5).found, nullptr);
            // The dynamic record went back to the node heap.
            EXPECT_EQ(ControlTable.dynamicList.head, nullptr);
            EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodeBlocks);
            DestroyWindow(container);
        }
}

// The order is read from WM_PARENTNOTIFY, which the system sends to a parent when a child is
// created or destroyed. Its wParam holds the event in the low word and the child's id in the high
// word, and lParam is the child's window. For each pair of kinds the log must show WM_DESTROY with
// the old window, then WM_CREATE with the new one.
TEST_F(ControlTableTest, ReusingANumberDestroysTheOldControlBeforeTheNewOneIsMade)
{
    RecordAtParents({WM_PARENTNOTIFY});
    for (const Kind& before : KINDS)
        for (const Kind& after : KINDS) {
            SCOPED_TRACE(std::string(before.name) + " replaced by " + after.name);
            HWND old = reinterpret_cast<HWND>(before.create(5));
            ASSERT_TRUE(old);
            // Drops the row for creating the old control, and those left from the previous pair,
            // so that only the replacement is compared.
            ParentLog.Clear();
            HWND replacement = reinterpret_cast<HWND>(after.create(5));
            ASSERT_TRUE(replacement);
            EXPECT_FALSE(IsWindow(old));
            EXPECT_EQ(ControlWindow(5), replacement);
            EXPECT_EQ(ObjectTableLookup(ControlTable, 5).found->type, after.table);
            const std::string difference = ParentLog.Compare({
                {WM_PARENTNOTIFY, PARAMS_CHECKED, MAKEWPARAM(WM_DESTROY, 5), reinterpret_cast<LPARAM>(old)},
                {WM_PARENTNOTIFY, PARAMS_CHECKED, MAKEWPARAM(WM_CREATE, 5), reinterpret_cast<LPARAM>(replacement)},
            });
            EXPECT_EQ(difference, "");
            DestroyWindow(replacement);
        }
    // Once destroyed, the number is free: using it again destroys nothing.
    ParentLog.Clear();
    HWND fresh = reinterpret_cast<HWND>(CreateTextControl(5, 0, 0, 10, 10, "", 0));
    EXPECT_EQ(ParentLog.Compare({{WM_PARENTNOTIFY, PARAMS_CHECKED, MAKEWPARAM(WM_CREATE, 5),
                                  reinterpret_cast<LPARAM>(fresh)}}),
              "");
}

// The table grown by a control made from a CBT hook, either while the new
// control of REUSED_ID is being created or while its predecessor is being
// destroyed; the block the table left is then taken back zero-filled, so
// that a write through a record address from before the growth shows.
constexpr ObjectId REUSED_ID = 7;
constexpr ObjectId GROWING_ID = 600;  // past the first limit: the table block moves

// The CBT event at which the hook grows the table: HCBT_CREATEWND for the new control or
// HCBT_DESTROYWND for the old one.
enum class Moment { NewControlCreated, OldControlDestroyed };

// What the test body and the hook share. It is global because a hook procedure gets no pointer of
// the caller's. The test fills moment, oldWindow and blockBefore before it sets the hook;
// GrowTheTable fills the rest. Once the table has moved, blockBefore serves only as an address to
// compare and to claim.
struct GrowthScenario {
    Moment moment = Moment::NewControlCreated;
    HWND oldWindow = nullptr;
    ControlRecord* blockBefore = nullptr;
    bool grown = false;
    bool moved = false;
    std::unique_ptr<FreedBlockClaim> oldRecord;
};
GrowthScenario Growth;

void GrowTheTable()
{
    // Set before the control is made, since that creation runs the same hook again; the nested
    // calls then do nothing and the table is grown once.
    Growth.grown = true;
    const bool made = CreateTextControl(GROWING_ID, 0, 0, 10, 10, "", 0) != 0;
    // If the heap enlarged the block in place, a stale address would still be valid and the case
    // would prove nothing, so the tests assert this flag.
    Growth.moved = made && ControlTable.records != Growth.blockBefore;
    // Only the place of record 7 in the old block is claimed, because that is where a record
    // address taken before the growth would point.
    Growth.oldRecord =
        std::make_unique<FreedBlockClaim>(MainHeap, &Growth.blockBefore[REUSED_ID], sizeof(ControlRecord));
}

// CBT hook for the test's own thread. At HCBT_CREATEWND the hMenu of a child window is its control
// id, so 7 picks out the new control, while the control made by GrowTheTable comes with 600 and
// does not match. Passing the call on leaves the creation or destruction to go ahead.
LRESULT CALLBACK GrowAtTheMoment(int code, WPARAM wParam, LPARAM lParam)
{
    if (!Growth.grown && Growth.moment == Moment::NewControlCreated && code == HCBT_CREATEWND) {
        const CREATESTRUCTA* creation = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (creation->hMenu == reinterpret_cast<HMENU>(REUSED_ID)) GrowTheTable();
    }
    if (!Growth.grown && Growth.moment == Moment::OldControlDestroyed && code == HCBT_DESTROYWND &&
        reinterpret_cast<HWND>(wParam) == Growth.oldWindow)
        GrowTheTable();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Creating id 7 a second time first destroys the old control and then makes the new one, and the
// hook grows the table in one of these two steps. The claimed piece of the old block must stay
// untouched, and the record in the moved table must name the new window.
TEST_F(ControlTableTest, ControlMadeWhileTheTableGrowsIsWrittenToItsRecordNotToTheFreedBlock)
{
    struct Case {
        const char* what;
        Moment moment;
    };
    const Case moments[] = {
        {"grown while the new control is created", Moment::NewControlCreated},
        {"grown while the old control of its id is destroyed", Moment::OldControlDestroyed},
    };
    for (const Kind& kind : KINDS)
        for (const Case& c : moments) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
            // The table has to be back at its first limit. After the previous case it already
            // reaches 600, so making that control again would not move it.
            RestartRuntime();
            Growth = GrowthScenario{};
            Growth.moment = c.moment;
            // Made before the hook is set, otherwise the creation of the old control would itself
            // trigger the growth.
            Growth.oldWindow = CreatedWindow(REUSED_ID, kind.create(REUSED_ID));
            ASSERT_TRUE(Growth.oldWindow);
            Growth.blockBefore = ControlTable.records;

            HHOOK hook = SetWindowsHookExA(WH_CBT, GrowAtTheMoment, nullptr, GetCurrentThreadId());
            ASSERT_NE(hook, nullptr);
            HWND made = CreatedWindow(REUSED_ID, kind.create(REUSED_ID));
            UnhookWindowsHookEx(hook);
            // Both answers are read while the claim is still held, and the claim is released
            // before the first ASSERT that follows. A failing ASSERT leaves the function, and
            // Growth, being global, would keep the claim past the end of the heap it came from.
            const bool claimed = Growth.oldRecord && Growth.oldRecord->Claimed();
            const bool untouched = Growth.oldRecord && Growth.oldRecord->Untouched();
            Growth.oldRecord.reset();

            ASSERT_TRUE(Growth.grown && Growth.moved) << "the table did not move, so the case shows nothing";
            ASSERT_TRUE(claimed) << "the old table block was not handed out again, so a stale write would not show";
            ASSERT_TRUE(IsWindow(made));
            EXPECT_FALSE(IsWindow(Growth.oldWindow));
            EXPECT_TRUE(untouched) << "the new control was written to the table's freed block";
            const ControlRecord* record = ObjectTableLookup(ControlTable, REUSED_ID).found;
            ASSERT_NE(record, nullptr) << "control " << REUSED_ID << " has no record after the table grew";
            EXPECT_EQ(record->window, made);
            EXPECT_EQ(record->type, kind.table);
            EXPECT_NE(ControlWindow(GROWING_ID), nullptr);
        }
}

// Calls AcquireControlSlot directly, with no window made afterwards. Destroying the old control
// moves the table during the call, so a record address worked out before that step would point
// into the old block.
TEST_F(ControlTableTest, AcquiringASlotWhoseOldControlGrowsTheTableGivesTheMovedRecord)
{
    Growth = GrowthScenario{};
    Growth.moment = Moment::OldControlDestroyed;
    Growth.oldWindow = reinterpret_cast<HWND>(CreateTextControl(REUSED_ID, 0, 0, 50, 20, "alt", 0));
    ASSERT_TRUE(Growth.oldWindow);
    Growth.blockBefore = ControlTable.records;

    HHOOK hook = SetWindowsHookExA(WH_CBT, GrowAtTheMoment, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const ControlRecord* slot = AcquireControlSlot(REUSED_ID);
    UnhookWindowsHookEx(hook);
    Growth.oldRecord.reset();

    ASSERT_TRUE(Growth.grown && Growth.moved) << "the table did not move, so the case shows nothing";
    EXPECT_FALSE(IsWindow(Growth.oldWindow));
    EXPECT_EQ(slot, &ControlTable.records[REUSED_ID])
        << "the slot lies " << (reinterpret_cast<const char*>(slot) - reinterpret_cast<const char*>(Growth.blockBefore))
        << " bytes into the block the table left";
}

// A kind whose destroy operation leaves the window alive (it only hides
// it): the new control of the id is made while the old one still exists.
void HideOnly(HWND window)
{
    ShowWindow(window, SW_HIDE);
}

// All other members are zero, so destroy is the only operation this kind fills in.
const ControlType LEAVES_WINDOW_ALIVE = [] {
    ControlType kind{};
    kind.destroy = HideOnly;
    return kind;
}();

// Two windows with id 7 exist at once, the older one no longer named by the record. When it ends,
// the record must survive, since it now belongs to the newer window; only that window's own end
// may clear it.
TEST_F(ControlTableTest, DestroyingAnOldWindowNeverFreesTheRecordOfANewerControlOfItsId)
{
    UniqueGdiObject picture(MakeBitmap(16, 16, [](int, int) { return 0x00FF0000u; }));
    for (const Kind& before : KINDS)
        for (const Kind& after : KINDS) {
            SCOPED_TRACE(std::string(before.name) + " outlived by a newer " + after.name);
            HWND old = reinterpret_cast<HWND>(before.create(REUSED_ID));
            ASSERT_TRUE(old);
            // Changes the type of this one record, not the shared table of its kind, so that the
            // reuse below hides the old window instead of destroying it.
            ObjectTableLookup(ControlTable, REUSED_ID).found->type = &LEAVES_WINDOW_ALIVE;
            HWND newer = reinterpret_cast<HWND>(after.create(REUSED_ID));
            ASSERT_TRUE(newer);
            ASSERT_TRUE(IsWindow(old)) << "the old control's kind leaves it alive";
            const bool image = after.table == &ImageKindTable;
            // Gives the image control something to lose: if the old window's end disturbed its
            // state, the bitmap would not be returned below. The other kinds are checked through
            // SetControlText, which needs the record to find the window.
            if (image) SendMessageA(newer, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get()));

            DestroyWindow(old);
            EXPECT_EQ(ControlWindow(REUSED_ID), newer) << "the old window's end freed the newer control's record";
            if (image) {
                EXPECT_EQ(SendMessageA(newer, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(picture.get()));
            } else {
                SetControlText(REUSED_ID, "Neu");
                EXPECT_EQ(WindowText(newer), "Neu");
            }
            // Its own end frees it.
            DestroyWindow(newer);
            EXPECT_EQ(ControlWindow(REUSED_ID), nullptr);
        }
}

// Global because the destroy slot is a plain function pointer and cannot carry a test's own data.
std::vector<HWND> destroyedByKind;

void RecordingDestroy(HWND window)
{
    destroyedByKind.push_back(window);
    DestroyWindow(window);
}

// Reusing id 6 must call the filled slot once, with the old window. The table is shared by all
// text controls, so the slot is emptied again before the checks and before the fixture destroys
// the replacement.
TEST_F(ControlTableTest, AFilledDestroySlotTakesOverFromDestroyWindow)
{
    destroyedByKind.clear();
    TextKindTable.destroy = RecordingDestroy;
    HWND old = reinterpret_cast<HWND>(CreateTextControl(6, 0, 0, 50, 20, "old", 0));
    HWND replacement = reinterpret_cast<HWND>(CreateTextControl(6, 0, 0, 50, 20, "new", 0));
    TextKindTable.destroy = nullptr;
    EXPECT_EQ(destroyedByKind, std::vector<HWND>{old});
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(ControlWindow(6), replacement);
}

// The ids cover a number never used (0), one whose control is gone (2), the last three records of
// the first block of 32 (29 to 31), one far past it (1000), a negative one and ID_AUTO. The label
// under id 1 shows whether a text went to the wrong control.
TEST_F(ControlTableTest, SetControlTextOnAnIdWithoutControlChangesNothing)
{
    HWND label = reinterpret_cast<HWND>(CreateTextControl(1, 0, 0, 80, 20, "Alt", 0));
    HWND gone = reinterpret_cast<HWND>(CreateTextControl(2, 0, 30, 80, 20, "gone", 0));
    DestroyWindow(gone);
    const std::vector<HWND> children = ChildrenOf(parent.get());
    const size_t mainBlocks = BusyBlocks(MainHeap).size();

    for (ObjectId id : {ObjectId{0}, ObjectId{2}, ObjectId{29}, ObjectId{30}, ObjectId{31}, ObjectId{1000},
                        ObjectId{-5}, ID_AUTO}) {
        SetControlText(id, "Neu");
    }
    char text[16] = {};
    GetWindowTextA(label, text, sizeof text);
    EXPECT_STREQ(text, "Alt");
    EXPECT_EQ(ChildrenOf(parent.get()), children);
    EXPECT_EQ(ControlTable.limit, CONTROL_TABLE_INITIAL_LIMIT);  // a text never grows the table
    EXPECT_EQ(BusyBlocks(MainHeap).size(), mainBlocks);
}

std::vector<std::string> textsByKind;

// Notes the present and the new text but leaves the window alone, so a changed window text would
// mean that SetWindowText ran as well.
void RecordingSetText(HWND window, const char* text)
{
    char current[32] = {};
    GetWindowTextA(window, current, sizeof current);
    textsByKind.push_back(std::string(current) + " -> " + text);
}

TEST_F(ControlTableTest, AFilledSetTextSlotTakesOverFromSetWindowText)
{
    textsByKind.clear();
    HWND label = reinterpret_cast<HWND>(CreateTextControl(4, 0, 0, 80, 20, "Alt", 0));
    TextKindTable.setText = RecordingSetText;
    SetControlText(4, "Neu");
    // A null text has to reach the slot as an empty string, hence the expected row "Alt -> " with
    // nothing after the arrow.
    SetControlText(4, nullptr);
    TextKindTable.setText = nullptr;
    EXPECT_EQ(textsByKind, (std::vector<std::string>{"Alt -> Neu", "Alt -> "}));
    char text[16] = {};
    GetWindowTextA(label, text, sizeof text);
    EXPECT_STREQ(text, "Alt");
}

TEST_F(ControlTableTest, IdsOutsideTheDomainCreateAndDestroyNothing)
{
    const ObjectId living = CreateTextControl(ID_AUTO, 0, 0, 80, 20, "living", 0);
    ASSERT_NE(living, 0);
    HWND livingWindow = ControlWindow(living);
    const std::vector<HWND> children = ChildrenOf(parent.get());

    // A live control's address is its id, but never a number to create under.
    for (ObjectId id : {ObjectId{-2}, ObjectId{-100}, ObjectId{INTPTR_MIN}, MAX_NUMBERED_ID + 1, living}) {
        // Passing the address of the living control must not count as reusing its id, which would
        // destroy it. The number just past MAX_NUMBERED_ID must be refused before the table grows
        // for it.
        for (const Kind& kind : KINDS) EXPECT_EQ(kind.create(id), 0) << kind.name << " id " << id;
    }
    EXPECT_EQ(ChildrenOf(parent.get()), children);
    EXPECT_TRUE(IsWindow(livingWindow));
    EXPECT_EQ(ControlWindow(living), livingWindow);
    EXPECT_EQ(ControlTable.limit, CONTROL_TABLE_INITIAL_LIMIT);
}

// SetWindowLongA as the system answers when it refuses.
LONG WINAPI RefuseSetWindowLong(HWND, int, LONG)
{
    // A return of 0 from SetWindowLong can also be a valid previous value; the last error is what
    // marks it as a failure.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// The window exists before it is subclassed, so a refusal has to undo both the window and the
// record. Each kind is tried with a number and with ID_AUTO, whose record comes from the node
// heap.
TEST_F(ControlTableTest, ARefusedSubclassLeavesNoRecordNoWindowAndGivesZero)
{
    // An image control made before keeps the STATIC procedure it forwards to.
    HWND earlierImage = reinterpret_cast<HWND>(CreateImageControl(2, 300, 10, 40, 40, nullptr, 0));
    ASSERT_TRUE(earlierImage);
    const WNDPROC staticProc = imageClassProc;
    const std::vector<HWND> children = ChildrenOf(parent.get());
    const size_t nodeBlocks = BusyBlocks(NodeHeap).size();
    for (const Kind& kind : KINDS)
        for (ObjectId id : {ObjectId{7}, ID_AUTO}) {
            SCOPED_TRACE(std::string(kind.name) + (id == ID_AUTO ? ", ID_AUTO" : ", numbered"));
            {
                // The refusal is confined to this inner block, so the second creation below
                // reaches the real SetWindowLongA.
                ImportHook<decltype(&SetWindowLongA)> refuse(ImportSlot_SetWindowLongA, RefuseSetWindowLong);
                EXPECT_EQ(kind.create(id), 0);
            }
            EXPECT_EQ(ChildrenOf(parent.get()), children) << "the unsubclassed window was left";
            EXPECT_EQ(RecordedWindows(), std::vector<HWND>{earlierImage}) << "a record was left";
            EXPECT_EQ(BusyBlocks(NodeHeap).size(), nodeBlocks);
            EXPECT_EQ(imageClassProc, staticProc);
            // Refused nothing, the same creation succeeds.
            const intptr_t created = kind.create(id);
            EXPECT_TRUE(IsWindow(CreatedWindow(id, created)));
            // DestroyControl wants the control's id. For ID_AUTO that is the returned address; for
            // a number the return value is a window, so the number itself is passed. This also
            // restores the child list for the next round.
            DestroyControl(id == ID_AUTO ? created : id);
        }
}

}  // namespace
