/* Run-time description of every card-library routine: name, library file,
 * parameters in order with kind and direction. Generated tables fill it;
 * the bench, the stand-in libraries and the call observer read it. */
#ifndef CARDAPI_DESC_H
#define CARDAPI_DESC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum cardapi_kind {
    CARDAPI_I16 = 1,
    CARDAPI_U16 = 2,
    CARDAPI_I32 = 3,
    CARDAPI_U32 = 4,
    CARDAPI_F64 = 5,
    CARDAPI_STR = 6,  /* 8-bit ANSI string, in only */
    CARDAPI_TEXT = 7, /* caller's char buffer with its size in another argument */
    CARDAPI_CB = 8,   /* callback void(int16 card, int16 node_or_axis) */
    CARDAPI_U8 = 9,
    CARDAPI_CB_CARD = 10 /* callback void(uint32 card_no), the digital-I/O library's */
};

enum cardapi_dir { CARDAPI_IN = 0, CARDAPI_OUT = 1, CARDAPI_INOUT = 2 };

typedef void (*cardapi_callback)(int16_t card, int16_t source);
typedef void (*cardapi_card_callback)(uint32_t card_no);

/* Both callback kinds travel as one function pointer, passed by value. */
static inline int cardapi_is_callback(int kind)
{
    return kind == CARDAPI_CB || kind == CARDAPI_CB_CARD;
}

typedef struct cardapi_param {
    const char *name;
    uint8_t kind;
    uint8_t dir;
    uint8_t is_array;  /* passed as a pointer to the first element */
    int8_t len_param;  /* index of the argument holding the length, -1 if fixed */
    int32_t fixed_len; /* element count when len_param < 0 */
    int32_t len_add;   /* added to the length argument's value (count + 1) */
} cardapi_param;

typedef struct cardapi_routine {
    const char *name;
    const char *file; /* library file without prefix or suffix, e.g. "PCI_RVK_01" */
    uint8_t nparams;
    uint8_t returns_void; /* no status: the routine always succeeds */
    const cardapi_param *params;
} cardapi_routine;

/* All routines of all library files, ordered by id. */
extern const cardapi_routine cardapi_routines[];
extern const int cardapi_routine_count;

/* Returns the id of a routine by name, or -1. */
int cardapi_find(const char *name);

/* Element size in bytes of one value of a kind (1 for text, 0 for str/cb). */
int cardapi_elem_size(int kind);

/* True when the argument is passed by value (scalar in, callback). */
int cardapi_by_value(const cardapi_param *p);

#ifdef __cplusplus
}
#endif

#endif
