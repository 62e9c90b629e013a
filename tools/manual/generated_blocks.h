#pragma once

// A hand-written document with generated blocks between marker lines:
//   <!-- BEGIN GENERATED name -->
//   ...replaced on every run...
//   <!-- END GENERATED name -->
// Everything outside the blocks is left exactly as written.

#include <map>
#include <string>

namespace zorvane::manual {

struct SpliceResult {
    std::string text;  // the document with every block filled in
    std::string error; // empty on success
};

// Fills each block with blocks.at(name). An unknown name, a block without its
// end line, a nested or repeated block, or a name in `blocks` that the document
// never asks for is an error: a section must not silently go missing.
SpliceResult spliceGeneratedBlocks(const std::string& document, const std::map<std::string, std::string>& blocks);

} // namespace zorvane::manual
