// An image laid out at its RVAs in memory of the test's own, handed to the
// library as a data-file image handle (and to the plain calls, which find
// a resource in any image a handle names), with the regions of memory a
// test wants: headers, one section from 0x1000 to the end of the first
// 64 KB allocation (and on over a second one), and a directory of one
// resource (type, number or name, language neutral unless the resource
// says otherwise) whose bytes lie at `rva`.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/format_facts.h"
#include "tests/support/pe_layout.h"

constexpr uint32_t VIEW_SPAN = 0x10000;  // one allocation
constexpr uint32_t VIEW_PAGE = 0x1000;
constexpr uint32_t VIEW_SECTION = 0x1000;
// The names this file's users know the section flag and MF_END by.
constexpr uint32_t SCN_READ = SECTION_READ;
constexpr uint8_t MENU_END_FLAG = MENU_END;

struct ViewResource {
    uint16_t type;
    uint16_t number;  // when `name` is empty
    uint32_t rva;
    std::vector<uint8_t> bytes;
    std::wstring name = {};  // as the directory holds it, upper case
    // The language level holds the bytes as English (0x0409), and before
    // them a neutral entry that leads to a directory.
    bool neutralLeadsToADirectory = false;
};

class HandMadeView {
public:
    // Two allocations of VIEW_SPAN one after the other, or one of twice it.
    HandMadeView(const ViewResource& resource, uint32_t characteristics, bool twoAllocations);
    ~HandMadeView();
    HandMadeView(const HandMadeView&) = delete;
    HandMadeView& operator=(const HandMadeView&) = delete;

    bool Made() const { return base_ != nullptr; }
    HMODULE Module() const;
    const uint8_t* At(uint32_t rva) const { return base_ + rva; }
    bool Protect(uint32_t rva, uint32_t size, DWORD protection);

private:
    void Put16(uint32_t at, uint32_t value);
    void Put32(uint32_t at, uint32_t value);

    uint8_t* base_ = nullptr;
    uint8_t* second_ = nullptr;
};

// A standard template of one item, id 1, "A", padded to `size` bytes.
std::vector<uint8_t> OneItemMenu(uint32_t size);
