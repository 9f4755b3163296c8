/*
 * Encodes engine value types and packed unsigned integers on top of the plain writer and reader.
 * Each Put has a matching Get that must read the same fields in the same order, since nothing on
 * the wire marks the type. Colours and rotations are converted on the way, so they may come back
 * slightly changed, while vectors are stored field by field. The packed integers choose their
 * length from the value, and the first byte tells the reader how many follow.
 */
#include "peernet/net_data_extensions.h"

#include <cmath>

namespace peernet {
namespace {

// × 100, truncated toward zero, kept modulo 256: what a byte conversion of the scaled value gives,
// without the undefined behaviour of converting an out-of-range float.
std::uint8_t ColorByte(float component) {
  const float scaled = component * 100.0f;
  // Infinities, NaN and magnitudes from 2^31 up become 0, so the int32 conversion below is always
  // defined.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0f) return 0;
  // For example, 0.5 gives 50, 3.0 gives 300 and wraps to 44, and -0.5 gives -50 and wraps to 206.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)));
}

void PutTail(NetDataWriter& writer, std::uint64_t value, int bytes) {
  // Single bytes are written, so the writer's byte order cannot affect the tail.
  for (int i = 0; i < bytes; ++i) writer.Put(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t GetTail(NetDataReader& reader, int bytes) {
  std::uint64_t v = 0;
  // The widening cast comes before the shift; a shift of 32 or more on a plain int would be
  // undefined.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(reader.GetByte()) << (8 * i);
  return v;
}

}  // namespace

void Put(NetDataWriter& writer, const engine::Color& value) {
  writer.Put(ColorByte(value.r));
  writer.Put(ColorByte(value.g));
  writer.Put(ColorByte(value.b));
  writer.Put(ColorByte(value.a));
}

void Put(NetDataWriter& writer, const engine::Quaternion& value) {
  // Adding +0 turns a -0 angle (asin of -0 when the forward axis stays level) into +0.
  const engine::Vector3 e = value.EulerAngles();
  Put(writer, engine::Vector3{e.x + 0.0f, e.y + 0.0f, e.z + 0.0f});
}

void Put(NetDataWriter& writer, const engine::Vector2& value) {
  writer.Put(value.x);
  writer.Put(value.y);
}

void Put(NetDataWriter& writer, const engine::Vector3& value) {
  writer.Put(value.x);
  writer.Put(value.y);
  writer.Put(value.z);
}

void Put(NetDataWriter& writer, const engine::Vector4& value) {
  writer.Put(value.x);
  writer.Put(value.y);
  writer.Put(value.z);
  writer.Put(value.w);
}

void Put(NetDataWriter& writer, const engine::Vector2Int& value) {
  // The cast picks the four-byte Put, which GetInt reads back.
  writer.Put(static_cast<std::int32_t>(value.x));
  writer.Put(static_cast<std::int32_t>(value.y));
}

void Put(NetDataWriter& writer, const engine::Vector3Int& value) {
  writer.Put(static_cast<std::int32_t>(value.x));
  writer.Put(static_cast<std::int32_t>(value.y));
  writer.Put(static_cast<std::int32_t>(value.z));
}

engine::Color GetColor(NetDataReader& reader) {
  engine::Color c;
  // A byte reaches 255 at most, so a component reads back as 0 to 2.55 in steps of 0.01.
  c.r = reader.GetByte() * 0.01f;
  c.g = reader.GetByte() * 0.01f;
  c.b = reader.GetByte() * 0.01f;
  c.a = reader.GetByte() * 0.01f;
  return c;
}

engine::Quaternion GetQuaternion(NetDataReader& reader) {
  const engine::Vector3 e = GetVector3(reader);
  // Skips the angle conversion, so an unrotated value comes back as the exact identity.
  if (e == engine::Vector3::Zero()) return engine::Quaternion::Identity();
  return engine::Quaternion::Euler(e);
}

engine::Vector2 GetVector2(NetDataReader& reader) {
  engine::Vector2 v;
  v.x = reader.GetFloat();
  v.y = reader.GetFloat();
  return v;
}

engine::Vector3 GetVector3(NetDataReader& reader) {
  engine::Vector3 v;
  v.x = reader.GetFloat();
  v.y = reader.GetFloat();
  v.z = reader.GetFloat();
  return v;
}

engine::Vector4 GetVector4(NetDataReader& reader) {
  engine::Vector4 v;
  v.x = reader.GetFloat();
  v.y = reader.GetFloat();
  v.z = reader.GetFloat();
  v.w = reader.GetFloat();
  return v;
}

engine::Vector2Int GetVector2Int(NetDataReader& reader) {
  engine::Vector2Int v;
  v.x = reader.GetInt();
  v.y = reader.GetInt();
  return v;
}

engine::Vector3Int GetVector3Int(NetDataReader& reader) {
  engine::Vector3Int v;
  v.x = reader.GetInt();
  v.y = reader.GetInt();
  v.z = reader.GetInt();
  return v;
}

void PutPackedULong(NetDataWriter& writer, std::uint64_t v) {
  if (v <= 240) {
    writer.Put(static_cast<std::uint8_t>(v));
  } else if (v <= 2287) {
    // 241 gives the bytes 241, 1, and 2287 gives 248, 255, so the first byte stays within 241 to
    // 248.
    writer.Put(static_cast<std::uint8_t>(241 + (v - 240) / 256));
    writer.Put(static_cast<std::uint8_t>((v - 240) % 256));
  } else if (v <= 67823) {
    // 2288 gives 249, 0, 0, and 67823 gives 249, 255, 255, which uses up the two bytes exactly.
    writer.Put(std::uint8_t{249});
    writer.Put(static_cast<std::uint8_t>((v - 2288) / 256));
    writer.Put(static_cast<std::uint8_t>((v - 2288) % 256));
  } else {
    // Finds the fewest bytes that hold v, starting at three: 67824 gives 250, then 240, 8, 1. The
    // limit of 8 also prevents a shift by 64, which is undefined.
    int bytes = 3;
    while (bytes < 8 && (v >> (8 * bytes)) != 0) ++bytes;
    writer.Put(static_cast<std::uint8_t>(247 + bytes));  // 250 for 3 bytes … 255 for 8
    PutTail(writer, v, bytes);
  }
}

void PutPackedUInt(NetDataWriter& writer, std::uint32_t value) { PutPackedULong(writer, value); }
// A 16-bit value takes at most three bytes, since 65535 is below 67824.
void PutPackedUShort(NetDataWriter& writer, std::uint16_t value) { PutPackedULong(writer, value); }

std::uint64_t GetPackedULong(NetDataReader& reader) {
  const std::uint8_t a0 = reader.GetByte();
  if (a0 <= 240) return a0;
  // Undoes the two-byte form: 248, 255 gives 240 + 256 × 7 + 255 = 2287.
  if (a0 <= 248) return 240 + 256 * static_cast<std::uint64_t>(a0 - 241) + reader.GetByte();
  if (a0 == 249) {
    // Read in its own statement because the operands of + have no fixed evaluation order, and two
    // reads in one expression could swap the bytes.
    const std::uint64_t hi = reader.GetByte();
    return 2288 + 256 * hi + reader.GetByte();
  }
  // Only 250 to 255 reach this point, so the tail is 3 to 8 bytes.
  return GetTail(reader, a0 - 247);
}

// The full value is consumed and then narrowed to its low 32 bits, so the reader's position is
// right whatever the length.
std::uint32_t GetPackedUInt(NetDataReader& reader) { return static_cast<std::uint32_t>(GetPackedULong(reader)); }
std::uint16_t GetPackedUShort(NetDataReader& reader) { return static_cast<std::uint16_t>(GetPackedULong(reader)); }

}  // namespace peernet
