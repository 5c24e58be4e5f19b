#pragma once
// Numbers in the text fields of the device dialogs.
#include <cstdint>
#include <string>

// A field's value: the decimal number of its leading digits ("12s" is 12).
// false when the text is empty or does not start with a digit. Values too
// large for the field's checks read as UINT32_MAX.
bool LeadingNumber(const std::u16string& text, uint32_t& value);

// A whole integer as an integer field takes it: optional spaces around an
// optionally signed run of digits that fits an int. false for anything else.
bool ParseInteger(const std::u16string& text, int& value);

std::u16string DecimalText(long long value);
