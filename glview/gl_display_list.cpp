#include "glview/gl_display_list.h"

#include <GL/gl.h>

void CGLDisplayList::Clear() {
  push_state_ = 0;
  list_id_ = 0;
}

void CGLDisplayList::Begin(bool compile_and_execute) {
  if (list_id_ == 0) list_id_ = glGenLists(1);
  if (list_id_ == 0) return;
  glNewList(list_id_, compile_and_execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
}

void CGLDisplayList::End() {
  GLint compiling = 0;
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  if (list_id_ != 0 && static_cast<std::uint32_t>(compiling) == list_id_) glEndList();
}

void CGLDisplayList::Call() const {
  if (list_id_ == 0) return;
  if (push_state_) {
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glCallList(list_id_);
    glPopAttrib();
    glPopMatrix();
  } else {
    glCallList(list_id_);
  }
}

void CGLDisplayList::Delete() {
  if (list_id_ != 0) glDeleteLists(list_id_, 1);
  // A kept id would later call whatever list the context gives that number next.
  list_id_ = 0;
}
