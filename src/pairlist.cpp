// pairlist.cpp - the info/value record.
#include "zolista/pairlist.h"

CPairNode::CPairNode(void* info, void* value) {
  Init();
  m_pInfo = info;
  m_pValue = value;
}

CPairNode::CPairNode(const CPairNode& other) = default;
CPairNode::~CPairNode() = default;

CPairNode& CPairNode::operator=(const CPairNode& other) {
  m_pInfo = other.m_pInfo;
  m_pValue = other.m_pValue;
  return *this;
}

void* CPairNode::Info() { return m_pInfo; }
void* CPairNode::Value() { return m_pValue; }
void CPairNode::SetInfo(void* info) { m_pInfo = info; }
void CPairNode::SetValue(void* value) { m_pValue = value; }

void CPairNode::Init() {
  m_pInfo = 0;
  m_pValue = 0;
}
