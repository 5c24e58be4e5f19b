#pragma once
// Typed text as the settings block's password field holds it: ANSI code page
// bytes, at most 63 of them and a terminator. Both preference dialogs go
// through here, so what can be set is exactly what can be matched.
#include <string>

#include "store/settings_file.h"

// Fills `field` and returns true when `text` fits. Text that needs more than
// 63 bytes, holds a NUL or a character outside the code page returns false
// and leaves `field` untouched.
bool ToPasswordField(const std::u16string& text, char (&field)[SETTINGS_PASSWORD_SIZE]);

// Same length, same bytes: case-sensitive, and two empty fields match.
bool PasswordFieldsMatch(const char (&a)[SETTINGS_PASSWORD_SIZE], const char (&b)[SETTINGS_PASSWORD_SIZE]);
