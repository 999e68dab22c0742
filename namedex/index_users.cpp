#include "namedex/index_users.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/number_text.h"
#include "formats/index_keys.h"
#include "formats/user_record.h"
#include "namedex/messages.h"
#include "platform/dos_file.h"
#include "platform/fault.h"

namespace {

// What the estimate of the index's blocks assumes (pool_buffers_for): a
// leaf entry's slot and an interior entry's, the block header, and nodes
// at least half full (a split leaves two halves; insertions only fill them).
constexpr double kLeafSlot = 8, kBlockHeader = 16, kLeastFill = 0.5;
// Interior nodes: about one for every (entries a node holds) leaves; a
// tenth more blocks covers them for keys of every length NAMEDEX makes.
constexpr double kInteriorShare = 1.1;

// Two threads read the user file, each 128 records (128 KiB) at a time
// into its own buffer, bypassing the stream: the system's copying of the
// file alone took a reader as long as the insertions.
constexpr int kReaders = 2;
constexpr size_t kReadRecords = 128;
uint8_t user_records[kReaders][kReadRecords * kUsrSize];

// "User %3d: %30s |%s|\n" for the user `counter` whose name is
// name[0, name_len), formatted by hand at the end of *out with the key made
// in place: it is made once per user, in one append. The name is at most 36
// bytes, so the line at most kLineMax. Gives the offset of the key in *out and
// its length in *key_len.
constexpr size_t kLineMax = 96;
size_t append_user_line(int counter, const char* name, size_t name_len, std::string* out, size_t* key_len) {
  char line[128];
  char* p = line;
  std::memcpy(p, "User ", 5);
  p = put_decimal(p + 5, counter, 3);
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
  bool last = false;       // the user file ends (or failed) after these users
  int status = kUsrOk;     // with last: kUsrEnd or kUsrReadError
  int error = 0;           // with kUsrReadError: errno
};

// Room for a whole batch: its lines are at most kLineMax bytes each.
void reserve_batch(UserBatch* batch) {
  batch->lines.reserve(kBatchUsers * kLineMax);
  batch->line_end.reserve(kBatchUsers);
  batch->key_at.reserve(kBatchUsers);
  batch->key_len.reserve(kBatchUsers);
}

// Reads batch n, the records from n x kBatchUsers on, into *batch through
// the read buffer `records`.
void read_batch(int fd, size_t n, uint8_t* records, UserBatch* batch) {
  batch->lines.clear();
  batch->line_end.clear();
  batch->key_at.clear();
  batch->key_len.clear();
  batch->last = false;
  batch->status = kUsrOk;
  batch->error = 0;
  int counter = int(n * kBatchUsers);  // numbers the lines
  off_t at = off_t(n * kBatchUsers) * off_t(kUsrSize);
  while (!batch->last && batch->line_end.size() < kBatchUsers) {
    size_t got = 0;
    batch->last = pread_usrs(fd, at, records, kReadRecords, &got, &batch->status) != 1;
    if (batch->status == kUsrReadError) batch->error = errno ? errno : EIO;
    at += off_t(got * kUsrSize);
    for (size_t r = 0; r < got; ++r) {
      // At most the field's 36 bytes, also when the terminator is missing.
      const uint8_t* rec = records + r * kUsrSize;
      size_t key_len = 0;
      const size_t key_at = append_user_line(counter++, reinterpret_cast<const char*>(rec + kUsrName),
                                             usr_name_len(rec), &batch->lines, &key_len);
      batch->key_at.push_back(uint32_t(key_at));
      batch->key_len.push_back(uint16_t(key_len));
      batch->line_end.push_back(uint32_t(batch->lines.size()));
    }
  }
}

// Inserts the users of one batch and prints their lines, each after the
// report of its failed insertion, if any. A refused equal key is no failure
// of the index file; any other cause is said on standard error too.
void insert_batch(const UserBatch& batch, Tree* tree, uint32_t* offset, IndexRun* run) {
  const char* text = batch.lines.data();
  size_t printed = 0;
  for (size_t i = 0; i < batch.line_end.size(); ++i) {
    const char* key = text + batch.key_at[i];
    const int len = batch.key_len[i];
    errno = 0;
    if (cbinsert(tree, key, len, Item(*offset), 0) != 1) {
      const int error = errno;
      std::fwrite(text + printed, 1, (i == 0 ? 0 : batch.line_end[i - 1]) - printed, stdout);
      printed = i == 0 ? 0 : batch.line_end[i - 1];
      cbprterr();
      std::printf("\nName = |%.*s|\n", len, key);
      if (cberrcode != CB_ERR_DUP_KEY) {
        run->index_failed = true;
        say_failure(run->index_host, library_reason(error));
      }
    }
    *offset += kUsrSize;  // items are 32 bits; a DOS user file stays far below
  }
  std::fwrite(text + printed, 1, batch.lines.size() - printed, stdout);
}

// Batches pass from the readers to the inserter in a ring of four slots:
// batch n goes to slot n mod 4, and reader k reads batches k, k + 2, ...,
// so each reader has two slots of its own and may run ahead by them; the
// inserter takes the batches in order.
constexpr int kSlots = 4;
static_assert(kSlots % kReaders == 0, "each slot belongs to one reader");

struct Pipeline {
  int fd = -1;
  PoolPlan plan;
  UserBatch batch[kSlots];
  bool full[kSlots] = {};
  bool done = false;  // the inserter takes no more batches
  std::mutex lock;
  // Slot b's waiter: the inserter for a full slot, reader b mod kReaders
  // for an empty one. Each has its own, so a hand-over wakes only the
  // thread it is for (a wake-up is a switch of processors or of threads).
  std::condition_variable filled;
  std::condition_variable emptied[kReaders];
};

std::condition_variable& waiter_of(Pipeline* p, int b, bool full) {
  return full ? p->filled : p->emptied[b % kReaders];
}

// Waits until slot b is full (or, for a reader, empty): false when the
// inserter is done instead.
bool wait_for(Pipeline* p, int b, bool full) {
  std::unique_lock<std::mutex> hold(p->lock);
  waiter_of(p, b, full).wait(hold, [&] { return p->full[b] == full || p->done; });
  return p->full[b] == full;
}

void hand_over(Pipeline* p, int b, bool full) {
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->full[b] = full;
  }
  waiter_of(p, b, full).notify_one();
}

void finish(Pipeline* p) {
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->done = true;
  }
  for (std::condition_variable& c : p->emptied) c.notify_one();
}

void reader(Pipeline* p, int k) {
  for (size_t n = size_t(k);; n += kReaders) {
    const int b = int(n % kSlots);
    if (!wait_for(p, b, false)) return;
    read_batch(p->fd, n, user_records[k], &p->batch[b]);
    const bool last = p->batch[b].last;
    hand_over(p, b, true);
    if (last) return;  // the other reader's batches after it are not taken
  }
}

// Lets the pool grow to the blocks of the index the whole user file will
// make, judged by its size and the keys of its first batch, within the
// plan's cap: no block is then read back or written twice, and memory
// follows the blocks the index holds.
void size_pool(const Pipeline& p, const UserBatch& first) {
  struct stat st {};
  const uint64_t records = ::fstat(p.fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) / kUsrSize : 0;
  double keys = 0;
  for (uint16_t len : first.key_len) keys += len;
  const double mean_key = first.key_len.empty() ? 0 : keys / double(first.key_len.size());
  cbgrowbufs(pool_buffers_for(records, mean_key, p.plan.block_size, p.plan.cap_kib));
}

// The same pass on this thread alone, when the readers cannot be had.
const UserBatch& index_in_turn(Pipeline* p, Tree* tree, IndexRun* run) {
  uint32_t offset = 0;
  for (size_t n = 0;; ++n) {
    read_batch(p->fd, n, user_records[0], &p->batch[0]);
    if (n == 0) size_pool(*p, p->batch[0]);
    insert_batch(p->batch[0], tree, &offset, run);
    if (p->batch[0].last) return p->batch[0];
  }
}

// Inserts the batches in order as the readers fill them; gives the last,
// which tells how the reading ended (the inserter is done with it: no
// reader fills its slot again).
const UserBatch& insert_in_turn(Pipeline* p, Tree* tree, IndexRun* run) {
  uint32_t offset = 0;
  for (size_t n = 0;; ++n) {
    const int b = int(n % kSlots);
    wait_for(p, b, true);
    if (n == 0) size_pool(*p, p->batch[b]);
    insert_batch(p->batch[b], tree, &offset, run);
    if (p->batch[b].last) return p->batch[b];
    hand_over(p, b, false);
  }
}

}  // namespace

int processors_for_run() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 2;  // unknown: as many as it takes
  return CPU_COUNT(&set);
}

int user_file_readable(FILE* users) {
  uint8_t rec[kUsrSize];
  if (read_usr(users, rec) != 1 && usr_status != kUsrEnd) return -1;
  return dos_fseek(users, 0, SEEK_SET) == 0 ? 1 : -1;
}

int32_t pool_buffers_for(uint64_t records, double mean_key, int block_size, uint64_t cap_kib) {
  const double usable = (double(block_size) - kBlockHeader) * kLeastFill;
  const double blocks = double(records) * (kLeafSlot + mean_key) / usable * kInteriorShare + kPoolStart;
  const double cap = double(cap_kib) * 1024.0 / double(block_size);
  const double n = std::max(std::min(blocks, cap), double(kPoolStart));
  return n >= double(INT32_MAX) ? INT32_MAX : int32_t(n);
}

int index_users(FILE* users, Tree* tree, const PoolPlan& plan, IndexRun* run) {
  Pipeline p;
  p.plan = plan;
  p.fd = fileno(users);
  // Reading the user file and making the keys (a fifth of the work, and
  // the system's copying of the file) run beside the insertions, where the
  // run has a second processor for them: on one, the threads would only
  // take turns with the insertions.
  std::thread readers[kReaders];
  int started = 0;
  // The slots' room is taken here, before the readers start: a thread's
  // first allocation would make it a heap of its own, mapped and faulted
  // in on every run, however small the user file.
  if (processors_for_run() > 1)
    for (UserBatch& b : p.batch) reserve_batch(&b);
  // A start the fault hook refuses ends the starting as a throw does.
  try {
    for (; started < kReaders && processors_for_run() > 1 && !fault_thread_hit(); ++started)
      readers[started] = std::thread(reader, &p, started);
  } catch (const std::system_error&) {
  }
  const UserBatch* last;
  if (started == kReaders) {
    last = &insert_in_turn(&p, tree, run);
    finish(&p);
    for (std::thread& t : readers) t.join();
  } else {
    finish(&p);
    for (int k = 0; k < started; ++k) readers[k].join();
    last = &index_in_turn(&p, tree, run);
  }
  usr_status = last->status;
  run->read_error = last->error;
  return last->status == kUsrEnd ? 1 : -1;
}
