/*
 * krvdemo: a host program that uses only the public header. It starts the library, shows what it
 * answers, builds a ticket and reads it back, and stops the library again.
 */
#include <stdio.h>

#include "krvsrvc/krvsrvc.h"

/* Fills a ticket with a text, an integer, data and an integer list, and prints what reads back. */
static int ShowTicket(void) {
    static const unsigned char kNameBytes[] = {0x83, 0x76, 0x83, 0x8A, 0x83, 0x93, 0x83, 0x5E};
    static const int32_t kResults[] = {0, 15834, -1};
    KRV_TICKET ticket = NULL;
    KRV_STATUS status = KRV_TicketCreate(&ticket);
    printf("KRV_TicketCreate: %ld\n", (long)status);
    if (status != KRV_OK) {
        return 1;
    }
    printf("KRV_TicketSetCString: %ld\n", (long)KRV_TicketSetCString(ticket, "Quellan.DeviceName", "Office printer"));
    printf("KRV_TicketSetSInt32: %ld\n", (long)KRV_TicketSetSInt32(ticket, "Quellan.ProtBufferSize", 2048));
    printf("KRV_TicketSetData: %ld\n",
           (long)KRV_TicketSetData(ticket, "Quellan.JobLogNameByData", kNameBytes, (uint32_t)sizeof kNameBytes));
    printf("KRV_TicketSetSInt32Array: %ld\n",
           (long)KRV_TicketSetSInt32Array(ticket, "Quellan.ReultListOfControl", kResults,
                                          (uint32_t)(sizeof kResults / sizeof kResults[0])));

    char text[64];
    status = KRV_TicketGetCString(ticket, "Quellan.DeviceName", text, (uint32_t)sizeof text);
    printf("  Quellan.DeviceName: %ld \"%s\"\n", (long)status, status == KRV_OK ? text : "");

    int32_t number = 0;
    status = KRV_TicketGetSInt32(ticket, "Quellan.ProtBufferSize", &number);
    printf("  Quellan.ProtBufferSize: %ld %ld\n", (long)status, (long)number);

    /* A null buffer asks for the size first. */
    unsigned char bytes[16];
    int32_t size = 0;
    status = KRV_TicketGetData(ticket, "Quellan.JobLogNameByData", NULL, &size);
    printf("  Quellan.JobLogNameByData: %ld, %ld bytes:", (long)status, (long)size);
    size = (int32_t)sizeof bytes;
    if (KRV_TicketGetData(ticket, "Quellan.JobLogNameByData", bytes, &size) == KRV_OK) {
        for (int32_t i = 0; i < size; ++i) {
            printf(" %02X", bytes[i]);
        }
    }
    printf("\n");

    KRV_ARRAY list = NULL;
    status = KRV_TicketGetArray(ticket, "Quellan.ReultListOfControl", &list);
    printf("  Quellan.ReultListOfControl: %ld, %u elements:", (long)status, (unsigned)KRV_ArrayGetCount(list));
    for (uint32_t i = 0; i < KRV_ArrayGetCount(list); ++i) {
        int32_t element = 0;
        KRV_ArrayGetSInt32(list, i, &element);
        printf(" %ld", (long)element);
    }
    printf("\n");
    KRV_ArrayDispose(list);

    status = KRV_TicketGetSInt32(ticket, "Quellan.NotSet", &number);
    printf("  Quellan.NotSet: %ld (key not in the ticket)\n", (long)status);

    KRV_TicketDispose(ticket);
    printf("KRV_TicketDispose: done\n");
    return 0;
}

int main(void) {
    printf("krvsrvc version 0x%X\n", (unsigned)KRV_GetVersion());

    KRV_STATUS status = KRV_Initialize();
    printf("KRV_Initialize: %ld\n", (long)status);
    if (status != KRV_OK) {
        return 1;
    }

    printf("KRV_IOMListCreate: %ld (module list not available)\n", (long)KRV_IOMListCreate());
    printf("KRV_IOMListGetCount: %u\n", (unsigned)KRV_IOMListGetCount());
    printf("KRV_IOMListGetName: %ld\n", (long)KRV_IOMListGetName());
    KRV_IOMListDispose();

    if (ShowTicket() != 0) {
        KRV_Terminate();
        return 1;
    }

    KRV_Terminate();
    printf("KRV_Terminate: done; KRV_IOMListCreate now answers %ld\n", (long)KRV_IOMListCreate());
    return 0;
}
