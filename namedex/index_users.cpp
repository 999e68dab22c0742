#include "namedex/index_users.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/user_record.h"
#include "namedex/name_key.h"
#include "platform/dos_file.h"

namespace {

// NAMEDEX starts the library with 8 buffers and lets the pool grow, as the
// index grows, to this many: 48 MiB of blocks, the whole index of about 1.4
// million users. Past it the pool reuses its buffers as usual (slower, never
// larger). Held blocks reach the file when it is closed.
constexpr int32_t kPoolBufferLimit = 96 * 1024;

// The user file is read 256 records (256 KiB) at a time straight into this
// buffer, bypassing the stream's own: one stream call and one copy of the
// bytes per 256 users instead of one call and two copies per user.
constexpr size_t kReadRecords = 256;
uint8_t user_records[kReadRecords * kUsrSize];

// "User %3d: %30s |%s|\n" for the user `counter` whose name is
// name[0, name_len), formatted by hand at the end of *out with the key made
// in place: it is made once per user, in one append. The name is at most 36
// bytes, so the line at most 96. Gives the offset of the key in *out and
// its length in *key_len.
size_t append_user_line(int counter, const char* name, size_t name_len, std::string* out, size_t* key_len) {
  char line[128];
  char* p = line;
  char digits[12];
  size_t nd = 0;
  for (unsigned n = unsigned(counter);; n /= 10) {  // never negative here
    digits[sizeof digits - ++nd] = char('0' + n % 10);
    if (n < 10) break;
  }
  std::memcpy(p, "User ", 5);
  p += 5;
  for (size_t i = nd; i < 3; ++i) *p++ = ' ';
  std::memcpy(p, digits + sizeof digits - nd, nd);
  p += nd;
  *p++ = ':';
  *p++ = ' ';
  for (size_t i = name_len; i < 30; ++i) *p++ = ' ';
  std::memcpy(p, name, name_len);
  p += name_len;
  *p++ = ' ';
  *p++ = '|';
  const size_t key_at = out->size() + size_t(p - line);
  *key_len = name_key(name, name_len, p);
  p += *key_len;
  *p++ = '|';
  *p++ = '\n';
  out->append(line, size_t(p - line));
  return key_at;
}

// The users of one stretch of the user file, read and keyed, waiting to be
// inserted: their User lines one after another, and where each line ends
// and its key lies. About 100 KiB.
constexpr size_t kBatchUsers = 1024;
static_assert(kBatchUsers % kReadRecords == 0, "a batch is whole reads");

struct UserBatch {
  std::string lines;
  std::vector<uint32_t> line_end;
  std::vector<uint32_t> key_at;
  std::vector<uint16_t> key_len;
  bool last = false;  // the user file ends (or failed) after these users
};

// Reads up to kBatchUsers records into *batch; `counter` numbers the lines.
void read_batch(FILE* users, int* counter, UserBatch* batch) {
  batch->lines.clear();
  batch->line_end.clear();
  batch->key_at.clear();
  batch->key_len.clear();
  batch->last = false;
  while (!batch->last && batch->line_end.size() < kBatchUsers) {
    size_t got = 0;
    batch->last = read_usrs(users, user_records, kReadRecords, &got) != 1;
    for (size_t r = 0; r < got; ++r) {
      // At most the field's 36 bytes, also when the terminator is missing.
      const uint8_t* rec = user_records + r * kUsrSize;
      size_t key_len = 0;
      const size_t key_at = append_user_line(*counter, reinterpret_cast<const char*>(rec + kUsrName),
                                             usr_name_len(rec), &batch->lines, &key_len);
      batch->key_at.push_back(uint32_t(key_at));
      batch->key_len.push_back(uint16_t(key_len));
      batch->line_end.push_back(uint32_t(batch->lines.size()));
      ++*counter;
    }
  }
}

// Inserts the users of one batch and prints their lines, each after the
// report of its failed insertion, if any.
void insert_batch(const UserBatch& batch, Tree* tree, uint32_t* offset, bool* index_failed) {
  const char* text = batch.lines.data();
  size_t printed = 0;
  for (size_t i = 0; i < batch.line_end.size(); ++i) {
    const char* key = text + batch.key_at[i];
    const int len = batch.key_len[i];
    if (cbinsert(tree, key, len, Item(*offset), 0) != 1) {
      if (cberrcode != CB_ERR_DUP_KEY) *index_failed = true;
      std::fwrite(text + printed, 1, (i == 0 ? 0 : batch.line_end[i - 1]) - printed, stdout);
      printed = i == 0 ? 0 : batch.line_end[i - 1];
      cbprterr();
      std::printf("\nName = |%.*s|\n", len, key);
    }
    *offset += kUsrSize;  // items are 32 bits; a DOS user file stays far below
  }
  std::fwrite(text + printed, 1, batch.lines.size() - printed, stdout);
}

// Batches pass between the reader and the inserter in a ring of four: the
// reader may run up to three batches ahead, so a slow stretch of the file
// (or a late wake-up) does not leave the inserter waiting, as it did with
// two. About 0.2 MiB more.
constexpr int kSlots = 4;

struct Pipeline {
  FILE* users = nullptr;
  UserBatch batch[kSlots];
  bool full[kSlots] = {};
  std::mutex lock;
  std::condition_variable changed;
};

void wait_for(Pipeline* p, int b, bool full) {
  std::unique_lock<std::mutex> hold(p->lock);
  p->changed.wait(hold, [&] { return p->full[b] == full; });
}

void hand_over(Pipeline* p, int b, bool full) {
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->full[b] = full;
  }
  p->changed.notify_one();
}

void reader(Pipeline* p) {
  int counter = 0;
  for (int b = 0;; b = (b + 1) % kSlots) {
    wait_for(p, b, false);
    read_batch(p->users, &counter, &p->batch[b]);
    const bool last = p->batch[b].last;
    hand_over(p, b, true);
    if (last) return;
  }
}

// The same pass on this thread alone, when no second one can be had.
void index_in_turn(Pipeline* p, Tree* tree, bool* index_failed) {
  int counter = 0;
  uint32_t offset = 0;
  do {
    read_batch(p->users, &counter, &p->batch[0]);
    insert_batch(p->batch[0], tree, &offset, index_failed);
  } while (!p->batch[0].last);
}

}  // namespace

int user_file_readable(FILE* users) {
  std::setvbuf(users, nullptr, _IONBF, 0);  // read_batch reads in large pieces
  uint8_t rec[kUsrSize];
  if (read_usr(users, rec) != 1 && usr_status != kUsrEnd) return -1;
  return dos_fseek(users, 0, SEEK_SET) == 0 ? 1 : -1;
}

int index_users(FILE* users, Tree* tree, bool* index_failed) {
  cbgrowbufs(kPoolBufferLimit);
  Pipeline p;
  p.users = users;
  // Reading the user file and making the keys (a fifth of the work, and
  // the system's copying of the file) runs beside the insertions.
  std::thread read_thread;
  try {
    read_thread = std::thread(reader, &p);
  } catch (const std::system_error&) {
    index_in_turn(&p, tree, index_failed);
    return usr_status == kUsrEnd ? 1 : -1;
  }
  uint32_t offset = 0;
  for (int b = 0;; b = (b + 1) % kSlots) {
    wait_for(&p, b, true);
    insert_batch(p.batch[b], tree, &offset, index_failed);
    const bool last = p.batch[b].last;
    hand_over(&p, b, false);
    if (last) break;
  }
  read_thread.join();  // its last read set usr_status
  return usr_status == kUsrEnd ? 1 : -1;
}
