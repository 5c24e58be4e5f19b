#pragma once
// The settings file: operator password and interface language, loaded into
// and saved from one in-memory block shared by start-up and the dialogs.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr size_t SETTINGS_PASSWORD_SIZE = 64;  // 63 bytes of text and the terminator

struct SettingsBlock {
  uint8_t language = 0;                        // 0 = first language, 1 = second
  char password[SETTINGS_PASSWORD_SIZE] = {};  // ANSI code page, NUL-terminated
};

// How much of the file holds the settings: the masked password after its
// length byte, and the language byte at offset 256.
constexpr size_t SETTINGS_FILE_HEAD_SIZE = 257;

// The settings from the file's leading bytes (fewer when the file is
// shorter); false, block untouched, for bytes outside the format.
bool DecodeSettingsFile(std::span<const uint8_t> head, SettingsBlock& block);

// Despite its name this is only the settings file, not the record store.
class CDataBase {
 public:
  CDataBase();  // the real file in the configuration directory
  explicit CDataBase(std::u16string path);
  virtual ~CDataBase();

  // 1 = block filled from the file (created with the defaults when missing);
  // 0 = the file could not be read. Then the defaults (password "pomel",
  // first language) are in force, `DefaultsInForce()` says so, and a file
  // outside the format is kept beside under a dated name and replaced by a
  // default file. The block is never left holding an empty password by a
  // broken file.
  int Load(SettingsBlock* block);
  // 1 = written; 0 = the file could not be opened or the password does not
  // fit its field. Never creates the file.
  int Save(const SettingsBlock* block);

  const std::u16string& SettingsPath() const { return settingsPath; }
  // Set by the last Load: the defaults replaced an unreadable file, and where
  // the damaged file was kept (empty when it could not be moved aside).
  bool DefaultsInForce() const { return defaultsInForce; }
  const std::u16string& KeptDamagedFile() const { return keptDamagedFile; }

 private:
  int LoadDefaults(SettingsBlock* block);

  std::u16string settingsPath;
  bool defaultsInForce = false;
  std::u16string keptDamagedFile;
};
