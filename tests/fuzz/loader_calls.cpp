#include "tests/fuzz/loader_calls.h"

#include <cstdio>
#include <cstring>

#include "tests/support/format_facts.h"

namespace {

constexpr uint32_t GROUP_HEADER_SIZE = 6;
constexpr uint32_t GROUP_ENTRY_SIZE = 14;

bool MakeCall(LoadedKind kind, const ResourceId& key, LoaderCall& call)
{
    call = LoaderCall{kind, 0, {}};
    if (key.text.empty()) {
        call.number = static_cast<int32_t>(key.number);
        return true;
    }
    // Names the A calls cannot spell, or that read as a number, ask for
    // nothing a caller could name.
    if (key.text.size() > MAX_CALL_NAME || key.text.find('?') != std::string::npos || key.text[0] == '#')
        return false;
    call.number = -1;
    std::memcpy(call.name, key.text.c_str(), key.text.size() + 1);
    return true;
}

bool SameCall(const LoaderCall& a, const LoaderCall& b)
{
    return a.kind == b.kind && a.number == b.number && std::strcmp(a.name, b.name) == 0;
}

void AddOnce(std::vector<LoaderCall>& calls, const LoaderCall& call)
{
    for (const LoaderCall& known : calls)
        if (SameCall(known, call)) return;
    calls.push_back(call);
}

// The string entries of one block that are not empty.
void AddStrings(std::vector<LoaderCall>& calls, const std::vector<uint8_t>& file, const LeafInfo& leaf,
                bool everyEntry)
{
    if (!leaf.name.text.empty() || leaf.name.number == 0) return;
    const uint32_t first = (leaf.name.number - 1) * STRINGS_PER_BLOCK;
    uint32_t at = leaf.dataOffset;
    const uint32_t end = leaf.dataOffset + leaf.dataSize;
    for (uint32_t i = 0; i < STRINGS_PER_BLOCK; ++i) {
        const uint32_t length = leaf.dataOffset && at + 2 <= end ? ReadU16(file, at) : 0;
        if (length || everyEntry) AddOnce(calls, LoaderCall{LoadedKind::String, static_cast<int32_t>(first + i), {}});
        at += 2 + 2 * length;
    }
}

}  // namespace

std::string DescribeCall(const LoaderCall& call)
{
    char text[128];
    if (call.number >= 0)
        std::snprintf(text, sizeof(text), "%s %ld", LoaderOf(call.kind).name, static_cast<long>(call.number));
    else
        std::snprintf(text, sizeof(text), "%s %s", LoaderOf(call.kind).name, call.name);
    return text;
}

bool ParseCall(const std::string& text, LoaderCall& call)
{
    const size_t space = text.find(' ');
    if (space == std::string::npos) return false;
    const std::string kind = text.substr(0, space);
    const std::string what = text.substr(space + 1);
    for (const Loader& k : LOADERS) {
        if (kind != k.name || what.empty()) continue;
        ResourceId key;
        if (what.find_first_not_of("0123456789") == std::string::npos)
            key.number = static_cast<uint32_t>(std::stoul(what));
        else
            key.text = what;
        return MakeCall(k.kind, key, call);
    }
    return false;
}

std::vector<LoaderCall> CallsOfLeaf(const PeLayout& layout, const std::vector<uint8_t>& file, const LeafInfo& leaf)
{
    std::vector<LoaderCall> calls;
    LoaderCall call;
    if (!leaf.type.text.empty()) return calls;
    switch (leaf.type.number) {
    case TYPE_MENU:
        if (MakeCall(LoadedKind::Menu, leaf.name, call)) calls.push_back(call);
        break;
    case TYPE_BITMAP:
        if (MakeCall(LoadedKind::Bitmap, leaf.name, call)) calls.push_back(call);
        break;
    case TYPE_GROUP_ICON:
        if (MakeCall(LoadedKind::Icon, leaf.name, call)) calls.push_back(call);
        break;
    case TYPE_GROUP_CURSOR:
        if (MakeCall(LoadedKind::Cursor, leaf.name, call)) calls.push_back(call);
        break;
    case TYPE_STRING:
        AddStrings(calls, file, leaf, true);
        break;
    case TYPE_ICON:
    case TYPE_CURSOR: {
        // The groups whose entries name this image.
        const uint32_t groupType = leaf.type.number == TYPE_ICON ? TYPE_GROUP_ICON : TYPE_GROUP_CURSOR;
        for (const LeafInfo& group : layout.leaves) {
            if (!group.type.text.empty() || group.type.number != groupType || !group.dataOffset) continue;
            const uint32_t count = ReadU16(file, group.dataOffset + 4);
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t entry = group.dataOffset + GROUP_HEADER_SIZE + i * GROUP_ENTRY_SIZE;
                if (entry + GROUP_ENTRY_SIZE > group.dataOffset + group.dataSize) break;
                if (leaf.name.text.empty() && ReadU16(file, entry + 12) == leaf.name.number) {
                    for (const LoaderCall& c : CallsOfLeaf(layout, file, group)) AddOnce(calls, c);
                    break;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return calls;
}

std::vector<LoaderCall> CallsOfFile(const PeLayout& layout, const std::vector<uint8_t>& file)
{
    std::vector<LoaderCall> calls;
    for (const LeafInfo& leaf : layout.leaves) {
        if (!leaf.type.text.empty()) continue;
        if (leaf.type.number == TYPE_STRING) {
            AddStrings(calls, file, leaf, false);
            continue;
        }
        if (leaf.type.number == TYPE_ICON || leaf.type.number == TYPE_CURSOR) continue;
        for (const LoaderCall& c : CallsOfLeaf(layout, file, leaf)) AddOnce(calls, c);
    }
    return calls;
}
