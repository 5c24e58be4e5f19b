#pragma once
// A record store over real files in a fresh directory, and the Berkeley DB
// command-line tools that read those files from outside the store.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "platform/text_codec.h"
#include "store/record_store.h"

using ByteString = std::vector<uint8_t>;
using DumpedRecord = std::pair<ByteString, ByteString>;  // key, value

// tmpfs where there is one: fsync costs nothing there, and a killed process
// leaves its writes in the page cache just as on a disk.
inline const char* FastTempBase() { return std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp"; }

inline std::string MakeTempDirectory(const char* base = FastTempBase()) {
  std::string pattern = std::string(base) + "/veyra-store-XXXXXX";
  return std::string(mkdtemp(pattern.data())) + "/";
}

inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  int rc = pclose(pipe);
  if (status) *status = rc;
  return output;
}

inline ByteString HexToBytes(const std::string& hex) {
  ByteString bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

inline std::string BytesToHex(const ByteString& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Every record of a file, in file order, as db5.3_dump prints it (hex form).
inline std::vector<DumpedRecord> DumpFile(const std::string& path) {
  std::vector<DumpedRecord> records;
  std::string text = RunCommand("db5.3_dump '" + path + "' 2>/dev/null");
  size_t begin = text.find("HEADER=END\n");
  if (begin == std::string::npos) return records;
  std::vector<ByteString> lines;
  size_t pos = begin + 11;
  while (pos < text.size() && text[pos] == ' ') {
    size_t end = text.find('\n', pos);
    lines.push_back(HexToBytes(text.substr(pos + 1, end - pos - 1)));
    pos = end + 1;
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2) records.emplace_back(lines[i], lines[i + 1]);
  return records;
}

// db5.3_verify's complaints about the three record files; empty when all verify.
inline std::string VerifyRecordFiles(const std::string& dir) {
  int status = -1;
  std::string report =
      RunCommand("cd '" + dir + "' && db5.3_verify -q Emp.db DeviceInfo.db EnrollData.db 2>&1", &status);
  return status == 0 ? std::string() : report + " (status " + std::to_string(status) + ")";
}

// The debug lines of the code under test, collected while the object lives.
class TraceCollector {
 public:
  TraceCollector() : previous(SetDebugSink([this](std::string_view line) { lines.emplace_back(line); })) {}
  ~TraceCollector() { SetDebugSink(previous); }
  TraceCollector(const TraceCollector&) = delete;
  TraceCollector& operator=(const TraceCollector&) = delete;
  size_t Count(std::string_view prefix) const {
    size_t n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> lines;

 private:
  DebugSink previous;
};

// A writer process that runs body(reportFd) and ends there; the parent reads
// what it reports from the returned descriptor.
struct WriterProcess {
  pid_t pid;
  int reportFd;
};
inline WriterProcess StartWriter(const std::function<void(int reportFd)>& body) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  return {child, fds[0]};
}

inline bool VerifyFile(const std::string& path) {
  int status = -1;
  RunCommand("db5.3_verify -q '" + path + "' 2>&1", &status);
  return status == 0;
}

template <typename T>
ByteString BytesOf(const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  return ByteString(p, p + sizeof value);
}

inline ByteString LittleEndian(uint32_t value, size_t size = 4) {
  ByteString bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return bytes;
}

inline FingerTemplate PatternTemplate(uint8_t seed) {
  FingerTemplate t;
  for (size_t i = 0; i < sizeof t.bytes; ++i) t.bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return t;
}

inline DeviceRecord MakeDevice(uint8_t id, std::u16string_view name) {
  DeviceRecord record{};
  SetNameField(record.name, name);
  record.deviceInfo.deviceId = id;
  record.deviceInfo.baudCode = 5;
  record.comPort = 1;
  return record;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDirectory();
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  }
  void TearDown() override {
    store.Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string Path(const char* file) const { return dir + file; }

  std::string dir;
  CRecordStore store;
};
