// MATRIX AND ECHOMAIL section: addresses, mail paths, the mailer hand-off,
// refused and sent traffic, mail exits and message privileges.
#include <cstdio>

#include "tallow/ctl_writer.h"
#include "tallow/sections.h"
#include "tallow/tallow.h"

namespace {

void print_address(const char* format, size_t off) {
  const uint8_t* a = prm.at(off);
  std::printf(format, les16(a + NA_ZONE), les16(a + NA_NET), les16(a + NA_NODE), les16(a + NA_POINT));
}

bool address_in_use(size_t off) { return les16(prm.at(off) + NA_NET) != 0; }

void write_addresses() {
  bool any = false;
  for (int i = 0; i < PRM_ADDRESS_COUNT; i++) {
    size_t off = PRM_ADDRESS + size_t(i) * NA_SIZE;
    if (!address_in_use(off)) continue;
    print_address("\tADDRESS\t%d:%d/%d.%d\n", off);
    any = true;
  }
  if (!any) put_text("%\tADDRESS (zone:net/node.point)\n");
}

void write_mailer_block() {
  uint8_t echo = prm.u8(PRM_ECHO_FLAGS);
  uint8_t matrix = prm.u8(PRM_MATRIX_FLAGS);
  uint16_t send = prm.u16(PRM_SEND_FLAGS);
  put_value("USES FileReq Okfile", prm.str(PRM_FILEREQ_OKFILE));
  put_value("USES FileReq Filelist", prm.str(PRM_FILEREQ_FILELIST));
  put_value("USES FileReq About", prm.str(PRM_FILEREQ_ABOUT));
  put_value("MAILER COMMAND", prm.str(PRM_MAILER_COMMAND));
  put_number("MAILER LOAD", prm.u8(PRM_MAILER_LOAD));
  put_number("MAILER EXIT", prm.u8(PRM_MAILER_EXIT));
  if (const char* ext = prm.str(PRM_EXTMAILER_COMMAND))
    std::printf("\tEXTMAILER\t%s\t%d\n", ext, prm.u8(PRM_EXTMAILER_EXIT));
  else if (full_listing)
    put_text("%\tEXTMAILER\t<String>\t<Exit>\n");
  put_value("Path BadEcho", prm.str(PRM_BADECHO_PATH));
  put_separator();
  put_flag("REFUSE Inbound Traffic", echo & 0x40);
  put_flag("REFUSE Human Callers", 0);
  put_flag("REFUSE File Requests", (send & 0x8000) == 0);
  put_flag("REFUSE Exits", 0);
  put_flag("REFUSE All InTransit", matrix & 0x01);
  put_flag("REFUSE Unpassworded InTransit", matrix & 0x02);
  put_flag("REFUSE Nonlocal InTransit", matrix & 0x04);
  put_flag("REFUSE Attribute InTransit", matrix & 0x08);
  put_separator();
  put_separator();
  put_flag("SEND\t\tNothing", send & 0x01);
  put_flag("SEND\t\tLocal", send & 0x02);
  put_flag("SEND\t\tCM", send & 0x04);
  put_flag("SEND\t\tHost", matrix & 0x10);
  put_separator();
  put_number("MINIMUM Baud", prm.u16(PRM_MINIMUM_BAUD));
}

// Message attribute bits with the privilege needed to be asked about them.
struct AttrRow {
  const char* format;
  size_t off;
};
constexpr AttrRow kPrivRows[] = {
    {"\tMESSAGE EDIT Ask PRIVATE %s\n", PRM_ASK_PRIV + 0},
    {"\tMESSAGE EDIT Ask CRASH %s\n", PRM_ASK_PRIV + 1},
    {"\tMESSAGE EDIT Ask FILEATTACH %s\n", PRM_ASK_PRIV + 4},
    {"\tMESSAGE EDIT Ask KILLSENT %s\n", PRM_ASK_PRIV + 7},
    {"\tMESSAGE EDIT Ask HOLD %s\n", PRM_ASK_PRIV + 9},
    {"\tMESSAGE EDIT Ask REQUEST %s\n", PRM_ASK_PRIV + 11},
    {"\tMESSAGE EDIT Ask UPDATE %s\n", PRM_ASK_PRIV + 15},
    {"\tMESSAGE EDIT Ask UUCP %s\n", PRM_ASK_UUCP_PRIV},
    {"\tMESSAGE EDIT Assume PRIVATE %s\n", PRM_ASSUME_PRIV + 0},
    {"\tMESSAGE EDIT Assume CRASH %s\n", PRM_ASSUME_PRIV + 1},
    {"\tMESSAGE EDIT Assume FILEATTACH %s\n", PRM_ASSUME_PRIV + 4},
    {"\tMESSAGE EDIT Assume KILLSENT %s\n", PRM_ASSUME_PRIV + 7},
    {"\tMESSAGE EDIT Assume HOLD %s\n", PRM_ASSUME_PRIV + 9},
};

void write_message_privileges() {
  std::printf("\tMESSAGE SHOW Ctl_A to %s\n", priv_name(prm.u8(PRM_CTLA_PRIV)));
  std::printf("\tMESSAGE SHOW Seenby to %s\n", priv_name(prm.u8(PRM_SEENBY_PRIV)));
  put_separator();
  for (const AttrRow& row : kPrivRows) std::printf(row.format, priv_name(prm.u8(row.off)));
}

}  // namespace

void write_matrix_section() {
  progress("\nMatrix and Echomail Section...\n");
  put_text("%\nMATRIX AND ECHOMAIL SECTION\n");
  write_addresses();
  put_separator();
  uint8_t matrix = prm.u8(PRM_MATRIX_FLAGS);
  if (matrix & 0x80) {
    std::printf("\tBossNode\t%d/%d\n", prm.s16(PRM_BOSS_NET), prm.s16(PRM_BOSS_NODE));
  } else {
    put_number("PointNet", uint16_t(prm.s16(PRM_BOSS_NET)));
    put_text("%\tBossNode\tNet/Node\n");
  }
  if (address_in_use(PRM_GUUCP))
    print_address("\tGUUCP %d:%d/%d.%d\n", PRM_GUUCP);
  else if (full_listing)
    put_text("%\tGUUCP (zone:net/node.point)\n");
  put_value("PATH NetInfo\t", prm.str(PRM_NETINFO_PATH));
  put_flag("USES VERSION6", matrix & 0x40);
  put_value("PATH Outbound HoldArea", prm.str(PRM_OUTBOUND_PATH));
  put_value("PATH Inbound Messages", prm.str(PRM_INBOUND_MSG_PATH));
  put_value("PATH Inbound Files", prm.str(PRM_INBOUND_FILE_PATH));
  if (prm_version() == PRM_VERSION_18)
    put_value("USES ECHOTOSS", prm.str(PRM_ECHOTOSS_DIR));
  else
    put_text("%\tUSES ECHOTOSS\n");
  uint8_t echo = prm.u8(PRM_ECHO_FLAGS);
  put_flag("LEAVE ECHOTOSS", echo & 0x10);
  put_value("USES UUCPlist", prm.str(PRM_UUCPLIST_FILE));
  if (prm.u8(PRM_LOCAL_MODE) == 0 || full_listing) write_mailer_block();
  uint8_t misc = prm.u8(PRM_MISC_FLAGS);
  put_flag("LOG\t\tEchomail", echo & 0x01);
  put_flag("SCAN\t\tEchomail", echo & 0x04);
  put_flag("ECHO\t\tGuard", echo & 0x08);
  put_flag("ECHO\t\tEconoScan", misc & 0x80);
  put_flag("ECHO\t\tNOALIAS", prm.u8(PRM_SESSION_FLAGS) & 0x08);
  put_number("CRASHES", prm.u8(PRM_CRASHES));
  if (prm.u8(PRM_MAXECHO) == 0) prm.set_u8(PRM_MAXECHO, 10);
  put_number("MAXECHO", prm.u8(PRM_MAXECHO));
  put_separator();
  put_number("AFTER Mail", prm.u8(PRM_MAIL_EXIT));
  put_number("AFTER Inbound\tExit", prm.u8(PRM_INBOUND_EXIT));
  put_flag("AFTER Inbound\tToss Echomail", misc & 0x04);
  put_number("AFTER Toss\tExit", prm.u8(PRM_TOSS_EXIT));
  put_number("AFTER Arcmail\tExit", prm.u8(PRM_ARCMAIL_EXIT));
  put_flag("AFTER Arcmail\tExtract Packets", echo & 0x80);
  put_number("AFTER Edit\tExit", prm.u8(PRM_EDIT_EXIT));
  put_number("AFTER Local\tExit", prm.u8(PRM_LOCAL_EXIT));
  put_separator();
  write_message_privileges();
  put_text("\t%\nEND MATRIX AND ECHOMAIL SECTION\n");
}
