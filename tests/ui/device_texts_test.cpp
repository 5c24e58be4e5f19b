// The device dialogs' texts come from the active language module: English
// exactly as the product words it, German when German is chosen.
#include "ui/devices/device_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "link/communication.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/devices/device_manage_dlg.h"

namespace {

using Texts = std::vector<std::u16string>;

// Pairs a declared constant's name with its value, so a failure can report the name and not only
// the number.
struct NamedId {
  std::string name;
  uint32_t id;
};

// Every id the header declares, read from the header itself, so an id added
// there without a table entry cannot slip through.
std::vector<NamedId> DeclaredDeviceTextIds() {
  // The VEYRA_SOURCE_DIR environment variable, when set, gives the source root. Otherwise the root
  // is found by climbing three levels from this file's path: tests/ui/device_texts_test.cpp to
  // tests/ui, then tests, then the root.
  const char* source = std::getenv("VEYRA_SOURCE_DIR");
  std::string root =
      source ? source : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
  // If the header cannot be opened, nothing is read and the list comes back empty. The size check
  // in the caller turns that into a failure rather than a pass over no ids.
  std::ifstream in(root + "/src/ui/devices/device_texts.h");
  std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<NamedId> ids;
  // Only declarations spelled exactly as `constexpr uint32_t IDS_NAME = digits;`, with single
  // spaces, are matched. Any other spelling is silently skipped.
  const std::regex declaration(R"(constexpr uint32_t (IDS_\w+) = (\d+);)");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration);
       it != std::sregex_iterator(); ++it)
    ids.push_back({(*it)[1].str(), static_cast<uint32_t>(std::stoul((*it)[2].str()))});
  return ids;
}

// Members are built in declaration order and torn down in reverse. The language guard comes first
// and is destroyed last, the temporary home exists before the store, and the dialog and its host
// are built on the store and connection above them.
class DeviceTextsTest : public testing::Test {
 protected:
  // Each test starts with the record store open on the data directory. Open must return 0, or the
  // test stops before touching the dialog.
  void SetUp() override { ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0); }

  // A form that passes every check except the ones a case spoils.
  void FillForm() {
    // Every field gets a value the dialog accepts, so a case only has to spoil the single field it
    // is about. Device id 5 is the id the refusal checks expect never to be stored.
    dialog.deviceName = u"Door";
    dialog.deviceIdText = u"5";
    dialog.linkMode = LINK_SERIAL;
    dialog.comPort = 0;
    dialog.baudRate = dialog.newBaudRate = 4;
    dialog.wiegandMode = dialog.identifyMode = 0;
    dialog.fpTimeOut = u"10";
    dialog.standbyTime = u"30";
    dialog.lockDelay = u"5";
    dialog.alarmTimeText = u"3";
    dialog.indicator = 1;
  }

  // Puts back the language that was active before, since the German case switches it for the whole
  // process.
  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  CRecordStore store;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery usbReaders;
  // The connection holds the serial port, packet buffer and simulated USB readers declared just
  // above, which therefore already exist when it is built.
  CCommunication connection{serial, buffer, usbReaders};
  CDeviceManageDlg dialog{store, connection};
  TestDialogHost host{dialog};
};

}  // namespace

// Runs every declared id through both language modules. An empty loaded text is reported with the
// constant's name and the language.
TEST(DeviceTexts, EveryIdHasATextInBothLanguages) {
  ScopedLanguageRestore restore;
  const std::vector<NamedId> ids = DeclaredDeviceTextIds();
  // More than 80 ids guards against reading the wrong file or a header the pattern no longer
  // matches.
  ASSERT_GT(ids.size(), 80u);
  for (bool german : {false, true}) {
    // If switching language fails, the loop stops here, because every lookup after it would check
    // the wrong module.
    ASSERT_TRUE(german ? UseGerman() : UseEnglish());
    for (const NamedId& declared : ids)
      EXPECT_NE(LoadResString(declared.id), u"")
          << declared.name << " in " << (german ? "German" : "English");
  }
}

// The other device tests compare with the loaded texts; this pins them to the
// product's English wording, odd spellings and all.
TEST(DeviceTexts, EnglishModuleWordsThemAsTheProductDoes) {
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseEnglish());
  // Texts are compared verbatim, so trailing spaces, CRLF pairs and the %d placeholders must match
  // the product's wording to the character.
  struct Case {
    uint32_t id;
    const char16_t* text;
  } cases[] = {
      {IDS_OPERATION_GROUP, u"Operation Mode "},
      {IDS_COM_PORT, u"ComPort"},
      {IDS_ENTER_ISP, u"Enter ISPMode"},
      {IDS_CARD_AND_FP, u"Card and FP"},
      {IDS_BAD_STANDBY_TIME, u"Please Input Correct Standby Time Out(0~180s)"},
      {IDS_BAD_FP_TIME_OUT, u"Invalid Value. Please input TimeOut(1-60)."},
      {IDS_SELECT_COM_PORT, u"Please Select Comport"},
      {IDS_DEVICE_PASSWORD_TOO_LONG, u"Please Input less than 14 character"},
      {IDS_BAD_ALARM_TIME_FORMAT, u"Please Input Correct Lock Alarm Time(%d~%ds)"},
      {IDS_SELECT_INDICATOR, u"Please select indicator state!"},
      {IDS_DEVICES_FULL, u"Can not add device.\r\nDevices are Full."},
      {IDS_INPUT_DEVICE_NAME, u"Please Input Device Name."},
      {IDS_EMPTY_DEVICE_NAME, u"Please Input Device Name"},
      {IDS_DEVICE_ID_EXISTS, u"Device ID is already exist."},
      {IDS_ONE_DEVICE_ONLY,
       u"If you communicate by rs232/rs485, Only one device must be connected!\r\nDo you check one more?"},
      {IDS_REALLY_ADJUST, u"Do you really adjust sensor bright?"},
      {IDS_SCREEN_SENSOR, u"Please screen sensor's light."},
      {IDS_GET_INFO_DONE, u"Getting device information from device is successed."},
      {IDS_ISP_DONE, u"Entering ISPMode is successed."},
      {IDS_CONNECTED_DEVICE_ID, u"Connected Device ID is "},
      {IDS_VERIFY_PASSWORD_CAPTION, u"Verify Device Password Dialog"},
  };
  // On a mismatch the numeric id is printed, since the cases hold no names.
  for (const Case& c : cases) EXPECT_EQ(LoadResString(c.id), c.text) << "id " << c.id;
}

// The language is switched before the host opens the dialog, because opening is where the dialog
// loads its texts.
TEST_F(DeviceTextsTest, DeviceManageSpeaksGermanWhenGermanIsActive) {
  ASSERT_TRUE(UseGerman());
  host.Open();

  EXPECT_EQ(dialog.texts.caption, u"Ger\u00e4teverwaltung");
  EXPECT_EQ(dialog.texts.communicationGroup, u"Kommunikationsinformationen");
  EXPECT_EQ(dialog.texts.informationGroup, u"Ger\u00e4teinformationen");
  EXPECT_EQ(dialog.texts.lockDelay, u"Schlie\u00dfverz\u00f6gerung");
  EXPECT_EQ(dialog.texts.add, u"Hinzuf\u00fcgen");
  EXPECT_EQ(dialog.indicators, (Texts{u"Aus", u"Ein"}));
  EXPECT_EQ(dialog.deviceList.GetColumn(0).heading, u"Ger\u00e4tename");

  // The lambdas capture nothing, so each converts to a plain function pointer that spoils one
  // field of the filled form.
  struct Case {
    const char* what;
    void (*spoil)(CDeviceManageDlg&);
    std::u16string refusal;
  } cases[] = {
      {"device id 0", [](CDeviceManageDlg& d) { d.deviceIdText = u"0"; },
       u"Bitte geben Sie eine g\u00fcltige Ger\u00e4te-ID ein"},
      // The bounds land where the translation put its placeholders.
      {"alarm time 100", [](CDeviceManageDlg& d) { d.alarmTimeText = u"100"; },
       u"Bitte geben Sie eine g\u00fcltige Alarmzeit ein (0~99 s)"},
  };
  // Each case refills the form first, so a field spoiled by an earlier case cannot cause a later
  // refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillForm();
    c.spoil(dialog);
    // Clearing the host's messages leaves only what this OnAdd shows, which must be exactly the
    // one refusal.
    host.messages.clear();
    dialog.OnAdd();
    EXPECT_EQ(host.Texts(), Texts{c.refusal});
    // A refused add must leave the store without device 5, the id FillForm typed.
    EXPECT_FALSE(store.DeviceExists(5));
  }
}
