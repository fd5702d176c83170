// pairlist.h - the info/value record CPairNode (the item of the pair lists and of the string
// slot tree).
//
// A CPairNode holds two untyped pointers, info (the key) and value. It never copies or
// releases what they point to: the container that owns the record does, through its hooks.
// Records come from the library heap (CDLLMemory).
#ifndef ZOLISTA_PAIRLIST_H
#define ZOLISTA_PAIRLIST_H

#include "zolista/dllmemory.h"
#include "zolista/zolista_export.h"

class ZOLISTA_EXPORT CPairNode : public CDLLMemory {
 public:
  CPairNode(void* info = 0, void* value = 0);
  CPairNode(const CPairNode& other);
  ~CPairNode();
  // Copies both pointers; nothing is duplicated.
  CPairNode& operator=(const CPairNode& other);

  void* Info();
  void* Value();
  // Overwrite a field; the old pointer is not released.
  void SetInfo(void* info);
  void SetValue(void* value);

 protected:
  // Sets both fields to null.
  void Init();

  void* m_pInfo;
  void* m_pValue;
};

#endif  // ZOLISTA_PAIRLIST_H
