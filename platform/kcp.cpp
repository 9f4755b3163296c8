/*
 * Cuts outgoing messages into numbered segments, resends them until they are acknowledged, and
 * rebuilds incoming segments into whole messages in order. Outgoing data waits in snd_queue_
 * without a serial, then moves in Flush to snd_buf_, where it stays until acknowledged. Incoming
 * data is sorted in rcv_buf_, where gaps may remain, and moves to rcv_queue_ once contiguous, for
 * Recv to empty. Input only updates state and notes what to answer; acks, probes and data leave in
 * Flush, which does nothing before the first Update. Update also sets the clock Input measures
 * round trips against.
 */
#include "platform/kcp.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint32_t kRtoMax = 60000;
constexpr std::uint32_t kRtoNoDelay = 30;
constexpr std::uint32_t kRtoMin = 100;
// Also bounds the fragments Send accepts: a message must sit whole in the receive queue before
// Recv can release it, so 127 fragments is the most.
constexpr std::uint32_t kReceiveWindowFloor = 128;
// Bits of probe_, gathered between flushes and cleared once Flush has written the matching
// segments.
constexpr std::uint32_t kAskSend = 1;
constexpr std::uint32_t kAskTell = 2;
constexpr std::uint32_t kProbeInit = 7000;
constexpr std::uint32_t kProbeLimit = 120000;
constexpr std::uint32_t kThreshMin = 2;

// Clock and serial comparisons: the difference as a signed 32-bit number, so the wrap of either counter
// is harmless as long as the two values are within 2^31 of each other.
inline std::int32_t Diff(std::uint32_t later, std::uint32_t earlier) {
  // Across the wrap, later 5 and earlier 0xfffffffb still give 10.
  return static_cast<std::int32_t>(later - earlier);
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

Kcp::Kcp(std::uint32_t conv, Output output) : output_(std::move(output)), conv_(conv) {
  buffer_.reserve((mtu_ + kOverhead) * 3);
}

void Kcp::NoDelay(int nodelay, int interval, int resend, int nc) {
  if (nodelay >= 0) {
    nodelay_ = nodelay;
    // Only the floor changes here; rx_rto_ keeps its value until the next round-trip sample
    // reaches UpdateAck.
    rx_minrto_ = nodelay ? kRtoNoDelay : kRtoMin;
  }
  if (interval >= 0) interval_ = static_cast<std::uint32_t>(std::clamp(interval, 10, 5000));
  if (resend >= 0) fastresend_ = resend;
  if (nc >= 0) nocwnd_ = nc != 0;
}

void Kcp::WindowSize(int send_window, int receive_window) {
  if (send_window > 0) snd_wnd_ = static_cast<std::uint32_t>(send_window);
  if (receive_window > 0) rcv_wnd_ = std::max(static_cast<std::uint32_t>(receive_window), kReceiveWindowFloor);
}

bool Kcp::SetMtu(int mtu) {
  if (mtu < 50 || mtu > 65536) return false;
  mtu_ = static_cast<std::uint32_t>(mtu);
  // The 50-byte minimum leaves at least 26 bytes of data, so Send never divides by zero.
  mss_ = mtu_ - kOverhead;
  buffer_.reserve((mtu_ + kOverhead) * 3);
  return true;
}

int Kcp::Send(std::span<const std::uint8_t> data) {
  if (data.empty()) return -1;
  // Rounded up: with 1376 data bytes per segment, 3000 bytes become 1376, 1376 and 248, with frg
  // 2, 1 and 0.
  const std::size_t count = (data.size() + mss_ - 1) / mss_;
  if (count >= kReceiveWindowFloor || count > 255) return -2;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = i * mss_;
    const std::size_t size = std::min<std::size_t>(mss_, data.size() - offset);
    Segment seg;
    seg.data.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                    data.begin() + static_cast<std::ptrdiff_t>(offset + size));
    seg.frg = static_cast<std::uint8_t>(count - i - 1);
    snd_queue_.push_back(std::move(seg));
  }
  return 0;
}

int Kcp::PeekSize() const {
  if (rcv_queue_.empty()) return -1;
  const Segment& first = rcv_queue_.front();
  if (first.frg == 0) return static_cast<int>(first.data.size());
  // The queue holds contiguous serials, so counting segments is enough to know that the last
  // fragment has arrived.
  if (rcv_queue_.size() < static_cast<std::size_t>(first.frg) + 1) return -1;
  std::size_t length = 0;
  for (const Segment& seg : rcv_queue_) {
    length += seg.data.size();
    if (seg.frg == 0) break;
  }
  return static_cast<int>(length);
}

int Kcp::Recv(std::span<std::uint8_t> buffer) {
  const int peek = PeekSize();
  if (peek < 0) return -1;
  if (static_cast<std::size_t>(peek) > buffer.size()) return -3;
  // Noted before anything is taken out, because the full state is gone after the loop.
  const bool recover = rcv_queue_.size() >= rcv_wnd_;
  std::size_t length = 0;
  while (!rcv_queue_.empty()) {
    Segment seg = std::move(rcv_queue_.front());
    rcv_queue_.pop_front();
    if (!seg.data.empty()) std::memcpy(buffer.data() + length, seg.data.data(), seg.data.size());
    length += seg.data.size();
    if (seg.frg == 0) break;
  }
  // Segments that were held back in rcv_buf_ only because the queue was full can move now.
  MoveReadyToQueue();
  // The window was full and has room again: tell the peer at once rather than wait for its probe.
  if (recover && rcv_queue_.size() < rcv_wnd_) probe_ |= kAskTell;
  return static_cast<int>(length);
}

void Kcp::MoveReadyToQueue() {
  // Stops at the first gap or when the queue is full. With rcv_nxt_ 5 and serials 5, 6 and 8
  // buffered, 5 and 6 move and rcv_nxt_ becomes 7.
  while (!rcv_buf_.empty() && rcv_buf_.front().sn == rcv_nxt_ && rcv_queue_.size() < rcv_wnd_) {
    rcv_queue_.push_back(std::move(rcv_buf_.front()));
    rcv_buf_.pop_front();
    ++rcv_nxt_;
  }
}

// Smooths the round-trip time and its deviation into the time-out. With interval 100, a first
// sample of 100 gives 100 + max(100, 4 * 50) = 300; a second of 140 gives a mean of 105, a
// deviation of 47 and a time-out of 293.
void Kcp::UpdateAck(std::int32_t rtt) {
  if (rx_srtt_ == 0) {
    rx_srtt_ = rtt;
    rx_rttval_ = rtt / 2;
  } else {
    std::int32_t delta = rtt - rx_srtt_;
    if (delta < 0) delta = -delta;
    rx_rttval_ = (3 * rx_rttval_ + delta) / 4;
    rx_srtt_ = (7 * rx_srtt_ + rtt) / 8;
    // Zero marks "no sample yet", so the mean must not fall back to it.
    if (rx_srtt_ < 1) rx_srtt_ = 1;
  }
  const std::uint32_t rto =
      static_cast<std::uint32_t>(rx_srtt_) + std::max(interval_, static_cast<std::uint32_t>(4 * rx_rttval_));
  rx_rto_ = std::clamp(rto, rx_minrto_, kRtoMax);
}

// The oldest unacknowledged serial, or the next one to be assigned when nothing is in flight. Must
// follow each removal from snd_buf_, since the range checks and the send window start from it.
void Kcp::ShrinkBuffer() { snd_una_ = snd_buf_.empty() ? snd_nxt_ : snd_buf_.front().sn; }

void Kcp::ParseAck(std::uint32_t sn) {
  if (Diff(sn, snd_una_) < 0 || Diff(sn, snd_nxt_) >= 0) return;
  for (auto it = snd_buf_.begin(); it != snd_buf_.end(); ++it) {
    if (it->sn == sn) {
      snd_buf_.erase(it);
      return;
    }
    // The buffer is sorted by serial, so passing the place of sn means it was acknowledged before.
    if (Diff(sn, it->sn) < 0) return;
  }
}

// Acknowledges every serial below una but not una itself: 7 drops 5 and 6 and keeps 7.
void Kcp::ParseUna(std::uint32_t una) {
  while (!snd_buf_.empty() && Diff(una, snd_buf_.front().sn) > 0) snd_buf_.pop_front();
}

// Counts one skip for each segment older than the highest ack of a datagram. Input calls it once
// per datagram, so several acks arriving together count as one skip.
void Kcp::ParseFastAck(std::uint32_t sn) {
  if (Diff(sn, snd_una_) < 0 || Diff(sn, snd_nxt_) >= 0) return;
  for (Segment& seg : snd_buf_) {
    if (Diff(sn, seg.sn) < 0) break;
    if (sn != seg.sn) ++seg.fastack;
  }
}

void Kcp::ParseData(Segment seg) {
  const std::uint32_t sn = seg.sn;
  // Serials outside the receive window are dropped, which also bounds rcv_buf_.
  if (Diff(sn, rcv_nxt_ + rcv_wnd_) >= 0 || Diff(sn, rcv_nxt_) < 0) return;
  // Kept sorted by serial; a duplicate is dropped.
  auto it = rcv_buf_.end();
  // Searched from the back, where a segment arriving in order belongs.
  while (it != rcv_buf_.begin()) {
    auto prev = std::prev(it);
    if (prev->sn == sn) return;
    if (Diff(sn, prev->sn) > 0) break;
    it = prev;
  }
  rcv_buf_.insert(it, std::move(seg));
  MoveReadyToQueue();
}

int Kcp::Input(std::span<const std::uint8_t> data) {
  const std::uint32_t prev_una = snd_una_;
  bool acked = false;
  std::uint32_t max_ack = 0;
  if (data.size() < kOverhead) return -1;

  const std::uint8_t* p = data.data();
  std::size_t left = data.size();
  while (left >= kOverhead) {
    const std::uint32_t conv = Get32(p);
    const std::uint8_t cmd = p[4];
    const std::uint8_t frg = p[5];
    const std::uint16_t wnd = Get16(p + 6);
    const std::uint32_t ts = Get32(p + 8);
    const std::uint32_t sn = Get32(p + 12);
    const std::uint32_t una = Get32(p + 16);
    const std::uint32_t len = Get32(p + 20);
    if (conv != conv_) return -1;
    p += kOverhead;
    left -= kOverhead;
    // Must come before the data is copied and p advances by len.
    if (len > left) return -2;
    if (cmd != kCmdPush && cmd != kCmdAck && cmd != kCmdWindowAsk && cmd != kCmdWindowTell) return -3;

    rmt_wnd_ = wnd;
    // Segments of every command carry una and wnd, so data and window messages acknowledge as
    // well.
    ParseUna(una);
    ShrinkBuffer();

    if (cmd == kCmdAck) {
      // An echoed time ahead of our clock would give a negative round trip, so it yields no
      // sample.
      if (Diff(current_, ts) >= 0) UpdateAck(Diff(current_, ts));
      ParseAck(sn);
      ShrinkBuffer();
      if (!acked) {
        acked = true;
        max_ack = sn;
      } else if (Diff(sn, max_ack) > 0) {
        max_ack = sn;
      }
    } else if (cmd == kCmdPush) {
      if (Diff(sn, rcv_nxt_ + rcv_wnd_) < 0) {
        // A serial already received is acknowledged again, because the earlier ack may have been
        // lost and the peer would go on resending. One beyond the window gets no ack, so the peer
        // keeps it.
        acklist_.emplace_back(sn, ts);
        if (Diff(sn, rcv_nxt_) >= 0) {
          Segment seg;
          seg.conv = conv;
          seg.cmd = cmd;
          seg.frg = frg;
          seg.wnd = wnd;
          seg.ts = ts;
          seg.sn = sn;
          seg.una = una;
          seg.data.assign(p, p + len);
          ParseData(std::move(seg));
        }
      }
    } else if (cmd == kCmdWindowAsk) {
      probe_ |= kAskTell;
    }
    p += len;
    left -= len;
  }

  if (acked) ParseFastAck(max_ack);

  // Congestion window growth (slow start, then congestion avoidance) when new data was acknowledged.
  if (Diff(snd_una_, prev_una) > 0 && cwnd_ < rmt_wnd_) {
    const std::uint32_t mss = mss_;
    if (cwnd_ < ssthresh_) {
      ++cwnd_;
      incr_ += mss;
    } else {
      // Here incr_ is the window in bytes and grows by a fraction of a segment. With mss 1376 and
      // four segments (5504 bytes), one step adds 344 + 86 = 430, and cwnd_ stays at 4 until incr_
      // reaches 6880.
      if (incr_ < mss) incr_ = mss;
      incr_ += (mss * mss) / incr_ + (mss / 16);
      if ((cwnd_ + 1) * mss <= incr_) cwnd_ = (incr_ + mss - 1) / (mss > 0 ? mss : 1);
    }
    if (cwnd_ > rmt_wnd_) {
      cwnd_ = rmt_wnd_;
      incr_ = rmt_wnd_ * mss;
    }
  }
  return 0;
}

std::uint16_t Kcp::WindowUnused() const {
  if (rcv_queue_.size() < rcv_wnd_) return static_cast<std::uint16_t>(rcv_wnd_ - rcv_queue_.size());
  return 0;
}

// Writes the 24-byte header only; the caller appends the data. The field order must match the
// offsets Input reads.
void Kcp::Encode(const Segment& seg, std::size_t data_size) {
  Put32(buffer_, seg.conv);
  buffer_.push_back(seg.cmd);
  buffer_.push_back(seg.frg);
  Put16(buffer_, seg.wnd);
  Put32(buffer_, seg.ts);
  Put32(buffer_, seg.sn);
  Put32(buffer_, seg.una);
  Put32(buffer_, static_cast<std::uint32_t>(data_size));
}

void Kcp::FlushBuffer() {
  if (buffer_.empty()) return;
  if (output_) output_(std::span<const std::uint8_t>(buffer_.data(), buffer_.size()));
  buffer_.clear();
}

void Kcp::Flush() {
  if (!updated_) return;
  const std::uint32_t current = current_;
  bool change = false;
  bool lost = false;

  // One header reused for acks and window messages; its window value also goes into the data
  // segments below.
  Segment ctl;
  ctl.conv = conv_;
  ctl.cmd = kCmdAck;
  ctl.wnd = WindowUnused();
  ctl.una = rcv_nxt_;

  for (const auto& [sn, ts] : acklist_) {
    // At the default MTU of 1400, 58 acks fill 1392 bytes and the next one starts a new datagram.
    if (buffer_.size() + kOverhead > mtu_) FlushBuffer();
    ctl.sn = sn;
    ctl.ts = ts;
    Encode(ctl, 0);
  }
  acklist_.clear();

  // The peer's window is closed: probe it, backing off.
  if (rmt_wnd_ == 0) {
    // The first pass only arms the timer. The first probe goes out after 7000 ms, then the wait
    // grows by half, to 10500 and 15750, up to the limit.
    if (probe_wait_ == 0) {
      probe_wait_ = kProbeInit;
      ts_probe_ = current + probe_wait_;
    } else if (Diff(current, ts_probe_) >= 0) {
      probe_wait_ = std::max(probe_wait_, kProbeInit);
      probe_wait_ = std::min(probe_wait_ + probe_wait_ / 2, kProbeLimit);
      ts_probe_ = current + probe_wait_;
      probe_ |= kAskSend;
    }
  } else {
    ts_probe_ = 0;
    probe_wait_ = 0;
  }
  ctl.sn = 0;
  ctl.ts = 0;
  if (probe_ & kAskSend) {
    ctl.cmd = kCmdWindowAsk;
    if (buffer_.size() + kOverhead > mtu_) FlushBuffer();
    Encode(ctl, 0);
  }
  if (probe_ & kAskTell) {
    ctl.cmd = kCmdWindowTell;
    if (buffer_.size() + kOverhead > mtu_) FlushBuffer();
    Encode(ctl, 0);
  }
  probe_ = 0;

  std::uint32_t window = std::min(snd_wnd_, rmt_wnd_);
  if (!nocwnd_) window = std::min(cwnd_, window);

  // Serials are assigned only here, and only while fewer than window segments are in flight.
  while (Diff(snd_nxt_, snd_una_ + window) < 0 && !snd_queue_.empty()) {
    Segment seg = std::move(snd_queue_.front());
    snd_queue_.pop_front();
    seg.conv = conv_;
    seg.cmd = kCmdPush;
    seg.wnd = ctl.wnd;
    seg.ts = current;
    seg.sn = snd_nxt_++;
    seg.una = rcv_nxt_;
    seg.resendts = current;
    seg.rto = rx_rto_;
    seg.fastack = 0;
    seg.xmit = 0;
    snd_buf_.push_back(std::move(seg));
  }

  const std::uint32_t resent = fastresend_ > 0 ? static_cast<std::uint32_t>(fastresend_) : 0xffffffffu;
  // Outside no-delay mode the first time-out gets an extra eighth: 200 ms becomes 225.
  const std::uint32_t rtomin = nodelay_ == 0 ? (rx_rto_ >> 3) : 0;

  for (Segment& seg : snd_buf_) {
    bool needsend = false;
    if (seg.xmit == 0) {
      needsend = true;
      ++seg.xmit;
      seg.rto = rx_rto_;
      seg.resendts = current + seg.rto + rtomin;
    } else if (Diff(current, seg.resendts) >= 0) {
      needsend = true;
      ++seg.xmit;
      ++xmit_;
      // Back-off from 200 ms with rx_rto_ at 200: mode 0 doubles (400, 800), mode 1 adds half of
      // the segment's own value (300, 450), mode 2 adds half of rx_rto_ (300, 400).
      if (nodelay_ == 0) {
        seg.rto += std::max(seg.rto, rx_rto_);
      } else {
        const std::uint32_t step = nodelay_ < 2 ? seg.rto : rx_rto_;
        seg.rto += step / 2;
      }
      seg.resendts = current + seg.rto;
      lost = true;
    } else if (seg.fastack >= resent) {
      // A segment sent more than fastlimit_ times is left to its time-out.
      if (seg.xmit <= static_cast<std::uint32_t>(fastlimit_) || fastlimit_ <= 0) {
        needsend = true;
        ++seg.xmit;
        seg.fastack = 0;
        seg.resendts = current + seg.rto;
        change = true;
      }
    }
    if (needsend) {
      // Refreshed on each transmission, so the echoed time measures this sending and not the
      // first.
      seg.ts = current;
      seg.wnd = ctl.wnd;
      seg.una = rcv_nxt_;
      // Input refuses a segment whose data runs past its datagram, so one is never split across
      // two.
      if (buffer_.size() + kOverhead + seg.data.size() > mtu_) FlushBuffer();
      Encode(seg, seg.data.size());
      buffer_.insert(buffer_.end(), seg.data.begin(), seg.data.end());
      // Only marks the link for DeadLink; resending goes on, and nothing here clears the mark.
      if (seg.xmit >= dead_link_) state_ = -1;
    }
  }
  FlushBuffer();

  if (change) {
    // After a fast resend the window falls to about half of what is in flight: 20 segments with a
    // resend setting of 2 give a threshold of 10 and a window of 12.
    const std::uint32_t inflight = snd_nxt_ - snd_una_;
    ssthresh_ = std::max(inflight / 2, kThreshMin);
    cwnd_ = ssthresh_ + resent;
    incr_ = cwnd_ * mss_;
  }
  // A time-out outweighs a fast resend in the same pass, hence the later place: back to one
  // segment and slow start.
  if (lost) {
    ssthresh_ = std::max(window / 2, kThreshMin);
    cwnd_ = 1;
    incr_ = mss_;
  }
  // cwnd_ starts at 0, so with the congestion window in use the first Flush sends no data and
  // opens the window here.
  if (cwnd_ < 1) {
    cwnd_ = 1;
    incr_ = mss_;
  }
}

void Kcp::Update(std::uint32_t current) {
  current_ = current;
  if (!updated_) {
    updated_ = true;
    ts_flush_ = current;
  }
  std::int32_t slap = Diff(current_, ts_flush_);
  // A clock that jumped 10 seconds or more either way restarts the schedule and flushes now.
  if (slap >= 10000 || slap < -10000) {
    ts_flush_ = current_;
    slap = 0;
  }
  if (slap >= 0) {
    ts_flush_ += interval_;
    // Missed intervals are skipped, not made up: due at 1000 with interval 100, a call at 1350
    // flushes once and sets 1450.
    if (Diff(current_, ts_flush_) >= 0) ts_flush_ = current_ + interval_;
    Flush();
  }
}

// Changes nothing and takes the nearest of the next flush, the earliest resend and one interval: a
// flush in 40 ms and a resend in 25 give current + 25. Messages still in snd_queue_ do not bring
// the time forward.
std::uint32_t Kcp::Check(std::uint32_t current) const {
  if (!updated_) return current;
  std::uint32_t ts_flush = ts_flush_;
  if (Diff(current, ts_flush) >= 10000 || Diff(current, ts_flush) < -10000) ts_flush = current;
  if (Diff(current, ts_flush) >= 0) return current;
  const std::int32_t tm_flush = Diff(ts_flush, current);
  std::int32_t tm_packet = 0x7fffffff;
  for (const Segment& seg : snd_buf_) {
    const std::int32_t diff = Diff(seg.resendts, current);
    if (diff <= 0) return current;
    tm_packet = std::min(tm_packet, diff);
  }
  std::uint32_t minimal = static_cast<std::uint32_t>(std::min(tm_packet, tm_flush));
  minimal = std::min(minimal, interval_);
  return current + minimal;
}

}  // namespace platform
