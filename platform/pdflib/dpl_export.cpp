// The shared library's own translation unit. Its code is the pdflib_core archive, linked in
// whole so that every exported DPL function is kept.
#include "platform/pdflib/dpl.h"
