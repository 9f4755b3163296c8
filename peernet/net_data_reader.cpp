/*
 * Turns wire bytes back into strings, arrays, byte blocks and end points, mirroring the layouts
 * NetDataWriter produces. Variable-length reads start from a four-byte signed count, which
 * GetCount or PeekStringAt examines before the position moves. Fixed-width values go through
 * GetFixed, which shares the same position and window. The TryGet methods test the available bytes
 * first and then call the throwing getters. Nothing in these layouts names a type, so reads have
 * to follow the order and types of the writes.
 */
#include "peernet/net_data_reader.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "peernet/utf8.h"

namespace peernet {
// Raised by the inline CheckedSize: position and window end are kept in int, so a source may have
// at most 2^31 - 1 bytes.
void NetDataReader::ThrowTooLong() { throw std::length_error("NetDataReader: source longer than 2 GiB"); }

// For a 10-byte source, offset 4 and maxSize 8 expose bytes 4 to 7, while offset 4 with maxSize 3
// ends up here.
void NetDataReader::ThrowBadRange() {
  throw std::out_of_range("NetDataReader: offset and size outside the source array");
}

// Length() is taken once, so bytes written later stay outside the window, and a write that grows
// the buffer frees the memory seen here; call SetSource again after writing. The byte order is not
// taken over from the writer and has to match already.
void NetDataReader::SetSource(const NetDataWriter& writer) {
  data_ = writer.Data();
  position_ = 0;
  offset_ = 0;
  dataSize_ = writer.Length();
}

void NetDataReader::Clear() {
  data_ = {};
  position_ = 0;
  dataSize_ = 0;
}

void NetDataReader::ThrowPastEnd() { throw std::out_of_range("NetDataReader: read past the end of the data"); }

// Only peeks until the checks have passed, so a refused count leaves the position in front of it.
std::size_t NetDataReader::GetCount(std::size_t minWidth) {
  const std::int32_t count = PeekFixed<std::int32_t>();
  if (count < 0) throw std::length_error("NetDataReader: negative element count " + std::to_string(count));
  const auto left = static_cast<std::size_t>(AvailableBytes() - 4);
  // Dividing the bytes left avoids a product that could overflow. With 10 bytes left and a width
  // of 4 the limit is 2, so a count of 3 is refused before the caller allocates.
  if (minWidth > 0 && static_cast<std::size_t>(count) > left / minWidth)
    throw std::out_of_range("NetDataReader: element count " + std::to_string(count) + " exceeds the data");
  position_ += 4;
  return static_cast<std::size_t>(count);
}

template <class T>
std::vector<T> NetDataReader::GetFixedArray() {
  const std::size_t count = GetCount(sizeof(T));
  std::vector<T> out(count);
  // GetCount has proved that all elements are there, so these reads cannot fail halfway.
  for (auto& v : out) v = GetFixed<T>();
  return out;
}

// maxLength < 0 means no limit (the plain GetString).
std::string NetDataReader::PeekStringAt(int maxLength, int& consumed) const {
  const std::int32_t count = PeekFixed<std::int32_t>();
  // Set before the early returns, so that a caller moving by consumed passes the count alone.
  consumed = 4;
  if (count < 1) return {};
  // Widened to 64 bits because 2 * maxLength can overflow int. With maxLength 10, a count of 21
  // returns here, before the text's bounds are checked.
  if (maxLength >= 0 && static_cast<std::int64_t>(count) > 2 * static_cast<std::int64_t>(maxLength)) return {};
  if (AvailableBytes() - 4 < count) throw std::out_of_range("NetDataReader: text longer than the data");
  std::span<const std::uint8_t> bytes = data_.subspan(static_cast<std::size_t>(position_) + 4,
                                                      static_cast<std::size_t>(count));
  // The byte test above is only coarse: with maxLength 10, 20 ASCII bytes pass it but hold 20 code
  // units and are refused here.
  if (maxLength >= 0 && utf8::Utf16Length(bytes) > static_cast<std::size_t>(maxLength)) return {};
  consumed = 4 + count;
  return utf8::Decode(bytes);
}

std::string NetDataReader::GetString() {
  int consumed = 0;
  std::string s = PeekStringAt(-1, consumed);
  position_ += consumed;
  return s;
}

// A negative limit becomes 0, since PeekStringAt would take it as no limit; a text with a positive
// count then comes back empty.
std::string NetDataReader::GetString(int maxLength) {
  int consumed = 0;
  std::string s = PeekStringAt(maxLength < 0 ? 0 : maxLength, consumed);
  position_ += consumed;
  return s;
}

std::string NetDataReader::PeekString() const {
  int consumed = 0;
  return PeekStringAt(-1, consumed);
}

std::string NetDataReader::PeekString(int maxLength) const {
  int consumed = 0;
  return PeekStringAt(maxLength < 0 ? 0 : maxLength, consumed);
}

std::vector<std::string> NetDataReader::GetStringArray() {
  // Four bytes, its own count, is the least a string can take, so 40 bytes left allow at most 10
  // entries and the reserve stays bounded by the data.
  const std::size_t count = GetCount(4);
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(GetString());
  return out;
}

std::vector<std::string> NetDataReader::GetStringArray(int maxLength) {
  const std::size_t count = GetCount(4);
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(GetString(maxLength));
  return out;
}

// vector<bool> packs its elements and has no bool& to hand out, so it is filled by index instead
// of through GetFixedArray.
std::vector<bool> NetDataReader::GetBoolArray() {
  const std::size_t count = GetCount(1);
  std::vector<bool> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = GetBool();
  return out;
}

std::vector<std::int16_t> NetDataReader::GetShortArray() { return GetFixedArray<std::int16_t>(); }
std::vector<std::uint16_t> NetDataReader::GetUShortArray() { return GetFixedArray<std::uint16_t>(); }
std::vector<std::int32_t> NetDataReader::GetIntArray() { return GetFixedArray<std::int32_t>(); }
std::vector<std::uint32_t> NetDataReader::GetUIntArray() { return GetFixedArray<std::uint32_t>(); }
std::vector<std::int64_t> NetDataReader::GetLongArray() { return GetFixedArray<std::int64_t>(); }
std::vector<std::uint64_t> NetDataReader::GetULongArray() { return GetFixedArray<std::uint64_t>(); }
std::vector<float> NetDataReader::GetFloatArray() { return GetFixedArray<float>(); }
std::vector<double> NetDataReader::GetDoubleArray() { return GetFixedArray<double>(); }

std::vector<std::uint8_t> NetDataReader::GetByteArray() {
  const std::size_t count = GetCount(1);
  // GetCount has already moved the position past the count, so Need returns the first element.
  const std::uint8_t* p = Need(count);
  std::vector<std::uint8_t> out(p, p + count);
  position_ += static_cast<int>(count);
  return out;
}

// Each byte becomes the signed value with the same bits, so 0xFF gives -1.
std::vector<std::int8_t> NetDataReader::GetSByteArray() {
  std::vector<std::uint8_t> bytes = GetByteArray();
  return {bytes.begin(), bytes.end()};
}

void NetDataReader::GetBytes(std::span<std::uint8_t> destination, int count) { GetBytes(destination, 0, count); }

// Copies raw bytes with no count in front. Destination and source are both checked before the
// copy, so a throw changes neither the destination nor the position.
void NetDataReader::GetBytes(std::span<std::uint8_t> destination, int start, int count) {
  // count is compared with the room behind start, as start + count could overflow int. A start
  // equal to the size is accepted with count 0.
  if (start < 0 || count < 0 || static_cast<std::size_t>(start) > destination.size() ||
      static_cast<std::size_t>(count) > destination.size() - static_cast<std::size_t>(start))
    throw std::out_of_range("NetDataReader: destination too small");
  const std::uint8_t* p = Need(static_cast<std::size_t>(count));
  if (count > 0) std::memcpy(destination.data() + start, p, static_cast<std::size_t>(count));
  position_ += count;
}

// The span points into the source and is valid only as long as those bytes are. A position outside
// the window, as SkipBytes can leave it, gives an empty span and is still set to the end.
std::span<const std::uint8_t> NetDataReader::GetRemainingBytesSegment() {
  std::span<const std::uint8_t> out;
  if (position_ >= 0 && position_ < dataSize_)
    out = data_.subspan(static_cast<std::size_t>(position_), static_cast<std::size_t>(dataSize_ - position_));
  position_ = dataSize_;
  return out;
}

std::vector<std::uint8_t> NetDataReader::GetRemainingBytes() {
  auto seg = GetRemainingBytesSegment();
  return {seg.begin(), seg.end()};
}

// Host and port are both consumed before either is judged, so an invalid_argument leaves the
// position behind the end point.
NetEndPoint NetDataReader::GetNetEndPoint() {
  std::string host = GetString(1000);
  const std::int32_t port = GetInt();
  if (port < 0 || port > 65535) throw std::invalid_argument("Invalid port: " + std::to_string(port));
  if (host == "localhost") return {"127.0.0.1", port};
  in_addr v4{};
  in6_addr v6{};
  // inet_pton serves only as a syntax test; the parsed v4 and v6 are not used further.
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1) return {host, port};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The lookup blocks the calling thread. An empty host, which GetString also gives for a text
  // over its limit, is refused without one.
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    throw std::invalid_argument("Invalid address: " + host);
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, &freeaddrinfo);
  char text[INET6_ADDRSTRLEN] = {};
  // Only the first result is used. IPv4 and IPv6 keep the address at different places in their
  // sockaddr types, so the family picks the cast.
  const void* addr = found->ai_family == AF_INET
                         ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr)
                         : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr);
  if (inet_ntop(found->ai_family, addr, text, sizeof text) == nullptr)
    throw std::invalid_argument("Invalid address: " + host);
  return {text, port};
}

namespace {
template <class Reader, class T, class Fn>
bool TryFixed(Reader& r, T& result, Fn get) {
  result = T{};
  // A negative position makes AvailableBytes look large, so it needs its own test; otherwise get
  // would throw.
  if (r.AvailableBytes() < static_cast<int>(sizeof(T)) || r.Position() < 0) return false;
  result = get();
  return true;
}
}  // namespace

bool NetDataReader::TryGetByte(std::uint8_t& r) { return TryFixed(*this, r, [&] { return GetByte(); }); }
bool NetDataReader::TryGetSByte(std::int8_t& r) { return TryFixed(*this, r, [&] { return GetSByte(); }); }
bool NetDataReader::TryGetBool(bool& r) { return TryFixed(*this, r, [&] { return GetBool(); }); }
bool NetDataReader::TryGetChar(char16_t& r) { return TryFixed(*this, r, [&] { return GetChar(); }); }
bool NetDataReader::TryGetShort(std::int16_t& r) { return TryFixed(*this, r, [&] { return GetShort(); }); }
bool NetDataReader::TryGetUShort(std::uint16_t& r) { return TryFixed(*this, r, [&] { return GetUShort(); }); }
bool NetDataReader::TryGetInt(std::int32_t& r) { return TryFixed(*this, r, [&] { return GetInt(); }); }
bool NetDataReader::TryGetUInt(std::uint32_t& r) { return TryFixed(*this, r, [&] { return GetUInt(); }); }
bool NetDataReader::TryGetLong(std::int64_t& r) { return TryFixed(*this, r, [&] { return GetLong(); }); }
bool NetDataReader::TryGetULong(std::uint64_t& r) { return TryFixed(*this, r, [&] { return GetULong(); }); }
bool NetDataReader::TryGetFloat(float& r) { return TryFixed(*this, r, [&] { return GetFloat(); }); }
bool NetDataReader::TryGetDouble(double& r) { return TryFixed(*this, r, [&] { return GetDouble(); }); }

// A negative count passes the size test and gives a present but empty string, because GetString
// treats counts below 1 as empty.
bool NetDataReader::TryGetString(std::optional<std::string>& result) {
  result.reset();
  if (position_ < 0 || AvailableBytes() < 4) return false;
  const std::int32_t count = PeekInt();
  // Added in 64 bits, as a count near 2^31 would overflow int. With 7 bytes available a count of 3
  // fits and 4 does not.
  if (static_cast<std::int64_t>(AvailableBytes()) < static_cast<std::int64_t>(count) + 4) return false;
  result = GetString();
  return true;
}

bool NetDataReader::TryGetStringArray(std::optional<std::vector<std::string>>& result) {
  result.reset();
  if (position_ < 0 || AvailableBytes() < 4) return false;
  const std::int32_t count = GetInt();
  if (count < 0) return false;
  // Grows as strings are actually read: the count has only been tested for its sign, so it must
  // not size an allocation.
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < count; ++i) {
    std::optional<std::string> s;
    if (!TryGetString(s)) return false;
    out.push_back(std::move(*s));
  }
  result = std::move(out);
  return true;
}

bool NetDataReader::TryGetBytesWithLength(std::optional<std::vector<std::uint8_t>>& result) {
  result.reset();
  if (position_ < 0 || AvailableBytes() < 4) return false;
  const std::int32_t length = PeekInt();
  // Unlike in TryGetString, a negative length has to be refused here, because GetByteArray would
  // throw on it.
  if (length < 0 || static_cast<std::int64_t>(AvailableBytes()) < static_cast<std::int64_t>(length) + 4) return false;
  result = GetByteArray();
  return true;
}

}  // namespace peernet
