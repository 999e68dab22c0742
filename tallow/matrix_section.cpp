// MATRIX AND ECHOMAIL section: addresses, mail paths, the mailer hand-off,
// refused and sent traffic, mail exits and message privileges.
#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/sections.h"

namespace {

// "\t<keyword><between>zone:net/node.point\n"
void put_address_line(const TallowContext& ctx, const char* keyword, char between, size_t off) {
  ctx.out.put('\t').put(keyword).put(between);
  put_address(ctx, ctx.prm.at(off));
  ctx.out.put('\n');
}

// The net number alone decides: an address with net 0 counts as unused even if its zone or node is
// set.
bool address_in_use(const Prm& prm, size_t off) { return les16(prm.at(off) + kNaNet) != 0; }

void write_addresses(const TallowContext& ctx) {
  bool any = false;
  for (int i = 0; i < kPrmAddressCount; i++) {
    size_t off = kPrmAddress + size_t(i) * kNaSize;
    // Skips the slot instead of ending the loop, so addresses after an unused slot are still
    // written.
    if (!address_in_use(ctx.prm, off)) continue;
    put_address_line(ctx, "ADDRESS", '\t', off);
    any = true;
  }
  // This template line does not depend on the full listing: without an address in use, the section
  // always shows how one is written.
  if (!any) put_text(ctx, "%\tADDRESS (zone:net/node.point)\n");
}

// The flag lines draw on three separate fields, so the same mask means different things by source:
// 0x04 of the send flags is CM, while 0x04 of the matrix flags refuses nonlocal mail in transit.
void write_mailer_block(const TallowContext& ctx) {
  uint8_t echo = ctx.prm.u8(kPrmEchoFlags);
  uint8_t matrix = ctx.prm.u8(kPrmMatrixFlags);
  uint16_t send = ctx.prm.u16(kPrmSendFlags);
  put_value(ctx, "USES FileReq Okfile", ctx.prm.str(kPrmFilereqOkfile));
  put_value(ctx, "USES FileReq Filelist", ctx.prm.str(kPrmFilereqFilelist));
  put_value(ctx, "USES FileReq About", ctx.prm.str(kPrmFilereqAbout));
  put_value(ctx, "MAILER COMMAND", ctx.prm.str(kPrmMailerCommand));
  put_number(ctx, "MAILER LOAD", ctx.prm.u8(kPrmMailerLoad));
  put_number(ctx, "MAILER EXIT", ctx.prm.u8(kPrmMailerExit));
  // Command and exit share one line, which put_value and put_number cannot build, so the set and
  // unset forms are written out here.
  if (const char* ext = ctx.prm.str(kPrmExtmailerCommand))
    ctx.out.put("\tEXTMAILER\t").put(ext).put('\t').decimal(ctx.prm.u8(kPrmExtmailerExit)).put('\n');
  else if (ctx.opt.full_listing)
    put_text(ctx, "%\tEXTMAILER\t<String>\t<Exit>\n");
  put_value(ctx, "Path BadEcho", ctx.prm.str(kPrmBadechoPath));
  put_separator(ctx);
  put_flag(ctx, "REFUSE Inbound Traffic", echo & 0x40);
  // A constant 0 never gives a live line; the keyword appears only as a comment in the full
  // listing. The same holds for "REFUSE Exits" below.
  put_flag(ctx, "REFUSE Human Callers", 0);
  // The sense is inverted: a set bit 0x8000 means requests are accepted. Send flags of 0x0001
  // therefore write this line and 0x8001 do not.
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
  put_number(ctx, "MINIMUM Baud", ctx.prm.u16(kPrmMinimumBaud));
}

// Message attribute bits with the privilege needed to be asked about them:
// "\t<text> <class name>\n".
struct AttrRow {
  // Carries its own leading tab and closing blank, since put_priv_row adds nothing between the
  // text and the class name.
  const char* text;
  // Offset in the parameter record of a single byte that holds the level.
  size_t off;
};
// The number added to kPrmAskPriv or kPrmAssumePriv is the attribute's bit number in the message
// header, one privilege byte for each bit: HOLD is bit 9, so its level is at + 9. UUCP has an
// offset of its own. Rows are written in table order.
constexpr AttrRow kPrivRows[] = {
    {"\tMESSAGE EDIT Ask PRIVATE ", kPrmAskPriv + 0},
    {"\tMESSAGE EDIT Ask CRASH ", kPrmAskPriv + 1},
    {"\tMESSAGE EDIT Ask FILEATTACH ", kPrmAskPriv + 4},
    {"\tMESSAGE EDIT Ask KILLSENT ", kPrmAskPriv + 7},
    {"\tMESSAGE EDIT Ask HOLD ", kPrmAskPriv + 9},
    {"\tMESSAGE EDIT Ask REQUEST ", kPrmAskPriv + 11},
    {"\tMESSAGE EDIT Ask UPDATE ", kPrmAskPriv + 15},
    {"\tMESSAGE EDIT Ask UUCP ", kPrmAskUucpPriv},
    {"\tMESSAGE EDIT Assume PRIVATE ", kPrmAssumePriv + 0},
    {"\tMESSAGE EDIT Assume CRASH ", kPrmAssumePriv + 1},
    {"\tMESSAGE EDIT Assume FILEATTACH ", kPrmAssumePriv + 4},
    {"\tMESSAGE EDIT Assume KILLSENT ", kPrmAssumePriv + 7},
    {"\tMESSAGE EDIT Assume HOLD ", kPrmAssumePriv + 9},
};

// The line is written whatever the level, because priv_name has a name for unknown levels too.
void put_priv_row(const TallowContext& ctx, const char* text, size_t off) {
  ctx.out.put(text).put(priv_name(ctx.prm.u8(off))).put('\n');
}

void write_message_privileges(const TallowContext& ctx) {
  put_priv_row(ctx, "\tMESSAGE SHOW Ctl_A to ", kPrmCtlaPriv);
  put_priv_row(ctx, "\tMESSAGE SHOW Seenby to ", kPrmSeenbyPriv);
  put_separator(ctx);
  for (const AttrRow& row : kPrivRows) put_priv_row(ctx, row.text, row.off);
}

}  // namespace

// Writes the whole section in a fixed order from the parameter record, which it only reads.
// Several flag bytes are shared between distant lines, so a bit has to be looked up in the field
// it is tested on, not by its place in the section.
void write_matrix_section(const TallowContext& ctx) {
  progress(ctx, "\nMatrix and Echomail Section...\n");
  put_text(ctx, "%\nMATRIX AND ECHOMAIL SECTION\n");
  write_addresses(ctx);
  put_separator(ctx);
  uint8_t matrix = ctx.prm.u8(kPrmMatrixFlags);
  // Bit 0x80 selects how the boss net is shown: as the first half of a BossNode net/node pair, or
  // alone as PointNet. The second form also leaves a commented BossNode template, with or without
  // the full listing.
  if (matrix & 0x80) {
    ctx.out.put("\tBossNode\t").decimal(ctx.prm.s16(kPrmBossNet)).put('/').decimal(ctx.prm.s16(kPrmBossNode));
    ctx.out.put('\n');
  } else {
    put_number(ctx, "PointNet", uint16_t(ctx.prm.s16(kPrmBossNet)));
    put_text(ctx, "%\tBossNode\tNet/Node\n");
  }
  // Uses the same net test as the address table, but puts a blank instead of a tab after the
  // keyword.
  if (address_in_use(ctx.prm, kPrmGuucp))
    put_address_line(ctx, "GUUCP", ' ', kPrmGuucp);
  else if (ctx.opt.full_listing)
    put_text(ctx, "%\tGUUCP (zone:net/node.point)\n");
  put_value(ctx, "PATH NetInfo\t", ctx.prm.str(kPrmNetinfoPath));
  put_flag(ctx, "USES VERSION6", matrix & 0x40);
  put_value(ctx, "PATH Outbound HoldArea", ctx.prm.str(kPrmOutboundPath));
  put_value(ctx, "PATH Inbound Messages", ctx.prm.str(kPrmInboundMsgPath));
  put_value(ctx, "PATH Inbound Files", ctx.prm.str(kPrmInboundFilePath));
  // The directory field is read for version 18 only. For other versions the commented keyword is
  // written even without the full listing.
  if (prm_version(ctx) == kPrmVersion18)
    put_value(ctx, "USES ECHOTOSS", ctx.prm.str(kPrmEchotossDir));
  else
    put_text(ctx, "%\tUSES ECHOTOSS\n");
  uint8_t echo = ctx.prm.u8(kPrmEchoFlags);
  put_flag(ctx, "LEAVE ECHOTOSS", echo & 0x10);
  put_value(ctx, "USES UUCPlist", ctx.prm.str(kPrmUucplistFile));
  // A non-zero local mode leaves out the mailer block. The full listing brings it back, with the
  // stored values as live lines where they are set.
  if (ctx.prm.u8(kPrmLocalMode) == 0 || ctx.opt.full_listing) write_mailer_block(ctx);
  uint8_t misc = ctx.prm.u8(kPrmMiscFlags);
  put_flag(ctx, "LOG\t\tEchomail", echo & 0x01);
  put_flag(ctx, "SCAN\t\tEchomail", echo & 0x04);
  put_flag(ctx, "ECHO\t\tGuard", echo & 0x08);
  put_flag(ctx, "ECHO\t\tEconoScan", misc & 0x80);
  put_flag(ctx, "ECHO\t\tNOALIAS", ctx.prm.u8(kPrmSessionFlags) & 0x08);
  put_number(ctx, "CRASHES", ctx.prm.u8(kPrmCrashes));
  uint8_t max_echo = ctx.prm.u8(kPrmMaxecho);
  // A stored 0 is shown as 10, so this line always appears as a live one.
  put_number(ctx, "MAXECHO", max_echo ? max_echo : 10);
  put_separator(ctx);
  // An exit of 0 counts as unset here and in the exit lines below: it gives no line, or the
  // "<Number>" template in the full listing.
  put_number(ctx, "AFTER Mail", ctx.prm.u8(kPrmMailExit));
  put_number(ctx, "AFTER Inbound\tExit", ctx.prm.u8(kPrmInboundExit));
  put_flag(ctx, "AFTER Inbound\tToss Echomail", misc & 0x04);
  put_number(ctx, "AFTER Toss\tExit", ctx.prm.u8(kPrmTossExit));
  put_number(ctx, "AFTER Arcmail\tExit", ctx.prm.u8(kPrmArcmailExit));
  put_flag(ctx, "AFTER Arcmail\tExtract Packets", echo & 0x80);
  put_number(ctx, "AFTER Edit\tExit", ctx.prm.u8(kPrmEditExit));
  put_number(ctx, "AFTER Local\tExit", ctx.prm.u8(kPrmLocalExit));
  put_separator(ctx);
  write_message_privileges(ctx);
  put_text(ctx, "\t%\nEND MATRIX AND ECHOMAIL SECTION\n");
}
