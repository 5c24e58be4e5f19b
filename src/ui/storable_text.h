#pragma once
// What a name or a password must be to be stored exactly as it was typed.
// Text that cannot be is refused with a message, never changed on the way in.
#include <cstdint>
#include <string_view>

// Names (devices, users): no line ends or other control characters, and no
// half of a surrogate pair.
bool NameStorable(std::u16string_view name);
// Passwords: every character in the ANSI code page (the records and the
// reader hold those bytes), and no NUL.
bool PasswordStorable(std::u16string_view password);

constexpr uint32_t IDS_PASSWORD_NOT_STORABLE = 62552;
constexpr uint32_t IDS_NAME_NOT_STORABLE = 62553;
