/*
 * Checks the byte form of packed integers, lists and engine values as they pass through a
 * NetDataWriter and back through a NetDataReader. Where the exact form matters, the written bytes
 * are compared as hex before they are read, so a change made alike in writer and reader still
 * fails. Values carry no tags, so reads must follow the order of the writes. Hand-made buffers
 * cover input that no writer here would produce, such as cut or negative lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "peernet/net_data_extensions.h"
#include "test_bytes.h"

namespace {

using peernet::ByteOrder;
using peernet::NetDataReader;
using peernet::NetDataWriter;
using peernet_test::Hex;
using peernet_test::ToHex;

TEST(PackedIntegerTest, BoundariesOfEveryForm) {
  struct Case {
    std::uint64_t value;
    const char* bytes;
  };
  // The rows sit on both sides of the form changes. Up to 240 the byte is the value. Two bytes
  // hold 240 + 256 * (first - 241) + second: 2287 - 240 = 2047 = 7 * 256 + 255, hence f8 ff. The
  // f9 form stores the value less 2288, so 67823 gives 65535. From fa on the tail is the plain
  // value, low byte first, in 3 to 8 bytes: 67824 is 0x0108f0, hence f0 08 01.
  const std::vector<Case> cases = {
      {0, "00"},
      {240, "f0"},
      {241, "f1 01"},
      {2287, "f8 ff"},
      {2288, "f9 00 00"},
      {67823, "f9 ff ff"},
      {67824, "fa f0 08 01"},
      {(1u << 24) - 1, "fa ff ff ff"},
      {1u << 24, "fb 00 00 00 01"},
      {0xFFFFFFFFull, "fb ff ff ff ff"},
      {1ull << 32, "fc 00 00 00 00 01"},
      {1ull << 40, "fd 00 00 00 00 00 01"},
      {1ull << 48, "fe 00 00 00 00 00 00 01"},
      {(1ull << 56) - 1, "fe ff ff ff ff ff ff ff"},
      {1ull << 56, "ff 00 00 00 00 00 00 00 01"},
      {~0ull, "ff ff ff ff ff ff ff ff ff"},
  };
  for (ByteOrder order : {ByteOrder::BigEndian, ByteOrder::LittleEndian}) {
    for (const auto& c : cases) {
      NetDataWriter w(order);
      peernet::PutPackedULong(w, c.value);
      EXPECT_EQ(ToHex(w.Written()), c.bytes) << c.value;  // the tail order ignores the buffer's order
      NetDataReader r(order);
      r.SetSource(w);
      EXPECT_EQ(peernet::GetPackedULong(r), c.value);
      // The reader must use up exactly the bytes written, or the next value in a message would
      // start at the wrong place.
      EXPECT_TRUE(r.EndOfData());
    }
  }
}

TEST(PackedIntegerTest, NarrowFormsWidenAndTruncate) {
  NetDataWriter w;
  peernet::PutPackedUInt(w, 70000);
  peernet::PutPackedUShort(w, 65535);
  // The value is 2^32 + 5. The narrow getter still has to consume the whole wide form and then
  // keep the low 32 bits, which are 5.
  peernet::PutPackedULong(w, 0x1'0000'0005ull);
  NetDataReader r;
  r.SetSource(w);
  EXPECT_EQ(peernet::GetPackedUInt(r), 70000u);
  EXPECT_EQ(peernet::GetPackedUShort(r), 65535);
  EXPECT_EQ(peernet::GetPackedUInt(r), 5u);  // truncated to 32 bits
  // The marker fb announces four more bytes but two follow, so the read has to throw instead of
  // giving a partial value.
  const auto cut = Hex("fb 01 02");
  NetDataReader shortReader(cut);
  EXPECT_THROW(peernet::GetPackedULong(shortReader), std::out_of_range);
}

struct Point {
  std::int32_t x = 0;
  std::string label;
  // Deserialize has to read the fields in this same order, since nothing in the bytes names them.
  void Serialize(NetDataWriter& w) const {
    w.Put(x);
    w.Put(label);
  }
  void Deserialize(NetDataReader& r) {
    x = r.GetInt();
    label = r.GetString();
  }
  friend bool operator==(const Point&, const Point&) = default;
};

TEST(ListDataTest, ItemsFollowTheCountWithoutTypeNames) {
  const std::vector<Point> points{{1, "a"}, {2, ""}};
  NetDataWriter w;
  peernet::PutListData<Point>(w, points);
  // Count 2, then x = 1, text length 1 and 61 for "a", then x = 2 and text length 0. The default
  // byte order puts the high byte first.
  EXPECT_EQ(ToHex(w.Written()), "00 00 00 02 00 00 00 01 00 00 00 01 61 00 00 00 02 00 00 00 00");
  NetDataReader r;
  r.SetSource(w);
  EXPECT_EQ(peernet::GetListData<Point>(r), points);

  NetDataWriter none;
  peernet::PutListData<Point>(none, {});
  EXPECT_EQ(ToHex(none.Written()), "00 00 00 00");
  NetDataReader rn;
  rn.SetSource(none);
  EXPECT_TRUE(peernet::GetListData<Point>(rn).empty());

  // Read as a signed count this is -1, which gives an empty list and no exception.
  const auto negative = Hex("ff ff ff ff");
  NetDataReader rneg(negative);
  EXPECT_TRUE(peernet::GetListData<Point>(rneg).empty());
  // The count claims 2147483647 items with two bytes left. The reader must fail as out_of_range on
  // the missing data; an allocation sized by the count could end in another exception.
  const auto hostile = Hex("7f ff ff ff 00 00");
  NetDataReader rh(hostile);
  EXPECT_THROW(peernet::GetListData<Point>(rh), std::out_of_range);
}

TEST(EngineValuesTest, ColourIsHundredthsInBytes) {
  NetDataWriter w;
  peernet::Put(w, engine::Color{1.0f, 0.5f, 0.999f, 0.0f});
  peernet::Put(w, engine::Color{3.0f, -0.01f, NAN, 1e20f});  // outside 0…2.55: kept modulo 256, never UB
  // 0.999 is cut to 99 (63), 3.0 gives 300 - 256 = 44 (2c) and -0.01 gives -1, kept as ff. NAN and
  // 1e20 both become 00.
  EXPECT_EQ(ToHex(w.Written()), "64 32 63 00 2c ff 00 00");
  NetDataReader r;
  r.SetSource(w);
  const engine::Color c = peernet::GetColor(r);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 0.99f);
  EXPECT_FLOAT_EQ(c.a, 0.0f);
}

TEST(EngineValuesTest, VectorsAndRotations) {
  NetDataWriter w;
  peernet::Put(w, engine::Vector2{1, 2});
  peernet::Put(w, engine::Vector3{3, 4, 5});
  peernet::Put(w, engine::Vector4{6, 7, 8, 9});
  peernet::Put(w, engine::Vector2Int{-1, 2});
  peernet::Put(w, engine::Vector3Int{3, -4, 5});
  peernet::Put(w, engine::Quaternion::Identity());
  peernet::Put(w, engine::Quaternion::Euler(10, 20, 30));
  // Each component takes 4 bytes. A rotation takes 12, not 16, because it travels as three angles.
  EXPECT_EQ(w.Length(), 8 + 12 + 16 + 8 + 12 + 12 + 12);
  NetDataReader r;
  r.SetSource(w);
  EXPECT_EQ(peernet::GetVector2(r), (engine::Vector2{1, 2}));
  EXPECT_EQ(peernet::GetVector3(r), (engine::Vector3{3, 4, 5}));
  EXPECT_EQ(peernet::GetVector4(r), (engine::Vector4{6, 7, 8, 9}));
  EXPECT_EQ(peernet::GetVector2Int(r), (engine::Vector2Int{-1, 2}));
  EXPECT_EQ(peernet::GetVector3Int(r), (engine::Vector3Int{3, -4, 5}));
  EXPECT_EQ(peernet::GetQuaternion(r), engine::Quaternion::Identity());
  // These angles went through a quaternion and back, so they match only within a tolerance.
  const engine::Vector3 e = peernet::GetQuaternion(r).EulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

// A zero angle goes out as +0.0 (all zero bytes), never as -0.0: peers and stored bytes compare it bitwise.
TEST(EngineValuesTest, ZeroAnglesOfARotationAreWrittenAsPositiveZero) {
  for (const auto& angles : {engine::Vector3{0, 0, 0}, engine::Vector3{0, 90, 0}, engine::Vector3{0, 20, 30},
                             engine::Vector3{0, 0, 45}, engine::Vector3{0, 180, 0}}) {
    NetDataWriter w;
    peernet::Put(w, engine::Quaternion::Euler(angles));
    NetDataReader r;
    r.SetSource(w);
    const float x = r.GetFloat();
    EXPECT_EQ(x, 0.0f);
    // -0.0 compares equal to 0.0, so the check above cannot tell them apart; the sign bit can.
    EXPECT_FALSE(std::signbit(x)) << "y " << angles.y << " z " << angles.z;
  }
}

}  // namespace
