// The sample board's user file, C:\SYS\USER.DAT, in the previous record
// form: clear-text passwords and last-read pointers for the message areas,
// as USERFIX and MARKSEED expect to find it before the board's upgrade.
#include "examples/gen/board.h"
#include "testkit/files.h"
#include "testkit/user_builder.h"

namespace {

struct SampleUser {
  const char* name;
  const char* city;
  const char* pwd;
  uint8_t priv;
  int32_t fudate;      // 0: never stamped
  uint32_t caller_id;  // 0: none yet
  uint16_t lastread[4];  // message areas 0 to 3
};

constexpr SampleUser kUsers[] = {
    {"Sysop Wren", "Harbour Town", "nestbuilder", 0xD0, 631152000, 631152000, {0, 120, 45, 7}},
    {"Alice Thorn", "Millbrook", "gardenpath", 0x50, 0, 0, {0, 98, 0, 3}},
    {"Bert Moss", "Eastleigh", "fish", 0x50, 662688000, 0, {0, 0, 12, 0}},
    {"Clara Ivy", "Westfield", "averyverylongpassword", 0x60, 0, 0, {0, 0, 0, 0}},
    {"Dan Reed", "Millbrook", "quill", 0x10, 694224000, 694224000, {0, 5, 5, 5}},
};

}  // namespace

bool board_add_users(const std::string& dir) {
  std::vector<UserBuilder> users;
  for (const SampleUser& s : kUsers) {
    UserBuilder u(s.name);
    u.text(kUsrCity, kUsrCitySize, s.city).text(kUsrPwd, kUsrPwdSize, s.pwd);
    u.set8(kUsrClassPriv, s.priv).set32(kUsrFudate, uint32_t(s.fudate)).set32(kUsrCallerId, s.caller_id);
    for (size_t area = 0; area < 4; ++area) u.lastread(area, s.lastread[area]);
    users.push_back(u);
  }
  write_file(dir + "/SYS/USER.DAT", user_file_bytes(users));
  return true;
}
