/*
 * Moves one reader's enrolled users between the record store and two text forms. ReadUserExport
 * gathers enrolment headers, names and stored templates into a UserExport sorted by user id.
 * WriteExportJson turns that into JSON with base64 templates, and WriteExportCsv turns it into a
 * four-column CSV without templates or levels. ParseExportJson and ParseExportCsv rebuild a
 * UserExport from text, running CheckUser on each entry with one shared set of seen ids, and stop
 * at the first error. StoreUserExport then writes a parsed export under a chosen reader, deleting
 * and rewriting whole records only when templates came with it.
 */
#include "cli/user_export.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/text_codec.h"

namespace {

constexpr char FORMAT_NAME[] = "VeyraControl users";
constexpr int FORMAT_VERSION = 1;
constexpr char CSV_HEADER[] = "DeviceID,UserID,Name,CardID";
constexpr size_t NAME_LIMIT = RECORD_NAME_UNITS - 1;

constexpr char BASE64_DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with '=' padding, four digits per three bytes; with 5 bytes the second group
// holds two bytes and ends in one '='.
std::string Base64(const uint8_t* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; i += 3) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < length) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < length) group |= bytes[i + 2];
    text += BASE64_DIGITS[group >> 18 & 63];
    text += BASE64_DIGITS[group >> 12 & 63];
    text += i + 1 < length ? BASE64_DIGITS[group >> 6 & 63] : '=';
    text += i + 2 < length ? BASE64_DIGITS[group & 63] : '=';
  }
  return text;
}

// Strict: whole groups of four, padding only at the end.
bool FromBase64(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Empty text gives no bytes; a length that is not a multiple of four fails.
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t group = 0;
    int padding = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      // The NUL test keeps strchr from matching the alphabet's terminator as a digit.
      const char* digit = c ? std::strchr(BASE64_DIGITS, c) : nullptr;
      // '=' is padding only in the last group's third or fourth place; shifting in zero bits keeps
      // the earlier digits aligned, and a digit after it fails.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++padding;
        group <<= 6;
        continue;
      }
      if (!digit || padding) return false;
      group = group << 6 | static_cast<uint32_t>(digit - BASE64_DIGITS);
    }
    // One '=' yields two bytes, two yield one.
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
  }
  return true;
}

std::string CsvField(const std::string& text) {
  // Only commas, quotes, CR or LF force quoting, and inner quotes are doubled, so a"b becomes
  // "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One record's fields; false on a stray quote.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
  // Starts with one empty field, so an empty line gives one field and a,,b gives three.
  fields.assign(1, {});
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote is literal; a single one closes the field, which must then
      // end or meet a comma.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
        if (i + 1 < line.size() && line[i + 1] != ',') return false;
      } else {
        fields.back() += c;
      }
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else if (c == '"') {
      return false;
    } else {
      fields.back() += c;
    }
  }
  return !quoted;
}

bool ParseNumber(const std::string& text, uint64_t limit, uint64_t& value) {
  // Ten digits cannot overflow uint64_t before the limit check; signs, spaces and empty text fail,
  // while 007 gives 7.
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit;
}

// The checks both formats share: names that fit their field, no user twice.
bool CheckUser(const ExportedUser& user, std::set<uint32_t>& seen, std::string& problem) {
  // The id is recorded only after both name checks pass, so a refused name does not mark its id as
  // seen.
  if (user.name.size() > NAME_LIMIT) {
    problem = "the name is longer than " + std::to_string(NAME_LIMIT) + " characters";
    return false;
  }
  if (user.name.find(u'\0') != std::u16string::npos) {
    problem = "the name holds a NUL character";
    return false;
  }
  if (!seen.insert(user.userId).second) {
    problem = "user " + std::to_string(user.userId) + " appears twice";
    return false;
  }
  return true;
}

bool ReadJsonUser(const nlohmann::json& entry, ExportedUser& user, std::string& problem) {
  // Negative or fractional ids fail is_number_unsigned; the object test also guards the value()
  // calls below, which throw on non-objects.
  if (!entry.is_object() || !entry.contains("userId") || !entry["userId"].is_number_unsigned() ||
      entry["userId"].get<uint64_t>() > UINT32_MAX) {
    problem = "\"userId\" must be a number from 0 to 4294967295";
    return false;
  }
  user.userId = entry["userId"].get<uint32_t>();
  // Absent keys take defaults: empty name, null card, level 0, no fingers.
  const nlohmann::json name = entry.value("name", nlohmann::json(""));
  const nlohmann::json card = entry.value("cardId", nlohmann::json());
  const nlohmann::json level = entry.value("level", nlohmann::json(0));
  const nlohmann::json fingers = entry.value("fingers", nlohmann::json::array());
  if (!name.is_string()) {
    problem = "\"name\" must be text";
    return false;
  }
  user.name = FromUtf8(name.get<std::string>());
  // Card 0 is refused because 0 means no card; null becomes 0.
  if (!card.is_null() && (!card.is_number_unsigned() || card.get<uint64_t>() == 0 ||
                          card.get<uint64_t>() > UINT32_MAX)) {
    problem = "\"cardId\" must be null or a number from 1 to 4294967295";
    return false;
  }
  user.cardId = card.is_null() ? 0 : card.get<uint32_t>();
  if (!level.is_number_unsigned() || level.get<uint64_t>() > 255) {
    problem = "\"level\" must be a number from 0 to 255";
    return false;
  }
  user.level = level.get<uint8_t>();
  if (!fingers.is_array()) {
    problem = "\"fingers\" must be a list";
    return false;
  }
  // Each finger needs an index below FINGER_COUNT, base64 that decodes to exactly
  // FINGER_TEMPLATE_SIZE bytes, and an index not already filled.
  for (const nlohmann::json& finger : fingers) {
    if (!finger.is_object() || !finger.contains("finger") || !finger["finger"].is_number_unsigned() ||
        finger["finger"].get<uint64_t>() >= FINGER_COUNT) {
      problem = "each finger needs \"finger\" 0, 1 or 2";
      return false;
    }
    const auto index = finger["finger"].get<size_t>();
    std::vector<uint8_t> bytes;
    if (!finger.contains("template") || !finger["template"].is_string() ||
        !FromBase64(finger["template"].get<std::string>(), bytes)) {
      problem = "the template of finger " + std::to_string(index) + " is not base64 text";
      return false;
    }
    if (bytes.size() != FINGER_TEMPLATE_SIZE) {
      problem = "the template of finger " + std::to_string(index) + " is " + std::to_string(bytes.size()) +
                " bytes, not " + std::to_string(FINGER_TEMPLATE_SIZE);
      return false;
    }
    if (user.fingers[index]) {
      problem = "finger " + std::to_string(index) + " appears twice";
      return false;
    }
    FingerTemplate stored;
    std::memcpy(&stored, bytes.data(), FINGER_TEMPLATE_SIZE);
    user.fingers[index] = stored;
  }
  return true;
}

// Gives the 1-based line of a byte offset by counting the newlines before it.
size_t LineOfOffset(const std::string& text, size_t offset) {
  size_t line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

}  // namespace

ExportFormat FormatOfFile(const std::string& path) {
  // Compares the last four characters case-insensitively, so users.CSV is CSV; shorter names are
  // JSON.
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".csv") == 0 ? ExportFormat::Csv
                                                                                       : ExportFormat::Json;
}

UserExport ReadUserExport(CRecordStore& store, uint8_t deviceId) {
  UserExport data;
  data.deviceId = deviceId;
  std::vector<EnrollHeader> headers;
  store.GetDeviceEnrolls(deviceId, headers);
  for (const EnrollHeader& header : headers) {
    ExportedUser user;
    user.userId = header.userId;
    user.cardId = header.cardId;
    user.level = header.level;
    UserRecord record;
    // A user without a directory record keeps an empty name rather than failing the export.
    if (store.GetUser(header.userId, record) == STORE_OK) user.name = std::u16string(NameFieldText(record.name));
    for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger) {
      FingerTemplate stored;
      // Only fingers flagged 1 whose template the store returns are exported.
      if (header.fingerFlags[finger] == 1 && store.GetTemplate(deviceId, header.userId, finger, stored) == STORE_OK)
        user.fingers[finger] = stored;
    }
    data.users.push_back(std::move(user));
  }
  // Sorting sets the ascending id order that UserExport promises, whatever order the store
  // returned.
  std::sort(data.users.begin(), data.users.end(),
            [](const ExportedUser& a, const ExportedUser& b) { return a.userId < b.userId; });
  return data;
}

std::string WriteExportJson(const UserExport& data) {
  nlohmann::ordered_json users = nlohmann::ordered_json::array();
  for (const ExportedUser& user : data.users) {
    nlohmann::ordered_json fingers = nlohmann::ordered_json::array();
    for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger)
      if (user.fingers[finger])
        fingers.push_back({{"finger", finger},
                           {"template", Base64(reinterpret_cast<const uint8_t*>(&*user.fingers[finger]),
                                               FINGER_TEMPLATE_SIZE)}});
    users.push_back({{"userId", user.userId},
                     {"name", ToUtf8(user.name)},
                     {"cardId", user.cardId ? nlohmann::ordered_json(user.cardId) : nlohmann::ordered_json()},
                     {"level", user.level},
                     {"fingers", fingers}});
  }
  nlohmann::ordered_json document = {
      {"format", FORMAT_NAME}, {"version", FORMAT_VERSION}, {"deviceId", data.deviceId}, {"users", users}};
  // Two-space indent, UTF-8 left unescaped, and invalid UTF-8 replaced by U+FFFD instead of
  // throwing.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string WriteExportCsv(const UserExport& data) {
  std::string text = std::string(CSV_HEADER) + "\r\n";
  // CRLF line ends; an empty CardID stands for no card, and level and templates are left out.
  for (const ExportedUser& user : data.users)
    text += std::to_string(data.deviceId) + "," + std::to_string(user.userId) + "," + CsvField(ToUtf8(user.name)) +
            "," + (user.cardId ? std::to_string(user.cardId) : std::string()) + "\r\n";
  return text;
}

bool ParseExportJson(const std::string& text, UserExport& data, std::string& error) {
  // data is reset first, but after a failure it may hold users read before the bad entry.
  data = UserExport{};
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& problem) {
    error = "line " + std::to_string(LineOfOffset(text, problem.byte ? problem.byte - 1 : 0)) +
            ": not valid JSON";
    return false;
  }
  if (!document.is_object() || document.value("format", "") != FORMAT_NAME ||
      document.value("version", 0) != FORMAT_VERSION) {
    error = std::string("not a \"") + FORMAT_NAME + "\" file of version " + std::to_string(FORMAT_VERSION);
    return false;
  }
  // operator[] on this non-const document inserts null for a missing deviceId, which then fails
  // the check.
  const nlohmann::json& device = document["deviceId"];
  if (!device.is_number_unsigned() || device.get<uint64_t>() < 1 || device.get<uint64_t>() > 255) {
    error = "\"deviceId\" must be a number from 1 to 255";
    return false;
  }
  data.deviceId = device.get<uint8_t>();
  if (!document.contains("users") || !document["users"].is_array()) {
    error = "\"users\" must be a list";
    return false;
  }
  std::set<uint32_t> seen;
  size_t index = 0;
  for (const nlohmann::json& entry : document["users"]) {
    ExportedUser user;
    std::string problem;
    if (!ReadJsonUser(entry, user, problem) || !CheckUser(user, seen, problem)) {
      // Errors read like users[3] (user 42): problem; the user part needs a numeric userId.
      error = "users[" + std::to_string(index) + "]";
      if (entry.is_object() && entry.contains("userId") && entry["userId"].is_number())
        error += " (user " + entry["userId"].dump() + ")";
      error += ": " + problem;
      return false;
    }
    data.users.push_back(std::move(user));
    ++index;
  }
  return true;
}

bool ParseExportCsv(const std::string& text, UserExport& data, std::string& error) {
  data = UserExport{};
  data.withTemplates = false;
  // A leading UTF-8 byte-order mark is dropped before the header comparison.
  std::istringstream lines(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  std::string line;
  std::set<uint32_t> seen;
  bool deviceKnown = false;
  // number counts every physical line from 1, header and blank lines included, so errors point at
  // the file's real lines.
  for (size_t number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto refuse = [&](const std::string& problem) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    };
    if (number == 1) {
      if (line != CSV_HEADER) return refuse(std::string("the first line must be \"") + CSV_HEADER + "\"");
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> fields;
    if (!SplitCsvLine(line, fields) || fields.size() != 4)
      return refuse("expected 4 fields: DeviceID, UserID, Name, CardID");
    uint64_t device = 0, userId = 0, card = 0;
    // The first data line fixes deviceId; later lines must repeat it.
    if (!ParseNumber(fields[0], 255, device) || device == 0) return refuse("DeviceID must be from 1 to 255");
    if (deviceKnown && device != data.deviceId) return refuse("all lines must name the same DeviceID");
    if (!ParseNumber(fields[1], UINT32_MAX, userId)) return refuse("UserID must be from 0 to 4294967295");
    // An empty CardID leaves card at 0; a written 0 is refused.
    if (!fields[3].empty() && (!ParseNumber(fields[3], UINT32_MAX, card) || card == 0))
      return refuse("CardID must be empty or from 1 to 4294967295");
    data.deviceId = static_cast<uint8_t>(device);
    deviceKnown = true;
    ExportedUser user;
    user.userId = static_cast<uint32_t>(userId);
    user.name = FromUtf8(fields[2]);
    user.cardId = static_cast<uint32_t>(card);
    std::string problem;
    if (!CheckUser(user, seen, problem)) return refuse(problem);
    data.users.push_back(std::move(user));
  }
  // Only empty text fails here; a file with just the header passes with no users and deviceId 0.
  if (!deviceKnown && data.users.empty() && text.empty()) {
    error = "line 1: the file is empty";
    return false;
  }
  return true;
}

bool StoreUserExport(CRecordStore& store, const UserExport& data, uint8_t deviceId) {
  for (const ExportedUser& user : data.users) {
    EnrollHeader existing;
    // With templates, an existing enrolment is deleted first so fingers missing from the file do
    // not survive; a nonzero DeleteEnroll result stops the write.
    if (data.withTemplates && store.GetEnrollHeader(deviceId, user.userId, existing) == STORE_OK &&
        store.DeleteEnroll(deviceId, user.userId))
      return false;
    if (store.AddEnrollUser(deviceId, user.userId) != STORE_OK) return false;
    // The card is set when present, and always for CSV, so an empty CardID there clears a stored
    // card.
    if ((user.cardId || !data.withTemplates) && store.SetEnrollCard(deviceId, user.userId, user.cardId) != STORE_OK)
      return false;
    for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger)
      if (user.fingers[finger] &&
          store.AddTemplate(deviceId, user.userId, finger, user.level, *user.fingers[finger]) != STORE_OK)
        return false;
    // An empty name leaves the directory entry alone; names are keyed by user id only, not by
    // deviceId.
    if (!user.name.empty() && store.PutUserName(user.userId, user.name) != STORE_OK) return false;
  }
  return true;
}
