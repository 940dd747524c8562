/*
 * Runs a fuzzing campaign: makes numbered mutants of seed files, has child processes load each
 * one, and collects those that do not end normally. RunCampaign drives the loop: Mutate gives the
 * mutant, CallsForMutant the calls to try, WorkFile puts the bytes on disk, and each enabled route
 * reads them in its own child. Keep then reduces a failing mutant through Shrink and saves it with
 * its calls and a description. Campaign seed and index are passed along throughout, so that Shrink
 * can derive the same changes again.
 */
#include "tests/fuzz/campaign.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_WRITE_ATTEMPTS = 20;
constexpr DWORD WRITE_RETRY_MILLISECONDS = 100;

// Fills the block for the child, so it must run before the child is started. Calls beyond
// MAX_CHANNEL_CALLS are dropped and a path too long for the block is cut. Entries past callCount
// may be left from an earlier request.
void SetRequest(ChannelBlock& block, Route route, const std::string& path, const std::vector<LoaderCall>& calls)
{
    block.route = route;
    std::snprintf(block.path, sizeof(block.path), "%s", path.c_str());
    block.callCount = static_cast<int32_t>(std::min<size_t>(calls.size(), MAX_CHANNEL_CALLS));
    std::copy(calls.begin(), calls.begin() + block.callCount, block.calls);
}

bool SameCall(const LoaderCall& a, const LoaderCall& b)
{
    return a.kind == b.kind && a.number == b.number && std::strcmp(a.name, b.name) == 0;
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", value);
    return text;
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The smallest set of the mutant's changes that still fails the same way:
// each change alone first, then the whole mutant.
Mutant Shrink(const std::vector<SeedFile>& seeds, const CampaignOptions& options, uint64_t index,
              const Mutant& mutant, Route route, Outcome outcome, ChildProcess& child)
{
    const size_t changes = MutationCount(seeds, options.seed, index);
    if (changes < 2) return mutant;
    for (size_t k = 0; k < changes; ++k) {
        std::vector<bool> keep(changes, false);
        keep[k] = true;
        Mutant smaller = MutantSubset(seeds, options.seed, index, keep);
        const SeedFile& seed = seeds[smaller.seed];
        WorkFile work{options.workPath};
        if (!work.Write(seeds, smaller)) break;
        // The calls come from the whole mutant, not the smaller one, so its focus calls are still
        // made. With three changes the runs keep change 0, then 1, then 2, and the first with the
        // same outcome wins; crash code and address are not compared.
        const RouteResult result = RunFile(child, route, work.path,
                                           CallsForMutant(seed, mutant, options.seed, index, options.maximumCalls),
                                           options.hangMilliseconds);
        if (result.outcome == outcome) return smaller;
    }
    return mutant;
}

// Saves a failure as three files of one name: the mutant, its calls, and a description. Without a
// keep directory nothing is run or written. Shrinking runs the child again, so its last result
// must have been fetched already.
void Keep(const std::vector<SeedFile>& seeds, const CampaignOptions& options, uint64_t index, const Mutant& full,
          const std::vector<LoaderCall>& calls, Route route, Finding& finding, ChildProcess& child)
{
    if (options.keepDirectory.empty()) return;
    const Mutant mutant = Shrink(seeds, options, index, full, route, finding.result.outcome, child);
    const SeedFile& seed = seeds[mutant.seed];
    std::string stem = seed.label;
    // The label must contain a dot, as erase throws when none is found. The label a.b.dll gives
    // a.b, so with seed 7 and index 42 on the plain route the name begins a.b-7-42-plain-.
    stem.erase(stem.find_last_of('.'));
    char name[256];
    std::snprintf(name, sizeof(name), "%s-%llu-%llu-%s%s", stem.c_str(), static_cast<unsigned long long>(options.seed),
                  static_cast<unsigned long long>(index), route == Route::Plain ? "plain-" : "",
                  OutcomeName(finding.result.outcome));
    const std::string base = options.keepDirectory + "\\" + name;
    WriteWholeFile(base + ".dll", MutantBytes(seed, mutant));
    std::string callList;
    for (const LoaderCall& call : calls) callList += DescribeCall(call) + "\n";
    WriteText(base + ".calls", callList);
    std::string about = "campaign seed " + std::to_string(options.seed) + ", file " + std::to_string(index) + "\n" +
                        DescribeResult(finding.result, calls) + "\n" + mutant.description + "\n";
    if (mutant.patches.size() != full.patches.size() || mutant.length != full.length)
        about += "shrunk from:\n" + full.description + "\n";
    WriteText(base + ".txt", about);
    finding.keptPath = base + ".dll";
}

}  // namespace

// A system seed is megabytes long and a mutant changes a few bytes of it:
// only what differs from the file written before is written again.
bool WorkFile::Write(const std::vector<SeedFile>& seeds, const Mutant& mutant)
{
    // A file still mapped as an image cannot be written (a child ended a
    // moment ago, or one that is slow to die, may not have let go of it
    // yet): then a new name, written from the seed up. The names left
    // behind go when the campaign ends.
    for (int attempt = 0; attempt < MAX_WRITE_ATTEMPTS; ++attempt) {
        if (WriteAt(seeds, mutant)) return true;
        seedIndex = -1;
        // New names build on the first path, not the last one: x, x.1, x.2. Callers must therefore
        // read path again after Write.
        path = original + "." + std::to_string(++generation);
        // The first ten attempts follow one another at once; the last ten each wait 100 ms, about
        // a second in all.
        if (attempt >= MAX_WRITE_ATTEMPTS / 2) Sleep(WRITE_RETRY_MILLISECONDS);
    }
    return false;
}

WorkFile::~WorkFile()
{
    for (int name = 1; name <= generation; ++name) DeleteFileA((original + "." + std::to_string(name)).c_str());
}

// Leaves the mutant at path and records in seedIndex, applied and length how the file differs from
// its seed; the next call relies on them to write only the difference. Whoever changes the file by
// other means must set seedIndex to -1.
bool WorkFile::WriteAt(const std::vector<SeedFile>& seeds, const Mutant& mutant)
{
    if (original.empty()) original = path;
    const SeedFile& seed = seeds[mutant.seed];
    if (mutant.relaid) {
        // Laid out anew: its bytes lie elsewhere than the seed's, and the
        // next file is written from its seed up.
        seedIndex = -1;
        applied.clear();
        return WriteWholeFile(path, MutantBytes(seed, mutant));
    }
    // With no known seed on disk the file is started empty; otherwise its contents must survive,
    // as only parts may be rewritten.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              seedIndex < 0 ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    auto put = [&](uint64_t offset, const uint8_t* bytes, uint64_t size) {
        if (!size) return;
        LONG high = static_cast<LONG>(offset >> 32);
        SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN);
        DWORD written = 0;
        ok = ok && WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    };
    const uint64_t seedLength = seed.bytes.size();
    if (seedIndex != static_cast<long>(mutant.seed)) {
        put(0, seed.bytes.data(), seedLength);
        length = seedLength;
    } else {
        // Back to the seed: the old changes undone, a cut-off tail restored.
        for (const Patch& p : applied)
            if (p.offset < seedLength) put(p.offset, seed.bytes.data() + p.offset, std::min<uint64_t>(p.bytes.size(), seedLength - p.offset));
        // After a cut to 500 bytes of a 1000-byte seed, bytes 500 to 999 are written back.
        if (length < seedLength) put(length, seed.bytes.data() + length, seedLength - length);
        length = seedLength;
    }
    // Undoing comes before the new patches because they can overlap: after an old patch on bytes
    // 10 to 13, a new one on 12 to 15 must find 10 and 11 as in the seed.
    for (const Patch& p : mutant.patches)
        if (p.offset < seedLength) put(p.offset, p.bytes.data(), std::min<uint64_t>(p.bytes.size(), seedLength - p.offset));
    // The file never ends up longer than its seed here. Setting the end each time also cuts off
    // what is left of a longer seed written before.
    const uint64_t newLength = std::min<uint64_t>(mutant.length, seedLength);
    LONG high = static_cast<LONG>(newLength >> 32);
    SetFilePointer(file, static_cast<LONG>(newLength), &high, FILE_BEGIN);
    ok = ok && SetEndOfFile(file);
    CloseHandle(file);
    seedIndex = ok ? static_cast<long>(mutant.seed) : -1;
    applied = mutant.patches;
    length = newLength;
    return ok;
}

std::vector<LoaderCall> CallsForMutant(const SeedFile& seed, const Mutant& mutant, uint64_t campaignSeed,
                                       uint64_t index, size_t maximumCalls)
{
    if (seed.calls.size() <= maximumCalls) return seed.calls;
    std::vector<LoaderCall> calls;
    auto add = [&calls](const LoaderCall& call) {
        for (const LoaderCall& known : calls)
            if (SameCall(known, call)) return;
        calls.push_back(call);
    };
    // The focus calls all go in, even past maximumCalls; the walk fills only what is left.
    for (const LoaderCall& call : mutant.focus) add(call);
    // A seeded walk over the seed's calls from a random start, with a
    // random stride, until the sample is full.
    uint64_t state = (campaignSeed + 1) * 0x9E3779B97F4A7C15ull ^ (index + 7) * 0xC2B2AE3D27D4EB4Full;
    state ^= state >> 29;
    const size_t total = seed.calls.size();
    size_t at = static_cast<size_t>(state % total);
    // The stride starts between 1 and total - 1 and grows until it shares no factor with total;
    // total - 1 never shares one, so the search ends. The walk then meets each index once: with 10
    // calls, start 3 and stride 4, the stride becomes 7 and the order is 3, 0, 7, 4, 1 and so on.
    size_t stride = 1 + static_cast<size_t>((state >> 20) % (total - 1));
    while (std::__gcd(stride, total) != 1) ++stride;
    for (size_t i = 0; i < total && calls.size() < maximumCalls; ++i, at = (at + stride) % total) add(seed.calls[at]);
    return calls;
}

RouteResult RunFile(ChildProcess& child, Route route, const std::string& path, const std::vector<LoaderCall>& calls,
                    DWORD hangMilliseconds)
{
    SetRequest(child.Block(), route, path, calls);
    return child.Run(hangMilliseconds);
}

std::string DescribeResult(const RouteResult& result, const std::vector<LoaderCall>& calls)
{
    std::string text = OutcomeName(result.outcome);
    if (result.outcome == Outcome::Crash) {
        text += " " + Hex(result.code) + " at " + Hex(result.address);
        if (result.code == EXCEPTION_ACCESS_VIOLATION) text += " (data " + Hex(result.dataAddress) + ")";
    }
    if (result.call >= 0 && static_cast<size_t>(result.call) < calls.size())
        text += " in " + DescribeCall(calls[result.call]);
    return text;
}

// Adds to the caller's totals as it goes and returns a copy. A file that cannot be written ends
// the campaign with the counts so far.
CampaignTotals RunCampaign(const std::vector<SeedFile>& seeds, const CampaignOptions& options, CampaignTotals& totals)
{
    ChildProcess library;
    ChildProcess plain;
    WorkFile work{options.workPath};
    for (uint64_t index = options.first; index < options.first + options.count; ++index) {
        const Mutant mutant = Mutate(seeds, options.seed, index);
        const SeedFile& seed = seeds[mutant.seed];
        const std::vector<LoaderCall> calls = CallsForMutant(seed, mutant, options.seed, index, options.maximumCalls);
        if (!work.Write(seeds, mutant)) {
            std::fprintf(stderr, "cannot write %s (error %lu)\n", work.path.c_str(), GetLastError());
            break;
        }
        // Both routes read the same file at once, each in its own child.
        if (options.library) {
            SetRequest(library.Block(), Route::Library, work.path, calls);
            library.Begin();
        }
        if (options.plain) {
            SetRequest(plain.Block(), Route::Plain, work.path, calls);
            plain.Begin();
        }
        // Both children were started before either is waited for, so they run side by side. Both
        // must be finished before Keep below writes to the work path or reuses a child.
        const RouteResult libraryResult = options.library ? library.Finish(options.hangMilliseconds) : RouteResult{};
        const RouteResult plainResult = options.plain ? plain.Finish(options.hangMilliseconds) : RouteResult{};
        ++totals.files;
        for (auto [result, route] : {std::pair{&libraryResult, &totals.library}, std::pair{&plainResult, &totals.plain}}) {
            if (result->outcome == Outcome::Crash) ++route->crashes;
            if (result->outcome == Outcome::Hang) ++route->hangs;
            if (result->outcome == Outcome::Done && result->loaded > 0) ++route->loadedSomething;
        }
        if (options.library && libraryResult.outcome != Outcome::Done) {
            Finding finding{index, libraryResult, mutant.description, {}, {}};
            if (libraryResult.call >= 0 && static_cast<size_t>(libraryResult.call) < calls.size())
                finding.call = DescribeCall(calls[libraryResult.call]);
            Keep(seeds, options, index, mutant, calls, Route::Library, finding, library);
            work.seedIndex = -1;  // shrinking wrote other files there
            totals.findings.push_back(finding);
        }
        // Failures of the plain route are saved only on request and do not join totals.findings;
        // crashes and hangs still show in the counts of totals.plain.
        if (options.keepPlainFailures && options.plain && plainResult.outcome != Outcome::Done) {
            Finding finding{index, plainResult, mutant.description, {}, {}};
            Keep(seeds, options, index, mutant, calls, Route::Plain, finding, plain);
            work.seedIndex = -1;
        }
        if (options.progress) options.progress();
    }
    return totals;
}
