/*
 * Builds the heap block that the checks read and answers their range questions by the harness's
 * rule. The constructor parses the headers from the plain input, turns them into two merged sets,
 * holes and allowed parts, and poisons the holes last, once the bytes are in place. The checks
 * reach the block through View, whose callback comes back to Readable, so the image must outlive a
 * view taken of it. HeadersAllow answers from the second set.
 */
#include "tests/fuzz/host/poisoned_image.h"

#include "tests/fuzz/host/promises.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <sanitizer/asan_interface.h>

namespace host_checks {

namespace {

constexpr uint64_t GRANULE = 8;
// Read, write or execute: any maps the section readable.
constexpr uint64_t RVA_SPACE = 0x100000000ull;
constexpr uint32_t SCN_MEM_ACCESS = 0x40000000 | 0x80000000 | 0x20000000;

// A failed read gives 0 and clears ok, which no read sets again, so a caller can do several reads
// and test ok once.
uint32_t Read16(const uint8_t* data, size_t size, uint64_t at, bool& ok)
{
    if (at + 2 > size) {
        ok = false;
        return 0;
    }
    return data[at] | data[at + 1] << 8;
}

uint32_t Read32(const uint8_t* data, size_t size, uint64_t at, bool& ok)
{
    return Read16(data, size, at, ok) | Read16(data, size, at + 2, ok) << 16;
}

struct SectionFacts {
    uint32_t address;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawPointer;
    uint32_t characteristics;
};

// The headers as far as they can be read from the input, by the harness's
// own reading.
void ReadHeaders(const uint8_t* data, size_t size, uint32_t& headerSize, std::vector<SectionFacts>& sections)
{
    bool ok = true;
    headerSize = 0;
    const uint64_t nt = Read32(data, size, 0x3C, ok);
    const uint32_t count = Read16(data, size, nt + 6, ok);
    const uint32_t optionalSize = Read16(data, size, nt + 20, ok);
    if (!ok) return;
    const uint64_t optional = nt + 24;
    // Kept apart from ok: a header size that cannot be read leaves headerSize 0 but does not end
    // the section walk. The field ends at 60 + 4, so it counts when the optional header declares
    // at least 64 bytes.
    bool headerOk = true;
    const uint32_t declared = Read32(data, size, optional + 60, headerOk);
    if (headerOk && optionalSize >= 64) headerSize = declared;
    const uint64_t table = optional + optionalSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = table + 40ull * i;
        SectionFacts s{};
        s.virtualSize = Read32(data, size, at + 8, ok);
        s.address = Read32(data, size, at + 12, ok);
        s.rawSize = Read32(data, size, at + 16, ok);
        s.rawPointer = Read32(data, size, at + 20, ok);
        s.characteristics = Read32(data, size, at + 36, ok);
        if (!ok) return;
        sections.push_back(s);
    }
}

// Sorts by start, drops empty ranges and joins those that overlap or touch: [0,16), [16,24) and
// [40,40) give [0,24). HeadersAllow needs the joining, as it looks for one part that holds the
// whole range.
std::vector<Range> Merged(std::vector<Range> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        if (r.start >= r.end) continue;
        if (!merged.empty() && r.start <= merged.back().end) merged.back().end = std::max(merged.back().end, r.end);
        else merged.push_back(r);
    }
    return merged;
}

bool RangeTest(const void* context, uint32_t rva, uint32_t size)
{
    const auto* image = static_cast<const PoisonedImage*>(context);
    ++image->asked;
    // What the checks promise the caller's test.
    if (static_cast<uint64_t>(rva) + size > RVA_SPACE)
        BrokenPromise("the view was asked for [0x%x, +0x%x), which wraps", rva, size);
    return image->Readable(rva, size);
}

}  // namespace

PoisonedImage::PoisonedImage(const uint8_t* data, size_t size, const std::vector<Range>& holes)
    : size_(size), original_(data, data + size)
{
    data_ = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size) memcpy(data_, data, size);

    uint32_t headerSize = 0;
    std::vector<SectionFacts> sections;
    ReadHeaders(data, size, headerSize, sections);
    std::vector<Range> unreadable = holes;
    std::vector<Range> allowed = {{0, headerSize}};
    for (const SectionFacts& s : sections) {
        const uint64_t mapped = s.virtualSize ? s.virtualSize : s.rawSize;
        const bool readable = (s.characteristics & SCN_MEM_ACCESS) != 0;
        if (!readable) unreadable.push_back({s.address, s.address + mapped});
        if (readable && s.rawPointer) allowed.push_back({s.address, s.address + std::min<uint64_t>(mapped, s.rawSize)});
    }
    // Widened first, clipped second: the hole [5,9) becomes [0,16), then [0,12) in an image of 12
    // bytes. Where the widened start is at or past the image's end, nothing is left and Merged
    // drops the range, so the length poisoned below cannot wrap.
    for (Range& r : unreadable) {
        r.start &= ~(GRANULE - 1);
        r.end = (r.end + GRANULE - 1) & ~(GRANULE - 1);
        r.end = std::min<uint64_t>(r.end, size_);
    }
    holes_ = Merged(unreadable);
    allowed_ = Merged(allowed);
    for (const Range& r : holes_) ASAN_POISON_MEMORY_REGION(data_ + r.start, r.end - r.start);
}

PoisonedImage::~PoisonedImage()
{
    ASAN_UNPOISON_MEMORY_REGION(data_, size_);
    free(data_);
}

vantrel::ImageView PoisonedImage::View() const
{
    return {data_, RangeTest, this};
}

bool PoisonedImage::Readable(uint64_t rva, uint64_t size) const
{
    // Subtracts rather than adds, so that a huge rva or size cannot wrap back into the image.
    if (rva > size_ || size > size_ - rva) return false;
    if (!size) return true;  // nothing to read
    for (const Range& hole : holes_)
        if (rva < hole.end && rva + size > hole.start) return false;
    return true;
}

bool PoisonedImage::HeadersAllow(uint64_t rva, uint64_t size) const
{
    if (rva > size_ || size > size_ - rva) return false;
    for (const Range& part : allowed_)
        if (rva >= part.start && rva + size <= part.end) return true;
    return false;
}

PrivateCopy::PrivateCopy(const uint8_t* data, size_t size, uint32_t offset) : size_(size)
{
    constexpr uint32_t ALIGNMENT = 8;
    offset %= ALIGNMENT;
    // The one byte for an empty copy keeps data_ inside the block. block_ keeps the address that
    // free needs, as data_ lies offset bytes further: 13 bytes at offset 3 take a block of 16.
    block_ = static_cast<uint8_t*>(malloc(offset + (size ? size : 1)));
    data_ = block_ + offset;
    if (size) memcpy(data_, data, size);
}

PrivateCopy::~PrivateCopy()
{
    free(block_);
}

uint32_t AlignmentOf(const void* data)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data) & 7);
}

}  // namespace host_checks
