// An image for the checks on the host: its bytes in a block of exactly
// their size, with every range that the harness's rule calls unreadable
// poisoned for AddressSanitizer, so that a read there is a finding even
// where a real view would not fault. The rule: bytes past the image, the
// whole of each section without read access (as the system maps it
// PAGE_NOACCESS), and the holes a caller adds, each widened to whole
// 8-byte granules so that the poison says exactly what the rule says.
// The checks are answered by that rule (the Windows layer answers them
// with VirtualQuery).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string.h>

#include <string>
#include <vector>

#include "reslib/image_directory.h"

namespace host_checks {

struct Range {
    uint64_t start;
    uint64_t end;
};

class PoisonedImage {
public:
    PoisonedImage(const uint8_t* data, size_t size, const std::vector<Range>& holes = {});
    explicit PoisonedImage(const std::vector<uint8_t>& bytes, const std::vector<Range>& holes = {})
        : PoisonedImage(bytes.data(), bytes.size(), holes)
    {
    }
    ~PoisonedImage();
    PoisonedImage(const PoisonedImage&) = delete;
    PoisonedImage& operator=(const PoisonedImage&) = delete;

    vantrel::ImageView View() const;
    // The harness's rule for [rva, rva + size).
    bool Readable(uint64_t rva, uint64_t size) const;
    // What the headers allow, worked out apart from the checks: the header
    // bytes and every readable section's file-backed part (runs across
    // parts included, so this is wider than the checks' rule, never
    // narrower). Every range the checks hand on must lie inside.
    bool HeadersAllow(uint64_t rva, uint64_t size) const;

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // The same bytes, never poisoned: what the harness itself reads.
    const std::vector<uint8_t>& Original() const { return original_; }
    const std::vector<Range>& Holes() const { return holes_; }
    // How many ranges the checks asked about, and the last one.
    mutable uint32_t asked = 0;

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> original_;
    std::vector<Range> holes_;
    std::vector<Range> allowed_;  // sorted, merged
};

// A private copy of one resource's bytes, as the Windows layer makes it:
// ending where its block ends, so that a read past it is a finding, and
// `offset` (0 to 7) bytes past an 8-aligned address, as a copy made at
// the view's alignment lies.
class PrivateCopy {
public:
    PrivateCopy(const uint8_t* data, size_t size, uint32_t offset = 0);
    explicit PrivateCopy(const std::vector<uint8_t>& bytes) : PrivateCopy(bytes.data(), bytes.size()) {}
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return static_cast<uint32_t>(size_); }

private:
    uint8_t* block_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The offset modulo 8 of the address of `data`: where a copy of it keeps
// the view's alignment.
uint32_t AlignmentOf(const void* data);

// A fuzzer's input as the image targets read it: eight bytes of a hole
// (start and length, each 32 bits) whose reads fault, then the image.
// Gives `promises` the image; inputs too short for a hole are passed over.
template <typename Promises>
int FuzzPoisonedImage(const uint8_t* data, size_t size, Promises promises)
{
    constexpr size_t HOLE_SIZE = 8;
    if (size < HOLE_SIZE) return 0;
    uint32_t hole[2];
    memcpy(hole, data, sizeof(hole));
    const uint64_t start = hole[0];
    const std::vector<Range> holes = {{start, start + hole[1]}};
    const PoisonedImage image(data + HOLE_SIZE, size - HOLE_SIZE, holes);
    promises(image);
    return 0;
}

}  // namespace host_checks
