#pragma once
// Device Manage's form as veyractl prints it: each field with its label in
// the active language, the text the form shows, and a value for JSON. The
// password fields are left out.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ui/devices/device_manage_dlg.h"

struct DeviceFormField {
  std::string key;  // JSON name
  std::u16string label;
  std::u16string text;
  nlohmann::ordered_json value;  // null for a list without a selection
};

std::vector<DeviceFormField> DeviceFormFields(const CDeviceManageDlg& dialog);

nlohmann::ordered_json DeviceFormJson(const std::vector<DeviceFormField>& fields);
// "Label: text" lines.
std::string DeviceFormText(const std::vector<DeviceFormField>& fields);
// The texts of the fields named by `keys`, in that order.
std::vector<std::u16string> DeviceFormCells(const std::vector<DeviceFormField>& fields,
                                            const std::vector<std::string>& keys, bool labels);
