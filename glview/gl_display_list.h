#pragma once
// CGLDisplayList: one display list that a view keeps as a member. The list id is made on first
// use in the context current at that moment.

#include <cstdint>

class CGLDisplayList {
 public:
  // Forgets the list without deleting it.
  void Clear();
  // Starts compiling: compile-and-execute when the flag is set, else compile only.
  void Begin(bool compile_and_execute);
  // Ends compiling when this list is the one being compiled.
  void End();
  // Calls the list; with the push state set, inside a push of the model-view matrix and of all
  // attributes. Nothing for a list never made.
  void Call() const;
  // Deletes the list; it is made afresh on the next Begin.
  void Delete();

  std::uint32_t id() const { return list_id_; }
  void set_push_state(bool push) { push_state_ = push ? 1 : 0; }

 private:
  int push_state_ = 0;
  std::uint32_t list_id_ = 0;
};
