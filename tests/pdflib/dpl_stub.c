/* A stand-in PDF library for the binding tests: every DPL function as a trivial stub, with
 * DPLCreateLibrary answering 42, DPLReleaseLibrary counting its calls and DPLGetObjectTable
 * giving the text set by DplStubSetObjectTable. Built once whole and
 * once without DPLDrawImage (DPL_STUB_WITHOUT_DRAW_IMAGE), to show that one missing function
 * makes the binding unusable. */
#include <stddef.h>
#include <string.h>

#include "platform/pdflib/dpl.h"

static int releaseCount = 0;
static int lastReleased = 0;
static const char* objectTable = "";
static int bytesLength = 0;

DPL_EXPORT int DplStubReleaseCount(void) {
  return releaseCount;
}
DPL_EXPORT int DplStubLastReleased(void) {
  return lastReleased;
}
/* The text stays the caller's; it must outlive the calls that hand it out. */
DPL_EXPORT void DplStubSetObjectTable(const char* text) {
  objectTable = text ? text : "";
}

int DPLCreateLibrary(void) {
  return 42;
}
int DPLReleaseLibrary(int id) {
  ++releaseCount;
  lastReleased = id;
  return 1;
}
int DPLLoadFromFile(int id, const char16_t* f, const char16_t* p) {
  return (void)id, (void)f, (void)p, 0;
}
int DPLLoadFromString(int id, const char* s, const char16_t* p) {
  return (void)id, (void)s, (void)p, 0;
}
int DPLSelectedDocument(int id) {
  return (void)id, 0;
}
int DPLRemoveDocument(int id, int d) {
  return (void)id, (void)d, 0;
}
int DPLFormFieldCount(int id) {
  return (void)id, 0;
}
int DPLGetFormFieldType(int id, int i) {
  return (void)id, (void)i, 0;
}
int DPLGetFormFieldPage(int id, int i) {
  return (void)id, (void)i, 0;
}
static const char16_t kEmpty[1] = {0};
const char16_t* DPLGetFormFieldTitle(int id, int i) {
  return (void)id, (void)i, kEmpty;
}
const char16_t* DPLGetFormFieldValue(int id, int i) {
  return (void)id, (void)i, kEmpty;
}
const char16_t* DPLGetFormFieldCSData(int id, int i) {
  return (void)id, (void)i, kEmpty;
}
int DPLFormFieldValueDamaged(int id, int i) {
  return (void)id, (void)i, 0;
}
int DPLFormFieldsIncomplete(int id) {
  return (void)id, 0;
}
int DPLFormFieldExists(int id, int i) {
  return (void)id, (void)i, 0;
}
int DPLGetFormFieldObject(int id, int i, int l) {
  return (void)id, (void)i, (void)l, 0;
}
int DPLStringResultLength(int id) {
  return (void)id, 0;
}
int DPLSetOrigin(int id, int o) {
  return (void)id, (void)o, 0;
}
int DPLPageRotation(int id) {
  return (void)id, 0;
}
double DPLGetFormFieldBound(int id, int i, int e) {
  return (void)id, (void)i, (void)e, 0.0;
}
double DPLPageWidth(int id) {
  return (void)id, 0.0;
}
double DPLPageHeight(int id) {
  return (void)id, 0.0;
}
int DPLSetPageDimensions(int id, double w, double h) {
  return (void)id, (void)w, (void)h, 0;
}
int DPLAddImageFromString(int id, const char* s, int o) {
  return (void)id, (void)s, (void)o, 0;
}
#ifndef DPL_STUB_WITHOUT_DRAW_IMAGE
int DPLDrawImage(int id, double l, double t, double w, double h) {
  return (void)id, (void)l, (void)t, (void)w, (void)h, 0;
}
#endif
const char* DPLSaveToString(int id) {
  bytesLength = 0;
  return (void)id, "";
}
int DPLAnsiStringResultLength(int id) {
  return (void)id, bytesLength;
}
const char* DPLGetObjectTable(int id) {
  bytesLength = (int)strlen(objectTable);
  return (void)id, objectTable;
}
char* DPLCreateBuffer(int id, int s) {
  return (void)id, (void)s, NULL;
}
int DPLAddToBuffer(int id, char* b, const char* s, int n) {
  return (void)id, (void)b, (void)s, (void)n, 0;
}
int DPLReleaseBuffer(int id, char* b) {
  return (void)id, (void)b, 0;
}
