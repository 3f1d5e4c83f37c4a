#ifndef PLATFORM_PDFLIB_DPL_H
#define PLATFORM_PDFLIB_DPL_H
/*
 * The C interface of the PDF library (libkvpdflib16.so), the stand-in for the outside PDF
 * library DLL. Programs do not link against it: they load it by name at run time and resolve
 * these functions by name (platform/pdflib/pdf_library_binding.h).
 *
 * Conventions
 * - Every function takes the instance id from DPLCreateLibrary first. An unknown instance id,
 *   an unknown document, an index out of range or a malformed document gives the failure
 *   value: 0 for int results, 0.0 for double results, an empty text for text results. No
 *   function throws, and none crashes on a hostile document.
 * - Wide text is UTF-16 (char16_t, host byte order), zero-terminated. A text result points
 *   into storage owned by the instance; it stays valid until the next call on the same
 *   instance that returns text, or until the instance is released. Its length in
 *   characters (the text may hold U+0000) is DPLStringResultLength.
 * - Byte results (DPLSaveToString, DPLGetObjectTable) work the same way, with
 *   DPLAnsiStringResultLength.
 * - Byte arguments (`source`) are either a zero-terminated string or a buffer made with
 *   DPLCreateBuffer: the library recognises its own buffers and then takes every byte added
 *   to the buffer, zero bytes included.
 * - Field indices count from 1. Coordinates are in points.
 * - Instances are independent and may be used from different threads; calls on one instance
 *   are serialised by the library.
 * See docs/pdflib-interface.md for the full contract.
 */

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define DPL_EXPORT __attribute__((visibility("default")))
#else
#define DPL_EXPORT
#endif

/* Field types returned by DPLGetFormFieldType. */
#define DPL_FIELD_UNKNOWN 0
#define DPL_FIELD_TEXT 1
#define DPL_FIELD_PUSHBUTTON 2
#define DPL_FIELD_CHECKBOX 3
#define DPL_FIELD_RADIOBUTTON 4
#define DPL_FIELD_CHOICE 5
#define DPL_FIELD_SIGNATURE 6

/* Coordinate origins for DPLSetOrigin. 0 is the default. */
#define DPL_ORIGIN_BOTTOM_LEFT 0     /* x right, y up from the page's lower left corner */
#define DPL_ORIGIN_TOP_LEFT 1        /* x right, y down from the page's upper left corner */
#define DPL_ORIGIN_BOTTOM_LEFT_ALT 3 /* same as 0 */

/* Edges for DPLGetFormFieldBound. */
#define DPL_BOUND_LEFT 0
#define DPL_BOUND_TOP 1
#define DPL_BOUND_WIDTH 2
#define DPL_BOUND_HEIGHT 3

/* Instances. DPLCreateLibrary returns an id > 0, or 0 on failure. DPLReleaseLibrary frees
 * the instance with its documents and buffers: 1 released, 0 unknown id. */
DPL_EXPORT int DPLCreateLibrary(void);
DPL_EXPORT int DPLReleaseLibrary(int instanceId);

/* Documents. A load adds the document and selects it (1 = loaded and selected, 0 failed).
 * DPLSelectedDocument gives the selected document's id (> 0), or 0 when there is none.
 * DPLRemoveDocument: 1 removed, 0 unknown; removing the selected document selects the most
 * recently loaded one still held, or none. */
DPL_EXPORT int DPLLoadFromFile(int instanceId, const char16_t* fileName, const char16_t* password);
DPL_EXPORT int DPLLoadFromString(int instanceId, const char* source, const char16_t* password);
DPL_EXPORT int DPLSelectedDocument(int instanceId);
DPL_EXPORT int DPLRemoveDocument(int instanceId, int documentId);

/* Form fields of the selected document, numbered from 1: the terminal fields of the
 * interactive form in the order of its field tree, then the signature fields that only the
 * pages hold (a widget on a page's /Annots whose field /Fields does not reach, as pdfsig
 * writes when /AcroForm stands in the catalog), in page and annotation order. Every call that
 * names a field selects the page the field is placed on, so the page functions below then
 * describe that page. */
DPL_EXPORT int DPLFormFieldCount(int instanceId);
/* 1 when the selected document has field `index`, 0 otherwise and on every failure (an
 * addition of ours). The walk over the form goes only as far as that field, where
 * DPLFormFieldCount walks the whole form: a caller looking for one field of a large form reads
 * no more of it than the fields before that one. */
DPL_EXPORT int DPLFormFieldExists(int instanceId, int index);
DPL_EXPORT int DPLGetFormFieldType(int instanceId, int index);
DPL_EXPORT int DPLGetFormFieldPage(int instanceId, int index); /* 1-based; 0 = not placed */
DPL_EXPORT const char16_t* DPLGetFormFieldTitle(int instanceId, int index);
DPL_EXPORT const char16_t* DPLGetFormFieldValue(int instanceId, int index);
DPL_EXPORT const char16_t* DPLGetFormFieldCSData(int instanceId, int index);
DPL_EXPORT int DPLStringResultLength(int instanceId);
/* 1 when the field names a value that the document cannot give (the value is a reference to an
 * object that is missing or cannot be parsed, or a signature field's value is no dictionary or
 * cannot be read, or a text held in a stream does not decode or is more than the library gives:
 * 16 MiB decoded for one value, 64 MiB for the values of one document, charged in field order):
 * the document is damaged where the field's value should be; the value text is then empty. 0
 * for a field without a value, a readable value, and every failure. */
DPL_EXPORT int DPLFormFieldValueDamaged(int instanceId, int index);
/* 1 when the walk over the selected document's form fields stopped at one of its limits
 * (100,000 fields, 1,000,000 nodes or depth 32; the entries of the pages' /Annots arrays and
 * the steps up a widget's /Parent chain count as nodes too), so that the document holds fields
 * that DPLFormFieldCount does not count; 0 otherwise and on every failure. Walks the fields if
 * they were not walked yet. */
DPL_EXPORT int DPLFormFieldsIncomplete(int instanceId);
/* The object number of one dictionary of field `index`'s lineage as the walk reached it:
 * level 0 the field's own dictionary, 1 its parent in the walk, 2 that one's parent, and so on
 * (for a field found from a page: its /Parent, that one's /Parent, and so on).
 * 0 when that dictionary is a direct object, when level is negative or beyond the outermost
 * ancestor, and on every failure. */
DPL_EXPORT int DPLGetFormFieldObject(int instanceId, int index, int level);

/* Geometry. DPLSetOrigin: 1 accepted, 0 unknown origin (the origin stays). */
DPL_EXPORT int DPLSetOrigin(int instanceId, int origin);
DPL_EXPORT int DPLPageRotation(int instanceId); /* 0, 90, 180 or 270 */
DPL_EXPORT double DPLGetFormFieldBound(int instanceId, int index, int edge);
DPL_EXPORT double DPLPageWidth(int instanceId);
DPL_EXPORT double DPLPageHeight(int instanceId);

/* Building pages. When no document is selected, these make a new document of one blank page
 * and select it. Results: 1 done, 0 failed; DPLAddImageFromString returns the new image's id
 * (> 0), which becomes the selected image. `options` must be 0. */
DPL_EXPORT int DPLSetPageDimensions(int instanceId, double width, double height);
DPL_EXPORT int DPLAddImageFromString(int instanceId, const char* source, int options);
DPL_EXPORT int DPLDrawImage(int instanceId, double left, double top, double width, double height);

/* The selected document as PDF bytes; length in DPLAnsiStringResultLength. */
DPL_EXPORT const char* DPLSaveToString(int instanceId);
DPL_EXPORT int DPLAnsiStringResultLength(int instanceId);

/* qpdf's cross-reference table of the selected document, as ASCII text, one record a line
 * ending in a line feed; length in DPLAnsiStringResultLength, empty on failure (an addition of
 * ours, for a reader of the file's revisions to check that it finds the objects qpdf finds).
 * The document's pages and form fields are read first, so the table is the one qpdf holds
 * after reading them.
 *   table R N G        first line: R is 1 when qpdf rebuilt the table by scanning the file at
 *                      any time since the document was opened (a damaged or missing table, or
 *                      an object not where the table said), else 0; N G the object number and
 *                      generation of the trailer's /Root, 0 0 when it has none or a direct one.
 *   N G 1 OFFSET       object N generation G stands in the file at byte OFFSET, counted from
 *                      the start of the file: qpdf counts from the "%PDF-" header, which may
 *                      stand after other bytes (within the first 1024), and that header's
 *                      offset is added back. The offset is where qpdf expects "N G obj" (a
 *                      rebuilt table: where its scan found it); nothing says the object is
 *                      really there.
 *   N G 2 S I          object N (generation 0) is number I (from 0) in object stream S.
 * Entries are sorted by number, then generation. One number may have several generations (qpdf
 * keeps an entry per number and generation; a newer revision's entry replaces an older one of
 * the same number and generation only, and a number freed by a newer revision loses its older
 * entries); free objects are not listed. A table of more than 4,000,000 entries, a document not
 * read from PDF bytes (a TIFF file, a new blank document) or one whose header qpdf places
 * elsewhere than the library finds it gives the empty result. */
DPL_EXPORT const char* DPLGetObjectTable(int instanceId);

/* Byte buffers for data that holds zero bytes. DPLCreateBuffer returns a buffer of `size`
 * bytes capacity, empty, or a null pointer. DPLAddToBuffer appends `sourceLength` bytes
 * (1 done, 0 when it would exceed the capacity or the buffer is unknown). */
DPL_EXPORT char* DPLCreateBuffer(int instanceId, int size);
DPL_EXPORT int DPLAddToBuffer(int instanceId, char* buffer, const char* source, int sourceLength);
DPL_EXPORT int DPLReleaseBuffer(int instanceId, char* buffer);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_PDFLIB_DPL_H */
