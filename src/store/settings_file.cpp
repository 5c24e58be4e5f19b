#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

constexpr char SETTINGS_FILE_NAME[] = "VeyraSetting110831.Dat";
constexpr char DEFAULT_PASSWORD[] = "pomel";
constexpr uint8_t PASSWORD_MASK = 0x5A;
constexpr size_t MAX_PASSWORD_LENGTH = SETTINGS_PASSWORD_SIZE - 1;
constexpr size_t LANGUAGE_OFFSET = SETTINGS_FILE_HEAD_SIZE - 1;
static_assert(1 + MAX_PASSWORD_LENGTH <= LANGUAGE_OFFSET, "the password ends before the language byte");
constexpr size_t NEW_FILE_BLOCKS = 40;
constexpr size_t NEW_FILE_BLOCK_SIZE = 256;

// Closes the descriptor on every path out.
class FileHandle {
 public:
  explicit FileHandle(int descriptor) : fd(descriptor) {}
  ~FileHandle() {
    if (fd >= 0) close(fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd; }
  bool Valid() const { return fd >= 0; }

 private:
  int fd;
};

bool CreateEmptyFile(const std::string& path) {
  // It holds the operator password: readable by its owner only.
  FileHandle file(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!file.Valid()) return false;
  const char zeros[NEW_FILE_BLOCK_SIZE] = {};
  for (size_t block = 0; block < NEW_FILE_BLOCKS; ++block)
    if (!WriteAllAt(file.Get(), zeros, sizeof zeros, static_cast<off_t>(block * sizeof zeros))) return false;
  return fsync(file.Get()) == 0;
}

void FillDefaults(SettingsBlock* block) {
  block->language = 0;
  std::memset(block->password, 0, sizeof block->password);
  std::memcpy(block->password, DEFAULT_PASSWORD, sizeof DEFAULT_PASSWORD);
}

// "<file>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3" ... when taken), or empty.
std::string KeepAside(const std::string& path) {
  char stamp[32];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string dated = path + ".damaged-" + stamp;
  for (int attempt = 1; attempt < 100; ++attempt) {
    std::string candidate = attempt == 1 ? dated : dated + "-" + std::to_string(attempt);
    // A hard link never replaces an existing name; the old name goes only once the copy is safe.
    if (link(path.c_str(), candidate.c_str()) == 0) {
      unlink(path.c_str());
      return candidate;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// The settings of an open file, or false for a file outside the format.
bool ReadSettings(int fd, SettingsBlock* block) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  uint8_t head[SETTINGS_FILE_HEAD_SIZE];
  const size_t size = std::min<size_t>(static_cast<size_t>(info.st_size), sizeof head);
  if (!ReadAllAt(fd, head, size, 0)) return false;
  return DecodeSettingsFile(std::span<const uint8_t>(head, size), *block);
}

}  // namespace

bool DecodeSettingsFile(std::span<const uint8_t> head, SettingsBlock& block) {
  // The language byte lies past the longest password: a file holding it holds every field.
  if (head.size() < SETTINGS_FILE_HEAD_SIZE) return false;
  const uint8_t length = head[0];
  if (length > MAX_PASSWORD_LENGTH) return false;
  char password[SETTINGS_PASSWORD_SIZE] = {};
  for (size_t i = 0; i < length; ++i) password[i] = static_cast<char>(head[1 + i] ^ PASSWORD_MASK);
  // A NUL inside would cut the password short of its length byte.
  if (strnlen(password, sizeof password) != length) return false;
  std::memcpy(block.password, password, sizeof password);
  block.language = head[LANGUAGE_OFFSET];
  return true;
}

CDataBase::CDataBase() : settingsPath(FromUtf8(ConfigDirectory() + SETTINGS_FILE_NAME)) {}

CDataBase::CDataBase(std::u16string path) : settingsPath(std::move(path)) {}

CDataBase::~CDataBase() = default;

int CDataBase::LoadDefaults(SettingsBlock* block) {
  FillDefaults(block);
  defaultsInForce = true;
  return 0;
}

int CDataBase::Load(SettingsBlock* block) {
  defaultsInForce = false;
  keptDamagedFile.clear();
  const std::string path = ToUtf8(settingsPath);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT || !CreateEmptyFile(path)) return LoadDefaults(block);
    FillDefaults(block);
    return Save(block) ? 1 : LoadDefaults(block);
  }

  FileHandle file(S_ISREG(info.st_mode) ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1);
  if (!file.Valid()) return LoadDefaults(block);  // unreadable: nothing to repair
  if (ReadSettings(file.Get(), block)) return 1;

  keptDamagedFile = FromUtf8(KeepAside(path));
  if (!keptDamagedFile.empty() && CreateEmptyFile(path)) {
    SettingsBlock defaults;
    FillDefaults(&defaults);
    Save(&defaults);
  }
  return LoadDefaults(block);
}

int CDataBase::Save(const SettingsBlock* block) {
  size_t length = strnlen(block->password, sizeof block->password);
  if (length > MAX_PASSWORD_LENGTH) return 0;  // a cut password would lock the operator out

  FileHandle file(open(ToUtf8(settingsPath).c_str(), O_RDWR | O_CLOEXEC));
  if (!file.Valid()) return 0;
  // It holds the operator password: a file made looser by hand or by a copy is tightened.
  struct stat info;
  if (fstat(file.Get(), &info) != 0) return 0;
  if ((info.st_mode & 07777) != 0600 && fchmod(file.Get(), 0600) != 0) return 0;

  uint8_t bytes[1 + MAX_PASSWORD_LENGTH];
  bytes[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) bytes[1 + i] = static_cast<uint8_t>(block->password[i] ^ PASSWORD_MASK);
  if (!WriteAllAt(file.Get(), bytes, 1 + length, 0)) return 0;
  if (!WriteAllAt(file.Get(), &block->language, 1, LANGUAGE_OFFSET)) return 0;
  return fsync(file.Get()) == 0 ? 1 : 0;
}
