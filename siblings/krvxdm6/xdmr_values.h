// The protocol client's value records: typed nodes for attribute values, texts, objects and tagged values,
// and the method block. Part of the client's C interface (xdmr.h includes it). Integers carry no wire
// width: the wrapper narrows them to the width each attribute's layout gives.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Node types of an XDMR_VALUE. */
enum {
    XDMR_VT_UINT = 1,     /* u.uint: a number of any width */
    XDMR_VT_DATETIME = 2, /* u.datetime: the protocol's two words, date then time */
    XDMR_VT_OCTETS = 3,   /* u.octets: count bytes */
    XDMR_VT_TEXT = 4,     /* u.text: a coded text */
    XDMR_VT_RECORD = 5,   /* u.items: count fields in order */
    XDMR_VT_LIST = 6      /* u.items: count elements */
};

/* A device text: character-set code and a byte string (also the client form of a text parameter). */
typedef struct XDMR_TEXT {
    uint16_t charset;     /* @0 */
    uint8_t length;       /* @2 byte count */
    const uint8_t* bytes; /* @8 */
} XDMR_TEXT;

typedef struct XDMR_VALUE {
    uint16_t type;  /* @0 XDMR_VT_* */
    uint16_t id;    /* @2 attribute id when the node is an attribute, else 0 */
    uint32_t count; /* @4 RECORD fields, LIST elements, OCTETS bytes; 0 otherwise */
    union {         /* @8 */
        uint64_t uint;
        struct {
            uint32_t date;
            uint32_t time;
        } datetime;
        const uint8_t* octets;
        XDMR_TEXT text;
        const struct XDMR_VALUE* items;
    } u;
} XDMR_VALUE;

/* One object of a multi-object answer: its handle and its attributes (nodes with ids). */
typedef struct XDMR_OBJECT {
    uint32_t handle;               /* @0 */
    uint16_t attributeCount;       /* @4 */
    uint16_t reserved;             /* @6 */
    const XDMR_VALUE* attributes;  /* @8 */
} XDMR_OBJECT;

/* A value with the object it belongs to. */
typedef struct XDMR_TAGGED_VALUE {
    uint32_t object;   /* @0 */
    uint32_t reserved; /* @4 */
    XDMR_VALUE value;  /* @8 */
} XDMR_TAGGED_VALUE;

/* The device form of method 104's parameter: a kind and a byte string; sent with length 48 + length. */
typedef struct XDMR_METHOD_BLOCK {
    uint8_t kind;         /* @0 */
    uint8_t reserved[7];
    uint32_t length;      /* @8 */
    uint32_t reserved2;
    const uint8_t* bytes; /* @16 */
} XDMR_METHOD_BLOCK;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(XDMR_TEXT) == 16 && offsetof(XDMR_TEXT, length) == 2 && offsetof(XDMR_TEXT, bytes) == 8,
              "XDMR_TEXT layout");
static_assert(sizeof(XDMR_VALUE) == 24 && offsetof(XDMR_VALUE, id) == 2 && offsetof(XDMR_VALUE, count) == 4 &&
                  offsetof(XDMR_VALUE, u) == 8,
              "XDMR_VALUE layout");
static_assert(sizeof(XDMR_OBJECT) == 16 && offsetof(XDMR_OBJECT, attributeCount) == 4 &&
                  offsetof(XDMR_OBJECT, attributes) == 8,
              "XDMR_OBJECT layout");
static_assert(sizeof(XDMR_TAGGED_VALUE) == 32 && offsetof(XDMR_TAGGED_VALUE, value) == 8, "XDMR_TAGGED_VALUE layout");
static_assert(sizeof(XDMR_METHOD_BLOCK) == 24 && offsetof(XDMR_METHOD_BLOCK, length) == 8 &&
                  offsetof(XDMR_METHOD_BLOCK, bytes) == 16,
              "XDMR_METHOD_BLOCK layout");
#endif
