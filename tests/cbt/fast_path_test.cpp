// The test builds check each fast path of the insertion against the plain
// path it stands for: a fast path made to lie ends the process at once,
// naming itself, instead of writing a wrong index.
#include <cstring>
#include <functional>

#include "tests/cbt/cbt_fixture.h"

namespace {

// A library whose pool grows, and an index of sorted keys deep enough that
// the kept rightmost path has interior levels; the next key in order takes
// that path.
struct GrowingIndex {
  explicit GrowingIndex(const std::string& path) {
    EXPECT_EQ(cbinit(8, 0), 1);
    EXPECT_EQ(cbgrowbufs(1000), 1);
    t = cbcreate(path.c_str(), nullptr, 128);
    EXPECT_NE(t, nullptr);
    for (int i = 0; i < 400; ++i) {
      const std::string k = key(i);
      EXPECT_EQ(cbinsert(t, k.data(), int(k.size()), i, 0), 1);
    }
    EXPECT_GE(t->ctl->depth, 3);
  }
  static std::string key(int i) { return "Key" + std::to_string(100000 + i); }
  int insert_next() {
    const std::string k = key(400);
    return cbinsert(t, k.data(), int(k.size()), 400, 0);
  }
  Tree* t = nullptr;
};

// Entry 0 of the root leaf of a small fixed-pool index, its key offset put
// past the block in the buffer, where only a full check of a block already
// checked once can see it.
void break_checked_root(Tree* t) {
  uint8_t* b = B_get_node(t, t->ctl->root, CB_CON_INS_NODE);
  ASSERT_NE(b, nullptr);
  set_ent_key_off(b, 0, 600);
  ASSERT_EQ(put_blk(t->ctl->pool_file, b, FLUSH_LATER), 1);
}

// A one-entry leaf of key "same" and a new entry of that key (another item)
// for slot 1 beside it, handed to `use` with a tree of the leaf's size.
void beside_same(const std::string& path, const std::function<void(Tree*, Key_Info*, const uint8_t*)>& use) {
  const std::string leaf = image_block(64, image_leaf(0, 0, {{"same", 1}}));
  Tree* t = cbcreate(path.c_str(), nullptr, 64);
  Key_Info ki;
  ki.key = u8("same");
  ki.len = 4;
  ki.item = 2;
  use(t, &ki, u8(leaf));
}

using FastPathDeathTest = CbtTest;

TEST_F(FastPathDeathTest, AFastPathThatLiesEndsTheRun) {
  if (!B_fast_paths_checked()) GTEST_SKIP() << "built without the fast path checks";
  const std::string path = dir / "t.ndx";
  const struct {
    const char* name;
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {"a kept path one slot off",
       [&] {
         cbexit();
         GrowingIndex g(path);
         Ins_Path& kept = g.t->ctl->kept;
         kept.slot[kept.depth - 1]--;
         g.insert_next();
       },
       "the kept rightmost path is not the one a descent takes"},
      {"a node changed in its buffer, glanced at by a descent",
       [&] {
         cbexit();
         GrowingIndex g(path);
         break_checked_root(g.t);
         cbinsert(g.t, "Able", 4, 1, 0);
       },
       "a node glanced at is not sound"},
      {"a block changed in its buffer, got again",
       [&] {
         Tree* t = cbcreate(path.c_str(), nullptr, 512);
         for (const char* k : {"Able", "Baker", "Charlie"}) cbinsert(t, k, int(std::strlen(k)), 1, 0);
         break_checked_root(t);
         Item item = 0;
         cbfind(t, "Baker", 5, &item);
       },
       "a block checked once is no longer sound"},
      {"a key said to differ from a neighbour it equals: the fit",
       [&] {
         // 15 bytes left beside a 25-byte key: an equal key fits by sharing them.
         const std::string k25(25, 'k');
         const std::string leaf = image_block(64, image_leaf(0, 0, {{k25, 1}}));
         Tree* t = cbcreate(path.c_str(), nullptr, 64);
         Key_Info ki;
         ki.key = u8(k25);
         ki.len = 25;
         Apart_Scope wrong(&ki, u8(leaf), 1);
         B_key_fit(t, &ki, u8(leaf), 1, 0, 0);
       },
       "a fit settled without comparisons differs from the compared one"},
      {"a key said to differ from a neighbour it equals: the shared bytes",
       [&] {
         beside_same(path, [](Tree* t, Key_Info* ki, const uint8_t* leaf) {
           Apart_Scope wrong(ki, leaf, 1);
           uint16_t off = 0;
           B_is_k_info_dup(t, ki, leaf, 1, &off);
         });
       },
       "a key known apart from its neighbours equals one"},
      {"a search said to have met no equal key beside the slot",
       [&] {
         beside_same(path, [](Tree* t, Key_Info* ki, const uint8_t* leaf) { B_dup_near(t, ki, leaf, 1, Key_Near{}); });
       },
       "an equal key told by the search is not the one there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.run(), c.message);
  }
}

}  // namespace
