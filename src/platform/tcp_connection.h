#pragma once
// A TCP connection that never makes the program wait: connecting, sending and receiving all
// return at once, and one descriptor tells when there is something to do.
#include <memory>
#include <string>
#include <string_view>

class TcpConnection {
 public:
  enum class State { Connecting, Open, Closed };
  virtual ~TcpConnection() = default;
  // Moves a pending connect or send on; Closed once the connect failed or the far side ended.
  virtual State Poll() = 0;
  // Why the connection failed or ended ("Connection refused"); "" while it is fine.
  virtual std::string Error() const = 0;
  // Readable when Poll or Receive has something new; -1 once the connection is closed.
  virtual int WaitFd() = 0;
  // Queues the bytes; they go out as soon as the connection takes them. False once closed.
  virtual bool Send(std::string_view bytes) = 0;
  // What has come since the last call, without waiting.
  virtual std::string Receive() = 0;
  // Waits at most `ms` for something to receive; false when nothing came.
  virtual bool WaitReadable(int ms) = 0;
  virtual void Close() = 0;
};

class Network {
 public:
  virtual ~Network() = default;
  // Begins a connection to a numeric address or a host name (looked up at once) and a port;
  // nullptr with the reason in `error` when not even the attempt can be made.
  virtual std::unique_ptr<TcpConnection> Connect(const std::string& host, int port,
                                                 std::string& error) = 0;
};

class PosixNetwork : public Network {
 public:
  std::unique_ptr<TcpConnection> Connect(const std::string& host, int port,
                                         std::string& error) override;
};
