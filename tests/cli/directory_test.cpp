// directory list/add/remove/photo: All Employee Manage's checks and store changes.
#include <fstream>
#include <sstream>

#include "cli/veyractl_fixture.h"

namespace {

// A 2 x 2 24-bit bitmap.
std::string TinyBitmap() {
  const unsigned char bytes[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
      0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};  // two rows, padded to 8 bytes
  // Built from the array's size rather than read as a C string, because the bytes contain zeros.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(VeyractlTest, DirectoryAddListPhotoRemove) {
  const std::string picture = Scratch() + "/face.bmp";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // add reads it.
  std::ofstream(picture, std::ios::binary) << TinyBitmap();
  VeyractlRun add = Run({"directory", "add", "12", "--name", "Anna Berg", "--photo", picture});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  ASSERT_EQ(Run({"directory", "add", "13", "--name", "Bo"}).exitCode, 0);
  // Replacing an entry is what the command asks for; the photo stays.
  VeyractlRun rename = Run({"directory", "add", "12", "--name", "Anna B"});
  EXPECT_EQ(rename.exitCode, 0) << rename.err;

  nlohmann::json list = RunJson({"directory", "list", "--json"});
  EXPECT_EQ(list["users"], nlohmann::json::parse(R"([{"userId":12,"name":"Anna B","photo":true},
                                                      {"userId":13,"name":"Bo","photo":false}])"));

  const std::string out = Scratch() + "/out.jpg";
  ASSERT_EQ(Run({"directory", "photo", "12", "--out", out}).exitCode, 0);
  std::ifstream photo(out, std::ios::binary);
  std::string head(2, '\0');
  photo.read(head.data(), 2);
  // The bitmap that was given comes back as JPEG, whose files begin with these two bytes.
  EXPECT_EQ(head, "\xFF\xD8");  // stored as JPEG
  // User 13 was added without a photo, so asking for one fails with exit code 1.
  EXPECT_EQ(Run({"directory", "photo", "13", "--out", out}).exitCode, 1);

  struct Refusal {
    std::vector<std::string> args;
    const char* message;
  } refusals[] = {
      {{"directory", "remove", "13", "99"}, "User 99 is not in the directory; nothing was deleted."},
      {{"directory", "add", "14", "--name", "A name that is far too long"}, "Please input less than 20 letters!"},
      {{"directory", "add", "15", "--name", "X", "--photo", out + ".missing"}, ""},
  };
  // Every refusal must fail. An empty message only demands a nonzero exit code, because find("")
  // matches at position 0.
  for (const Refusal& refusal : refusals) {
    VeyractlRun run = Run(refusal.args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
  }
  // Still two users: the remove naming 13 and the unknown 99 deleted neither.
  EXPECT_EQ(RunJson({"directory", "list", "--json"})["users"].size(), 2u);

  ASSERT_EQ(Run({"directory", "remove", "13"}).exitCode, 0);
  WithStore([](CRecordStore& store) {
    EXPECT_FALSE(store.UserExists(13));
    EXPECT_TRUE(store.UserExists(12));
  });
}

}  // namespace
