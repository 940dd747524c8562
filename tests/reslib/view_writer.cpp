// Build-time tool run by a test, on the build machine: a writer outside
// Wine that keeps changing one byte of a file while a test program under
// Wine loads from it. Under Wine a file aligned to pages in the file too is
// mapped from the file itself, so that each write shows in the live view.
//
//   view_writer <file> <offset> <mask> <stop file> <seconds>
//   view_writer <file> <offset>[,<offset>...] cut <stop file> <seconds>
//
// Paths may be given as Wine shows them (Z:\...). The writer announces
// itself with "<stop file>.running", flips the byte with the mask (or cuts
// the file short at each offset in turn and restores it) over and over
// until the stop file exists or the seconds have passed (Wine starts it
// detached, so the bound also ends it when the test died), puts the file
// back as it was, and removes the announcement. It keeps none of its
// starter's files open: a test runner waits for every copy of its pipes to
// close.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int MAX_INHERITED_FILES = 1024;
constexpr unsigned long CHECK_EVERY = 1024;
constexpr useconds_t HOLD_MICROSECONDS = 500;
constexpr unsigned long CUT_CHECK_EVERY = 16;

std::string UnixPath(std::string path)
{
    if (path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') path.erase(0, 2);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::vector<off_t> Offsets(const char* text)
{
    std::vector<off_t> offsets;
    for (char* end = nullptr;; text = end + 1) {
        offsets.push_back(static_cast<off_t>(std::strtoul(text, &end, 0)));
        if (*end != ',') return offsets;
    }
}

// The file cut short at each offset in turn, then whole again.
int Cut(int fd, const std::vector<off_t>& offsets, const std::function<bool()>& done)
{
    const off_t size = lseek(fd, 0, SEEK_END);
    std::vector<uint8_t> original(static_cast<size_t>(size));
    if (size <= 0 || pread(fd, original.data(), original.size(), 0) != size) return 1;
    // Written back as one write past the end, so that the file grows back.
    auto restore = [&](off_t from) {
        return pwrite(fd, original.data() + from, static_cast<size_t>(size - from), from) == size - from;
    };
    bool restored = true;
    for (unsigned long cuts = 0; restored && !(cuts % CUT_CHECK_EVERY == 0 && done()); ++cuts) {
        const off_t at = offsets[cuts % offsets.size()];
        // Each state held a while, so that whole loads happen too.
        restored = at < size && ftruncate(fd, at) == 0 && usleep(HOLD_MICROSECONDS) == 0 && restore(at) &&
                   usleep(HOLD_MICROSECONDS) == 0;
    }
    restored = restore(0) && restored;
    return restored ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: view_writer <file> <offset> <mask> <stop file> <seconds>, or\n"
                             "       view_writer <file> <offset>[,<offset>...] cut <stop file> <seconds>\n");
        return 2;
    }
    const std::string file = UnixPath(argv[1]);
    const off_t offset = static_cast<off_t>(std::strtoul(argv[2], nullptr, 0));
    const uint8_t mask = static_cast<uint8_t>(std::strtoul(argv[3], nullptr, 0));
    const std::string stop = UnixPath(argv[4]);
    const std::string running = stop + ".running";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[5]));
    for (int fd = 0; fd < MAX_INHERITED_FILES; ++fd) close(fd);
    for (int fd = 0; fd < 3; ++fd) open("/dev/null", O_RDWR);

    const int fd = open(file.c_str(), O_RDWR);
    auto done = [&] { return Exists(stop) || std::chrono::steady_clock::now() > deadline; };
    if (std::string(argv[3]) == "cut") {
        if (fd < 0) return 1;
        if (FILE* mark = std::fopen(running.c_str(), "w")) std::fclose(mark);
        const int result = Cut(fd, Offsets(argv[2]), done);
        close(fd);
        std::remove(running.c_str());
        return result;
    }
    uint8_t original = 0;
    if (fd < 0 || pread(fd, &original, 1, offset) != 1) return 1;
    if (FILE* mark = std::fopen(running.c_str(), "w")) std::fclose(mark);
    uint8_t value = original;
    for (unsigned long writes = 0; !(writes % CHECK_EVERY == 0 && done()); ++writes) {
        value ^= mask;
        if (pwrite(fd, &value, 1, offset) != 1) break;
    }
    const bool restored = pwrite(fd, &original, 1, offset) == 1;
    close(fd);
    std::remove(running.c_str());
    return restored ? 0 : 1;
}
