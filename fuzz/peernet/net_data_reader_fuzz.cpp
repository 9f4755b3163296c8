// NetDataReader over hostile bytes: the first byte picks the byte order, then each following byte picks
// which kind to read next from the rest. Every read either succeeds inside the data or throws one of
// the reader's errors; anything else (an overrun, a crash, a huge allocation) is a finding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "peernet/net_data_extensions.h"
#include "peernet/net_data_reader.h"

namespace {

void ReadOne(peernet::NetDataReader& r, std::uint8_t kind) {
  switch (kind % 40) {
    case 0: r.GetBool(); break;
    case 1: r.GetByte(); break;
    case 2: r.GetSByte(); break;
    case 3: r.GetChar(); break;
    case 4: r.GetShort(); break;
    case 5: r.GetUShort(); break;
    case 6: r.GetInt(); break;
    case 7: r.GetUInt(); break;
    case 8: r.GetLong(); break;
    case 9: r.GetULong(); break;
    case 10: r.GetFloat(); break;
    case 11: r.GetDouble(); break;
    case 12: r.GetString(); break;
    case 13: r.GetString(kind); break;
    case 14: r.GetStringArray(); break;
    case 15: r.GetStringArray(3); break;
    case 16: r.GetBoolArray(); break;
    case 17: r.GetShortArray(); break;
    case 18: r.GetUShortArray(); break;
    case 19: r.GetIntArray(); break;
    case 20: r.GetUIntArray(); break;
    case 21: r.GetLongArray(); break;
    case 22: r.GetULongArray(); break;
    case 23: r.GetFloatArray(); break;
    case 24: r.GetDoubleArray(); break;
    case 25: r.GetByteArray(); break;
    case 26: r.GetSByteArray(); break;
    case 27: {
      std::optional<std::string> s;
      r.TryGetString(s);
      break;
    }
    case 28: {
      std::optional<std::vector<std::string>> a;
      r.TryGetStringArray(a);
      break;
    }
    case 29: {
      std::optional<std::vector<std::uint8_t>> b;
      r.TryGetBytesWithLength(b);
      break;
    }
    case 30: peernet::GetPackedULong(r); break;
    case 31: peernet::GetColor(r); break;
    case 32: peernet::GetQuaternion(r); break;
    case 33: peernet::GetVector4(r); break;
    case 34: peernet::GetVector3Int(r); break;
    case 35: r.PeekString(); break;
    case 36: r.SkipBytes(static_cast<int>(kind % 7) - 3); break;
    case 37: {
      std::uint8_t dest[8];
      r.GetBytes(dest, kind % 9);
      break;
    }
    case 38: r.GetRemainingBytesSegment(); break;
    default: {
      std::int64_t v;
      r.TryGetLong(v);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first bytes choose the order and the kinds; the reader sees the whole input.
  const auto order = static_cast<peernet::ByteOrder>(data[0] & 1);
  const std::size_t plan = 1 + (data[1] % 16);
  if (size < 2 + plan) return 0;
  peernet::NetDataReader r(std::span(data + 2 + plan, size - 2 - plan), order);
  for (std::size_t i = 0; i < plan * 4; ++i) {
    try {
      ReadOne(r, data[2 + i % plan] + static_cast<std::uint8_t>(i / plan));
    } catch (const std::out_of_range&) {
    } catch (const std::length_error&) {
    }
  }
  return 0;
}
