#pragma once
// The names (without ".txt") of the text files in a folder, made first when missing; what the developer
// menu lists for logs and persistent files alike. Unreadable folders list nothing.

#include <string>
#include <vector>

namespace diag {

std::vector<std::string> TextFileStems(const std::string& directory);

}  // namespace diag
