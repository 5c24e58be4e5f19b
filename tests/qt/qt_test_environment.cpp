// The one QApplication of the test_qt binary, made before the first test and
// gone after the last, so every view test can build real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

namespace {

class QtTestEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // CTest sets it; a direct run on a machine without a display needs it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete application;
    application = nullptr;
  }

 private:
  int argc = 1;
  char programName[8] = "test_qt";
  char* argv[2] = {programName, nullptr};
  QApplication* application = nullptr;
};

testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtTestEnvironment);

}  // namespace
