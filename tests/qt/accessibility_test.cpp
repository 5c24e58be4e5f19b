// What a screen reader hears: every field of Device Manage, the Setting
// dialog and the password gate is named after its label (the label being its
// buddy, so Alt+letter reaches it), in English and in German.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/devices/device_manage_dlg_view.h"
#include "qt/field_labels.h"
#include "qt/preferences/password_dlg_view.h"
#include "qt/preferences/setting_dlg_view.h"
#include "qt/qt_text.h"
#include "platform/resource_strings.h"
#include "ui/devices/device_texts.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace {

// The name a screen reader says for `widget`. A list box's spoken name on
// Linux is its current entry; what names it there is its accessible name and
// the label related to it, so for a list box both are checked.
QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (!accessible) return {};
  if (!qobject_cast<QComboBox*>(widget)) return accessible->text(QAccessible::Name);
  QStringList related;
  for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
    related << AccessibleLabelName(other->text(QAccessible::Name));
  if (related.contains(widget->accessibleName())) return widget->accessibleName();
  return QStringLiteral("(labels %1; name %2)").arg(related.join(u','), widget->accessibleName());
}

// What takes input or shows a value: edits, lists and sliders, but not the
// parts of another widget (a list's header, a list box's own edit).
bool IsField(QWidget* widget) {
  if (qobject_cast<QHeaderView*>(widget) || qobject_cast<QComboBox*>(widget->parentWidget())) return false;
  return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QSlider*>(widget) ||
         qobject_cast<QAbstractItemView*>(widget);
}

// Field -> the text a screen reader says for it. Every field must carry a
// name, and every label with a buddy must have given it the label's text.
std::map<QString, QString> NamedFields(QWidget& window) {
  std::map<QString, QString> names;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    QWidget* field = label->buddy();
    if (!field) continue;
    EXPECT_TRUE(label->text().contains(u'&')) << label->text().toStdString() << " has no Alt key";
    EXPECT_EQ(AccessibleName(field).toStdString(), AccessibleLabelName(label->text()).toStdString())
        << field->objectName().toStdString();
  }
  for (QWidget* field : window.findChildren<QWidget*>()) {
    if (!IsField(field)) continue;
    const QString name = AccessibleName(field);
    EXPECT_FALSE(name.isEmpty()) << field->metaObject()->className() << " " << field->objectName().toStdString() << " has no name";
    names[field->objectName()] = name;
  }
  return names;
}

class AccessibilityTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GetParam() ? UseGerman() : UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    ASSERT_EQ(database.Load(&block), 1);
  }
  bool German() const { return GetParam(); }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  CSerial serial;
  PacketBuffer buffer;
  CCommunication connection{serial, buffer};
  CDataBase database;
  SettingsBlock block;
};

TEST_P(AccessibilityTest, DeviceManageNamesEveryFieldAfterItsLabel) {
  CDeviceManageDlg logic(store, connection);
  DeviceManageDlgView view(logic, nullptr);
  view.Open();
  std::map<QString, QString> names = NamedFields(view);
  EXPECT_EQ(names.size(), 21u);
  EXPECT_EQ(names["deviceId"], German() ? "Geräte-ID" : "Device ID");
  EXPECT_EQ(names["password"], German() ? "Passwort" : "Password");
  EXPECT_EQ(names["confirmPassword"], German() ? "Passwort bestätigen" : "Confirm Password");
  EXPECT_EQ(names["deviceList"], German() ? "Geräteliste" : "Device List");
  EXPECT_EQ(names["fpTimeOut"], ToQString(LoadResString(IDS_FP_TIME_OUT)));
  for (const auto& [field, name] : names) {
    EXPECT_NE(name, ToQString(LoadResString(IDS_COMMUNICATION_GROUP))) << field.toStdString();
  }
}

TEST_P(AccessibilityTest, SettingDialogNamesItsThreeFields) {
  CSettingDlg logic(database, block, [](uint8_t) { return true; });
  SettingDlgView view(logic, nullptr);
  view.Open();
  std::map<QString, QString> names = NamedFields(view);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names["confirmPassword"], German() ? "Passwort bestätigen" : "Confirm Password");
  EXPECT_FALSE(names["language"].isEmpty());
}

TEST_P(AccessibilityTest, PasswordGateNamesItsField) {
  CPasswordDlg logic(database, block, [](const std::string&) { return false; });
  PasswordDlgView view(logic, nullptr);
  view.Open();
  std::map<QString, QString> names = NamedFields(view);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names["password"], German() ? "Passwort" : "Password");
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& language) { return language.param ? "German" : "English"; });

}  // namespace
