#pragma once
/* The pad library's C interface: the calls that the verifier makes to decrypt pad-encrypted
 * sign data, ask for the pad's security items, render a content-signing image and read the
 * text of a status. The library is a shared object (libulvastro.so) beside the program, loaded
 * at run time; see docs/pad-library.md for the calls' protocol and the block format.
 *
 * Every call returns 0 on success and a negative status on failure. Sizes are in bytes and
 * are always in/out: in, the capacity of the caller's buffer; out, the length of the answer
 * (also when the buffer was too small, so the caller can ask again). Nothing is ever written
 * past a buffer's stated capacity. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t KvWideChar; /* UTF-16 code unit; the same two bytes as uint16_t in C */
#else
typedef uint16_t KvWideChar;
#endif

/* SignDataOption bits: the pad's security items. */
#define KV_SIGNDATA_TIMESTAMP 0x0001u /* int64, seconds since 1970-01-01 UTC */
#define KV_SIGNDATA_SERIAL 0x0002u    /* uint32 */
#define KV_SIGNDATA_KEYSOURCE 0x0004u /* uint32: 0 in the pad, 1 outside, 2 at manufacture */
#define KV_SIGNDATA_FIRMWARE 0x0008u  /* uint32 major, uint32 minor */
#define KV_SIGNDATA_HASH1 0x0010u     /* digest bytes */
#define KV_SIGNDATA_HASH2 0x0020u     /* digest bytes */
#define KV_SIGNDATA_KVPAD_DEVICEOPTIONS 0x1000u /* uint32 bit set */
#define KV_SIGNDATA_ALL_ITEMS 0x103Fu

/* Statuses. */
#define KV_OK 0
#define KV_E_INVALIDARG (-1)
#define KV_E_BUFFER_TOO_SMALL (-2)
#define KV_E_KEY_FORMAT (-3)
#define KV_E_KEY_PASSWORD (-4)
#define KV_E_NO_PRIVATE_KEY (-5)
#define KV_E_BLOCK_FORMAT (-6)
#define KV_E_WRONG_KEY (-7)
#define KV_E_DECRYPT (-8)
#define KV_E_RECORD_FORMAT (-9)
#define KV_E_NO_RUN (-10)
#define KV_E_ITEM_MISSING (-11)
#define KV_E_OUT_OF_MEMORY (-12)
#define KV_E_IMAGE_FORMAT (-13)
#define KV_E_KEY_TOO_COSTLY (-14)

/* Decryption and item queries, told apart by their arguments:
 *  - encrypted bytes and key bytes given: decrypts the block with the PKCS #12 key and its
 *    UTF-16 password (null or empty for none). With a null `out` it only answers the sign
 *    data's length (a size query); with a buffer it copies the sign data and keeps the run's
 *    items for the queries that follow. `*options` in: the items asked for; out: those of them
 *    that the block carries.
 *  - encrypted bytes, key and password all null (lengths 0): an item query of the last
 *    decryption. `*options` in: exactly one item bit; out: every item the block carries (also
 *    after a failed query, so the caller can go on with the next item). */
int32_t KvRSADecryptSignData(uint8_t* out, uint32_t* size, const uint8_t* encrypted,
                             uint32_t encryptedLength, const uint8_t* key, uint32_t keyLength,
                             const KvWideChar* password, uint32_t* options);

/* Ends a run: forgets and wipes the decrypted data and items. */
void KvControlExit(void);

/* The text of a status of this library, as UTF-16 with a terminating zero, in German when the
 * user's locale is German and in English otherwise. 0 when the buffer holds it; a negative
 * status when the status is not one of this library's or the buffer is too small. */
int32_t KvControlGetErrorString(KvWideChar* buffer, uint32_t* sizeInBytes, int32_t status);

/* Renders `image` (a Windows bitmap file, 24 or 32 bits per pixel, uncompressed) with its
 * digest written in hexadecimal in a band below it, as a 24-bit Windows bitmap file. `reserved`
 * must be 0; `padType` is the pad model code (kept for the interface, not drawn); `hashKind` is
 * 1 for SHA-1, 2 for SHA-256, 3 for SHA-512. A null `out` asks for the size. */
int32_t KvRSACreateHashedImage(uint8_t* out, uint32_t* size, const uint8_t* image,
                               uint32_t imageLength, int32_t reserved, int32_t padType,
                               int32_t hashKind);

#ifdef __cplusplus
}
#endif
