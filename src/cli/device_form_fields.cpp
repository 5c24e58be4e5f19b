/*
 * Turns Device Manage's form into labelled fields and renders them as a JSON object, as aligned
 * "Label: text" lines, or as table cells picked by key. DeviceFormFields reads the dialog's texts
 * and selections through three builders. Text keeps a string as both the shown text and the value.
 * Number shows the text with its unit but takes the value from the leading digits. Entry shows the
 * selected list item, or nothing and null when none is selected. The renderers only read the
 * vector, so one call to DeviceFormFields can feed all of them.
 */
#include "cli/device_form_fields.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "ui/devices/form_numbers.h"

namespace {

// The JSON value is the same text, converted to UTF-8.
DeviceFormField Text(std::string key, const std::u16string& label, const std::u16string& text) {
  return {std::move(key), label, text, ToUtf8(text)};
}

// A numeric field: its leading digits, as the dialog reads it.
DeviceFormField Number(std::string key, const std::u16string& label, const std::u16string& text,
                       const std::u16string& unit = {}) {
  // value is used only when LeadingNumber succeeds; otherwise the JSON value is null.
  uint32_t value = 0;
  nlohmann::ordered_json number =
      LeadingNumber(text, value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json();
  // The unit is added only to a non-empty text, so a blank field never shows the unit alone; u"10"
  // with a seconds unit shows as "10" plus a space and the unit.
  return {std::move(key), label, unit.empty() || text.empty() ? text : text + u" " + unit, number};
}

DeviceFormField Entry(std::string key, const std::u16string& label,
                      const std::vector<std::u16string>& entries, int selected) {
  // An index outside the list, such as -1 for no selection, gives an empty text and a null value.
  if (selected < 0 || selected >= static_cast<int>(entries.size()))
    return {std::move(key), label, {}, nullptr};
  return Text(std::move(key), label, entries[selected]);
}

}  // namespace

std::vector<DeviceFormField> DeviceFormFields(const CDeviceManageDlg& d) {
  const DeviceManageTexts& t = d.texts;
  // The baud rate is a list entry but is reported as a number: the selected text is parsed again
  // by Number, so "9600" gets the value 9600. With no selection the text is empty and Entry's null
  // stays.
  DeviceFormField baud = Entry("baudRate", t.baudRate, d.baudRates, d.baudRate);
  if (!baud.text.empty()) baud = Number("baudRate", t.baudRate, baud.text);
  // This order is the key order of the JSON object and the line order of the text.
  return {
      Text("name", t.deviceName, d.deviceName),
      Number("id", t.deviceId, d.deviceIdText),
      Entry("linkMode", t.communicationMode, d.linkModes, d.linkMode),
      Entry("comPort", t.comPort, d.comPorts, d.comPort),
      baud,
      Entry("wiegandMode", t.wiegandMode, d.wiegandModes, d.wiegandMode),
      Entry("identifyMode", t.identifyMode, d.identifyModes, d.identifyMode),
      Number("fpTimeOut", t.fpTimeOut, d.fpTimeOut, t.second),
      Number("standbyTime", t.standbyTime, d.standbyTime, t.second),
      Number("lockDelay", t.lockDelay, d.lockDelay, t.second),
      Number("alarmTime", t.alarmTime, DecimalText(d.alarmTime), t.second),
      Entry("indicator", t.indicator, d.indicators, d.indicator),
      Number("securityLevel", t.securityLevel, DecimalText(d.securityLevel)),
      Number("userCount", t.userCount, d.userCount),
      Number("fpCount", t.fpCount, d.fpCount),
      Number("cardCount", t.cardCount, d.cardCount),
      Text("firmware", t.firmware, d.firmware),
  };
}

nlohmann::ordered_json DeviceFormJson(const std::vector<DeviceFormField>& fields) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const DeviceFormField& field : fields) object[field.key] = field.value;
  return object;
}

std::string DeviceFormText(const std::vector<DeviceFormField>& fields) {
  size_t width = 0;
  // Every text starts one column after the longest label: with labels "ID" and "Name", the width
  // is 4, so "ID:" gets 3 spaces and "Name:" gets 1. Width is counted in UTF-16 units.
  for (const DeviceFormField& field : fields) width = std::max(width, field.label.size());
  std::string out;
  for (const DeviceFormField& field : fields)
    out +=
        ToUtf8(field.label + u":" + std::u16string(width - field.label.size() + 1, u' ') + field.text) + "\n";
  return out;
}

std::vector<std::u16string> DeviceFormCells(const std::vector<DeviceFormField>& fields,
                                            const std::vector<std::string>& keys, bool labels) {
  std::vector<std::u16string> cells;
  for (const std::string& key : keys) {
    auto found =
        std::find_if(fields.begin(), fields.end(), [&](const DeviceFormField& f) { return f.key == key; });
    // An unknown key still gives a cell, an empty one, so each row keeps one cell per key;
    // `labels` picks header cells instead of values.
    cells.push_back(found == fields.end() ? std::u16string() : labels ? found->label : found->text);
  }
  return cells;
}
