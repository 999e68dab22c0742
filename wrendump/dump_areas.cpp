// SysFile.Dat, SysMsg.Dat and the old SYSTEMxx.DAT, through the readers of
// formats/area_records.h.
#include <cerrno>
#include <iterator>

#include "formats/area_records.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

namespace {

// Dumps the area files as JSON objects, one per record. The Field tables describe the fixed part
// of each record form and the name arrays label the texts that follow it. dump_sysfile and
// dump_sysmsg hand dump_run a reader and a lambda that fills the object; dump_run owns the file,
// loops over the records and leaves it to end_of_records to tell a plain end from a fault.
// dump_system stands apart, since its file holds a single record of fixed size with no trailing
// texts. Each entry point returns a kDump result for its caller.
constexpr Field kFarea[] = {
    {"name", kFareaName, kText, kFareaNameSize, 1},
    {"number", kFareaNumber, kU16, 2, 1},
    {"menu", kFareaMenu, kU16, 2, 1},
    {"access_priv", kFareaAccessPriv, kU8, 1, 1},
    {"download_priv", kFareaDownloadPriv, kU8, 1, 1},
    {"upload_priv", kFareaUploadPriv, kU8, 1, 1},
    {"pupload_priv", kFareaPuploadPriv, kU8, 1, 1},
    {"ratio_priv", kFareaRatioPriv, kU8, 1, 1},
    {"new_priv", kFareaNewPriv, kU8, 1, 1},
    {"file_flags", kFareaFileFlags, kU8, 1, 1},
    {"record_id", kFareaRecordId, kU32, 4, 1},
    {"access_lock", kFareaAccessLock, kU32, 4, 1},
    {"upload_lock", kFareaUploadLock, kU32, 4, 1},
    {"download_lock", kFareaDownloadLock, kU32, 4, 1},
    {"kupload_lock", kFareaKuploadLock, kU32, 4, 1},
    {"section", kFareaSection, kU32, 4, 1},
    {"title_len", kFareaTitleLen, kU8, 1, 1},
    {"prefiles_len", kFareaPrefilesLen, kU8, 1, 1},
    {"download_path_len", kFareaDownloadPathLen, kU8, 1, 1},
    {"upload_path_len", kFareaUploadPathLen, kU8, 1, 1},
    {"barricade_len", kFareaBarricadeLen, kU8, 1, 1},
    {"rules_len", kFareaRulesLen, kU8, 1, 1},
    {"kupload_path_len", kFareaKuploadPathLen, kU8, 1, 1},
    {"pupload_path_len", kFareaPuploadPathLen, kU8, 1, 1},
    {"picture_len", kFareaPictureLen, kU8, 1, 1},
    {"spare_len", kFareaSpareLen, kU8, 1, 1},
    {"help_len", kFareaHelpLen, kU8, 1, 1},
    {"application_len", kFareaApplicationLen, kU16, 2, 1},
    {"upload_area", kFareaUploadArea, kU16, 2, 1},
    {"pupload_area", kFareaPuploadArea, kU16, 2, 1},
    {"kupload_area", kFareaKuploadArea, kU16, 2, 1},
};
// Indexed by position in FareaRecord::texts, so the order must follow that array and not the order
// of the length fields in kFarea: upload_path_len is the fourth length there, while "upload_path"
// is the eighth name here. If kFareaTextCount grows and no name is added, the last slot becomes a
// null pointer that put_texts would use as a key.
constexpr const char* kFareaTextNames[kFareaTextCount] = {
    "title", "prefiles", "download_path", "barricade", "rules", "picture",
    "help", "upload_path", "pupload_path", "kupload_path", "spare", "application",
};

// A row gives the JSON key, the offset in the fixed part, the kind, the size of one element in
// bytes and the number of elements. The *_len rows show the stored lengths as they are, beside the
// texts themselves, so a reader of the dump can compare the two.
constexpr Field kMarea[] = {
    {"name", kMareaName, kText, kMareaNameSize, 1},
    {"echo_tag", kMareaEchoTag, kText, kMareaEchoTagSize, 1},
    {"number", kMareaNumber, kU16, 2, 1},
    {"menu", kMareaMenu, kU16, 2, 1},
    {"record_length", kMareaRecordLength, kU16, 2, 1},
    {"access_priv", kMareaAccessPriv, kU8, 1, 1},
    {"edit_priv", kMareaEditPriv, kU8, 1, 1},
    {"peek_priv", kMareaPeekPriv, kU8, 1, 1},
    {"upload_priv", kMareaUploadPriv, kU8, 1, 1},
    {"charset", kMareaCharset, kU8, 1, 1},
    {"access_lock", kMareaAccessLock, kU32, 4, 1},
    {"edit_lock", kMareaEditLock, kU32, 4, 1},
    {"peek_lock", kMareaPeekLock, kU32, 4, 1},
    {"upload_lock", kMareaUploadLock, kU32, 4, 1},
    {"attributes", kMareaAttributes, kU8, 1, 1},
    {"record_id", kMareaRecordId, kU32, 4, 1},
    {"section", kMareaSection, kU32, 4, 1},
    {"max_lines", kMareaMaxLines, kU8, 1, 1},
    {"area_address", kMareaAddress, kNetAddress, 8, 1},
    {"path_len", kMareaPathLen, kU8, 1, 1},
    {"title_len", kMareaTitleLen, kU8, 1, 1},
    {"barricade_len", kMareaBarricadeLen, kU8, 1, 1},
    {"origin_len", kMareaOriginLen, kU8, 1, 1},
    {"domain_len", kMareaDomainLen, kU8, 1, 1},
    {"picture_len", kMareaPictureLen, kU8, 1, 1},
    {"spare_len", kMareaSpareLen, kU8, 1, 1},
    {"help_len", kMareaHelpLen, kU8, 1, 1},
    {"scan_count", kMareaScanCount, kU8, 1, 1},
    {"application_len", kMareaApplicationLen, kU16, 2, 1},
    {"extern_flags", kMareaExternFlags, kU8, 1, 1},
};
// In the order of MareaRecord::texts. "spare" and "application" have to stay the last two:
// dump_sysmsg writes the names up to kMtSpare in one go, then the scan list, then the application
// text.
constexpr const char* kMareaTextNames[kMareaTextCount] = {
    "path", "title", "barricade", "origin", "domain", "picture", "help", "spare", "application",
};

// The texts here are fields of fixed size inside the record, so there are no length rows and no
// separate array of names.
constexpr Field kOarea[] = {
    {"menu", kOareaMenu, kU16, 2, 1},
    {"attributes", kOareaAttributes, kU8, 1, 1},
    {"barricade", kOareaBarricade, kText, kOareaBarricadeSize, 1},
    {"file_title", kOareaFileTitle, kText, kOareaFileTitleSize, 1},
    {"download_path", kOareaDownloadPath, kText, kOareaDownloadPathSize, 1},
    {"upload_path", kOareaUploadPath, kText, kOareaUploadPathSize, 1},
    {"file_access_priv", kOareaFileAccessPriv, kU8, 1, 1},
    {"file_download_priv", kOareaFileDownloadPriv, kU8, 1, 1},
    {"file_upload_priv", kOareaFileUploadPriv, kU8, 1, 1},
    {"file_access_lock", kOareaFileAccessLock, kU32, 4, 1},
    {"file_download_lock", kOareaFileDownloadLock, kU32, 4, 1},
    {"file_upload_lock", kOareaFileUploadLock, kU32, 4, 1},
    {"msg_title", kOareaMsgTitle, kText, kOareaMsgTitleSize, 1},
    {"msg_path", kOareaMsgPath, kText, kOareaMsgPathSize, 1},
    {"msg_access_priv", kOareaMsgAccessPriv, kU8, 1, 1},
    {"msg_edit_priv", kOareaMsgEditPriv, kU8, 1, 1},
    {"msg_access_lock", kOareaMsgAccessLock, kU32, 4, 1},
    {"msg_edit_lock", kOareaMsgEditLock, kU32, 4, 1},
    {"echo_tag", kOareaEchoTag, kText, kOareaEchoTagSize, 1},
};

// Trailing texts as stored, NULs included.
void put_texts(Json* obj, const std::string* texts, const char* const* names, size_t count) {
  // names and texts run in parallel, and both must hold at least count elements.
  for (size_t i = 0; i < count; ++i) (*obj)[names[i]] = cp437_utf8(texts[i]);
}

// Where a run of records ended: at the end of the file, or at a piece too
// short for a fixed part, or at a read error.
int end_of_records(const std::string& path, uint64_t at, uint64_t size, size_t fixed) {
  // Asked first, because a failed read also leaves at below size and would otherwise be blamed on
  // the file as a short piece. errno is still that of the read, as dump_run clears it just before
  // and calls this straight after.
  if (area_status == kAreaReadError) return emit_read_error(path, at, errno);
  // With size 1000 and a last record starting at 990, the message says 10 bytes are left. When at
  // equals size the records fill the file exactly, and an empty file ends here too, with at and
  // size both 0.
  if (at < size)
    return emit_error(path, at, std::to_string(size - at) + " bytes, fewer than a fixed part of " +
                                    std::to_string(fixed));
  return kDumpWhole;
}

// Reads records with read until it returns something other than 1, and emits one object for each.
// Rec must have a cut_short member, and put adds the fields that belong to the record type after
// the common head and the record number. fixed is used just for the message about a short last
// piece. The file is opened and closed here, and both ways out of the loop use break so that the
// close below is reached.
template <typename Rec, typename Put>
int dump_run(const std::string& path, DumpKind kind, const char* type, size_t fixed, int (*read)(FILE*, Rec*),
             const Put& put) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kind);
  if (!f) return kDumpUnreadable;
  int result = kDumpWhole;
  for (long n = 0;; ++n) {
    // Taken from the file position, not worked out from n, because trailing texts give the records
    // different lengths.
    const uint64_t at = uint64_t(std::ftell(f));
    Rec rec;
    // Cleared for each record so that a code reported after a failure comes from this read and not
    // from an earlier call.
    errno = 0;
    if (read(f, &rec) != 1) {
      result = end_of_records(path, at, size, fixed);
      break;
    }
    Json obj = record_head(path, type, at);
    obj["record"] = n;
    put(&obj, rec);
    // Emitted before cut_short is looked at, so a record with incomplete texts still appears in
    // the dump, followed by the error.
    emit(obj);
    if (rec.cut_short) {
      // Texts cut short by a failed read are no fault of the file.
      result = std::ferror(f) ? emit_read_error(path, at, errno)
                              : emit_error(path, size, "the file ends inside the record's trailing texts");
      break;
    }
  }
  // Reached on every path once the file is open; the result was settled before, so closing cannot
  // alter it.
  dos_fclose(f);
  return result;
}

}  // namespace

int dump_sysfile(const std::string& path) {
  // The lambda captures nothing: it gets all it needs from the record and the tables above.
  return dump_run<FareaRecord>(path, kKindSysFile, "_farea", kFareaFixedSize, read_farea, [](Json* obj, const FareaRecord& rec) {
    put_fields(obj, rec.fixed, 0, kFareaFixedSize, kFarea, std::size(kFarea));
    put_texts(obj, rec.texts, kFareaTextNames, kFareaTextCount);
  });
}

int dump_sysmsg(const std::string& path) {
  return dump_run<MareaRecord>(path, kKindSysMsg, "_marea", kMareaFixedSize, read_marea, [](Json* obj, const MareaRecord& rec) {
    put_fields(obj, rec.fixed, 0, kMareaFixedSize, kMarea, std::size(kMarea));
    // Stops after "spare" so that the scan list can come between it and the application text. The
    // count is kMtSpare + 1 because kMtSpare is an index.
    put_texts(obj, rec.texts, kMareaTextNames, kMtSpare + 1);
    Json scan = Json::array();
    // One net and node pair for each entry; a record with no entries gives an empty array, not a
    // missing key.
    for (const ScanEntry& e : rec.scan) scan.push_back({{"net", e.net}, {"node", e.node}});
    (*obj)["scan"] = std::move(scan);
    (*obj)[kMareaTextNames[kMtApplication]] = cp437_utf8(rec.texts[kMtApplication]);
  });
}

// Reads one record at offset 0 and closes the file before anything is emitted. A file that is too
// long still gets its record dumped, and the surplus is reported afterwards.
int dump_system(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindSystem);
  if (!f) return kDumpUnreadable;
  uint8_t rec[kOareaSize];
  errno = 0;
  const size_t got = dos_fread(rec, 1, kOareaSize, f);
  // Saved before dos_fclose, which may change errno.
  const int err = errno;
  dos_fclose(f);
  if (got == kOareaSize) {
    Json obj = record_head(path, "_oarea", 0);
    put_fields(&obj, rec, 0, kOareaSize, kOarea, std::size(kOarea));
    emit(obj);
    // The error is placed at the first surplus byte: a file of 600 bytes gives its record and then
    // an error at offset 512.
    if (size > kOareaSize) return emit_error(path, kOareaSize, "more than the 512 bytes of a record");
    return kDumpWhole;
  }
  // Got less than the file holds and errno is set, so the read failed. A file of 100 bytes read in
  // full has got equal to size and falls through to the message about its length.
  if (got < size && err) return emit_read_error(path, 0, err);
  return emit_error(path, 0, "fewer than the 512 bytes of a record");
}
