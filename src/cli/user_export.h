#pragma once
// One reader's users as the PC knows them (enrolment records with names),
// in and out of files: JSON with the templates in base64 for moving a site
// to another PC, CSV without templates for spreadsheets. Parsing checks the
// whole file before anything is written.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/record_store.h"

struct ExportedUser {
  uint32_t userId = 0;
  std::u16string name;  // empty: the directory has no record of the user
  uint32_t cardId = 0;  // 0 = no card
  uint8_t level = 0;    // level byte stored with the templates
  std::array<std::optional<FingerTemplate>, FINGER_COUNT> fingers;
};

struct UserExport {
  uint8_t deviceId = 0;
  std::vector<ExportedUser> users;  // ascending by user id
  bool withTemplates = true;        // false for CSV: templates neither read nor written
};

enum class ExportFormat { Json, Csv };

// CSV when the file name ends in ".csv" (any case), JSON otherwise.
ExportFormat FormatOfFile(const std::string& path);

UserExport ReadUserExport(CRecordStore& store, uint8_t deviceId);
std::string WriteExportJson(const UserExport& data);
std::string WriteExportCsv(const UserExport& data);

// False with `error` naming the line or the entry that is wrong.
bool ParseExportJson(const std::string& text, UserExport& data, std::string& error);
bool ParseExportCsv(const std::string& text, UserExport& data, std::string& error);

// Writes the users under `deviceId`. With templates a user's record is
// replaced as a whole; without, only the card and the name change. False
// (after what was already written) when the store refuses a write.
bool StoreUserExport(CRecordStore& store, const UserExport& data, uint8_t deviceId);
