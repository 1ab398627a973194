#pragma once
// A Hayes-command modem on the far side of a pseudo-terminal, for tests of the real serial port.
// The port under test opens SlavePath() (directly, or through DOLVANE_COMn); a thread on the
// master side records every byte with the time it arrived and answers like a modem.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ModemPeer {
 public:
  using Clock = std::chrono::steady_clock;
  struct Byte {
    Clock::time_point at;
    unsigned char value;
  };

  ModemPeer();  // check Ok(): a system without ptys leaves the peer unusable
  ~ModemPeer();
  ModemPeer(const ModemPeer&) = delete;
  ModemPeer& operator=(const ModemPeer&) = delete;

  bool Ok() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }

  // Behaviour; each takes effect from the next byte received.
  void SetEcho(bool on);
  // The result line for a dial command ("ERROR", "NO CARRIER", "CONNECT 2400"); "" answers OK.
  void SetDialReply(std::string reply, std::chrono::milliseconds delay = {});
  void SetSilent(bool on);   // record, but neither echo nor answer
  void SetReading(bool on);  // off: leave the port's output unread so that its writes back up

  // Sends bytes as the modem, unasked (e.g. "\r\nRING\r\n").
  void Send(std::string_view bytes);

  std::string Received() const;
  std::vector<Byte> ReceivedBytes() const;
  std::vector<std::string> Lines() const;  // complete command lines, without their CR
  int Hangups() const;                     // times the port side closed the line
  void ClearReceived();

  // Wait until the bytes received contain `text` / until `count` hang-ups were seen.
  bool WaitForReceived(std::string_view text, std::chrono::milliseconds timeout) const;
  bool WaitForHangups(int count, std::chrono::milliseconds timeout) const;

 private:
  struct Scheduled {
    Clock::time_point at;
    std::string bytes;
  };

  void Run();
  void Drain(bool& gotData);
  void OnByte(unsigned char c, Clock::time_point at);
  void Answer(std::string_view bytes, std::chrono::milliseconds delay = {});
  void WriteMaster(std::string_view bytes);
  void SendDue();

  int master_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string slavePath_;

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  bool stop_ = false;
  bool echo_ = true;
  bool silent_ = false;
  bool reading_ = true;
  std::string dialReply_;
  std::chrono::milliseconds dialDelay_{0};
  std::vector<Byte> received_;
  std::vector<std::string> lines_;
  std::string line_;
  std::vector<Scheduled> scheduled_;
  int hangups_ = 0;

  std::thread thread_;
};
