#pragma once
// Kcp: an ARQ engine that makes an unreliable datagram channel reliable and ordered, speaking the
// standard KCP segment format so that it interoperates with other KCP peers.
//
// Segment on the wire (all little-endian), several may share one datagram:
//   conv u32 | cmd u8 | frg u8 | wnd u16 | ts u32 | sn u32 | una u32 | len u32 | len bytes of data
// cmd: 81 push (data), 82 ack, 83 window ask, 84 window tell. frg counts down the fragments still to come
// of one message (0 on its last). wnd is the sender's free receive window in segments, una the next serial
// it expects, ts the send time (echoed by the ack, for the round-trip time).
//
// The engine does no I/O and reads no clock: the owner feeds received datagrams to Input, calls Update
// with its millisecond clock (a 32-bit value that may wrap: every comparison is a signed 32-bit
// difference), and receives the datagrams to send through the output function, called from Send, Update
// or Input's caller thread. Not thread-safe: the owner serialises calls.
//
// Input treats its bytes as untrusted: a short, truncated or foreign segment ends the datagram with an
// error code; nothing it holds grows past the receive window.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace platform {

class Kcp {
 public:
  static constexpr std::uint32_t kOverhead = 24;
  static constexpr std::uint8_t kCmdPush = 81;
  static constexpr std::uint8_t kCmdAck = 82;
  static constexpr std::uint8_t kCmdWindowAsk = 83;
  static constexpr std::uint8_t kCmdWindowTell = 84;

  using Output = std::function<void(std::span<const std::uint8_t> datagram)>;

  Kcp(std::uint32_t conv, Output output);

  // Tuning. NoDelay: nodelay 0/1/2 (also sets the minimum retransmission time-out to 30 ms when on,
  // 100 ms when off), interval 10..5000 ms, fast resend after that many skipping acks (0: off), and
  // nc 1 to leave the congestion window out. A negative argument keeps that setting.
  void NoDelay(int nodelay, int interval, int resend, int nc);
  void WindowSize(int send_window, int receive_window);
  // False when the MTU is below 50 bytes or above 64 KiB.
  bool SetMtu(int mtu);
  void SetMinRto(int ms) { rx_minrto_ = ms; }

  // Queues one message. -1 for an empty message, -2 when it needs more fragments than the receive window.
  int Send(std::span<const std::uint8_t> data);
  // One received datagram. 0 when it was taken whole; -1 foreign conversation or short header, -2 a length
  // past the end, -3 an unknown command (segments before the bad one are kept).
  int Input(std::span<const std::uint8_t> data);
  // The size of the next whole message, or -1 when none is complete.
  int PeekSize() const;
  // Moves the next whole message into `buffer`: its size, -1 when none is complete, -3 when the buffer
  // is too small (the message stays).
  int Recv(std::span<std::uint8_t> buffer);
  // Runs the engine at `current` ms: flushes acks, new segments and retransmissions when due.
  void Update(std::uint32_t current);
  // When Update next needs to run (a clock value; `current` when at once).
  std::uint32_t Check(std::uint32_t current) const;
  // Sends what is due now, whatever the interval.
  void Flush();

  // Segments waiting to be sent or acknowledged.
  int WaitSend() const { return static_cast<int>(snd_buf_.size() + snd_queue_.size()); }
  std::uint32_t Conv() const { return conv_; }
  int Mtu() const { return static_cast<int>(mtu_); }
  int RxRto() const { return static_cast<int>(rx_rto_); }
  std::uint32_t Interval() const { return interval_; }
  bool DeadLink() const { return state_ != 0; }
  int FastResend() const { return fastresend_; }
  bool NoCongestionWindow() const { return nocwnd_; }
  std::uint32_t SendWindow() const { return snd_wnd_; }
  std::uint32_t ReceiveWindow() const { return rcv_wnd_; }
  std::uint32_t MinRto() const { return rx_minrto_; }
  int NoDelayMode() const { return nodelay_; }

 private:
  struct Segment {
    std::uint32_t conv = 0;
    std::uint8_t cmd = 0;
    std::uint8_t frg = 0;
    std::uint16_t wnd = 0;
    std::uint32_t ts = 0;
    std::uint32_t sn = 0;
    std::uint32_t una = 0;
    std::uint32_t resendts = 0;
    std::uint32_t rto = 0;
    std::uint32_t fastack = 0;
    std::uint32_t xmit = 0;
    std::vector<std::uint8_t> data;
  };

  void Encode(const Segment& seg, std::size_t data_size);
  void FlushBuffer();
  std::uint16_t WindowUnused() const;
  void UpdateAck(std::int32_t rtt);
  void ShrinkBuffer();
  void ParseAck(std::uint32_t sn);
  void ParseUna(std::uint32_t una);
  void ParseFastAck(std::uint32_t sn);
  void ParseData(Segment seg);
  void MoveReadyToQueue();

  Output output_;
  std::uint32_t conv_;
  std::uint32_t mtu_ = 1400;
  std::uint32_t mss_ = 1400 - kOverhead;
  int state_ = 0;
  std::uint32_t snd_una_ = 0, snd_nxt_ = 0, rcv_nxt_ = 0;
  std::uint32_t ssthresh_ = 2;
  std::int32_t rx_rttval_ = 0, rx_srtt_ = 0;
  std::uint32_t rx_rto_ = 200, rx_minrto_ = 100;
  std::uint32_t snd_wnd_ = 32, rcv_wnd_ = 128, rmt_wnd_ = 128, cwnd_ = 0, probe_ = 0;
  std::uint32_t current_ = 0, interval_ = 100, ts_flush_ = 100, xmit_ = 0;
  int nodelay_ = 0;
  bool updated_ = false;
  std::uint32_t ts_probe_ = 0, probe_wait_ = 0;
  std::uint32_t dead_link_ = 20, incr_ = 0;
  int fastresend_ = 0;
  int fastlimit_ = 5;
  bool nocwnd_ = false;

  std::deque<Segment> snd_queue_;
  std::deque<Segment> snd_buf_;
  std::deque<Segment> rcv_buf_;
  std::deque<Segment> rcv_queue_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> acklist_;  // (sn, ts)
  std::vector<std::uint8_t> buffer_;  // the datagram being filled by Flush
};

}  // namespace platform
