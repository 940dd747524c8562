// What a runner and its child process share: one block of memory that
// holds the request (a file and the loader calls to make on it), the
// child's progress and its answer, and two events to pass turns.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "tests/fuzz/loader_calls.h"

// More calls than any file of the prefix asks for (shell32.dll: 372).
constexpr int32_t MAX_CHANNEL_CALLS = 4096;
constexpr int32_t MAX_CHANNEL_PATH = 520;
constexpr int32_t MAX_CORPUS_NOTES = 16000;

enum class Route : int32_t {
    Library,  // the library's loaders, each call naming the file
    Plain,    // the file mapped by hand once, the plain Windows calls on it
    Corpus,   // both on a valid file, compared resource by resource
};

struct CorpusCounts {
    int32_t tried;       // resources the plain route loads
    int32_t both;        // ... that the library loads alike
    int32_t refused;     // ... that the library does not load
    int32_t different;   // ... that the library loads otherwise
    int32_t system;      // numbers the library takes from the system by design
};

struct ChannelBlock {
    // The request.
    Route route;
    char path[MAX_CHANNEL_PATH];
    int32_t callCount;
    LoaderCall calls[MAX_CHANNEL_CALLS];
    // Progress: the number of the call under way, plus one.
    volatile LONG callsStarted;
    // The answer.
    int32_t loaded;  // calls that gave a handle or a text
    // Set by the child's crash filter just before it ends the child.
    volatile DWORD crashCode;
    volatile DWORD crashAddress;
    volatile DWORD crashDataAddress;
    CorpusCounts corpus[5];  // by LoadedKind
    CorpusCounts openFile[5];  // the same calls through the file held open (ResourceFile)
    CorpusCounts animated[2];  // icons and cursors that only an animated resource answers
    CorpusCounts listing;      // listed entries (types, names, languages) against the Enum calls
    char corpusNotes[MAX_CORPUS_NOTES];  // one line per refusal or difference
};
