#include "ui/preferences/password_field.h"

#include <cstring>

#include "platform/text_codec.h"

bool ToPasswordField(const std::u16string& text, char (&field)[SETTINGS_PASSWORD_SIZE]) {
  // '?' standing in for a character outside the code page could match a stored '?'.
  if (!FitsAnsi(text)) return false;
  std::string ansi = ToAnsi(text);
  // A NUL inside would silently cut the password at the terminator.
  if (ansi.size() >= SETTINGS_PASSWORD_SIZE || ansi.find('\0') != std::string::npos) return false;
  std::memset(field, 0, SETTINGS_PASSWORD_SIZE);
  std::memcpy(field, ansi.data(), ansi.size());
  return true;
}

bool PasswordFieldsMatch(const char (&a)[SETTINGS_PASSWORD_SIZE], const char (&b)[SETTINGS_PASSWORD_SIZE]) {
  size_t length = strnlen(a, SETTINGS_PASSWORD_SIZE);
  return length == strnlen(b, SETTINGS_PASSWORD_SIZE) && std::memcmp(a, b, length) == 0;
}
