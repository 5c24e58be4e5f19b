#pragma once
// User ids as the operator types them: decimal text of at most 10 digits.
#include <cstdint>
#include <string>

// 1 to 10 decimal digits, not above "4294967295".
bool IsValidUserIdText(const std::u16string& text);

// Spaces removed, then each character's (signed low byte - '0') weighted by
// its decimal place; the low 32 bits of the exact sum. It does not validate.
uint32_t TextToNumber(const std::u16string& text);
