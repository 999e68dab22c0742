// The line writers, seen through the fields that use them.
#include <gtest/gtest.h>

#include "tests/tallow/sections_case.h"

namespace {

// Letters are capitalised word by word: the first letter of a word goes up and the rest go down.
// Digits continue a word, so ABC1DEF gives Abc1def, while a backslash, point, underscore, tab or
// high byte ends it, so the letter after it is upper case again. The extension is cut at a point
// only when no backslash follows it, which is why C:\BBS.DIR\INTRO keeps its .Dir. A control byte
// other than tab ends the name on the spot.
TEST(WriterLines, FileNamesAreCapitalisedWithoutExtension) {
  // 152 characters in all: 3 for the drive, 140 for the directory and 9 for the name with its
  // backslash. The lambda below captures this string by reference, so it must stay alive until
  // check_sections has run.
  std::string long_dir = "C:\\" + std::string(140, 'D') + "\\NAME.BBS";
  // Each case holds a label, the changes to the parameter file, extra arguments, the start of the
  // first and of the last output line to compare, and the exact text expected from the one through
  // the other.
  std::vector<SectionCase> cases = {
      {"path with extension", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "C:\\BBS\\MISC\\WELCOME.BBS"); }, {},
       "\tUSES Welcome", "\tUSES Welcome", "\tUSES Welcome\tC:\\Bbs\\Misc\\Welcome\n"},
      {"bare name", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "NEWUSER1"); }, {}, "\tUSES Welcome",
       "\tUSES Welcome", "\tUSES Welcome\tNewuser1\n"},
      {"point only in a directory", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "C:\\BBS.DIR\\INTRO"); }, {},
       "\tUSES Welcome", "\tUSES Welcome", "\tUSES Welcome\tC:\\Bbs.Dir\\Intro\n"},
      {"words after marks", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "c:\\bbs\\my_file.txt"); }, {},
       "\tUSES Welcome", "\tUSES Welcome", "\tUSES Welcome\tC:\\Bbs\\My_File\n"},
      {"digits keep words going", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "ABC1DEF"); }, {}, "\tUSES Welcome",
       "\tUSES Welcome", "\tUSES Welcome\tAbc1def\n"},
      {"high bytes are no letters", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "\xE9TE\x80X.TXT"); }, {},
       "\tUSES Welcome", "\tUSES Welcome", "\tUSES Welcome\t\xE9Te\x80X\n"},
      {"tab is kept", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "ab\tcd"); }, {}, "\tUSES Welcome",
       "\tUSES Welcome", "\tUSES Welcome\tAb\tCd\n"},
      {"carriage return ends the name", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "WELC\rOME.BBS"); }, {},
       "\tUSES Welcome", "\tUSES Welcome", "\tUSES Welcome\tWelc\n"},
      {"control byte first: empty name", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, "\x01WELCOME"); }, {},
       "\tUSES Welcome", "\tUSES Welcome", "\tUSES Welcome\t\n"},
      {"longer than the old 128-byte buffer", [&](PrmBuilder& b) { b.str(kPrmWelcomeFile, long_dir); }, {},
       "\tUSES Welcome", "\tUSES Welcome",
       "\tUSES Welcome\tC:\\D" + std::string(139, 'd') + "\\Name\n"},
      {"empty under -V", [](PrmBuilder& b) { b.str(kPrmWelcomeFile, ""); }, {"-V"}, "%\tUSES Welcome",
       "%\tUSES Welcome", "%\tUSES Welcome\n"},
      {"the record keeps the capitalised name", [](PrmBuilder& b) {
         // Both fields point at one stored text, and Welcome is written before Download.
         // Capitalising changes the shared text, so Download shows Welcome.Bbs; the extension is
         // dropped only from the printed Welcome line, so it is still there for the second field.
         size_t at = b.add_text("welcome.bbs");
         b.str_at(kPrmWelcomeFile, at).str_at(kPrmDownloadFile, at);
       },
       {}, "\tUSES Welcome", "\tUSES Download",
       "\tUSES Welcome\tWelcome\n\t%\n\t% Expiration section items ---\n\t%\n%\tExpire Priv\t<none>\n"
       "\t%\n\t% File section items ---\n\t%\n\tUSES Download\tWelcome.Bbs\n"},
  };
  check_sections(cases);
}

// Numbers and masks differ in sign: 40000 in a number field prints as 40000, but 0xFFFF in a mask
// prints as -1 with ffff beside it. A mask of 0 prints as 128, hexadecimal 80.
TEST(WriterLines, ValuesNumbersMasksAndFlags) {
  // To prove that a line is absent, a case starts at an earlier line: from SYSTEM SECTION to
  // SYSOP, a NAME line in between would break the match. With -V, empty values turn into lines
  // that start with a percent sign.
  std::vector<SectionCase> cases = {
      {"value printed as stored", [](PrmBuilder& b) { b.str(kPrmSystemName, "the BOARD.x"); }, {}, "\tNAME",
       "\tNAME", "\tNAME\t\tthe BOARD.x\n"},
      {"empty value, no -V: no line", [](PrmBuilder& b) { b.str(kPrmSystemName, "").str(kPrmSysopName, "Op"); },
       {}, "SYSTEM SECTION", "\tSYSOP", "SYSTEM SECTION\n\t%\n\tSYSOP\t\tOp\n"},
      {"empty value under -V", [](PrmBuilder& b) { b.str(kPrmSystemName, ""); }, {"-V"}, "%\tNAME", "%\tNAME",
       "%\tNAME\t\n"},
      {"number above 32767 prints unsigned", [](PrmBuilder& b) { b.u16(kPrmHighMessage, 40000); }, {},
       "\tHIGH MESSAGE", "\tHIGH MESSAGE", "\tHIGH MESSAGE\t40000\n"},
      {"zero number under -V", {}, {"-V"}, "%\tHIGH MESSAGE", "%\tHIGH FILE",
       "%\tHIGH MESSAGE\t<Number>\n%\tHIGH FILE\t<Number>\n"},
      {"mask -1", [](PrmBuilder& b) { b.u16(kPrmCarrierMask, 0xFFFF); }, {}, "\tMASK Carrier", "\tMASK Carrier",
       "\tMASK Carrier\t-1\t\t% (ffff hexadecimal)\n"},
      {"mask 0 stands for 128", {}, {}, "\tMASK Carrier", "\tMASK Carrier",
       "\tMASK Carrier\t128\t\t% (80 hexadecimal)\n"},
      {"flag from a high bit", [](PrmBuilder& b) { b.u8(kPrmGeneralFlags, 0x80); }, {}, "\tNOHIGH", "\tNOHIGH",
       "\tNOHIGH\n"},
      {"clear flag under -V", {}, {"-V"}, "% \tNOHIGH", "% \tNOHIGH", "% \tNOHIGH\n"},
  };
  check_sections(cases);
}

// Bit 0 is A and bit 25 is Z, then bits 26 to 31 are the digits 0 to 5. Bits 0, 1 and 29 therefore
// print as AB3, in bit order however the mask was put together. An empty set prints no line unless
// -V asks for the commented one.
TEST(WriterLines, KeySets) {
  std::vector<SectionCase> cases = {
      {"letters in bit order", [](PrmBuilder& b) { b.u32(kPrmLogonKeys, (1u << 1) | 1u | (1u << 29)); }, {},
       "\tLOGON Keys", "\tLOGON Keys", "\tLOGON Keys\tAB3\n"},
      {"all 32 keys", [](PrmBuilder& b) { b.u32(kPrmLogonSection, 0xFFFFFFFF); }, {}, "\tLOGON Section",
       "\tLOGON Section", "\tLOGON Section\tABCDEFGHIJKLMNOPQRSTUVWXYZ012345\n"},
      {"no keys under -V", {}, {"-V"}, "%\tLOGON Keys", "%\tLOGON Section", "%\tLOGON Keys\n%\tLOGON Section\n"},
      {"no keys, no -V: no line", [](PrmBuilder& b) { b.u16(kPrmLogonXmins, 5); }, {}, "\tLOGON Xmins",
       "\tLOGON Xmins", "\tLOGON Xmins\t5\n"},
  };
  check_sections(cases);
}

// Named levels are multiples of 16. Values without a name of their own, such as 192, 240 and 255
// here, fall back to Twit, the same name as level 0.
TEST(WriterLines, PrivilegeNames) {
  struct Case {
    uint8_t level;
    const char* name;
  } cases[] = {{0, "Twit"}, {16, "Twit"}, {48, "Disgrace"}, {64, "Limited"}, {80, "Normal"},
               {96, "Worthy"}, {112, "Privil"}, {128, "Favored"}, {144, "Extra"}, {160, "Clerk"},
               {176, "Asstsysop"}, {192, "Twit"}, {208, "Sysop"}, {224, "Hidden"}, {240, "Twit"}, {255, "Twit"}};
  for (const Case& c : cases) {
    // The same start text for first and last line narrows the comparison to one line. Each level
    // gets its own check with a freshly set privilege byte.
    check_sections({{"priv", [&](PrmBuilder& b) { b.u8(kPrmCtlaPriv, c.level); }, {}, "\tMESSAGE SHOW Ctl_A",
                     "\tMESSAGE SHOW Ctl_A", std::string("\tMESSAGE SHOW Ctl_A to ") + c.name + "\n"}});
  }
}

}  // namespace
