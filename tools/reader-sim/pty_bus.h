#pragma once
// An "RS485 bus" on a pseudo-terminal: the host opens the slave side (through
// the COMn link in the port map) as it would a serial port, and the readers on
// the bus answer from the master side on the bus's own thread.
//
// Addressing: a packet for id N is answered by the reader whose id is N; a
// packet for id 0 by the first reader added (on a real bus every reader
// would answer and the replies would collide). Packets for an id nobody has
// go unanswered. A write command's data packet goes to the reader that took
// the command.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader-sim/reader_model.h"

class PtyBus {
 public:
  // Creates the pty and links PortMapDirectory() + port to its slave.
  explicit PtyBus(std::string port = "COM1");
  ~PtyBus();  // stops and removes the link
  PtyBus(const PtyBus&) = delete;
  PtyBus& operator=(const PtyBus&) = delete;

  bool Ok() const { return master >= 0; }  // pty and link in place
  const std::string& Port() const { return port; }
  const std::string& SlavePath() const { return slavePath; }
  const std::string& LinkPath() const { return linkPath; }

  // The reference stays valid for the bus's lifetime.
  SimReader& AddReader(const SimReaderConfig& config = {});
  std::vector<SimReader*> Readers() const;

  // Sends every byte no faster than the line carries it (10 bits a byte) and
  // answers only after the host's packet would have arrived. Baud 0 = the
  // speed the host set on its end of the line.
  void SetPacing(bool on, uint32_t baud = 0);

  bool Start();
  void Stop();

  size_t SkippedBytes() const { return skippedBytes.load(); }  // noise dropped while resynchronising

 private:
  void Serve();
  void Dispatch(const std::vector<uint8_t>& packet, bool command);
  void Send(const SimAnswer& answer, size_t incomingBytes);
  bool WriteAll(const uint8_t* data, size_t length);
  bool WaitStop(uint32_t ms);  // true when asked to stop
  uint32_t PacingBaud() const;

  std::string port;
  std::string slavePath;
  std::string linkPath;
  int master = -1;
  int slaveHold = -1;  // keeps the line up while no host has it open
  int wakeFd = -1;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<bool> pacing{false};
  std::atomic<uint32_t> pacingBaud{0};
  std::atomic<size_t> skippedBytes{0};
  mutable std::mutex readersMutex;
  std::deque<std::unique_ptr<SimReader>> readers;
  SimReader* dataReader = nullptr;  // took the last write command
};
