// Tree handles: one per successful cbcreate or cbopen.

#include "CBT/cbt_internal.h"
#include "platform/fault.h"

Tree* B_valid_trees = nullptr;

Tree* B_treealloc(Cb_Cmp cmp, Ctl_Rec* ctl) {
  Tree* tree = fault_new<Tree>();
  if (!tree) {
    B_fail(CB_ERR_MEMORY, CB_CON_ALLOC_TREE);
    return nullptr;
  }
  tree->ctl = ctl;
  tree->cmp = cmp;
  add_member(&B_valid_trees, tree);
  return tree;
}

// Membership in the list decides, not the contents of the handle. B_check_tree relies on this
// order: it reads tree->ctl only after the handle was found.
int B_is_tree_valid(const Tree* tree) {
  if (tree && is_member(&B_valid_trees, tree)) return 1;
  B_fail(CB_ERR_BAD_TREE, CB_CON_VALIDATE);
  return 0;
}

int B_treefree(Tree* tree) {
  if (!tree || !del_member(&B_valid_trees, tree)) {
    cbconcode = CB_CON_FREE_TREE;
    return -1;
  }
  delete tree;
  return 1;
}

int B_check_tree(const Tree* tree) {
  return B_is_tree_valid(tree) && B_is_ctl_valid(tree->ctl);
}

// A control record that other open handles share has open_cnt above 0 and stays.
void B_drop_handle(Tree* tree, Ctl_Rec* ctl) {
  if (tree) B_treefree(tree);
  if (ctl && ctl->open_cnt == 0) B_ctlfree(ctl);
}

// Handles on one path share a control record. open_cnt is not raised here, though cbclose lowers
// it.
Tree* B_new_handle(const char* path, Cb_Cmp cmp) {
  Ctl_Rec* ctl = B_ctlfind(path);
  if (!ctl) ctl = B_ctlalloc(path);
  if (!ctl) return nullptr;
  Tree* tree = B_treealloc(cmp, ctl);
  if (!tree) B_drop_handle(nullptr, ctl);
  return tree;
}
