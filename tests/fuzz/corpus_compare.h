// A valid file through both routes, resource by resource: what the plain
// calls load, the library must load alike (same picture size and bits,
// same menu items, same text).
#pragma once

#include "tests/fuzz/channel.h"

// Fills block.corpus (by kind) and block.corpusNotes for the file at
// block.path; block.loaded is the number of resources tried.
void CompareCorpusFile(ChannelBlock& block);
