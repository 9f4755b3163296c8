#pragma once
#pragma GCC system_header
// The precompiled header of every test program: GoogleTest and the standard headers nearly every suite
// includes. Parsing these once instead of in each of some two hundred test files takes a few seconds off
// each. Test files still include what they use; this header only makes that cheaper.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>
