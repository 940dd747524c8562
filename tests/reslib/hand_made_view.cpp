#include "tests/reslib/hand_made_view.h"

#include <algorithm>

namespace {

// Offsets in the directory: root, type, name and language levels, the
// data entry, the name string.
constexpr uint32_t TYPE_LEVEL = 0x18;
constexpr uint32_t NAME_LEVEL = 0x30;
constexpr uint32_t DATA_ENTRY = 0x50;
constexpr uint32_t NAME_STRING = 0x60;
constexpr uint32_t ENGLISH = 0x0409;

}  // namespace

HandMadeView::HandMadeView(const ViewResource& resource, uint32_t characteristics, bool twoAllocations)
{
    for (int attempt = 0; attempt < 16 && !base_; ++attempt) {
        auto* spot = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * VIEW_SPAN, MEM_RESERVE, PAGE_NOACCESS));
        if (!spot) return;
        VirtualFree(spot, 0, MEM_RELEASE);
        if (!twoAllocations) {
            base_ = static_cast<uint8_t*>(VirtualAlloc(spot, 2 * VIEW_SPAN, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
            continue;
        }
        base_ = static_cast<uint8_t*>(VirtualAlloc(spot, VIEW_SPAN, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        second_ =
            static_cast<uint8_t*>(VirtualAlloc(spot + VIEW_SPAN, VIEW_SPAN, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (base_ && !second_) {
            VirtualFree(base_, 0, MEM_RELEASE);
            base_ = nullptr;
        }
    }
    if (!base_) return;
    Put16(0, 0x5A4D);
    Put32(0x3C, 0x40);
    Put32(0x40, 0x00004550);
    Put16(0x44, 0x14C);
    Put16(0x46, 1);         // sections
    Put16(0x54, 96 + 128);  // optional header: 16 data directories
    const uint32_t optional = 0x58;
    Put16(optional, 0x10B);
    Put32(optional + 56, 2 * VIEW_SPAN);  // SizeOfImage
    Put32(optional + 60, 0x200);         // SizeOfHeaders
    Put32(optional + 92, 16);
    Put32(optional + 96 + 16, VIEW_SECTION);
    Put32(optional + 96 + 20, NAME_STRING + 2 + 2 * static_cast<uint32_t>(resource.name.size()));
    const uint32_t section = optional + 96 + 128;
    Put32(section + 8, 2 * VIEW_SPAN - VIEW_SECTION);
    Put32(section + 12, VIEW_SECTION);
    Put32(section + 16, 2 * VIEW_SPAN - VIEW_SECTION);
    Put32(section + 20, 0x400);
    Put32(section + 36, characteristics);
    const uint32_t root = VIEW_SECTION;
    Put16(root + 14, 1);
    Put32(root + 16, resource.type);
    Put32(root + 20, RESOURCE_ENTRY_DIRECTORY | TYPE_LEVEL);
    if (resource.name.empty()) {
        Put16(root + TYPE_LEVEL + 14, 1);
        Put32(root + TYPE_LEVEL + 16, resource.number);
    } else {
        Put16(root + TYPE_LEVEL + 12, 1);
        Put32(root + TYPE_LEVEL + 16, RESOURCE_ENTRY_NAMED | NAME_STRING);
        Put16(root + NAME_STRING, static_cast<uint32_t>(resource.name.size()));
        for (size_t i = 0; i < resource.name.size(); ++i)
            Put16(root + NAME_STRING + 2 + 2 * static_cast<uint32_t>(i), resource.name[i]);
    }
    Put32(root + TYPE_LEVEL + 20, RESOURCE_ENTRY_DIRECTORY | NAME_LEVEL);
    if (resource.neutralLeadsToADirectory) {
        Put16(root + NAME_LEVEL + 14, 2);
        Put32(root + NAME_LEVEL + 16, 0);
        Put32(root + NAME_LEVEL + 20, RESOURCE_ENTRY_DIRECTORY | NAME_LEVEL);
        Put32(root + NAME_LEVEL + 24, ENGLISH);
        Put32(root + NAME_LEVEL + 28, DATA_ENTRY);
    } else {
        Put16(root + NAME_LEVEL + 14, 1);
        Put32(root + NAME_LEVEL + 16, 0);
        Put32(root + NAME_LEVEL + 20, DATA_ENTRY);
    }
    Put32(root + DATA_ENTRY, resource.rva);
    Put32(root + DATA_ENTRY + 4, static_cast<uint32_t>(resource.bytes.size()));
    std::copy(resource.bytes.begin(), resource.bytes.end(), base_ + resource.rva);
    DWORD old = 0;
    VirtualProtect(base_, VIEW_SPAN, PAGE_READONLY, &old);
    VirtualProtect(second_ ? second_ : base_ + VIEW_SPAN, VIEW_SPAN, PAGE_READONLY, &old);
}

HandMadeView::~HandMadeView()
{
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    if (second_) VirtualFree(second_, 0, MEM_RELEASE);
}

HMODULE HandMadeView::Module() const
{
    return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(base_) | DATA_FILE_HANDLE_IMAGE);
}

bool HandMadeView::Protect(uint32_t rva, uint32_t size, DWORD protection)
{
    DWORD old = 0;
    return VirtualProtect(base_ + rva, size, protection, &old) != 0;
}

void HandMadeView::Put16(uint32_t at, uint32_t value)
{
    base_[at] = static_cast<uint8_t>(value);
    base_[at + 1] = static_cast<uint8_t>(value >> 8);
}

void HandMadeView::Put32(uint32_t at, uint32_t value)
{
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

std::vector<uint8_t> OneItemMenu(uint32_t size)
{
    std::vector<uint8_t> menu = {0, 0, 0, 0, MENU_END, 0, 1, 0, 'A', 0, 0, 0};
    menu.resize(size, 0);
    return menu;
}
