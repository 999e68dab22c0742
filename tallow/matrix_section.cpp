// MATRIX AND ECHOMAIL section: addresses, mail paths, the mailer hand-off,
// refused and sent traffic, mail exits and message privileges.
#include <cstdio>

#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/sections.h"

namespace {

void print_address(const TallowContext& ctx, const char* format, size_t off) {
  const uint8_t* a = ctx.prm.at(off);
  std::fprintf(ctx.out, format, les16(a + NA_ZONE), les16(a + NA_NET), les16(a + NA_NODE), les16(a + NA_POINT));
}

bool address_in_use(const Prm& prm, size_t off) { return les16(prm.at(off) + NA_NET) != 0; }

void write_addresses(const TallowContext& ctx) {
  bool any = false;
  for (int i = 0; i < PRM_ADDRESS_COUNT; i++) {
    size_t off = PRM_ADDRESS + size_t(i) * NA_SIZE;
    if (!address_in_use(ctx.prm, off)) continue;
    print_address(ctx, "\tADDRESS\t%d:%d/%d.%d\n", off);
    any = true;
  }
  if (!any) put_text(ctx, "%\tADDRESS (zone:net/node.point)\n");
}

void write_mailer_block(const TallowContext& ctx) {
  uint8_t echo = ctx.prm.u8(PRM_ECHO_FLAGS);
  uint8_t matrix = ctx.prm.u8(PRM_MATRIX_FLAGS);
  uint16_t send = ctx.prm.u16(PRM_SEND_FLAGS);
  put_value(ctx, "USES FileReq Okfile", ctx.prm.str(PRM_FILEREQ_OKFILE));
  put_value(ctx, "USES FileReq Filelist", ctx.prm.str(PRM_FILEREQ_FILELIST));
  put_value(ctx, "USES FileReq About", ctx.prm.str(PRM_FILEREQ_ABOUT));
  put_value(ctx, "MAILER COMMAND", ctx.prm.str(PRM_MAILER_COMMAND));
  put_number(ctx, "MAILER LOAD", ctx.prm.u8(PRM_MAILER_LOAD));
  put_number(ctx, "MAILER EXIT", ctx.prm.u8(PRM_MAILER_EXIT));
  if (const char* ext = ctx.prm.str(PRM_EXTMAILER_COMMAND))
    std::fprintf(ctx.out, "\tEXTMAILER\t%s\t%d\n", ext, ctx.prm.u8(PRM_EXTMAILER_EXIT));
  else if (ctx.opt.full_listing)
    put_text(ctx, "%\tEXTMAILER\t<String>\t<Exit>\n");
  put_value(ctx, "Path BadEcho", ctx.prm.str(PRM_BADECHO_PATH));
  put_separator(ctx);
  put_flag(ctx, "REFUSE Inbound Traffic", echo & 0x40);
  put_flag(ctx, "REFUSE Human Callers", 0);
  put_flag(ctx, "REFUSE File Requests", (send & 0x8000) == 0);
  put_flag(ctx, "REFUSE Exits", 0);
  put_flag(ctx, "REFUSE All InTransit", matrix & 0x01);
  put_flag(ctx, "REFUSE Unpassworded InTransit", matrix & 0x02);
  put_flag(ctx, "REFUSE Nonlocal InTransit", matrix & 0x04);
  put_flag(ctx, "REFUSE Attribute InTransit", matrix & 0x08);
  put_separator(ctx);
  put_separator(ctx);
  put_flag(ctx, "SEND\t\tNothing", send & 0x01);
  put_flag(ctx, "SEND\t\tLocal", send & 0x02);
  put_flag(ctx, "SEND\t\tCM", send & 0x04);
  put_flag(ctx, "SEND\t\tHost", matrix & 0x10);
  put_separator(ctx);
  put_number(ctx, "MINIMUM Baud", ctx.prm.u16(PRM_MINIMUM_BAUD));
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

void write_message_privileges(const TallowContext& ctx) {
  std::fprintf(ctx.out, "\tMESSAGE SHOW Ctl_A to %s\n", priv_name(ctx.prm.u8(PRM_CTLA_PRIV)));
  std::fprintf(ctx.out, "\tMESSAGE SHOW Seenby to %s\n", priv_name(ctx.prm.u8(PRM_SEENBY_PRIV)));
  put_separator(ctx);
  for (const AttrRow& row : kPrivRows) std::fprintf(ctx.out, row.format, priv_name(ctx.prm.u8(row.off)));
}

}  // namespace

void write_matrix_section(const TallowContext& ctx) {
  progress(ctx, "\nMatrix and Echomail Section...\n");
  put_text(ctx, "%\nMATRIX AND ECHOMAIL SECTION\n");
  write_addresses(ctx);
  put_separator(ctx);
  uint8_t matrix = ctx.prm.u8(PRM_MATRIX_FLAGS);
  if (matrix & 0x80) {
    std::fprintf(ctx.out, "\tBossNode\t%d/%d\n", ctx.prm.s16(PRM_BOSS_NET), ctx.prm.s16(PRM_BOSS_NODE));
  } else {
    put_number(ctx, "PointNet", uint16_t(ctx.prm.s16(PRM_BOSS_NET)));
    put_text(ctx, "%\tBossNode\tNet/Node\n");
  }
  if (address_in_use(ctx.prm, PRM_GUUCP))
    print_address(ctx, "\tGUUCP %d:%d/%d.%d\n", PRM_GUUCP);
  else if (ctx.opt.full_listing)
    put_text(ctx, "%\tGUUCP (zone:net/node.point)\n");
  put_value(ctx, "PATH NetInfo\t", ctx.prm.str(PRM_NETINFO_PATH));
  put_flag(ctx, "USES VERSION6", matrix & 0x40);
  put_value(ctx, "PATH Outbound HoldArea", ctx.prm.str(PRM_OUTBOUND_PATH));
  put_value(ctx, "PATH Inbound Messages", ctx.prm.str(PRM_INBOUND_MSG_PATH));
  put_value(ctx, "PATH Inbound Files", ctx.prm.str(PRM_INBOUND_FILE_PATH));
  if (prm_version(ctx) == PRM_VERSION_18)
    put_value(ctx, "USES ECHOTOSS", ctx.prm.str(PRM_ECHOTOSS_DIR));
  else
    put_text(ctx, "%\tUSES ECHOTOSS\n");
  uint8_t echo = ctx.prm.u8(PRM_ECHO_FLAGS);
  put_flag(ctx, "LEAVE ECHOTOSS", echo & 0x10);
  put_value(ctx, "USES UUCPlist", ctx.prm.str(PRM_UUCPLIST_FILE));
  if (ctx.prm.u8(PRM_LOCAL_MODE) == 0 || ctx.opt.full_listing) write_mailer_block(ctx);
  uint8_t misc = ctx.prm.u8(PRM_MISC_FLAGS);
  put_flag(ctx, "LOG\t\tEchomail", echo & 0x01);
  put_flag(ctx, "SCAN\t\tEchomail", echo & 0x04);
  put_flag(ctx, "ECHO\t\tGuard", echo & 0x08);
  put_flag(ctx, "ECHO\t\tEconoScan", misc & 0x80);
  put_flag(ctx, "ECHO\t\tNOALIAS", ctx.prm.u8(PRM_SESSION_FLAGS) & 0x08);
  put_number(ctx, "CRASHES", ctx.prm.u8(PRM_CRASHES));
  uint8_t max_echo = ctx.prm.u8(PRM_MAXECHO);
  put_number(ctx, "MAXECHO", max_echo ? max_echo : 10);
  put_separator(ctx);
  put_number(ctx, "AFTER Mail", ctx.prm.u8(PRM_MAIL_EXIT));
  put_number(ctx, "AFTER Inbound\tExit", ctx.prm.u8(PRM_INBOUND_EXIT));
  put_flag(ctx, "AFTER Inbound\tToss Echomail", misc & 0x04);
  put_number(ctx, "AFTER Toss\tExit", ctx.prm.u8(PRM_TOSS_EXIT));
  put_number(ctx, "AFTER Arcmail\tExit", ctx.prm.u8(PRM_ARCMAIL_EXIT));
  put_flag(ctx, "AFTER Arcmail\tExtract Packets", echo & 0x80);
  put_number(ctx, "AFTER Edit\tExit", ctx.prm.u8(PRM_EDIT_EXIT));
  put_number(ctx, "AFTER Local\tExit", ctx.prm.u8(PRM_LOCAL_EXIT));
  put_separator(ctx);
  write_message_privileges(ctx);
  put_text(ctx, "\t%\nEND MATRIX AND ECHOMAIL SECTION\n");
}
