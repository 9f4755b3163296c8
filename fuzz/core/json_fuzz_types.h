/*
 * Gives the JSON fuzz targets one root type, Machine, whose described members mix scalars,
 * containers, pointers and an untyped value. Part and Wheel form the hierarchy behind its shared
 * pointers, and RegisterFuzzTypes enters all three structs in the type registry.
 */
#pragma once
// Described types for the JSON fuzz targets: every field kind, and a small class hierarchy for type tags.

#include <boost/describe.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"

namespace jsonfuzz {

// The values leave a gap: 3, for example, matches no enumerator.
enum class Tone { Low = 0, High = 5 };
BOOST_DESCRIBE_ENUM(Tone, Low, High)

struct Part {
  // Makes Part polymorphic, so a Wheel held through a Part pointer can be recognised at run time.
  virtual ~Part() = default;
  std::string label;
  std::uint8_t weight = 0;
};
BOOST_DESCRIBE_STRUCT(Part, (), (label, weight))

struct Wheel : Part {
  float radius = 0;
  Tone tone = Tone::Low;
};
// Lists only Wheel's own fields; label and weight come through the described base.
BOOST_DESCRIBE_STRUCT(Wheel, (Part), (radius, tone))

struct Machine {
  bool on = false;
  std::int16_t small = 0;
  std::uint64_t big = 0;
  double ratio = 0;
  std::string name;
  Tone tone = Tone::Low;
  // Held by value, so unlike the pointers in `parts` and `one` it can never be a Wheel.
  Part part;
  std::vector<std::int32_t> numbers;
  // Packed bits: elements are reached through proxies, not through a bool reference.
  std::vector<bool> flags;
  std::vector<std::shared_ptr<Part>> parts;
  engine::OrderedMap<std::string, Part> named;
  std::map<int, std::string> numbered;
  engine::OrderedMap<Tone, int> by_tone;
  std::optional<double> maybe;
  std::shared_ptr<Part> one;
  engine::Value any;
  std::vector<std::vector<std::string>> grid;
};
BOOST_DESCRIBE_STRUCT(Machine, (), (on, small, big, ratio, name, tone, part, numbers, flags, parts, named, numbered,
                                    by_tone, maybe, one, any, grid))

inline void RegisterFuzzTypes() {
  // The static initialiser runs once, so repeated calls register nothing again.
  static const bool done = [] {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Part>();
    registry.Register<Wheel>();
    registry.Register<Machine>();
    return true;
  }();
  (void)done;
}

}  // namespace jsonfuzz
