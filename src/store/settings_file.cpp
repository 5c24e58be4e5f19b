#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

constexpr char SETTINGS_FILE_NAME[] = "VeyraSetting110831.Dat";
constexpr char DEFAULT_PASSWORD[] = "pomel";
constexpr uint8_t PASSWORD_MASK = 0x5A;
constexpr size_t MAX_PASSWORD_LENGTH = SETTINGS_PASSWORD_SIZE - 1;
constexpr off_t LANGUAGE_OFFSET = 256;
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

}  // namespace

CDataBase::CDataBase() : settingsPath(FromUtf8(ConfigDirectory() + SETTINGS_FILE_NAME)) {}

CDataBase::CDataBase(std::u16string path) : settingsPath(std::move(path)) {}

CDataBase::~CDataBase() = default;

int CDataBase::Load(SettingsBlock* block) {
  const std::string path = ToUtf8(settingsPath);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (!CreateEmptyFile(path)) return 0;
    block->language = 0;
    std::memset(block->password, 0, sizeof block->password);
    std::memcpy(block->password, DEFAULT_PASSWORD, sizeof DEFAULT_PASSWORD);
    Save(block);
  }

  FileHandle file(open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!file.Valid()) return 0;

  // Read everything first so that a file outside the format leaves the block as it was.
  uint8_t length = 0;
  if (!ReadAllAt(file.Get(), &length, 1, 0) || length > MAX_PASSWORD_LENGTH) return 0;
  char masked[MAX_PASSWORD_LENGTH];
  if (!ReadAllAt(file.Get(), masked, length, 1)) return 0;
  uint8_t language = 0;
  if (!ReadAllAt(file.Get(), &language, 1, LANGUAGE_OFFSET)) return 0;

  std::memset(block->password, 0, sizeof block->password);
  for (size_t i = 0; i < length; ++i) block->password[i] = static_cast<char>(masked[i] ^ PASSWORD_MASK);
  block->language = language;
  return 1;
}

int CDataBase::Save(const SettingsBlock* block) {
  size_t length = strnlen(block->password, sizeof block->password);
  if (length > MAX_PASSWORD_LENGTH) return 0;  // a cut password would lock the operator out

  FileHandle file(open(ToUtf8(settingsPath).c_str(), O_RDWR | O_CLOEXEC));
  if (!file.Valid()) return 0;

  uint8_t bytes[1 + MAX_PASSWORD_LENGTH];
  bytes[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) bytes[1 + i] = static_cast<uint8_t>(block->password[i] ^ PASSWORD_MASK);
  if (!WriteAllAt(file.Get(), bytes, 1 + length, 0)) return 0;
  if (!WriteAllAt(file.Get(), &block->language, 1, LANGUAGE_OFFSET)) return 0;
  return fsync(file.Get()) == 0 ? 1 : 0;
}
