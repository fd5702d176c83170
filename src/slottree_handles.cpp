// slottree_handles.cpp - string slot trees behind untyped handles.
//
// Every function refuses a null handle, a null slot and a null action with its fixed failure
// result and changes nothing; the tree is never asked to report about them.
#include "dump_file.h"
#include "zolista/bstree.h"
#include "zolista/pairlist.h"
#include "zolista/zolista.h"

namespace {

CBSTStrPair* as_tree(void* handle) { return static_cast<CBSTStrPair*>(handle); }
char* as_text(const char* text) { return const_cast<char*>(text); }

// Every handle is made as a CBSTStrPair and destroyed as one: deleting through the exact
// type runs the right destructor, though the class has virtual functions and a non-virtual
// destructor.
void destroy(CBSTStrPair* tree) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
  delete tree;
#pragma GCC diagnostic pop
}

// Writes one entry of the dump: the slot line, and its value when there is one.
void dump_entry(const void* record, void* file) {
  CPairNode* pair = static_cast<CPairNode*>(const_cast<void*>(record));
  const char* slot = static_cast<const char*>(pair->Info());
  const char* value = static_cast<const char*>(pair->Value());
  if (slot == nullptr) return;
  zl::DumpFile* out = static_cast<zl::DumpFile*>(file);
  out->Print("\n Slot: %s", slot);
  if (value != nullptr) out->Print("\tValue: %s", value);
}

}  // namespace

extern "C" {

void* slottree_create(void) { return new CBSTStrPair; }

void slottree_delete(void* tree) { destroy(as_tree(tree)); }

void* slottree_copy(void* tree) {
  if (tree == nullptr) return nullptr;
  CBSTStrPair* copy = new CBSTStrPair(*as_tree(tree));
  if (copy != nullptr && copy->Nodes() != as_tree(tree)->Nodes()) {
    destroy(copy);
    return nullptr;
  }
  return copy;
}

int slottree_add_value(void* tree, const char* slot, const char* value, unsigned long data) {
  if (tree == nullptr || slot == nullptr) return 0;
  return as_tree(tree)->Add(as_text(slot), as_text(value), data);
}

int slottree_modify_value(void* tree, const char* slot, const char* value, unsigned long data) {
  if (tree == nullptr || slot == nullptr) return 0;
  if (as_tree(tree)->Search(slot) == nullptr) return 0;
  return as_tree(tree)->Add(as_text(slot), as_text(value), data);
}

int slottree_delete_slot(void* tree, const char* slot) {
  if (tree == nullptr || slot == nullptr) return 0;
  return as_tree(tree)->Delete(as_text(slot));
}

int slottree_empty(void* tree) { return tree == nullptr ? 0 : as_tree(tree)->IsEmpty(); }

unsigned long slottree_length(void* tree) { return tree == nullptr ? 0 : as_tree(tree)->Nodes(); }

int slottree_member(void* tree) { return slottree_empty(tree); }

int slottree_get_data(void* tree, const char* slot, unsigned long* data) {
  if (tree == nullptr || slot == nullptr) return 0;
  unsigned long found = 0;
  if (!as_tree(tree)->GetData(as_text(slot), found)) return 0;
  if (data != nullptr) *data = found;
  return 1;
}

char* slottree_get_value(void* tree, const char* slot, unsigned long* data) {
  if (tree == nullptr || slot == nullptr) return nullptr;
  return as_tree(tree)->GetValue(as_text(slot), data);
}

int slottree_for_each(void* tree, slottree_action action, void* arg) {
  if (tree == nullptr || action == nullptr) return 0;
  as_tree(tree)->LeftInorder(action, arg);
  return 1;
}

int slottree_dump_slots(const char* path, void* tree) {
  if (tree == nullptr || path == nullptr) return 0;
  zl::DumpFile file(path);
  if (!file.IsOpen()) return 0;
  file.Print("\tSlot Tree Dump\tLength= %ld", static_cast<long>(slottree_length(tree)));
  as_tree(tree)->LeftInorder(dump_entry, &file);
  return file.Commit() ? 1 : 0;
}

}  // extern "C"
