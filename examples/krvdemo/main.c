/*
 * krvdemo [file [printer name]]: a host program that uses only the public header. It starts the
 * library, shows what it answers, builds a ticket and reads it back, prints the file (or a built-in page)
 * to the named installed printer, and stops the library again. Without a printer name it starts a small
 * LPD receiver on a loopback port, describes a Standard TCP/IP printer at 127.0.0.1 in a spooler
 * emulation file (Linux), prints to it and shows what arrived. Then it searches the simulated network
 * (the built-in printers while KRV_DEVSIM is unset) for "SimPrinter", opens an administration session
 * with "SimPrinter-1" and one with "SimPrinter-2" (a version-2 device, which the version-1 open hands
 * over to the version-2 plug-in), reads their protocol and model names and status keys and closes them.
 * On both it also asks for events, takes the printer offline and back online through
 * KRV_AdminControlInfo, and prints the event tickets that KRV_AdminIdleProc delivers.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "LpdReceiver.h"
#include "krvsrvc/krvsrvc.h"

#if defined(_WIN32)
#include <windows.h>
#define DemoSetEnv(name, value) _putenv_s(name, value)
#define DemoSleepMs(ms) Sleep(ms)
#else
#include <time.h>
#define DemoSetEnv(name, value) setenv(name, value, 1)
static void DemoSleepMs(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}
#endif

#if !defined(_WIN32)
static const char kDemoPrinter[] = "krvdemo LPD";
#endif
static const char kBuiltInPage[] =
    "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 720 moveto (Hello from krvdemo) show\nshowpage\n";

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

/* Reads the whole file; NULL when it cannot be read. The caller frees the bytes. */
static unsigned char* ReadWholeFile(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        return NULL;
    }
    unsigned char* bytes = NULL;
    size_t used = 0;
    size_t capacity = 0;
    for (;;) {
        if (used == capacity) {
            capacity = capacity ? capacity * 2 : 65536;
            unsigned char* grown = (unsigned char*)realloc(bytes, capacity);
            if (!grown) {
                free(bytes);
                fclose(file);
                return NULL;
            }
            bytes = grown;
        }
        size_t n = fread(bytes + used, 1, capacity - used, file);
        used += n;
        if (n == 0) {
            break;
        }
    }
    fclose(file);
    *size = used;
    return bytes;
}

#if !defined(_WIN32)
static char gEmulationPath[512];

/* Writes the emulation file of one Standard TCP/IP printer at 127.0.0.1 and names it in the settings. */
static int DescribeDemoPrinter(unsigned short port) {
    char* path = gEmulationPath;
    const char* folder = getenv("TMPDIR");
    snprintf(path, sizeof gEmulationPath, "%s/krvdemo-spooler-%u.ini", folder && *folder ? folder : "/tmp", (unsigned)port);
    FILE* file = fopen(path, "w");
    if (!file) {
        return 0;
    }
    fprintf(file,
            "[Printer %s]\nPort=IP_127.0.0.1\nDriver=Demo Driver\n\n"
            "[Port IP_127.0.0.1]\nMonitor=TCPMON.DLL\nDescription=Standard TCP/IP Port\n\n"
            "[Registry System\\CurrentControlSet\\Control\\print\\monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1]\n"
            "IPAddress=127.0.0.1\n\n[System]\nComputerName=DEMOHOST\nUserName=demo\n",
            kDemoPrinter);
    fclose(file);
    char portText[16];
    snprintf(portText, sizeof portText, "%u", (unsigned)port);
    DemoSetEnv("KRV_SPOOLER_FILE", path);
    DemoSetEnv("KRV_LPD_PORT", portText);
    printf("emulation file %s: printer \"%s\" on IP_127.0.0.1, LPD receiver on port %s\n", path, kDemoPrinter,
           portText);
    return 1;
}

#endif

/* Sends the bytes as one job to the installed printer; 0 on success. */
static int PrintJob(const char* printerName, const unsigned char* bytes, size_t size) {
    PrinterAddress* address = NULL;
    KRV_STATUS status = KRV_PrinterAddressCreate(NULL, printerName, NULL, NULL, &address);
    printf("KRV_PrinterAddressCreate(\"%s\"): %ld\n", printerName, (long)status);
    if (status != KRV_OK) {
        return 1;
    }
    KRV_HANDLE job = 0;
    uint32_t detail = 0;
    status = KRV_JobOpen(&job, address, NULL, &detail);
    printf("KRV_JobOpen: %ld (detail %u)\n", (long)status, (unsigned)detail);
    if (status != KRV_OK) {
        KRV_PrinterAddressDispose(address);
        return 1;
    }
    size_t sent = 0;
    unsigned calls = 0;
    while (sent < size && status == KRV_OK) {
        uint32_t length = (uint32_t)(size - sent > 0xFFFFFFFFu ? 0xFFFFFFFFu : size - sent);
        status = KRV_JobSend(job, bytes + sent, &length);
        sent += length;
        ++calls;
    }
    printf("KRV_JobSend: %ld, %lu bytes in %u calls\n", (long)status, (unsigned long)sent, calls);
    printf("KRV_JobClose: %ld\n", (long)KRV_JobClose(job, 0));
    KRV_PrinterAddressDispose(address);
    return status == KRV_OK ? 0 : 1;
}

#if !defined(_WIN32)
/* Shows the preamble lines and the data that the receiver got. */
static void ShowArrived(const unsigned char* bytes, size_t size, size_t dataSize) {
    printf("the LPD receiver got %lu bytes:\n", (unsigned long)size);
    size_t preamble = size >= dataSize ? size - dataSize : size;
    printf("  ");
    for (size_t i = 0; i < preamble; ++i) {
        unsigned char c = bytes[i];
        if (c == '\n') {
            printf("\\n\n  ");
        } else if (c < 0x20 || c >= 0x7F) {
            printf("\\x%02X", c);
        } else {
            putchar(c);
        }
    }
    printf("\n  then %lu data bytes%s\n", (unsigned long)(size - preamble),
           size - preamble == dataSize ? ", all of the job" : ", NOT the whole job");
}

#endif

/* Prints the file (or the built-in page) to the named printer, or to the demo's own LPD receiver. */
static int ShowPrinting(const char* filePath, const char* printerName) {
    const unsigned char* data = (const unsigned char*)kBuiltInPage;
    size_t dataSize = strlen(kBuiltInPage);
    unsigned char* fileBytes = NULL;
    if (filePath) {
        fileBytes = ReadWholeFile(filePath, &dataSize);
        if (!fileBytes) {
            printf("cannot read %s\n", filePath);
            return 1;
        }
        data = fileBytes;
    }
    int result = 0;
    if (printerName) {
        result = PrintJob(printerName, data, dataSize);
    } else {
#if !defined(_WIN32)
        size_t arrivedSize = 0;
        const unsigned char* arrived = NULL;
        int printed = 0;
        result = PrintJob(kDemoPrinter, data, dataSize);
        printed = result == 0;
        arrived = LpdReceiverFinish(printed, &arrivedSize);
        if (printed) {
            ShowArrived(arrived, arrivedSize, dataSize);
            result = arrivedSize >= dataSize && memcmp(arrived + arrivedSize - dataSize, data, dataSize) == 0 ? 0 : 1;
        }
#endif
    }
    free(fileBytes);
    return result;
}

/* A key the demo asks for, with the type code of its "UNKNOWN" value (1 text, 2 integer, 4 tri-state). */
struct AskedKey {
    const char* key;
    uint32_t typeCode;
};

/* The keys of a version-1 session: names, status (online, status code, detail code, panel message), support. */
static const struct AskedKey kVersion1Keys[] = {
    {"Quellan.ProtocolName", 1},          {"Quellan.ComponentModel", 1},
    {"Quellan.PrinterOnline", 4},         {"Quellan.PrinterStatusCode", 2},
    {"Quellan.PrinterDetailCode", 2},     {"Quellan.PrinterPanelMessage", 1},
    {"Quellan.PlexSupport", 2},           {"Quellan.SecuredSupport", 4},
    {"Quellan.ManagementLevelSupport", 4}, {"Quellan.BindingPrintSupport", 2},
    {"Quellan.BinderSheetSupport", 2},    {"Quellan.AdditionalSheetSupport", 2},
    {NULL, 0},
};

/* The keys of a version-2 session: names, status (online, detail code, state and reason), support. */
static const struct AskedKey kVersion2Keys[] = {
    {"Quellan.ProtocolName", 1},          {"Quellan.ComponentModel", 1},
    {"Quellan.ProtPluginName", 1},        {"Quellan.PrinterOnline", 4},
    {"Quellan.PrinterDetailCode", 2},     {"Quellan.PrinterStateAndReason", 2},
    {"Quellan.PrinterDetailCodeNotComm", 2}, {"Quellan.PlexSupport", 2},
    {"Quellan.SecuredSupport", 4},        {"Quellan.ManagementLevelSupport", 4},
    {"Quellan.BindingPrintSupport", 2},   {NULL, 0},
};

/* The column keys of a printer's tray and bin tables inside their class items (NULL: not shown). */
struct TableKeys {
    const char* trayName;
    const char* mediumName;
    const char* binName;
};
static const struct TableKeys kVersion2Tables = {"TrayName", "MediumName", "Quellan.BinName"};

/* The printers the demo opens sessions with, the keys it asks each, whether it asks for consumables and
 * shows events, and the column keys of its version-2 tables (NULL: the version-1 tray and bin tables
 * are shown with the consumables). */
static const struct {
    const char* name;
    const struct AskedKey* keys;
    int consumables;
    int events;
    const struct TableKeys* tables;
} kSessionPrinters[] = {{"SimPrinter-1", kVersion1Keys, 1, 1, NULL},
                        {"SimPrinter-2", kVersion2Keys, 0, 1, &kVersion2Tables}};

/*
 * Asks the open session for the keys (ended by a null key) and prints them: texts and tri-states as text,
 * integers as numbers. Quellan.ProtPluginName comes with the component model without being asked.
 */
static int ShowSessionKeys(KRV_HANDLE session, const struct AskedKey* keys) {
    KRV_TICKET request = NULL;
    KRV_TICKET answer = NULL;
    if (KRV_TicketCreate(&request) != KRV_OK || KRV_TicketCreate(&answer) != KRV_OK) {
        KRV_TicketDispose(request);
        return 1;
    }
    /* A request names each key with its "UNKNOWN" value. */
    for (size_t i = 0; keys[i].key; ++i) {
        KRV_TicketSetAttribute(request, keys[i].key, keys[i].typeCode);
    }
    KRV_STATUS status = KRV_AdminGetInfo(session, request, answer);
    printf("KRV_AdminGetInfo: %ld\n", (long)status);
    for (size_t i = 0; status == KRV_OK && keys[i].key; ++i) {
        if (keys[i].typeCode == 2) {
            int32_t number = 0;
            KRV_STATUS read = KRV_TicketGetSInt32(answer, keys[i].key, &number);
            printf("  %s: %ld %ld\n", keys[i].key, (long)read, (long)number);
        } else {
            char text[256];
            KRV_STATUS read = KRV_TicketGetCString(answer, keys[i].key, text, (uint32_t)sizeof text);
            printf("  %s: %ld \"%s\"\n", keys[i].key, (long)read, read == KRV_OK ? text : "");
        }
    }
    KRV_TicketDispose(request);
    KRV_TicketDispose(answer);
    return status == KRV_OK ? 0 : 1;
}

/* Asks the open session for its consumables (the marker ranks and the paper amounts) and its firmware
 * version, and prints what the device gave. */
static int ShowConsumables(KRV_HANDLE session) {
    static const char* const kRanks[] = {"Quellan.BlackRank",  "Quellan.CyanRank",      "Quellan.MagentaRank",
                                         "Quellan.YellowRank", "Quellan.LightCyanRank", "Quellan.LightMagentaRank"};
    KRV_TICKET request = NULL;
    KRV_TICKET answer = NULL;
    if (KRV_TicketCreate(&request) != KRV_OK || KRV_TicketCreate(&answer) != KRV_OK) {
        KRV_TicketDispose(request);
        return 1;
    }
    /* "UNKNOWN" values: 2 an integer, 258 an integer list. */
    for (size_t i = 0; i < sizeof kRanks / sizeof kRanks[0]; ++i) {
        KRV_TicketSetAttribute(request, kRanks[i], 2);
    }
    KRV_TicketSetAttribute(request, "Quellan.PaperAmount", 258);
    KRV_TicketSetAttribute(request, "Quellan.FirmVersion", 2);
    KRV_STATUS status = KRV_AdminGetInfo(session, request, answer);
    printf("KRV_AdminGetInfo (consumables): %ld\n", (long)status);
    for (size_t i = 0; status == KRV_OK && i < sizeof kRanks / sizeof kRanks[0]; ++i) {
        int32_t rank = 0;
        KRV_STATUS read = KRV_TicketGetSInt32(answer, kRanks[i], &rank);
        printf("  %s: %ld %ld\n", kRanks[i], (long)read, (long)rank);
    }
    KRV_ARRAY amounts = NULL;
    if (status == KRV_OK && KRV_TicketGetArray(answer, "Quellan.PaperAmount", &amounts) == KRV_OK) {
        printf("  Quellan.PaperAmount:");
        for (uint32_t i = 0; i < KRV_ArrayGetCount(amounts); ++i) {
            int32_t amount = 0;
            KRV_ArrayGetSInt32(amounts, i, &amount);
            printf(" %ld", (long)amount);
        }
        printf("\n");
        KRV_ArrayDispose(amounts);
    }
    int32_t firmware = 0;
    if (status == KRV_OK && KRV_TicketGetSInt32(answer, "Quellan.FirmVersion", &firmware) == KRV_OK) {
        /* The firmware's second version part in the upper half, its third in the lower. */
        printf("  Quellan.FirmVersion: %ld (x.%ld.%ld)\n", (long)firmware, (long)(firmware >> 16),
               (long)(firmware & 0xFFFF));
    }
    KRV_TicketDispose(request);
    KRV_TicketDispose(answer);
    return status == KRV_OK ? 0 : 1;
}

/* One column of a class item in the answer, as texts or integers; null when the device gave none. */
static KRV_ARRAY ClassColumn(KRV_TICKET answer, const char* classKey, const char* key) {
    KRV_ARRAY column = NULL;
    return KRV_TicketGet2ClassArray(answer, classKey, key, &column) == KRV_OK ? column : NULL;
}

static int32_t ColumnNumber(KRV_ARRAY column, uint32_t row) {
    int32_t value = 0;
    KRV_ArrayGetSInt32(column, row, &value);
    return value;
}

/* Asks the open session for its input trays and output bins (asking one column of each; the tables
 * answer every column) and prints them as two small tables: name, medium size in tenths of a
 * millimetre, medium type and level in percent, and for the bins name, capacity and level. */
static int ShowTraysAndBins(KRV_HANDLE session) {
    KRV_TICKET request = NULL;
    KRV_TICKET answer = NULL;
    if (KRV_TicketCreate(&request) != KRV_OK || KRV_TicketCreate(&answer) != KRV_OK) {
        KRV_TicketDispose(request);
        return 1;
    }
    /* 257: the "UNKNOWN" value of a text list. */
    KRV_TicketSet2ClassAttribute(request, "Quellan.InputTrayList", "TrayName", 257);
    KRV_TicketSet2ClassAttribute(request, "Quellan.OutputBinList", "BinName", 257);
    KRV_STATUS status = KRV_AdminGetInfo(session, request, answer);
    printf("KRV_AdminGetInfo (trays and bins): %ld\n", (long)status);
    KRV_ARRAY names = ClassColumn(answer, "Quellan.InputTrayList", "Quellan.TrayName");
    KRV_ARRAY widths = ClassColumn(answer, "Quellan.InputTrayList", "Quellan.MediumSizeWidth");
    KRV_ARRAY heights = ClassColumn(answer, "Quellan.InputTrayList", "Quellan.MediumSizeHeight");
    KRV_ARRAY media = ClassColumn(answer, "Quellan.InputTrayList", "Quellan.MediumType");
    KRV_ARRAY levels = ClassColumn(answer, "Quellan.InputTrayList", "Quellan.MediumLinger");
    if (names && widths && heights && media && levels) {
        printf("  %-12s %-11s %-6s %s\n", "tray", "size", "medium", "level");
        for (uint32_t i = 0; i < KRV_ArrayGetCount(names); ++i) {
            char name[64] = "";
            KRV_ArrayGetCString(names, i, name, (uint32_t)sizeof name);
            char size[32];
            snprintf(size, sizeof size, "%ldx%ld", (long)ColumnNumber(widths, i), (long)ColumnNumber(heights, i));
            printf("  %-12s %-11s %-6ld %ld%%\n", name, size, (long)ColumnNumber(media, i),
                   (long)ColumnNumber(levels, i));
        }
    }
    KRV_ARRAY binNames = ClassColumn(answer, "Quellan.OutputBinList", "Quellan.BinName");
    KRV_ARRAY capacities = ClassColumn(answer, "Quellan.OutputBinList", "Quellan.MaxCountCapacity");
    KRV_ARRAY binLevels = ClassColumn(answer, "Quellan.OutputBinList", "Quellan.BinLinger");
    if (binNames && capacities && binLevels) {
        printf("  %-12s %-11s %s\n", "bin", "capacity", "level");
        for (uint32_t i = 0; i < KRV_ArrayGetCount(binNames); ++i) {
            char name[64] = "";
            KRV_ArrayGetCString(binNames, i, name, (uint32_t)sizeof name);
            printf("  %-12s %-11ld %ld%%\n", name, (long)ColumnNumber(capacities, i), (long)ColumnNumber(binLevels, i));
        }
    }
    KRV_ARRAY columns[] = {names, widths, heights, media, levels, binNames, capacities, binLevels};
    for (size_t i = 0; i < sizeof columns / sizeof columns[0]; ++i) {
        KRV_ArrayDispose(columns[i]);
    }
    KRV_TicketDispose(request);
    KRV_TicketDispose(answer);
    return status == KRV_OK ? 0 : 1;
}

/* The host's event callback: prints the kinds of change the event ticket names and counts the tickets. */
static KRV_STATUS PrintEventTicket(void* userData, KRV_TICKET eventTicket) {
    static const char* const kKinds[] = {"Quellan.AppendJobStateEvent", "Quellan.AppendStoreJobStateEvent",
                                         "Quellan.AppendComponentStateEvent"};
    ++*(int*)userData;
    printf("  event ticket:");
    for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
        char text[16];
        if (KRV_TicketGetCString(eventTicket, kKinds[i], text, (uint32_t)sizeof text) == KRV_OK) {
            printf(" %s", kKinds[i]);
        }
    }
    printf("\n");
    return KRV_OK;
}

/* Calls KRV_AdminIdleProc every 50 ms until an event ticket came or about three seconds passed. */
static void IdleUntilEvent(KRV_HANDLE session, int* delivered) {
    const int before = *delivered;
    for (int i = 0; i < 60 && *delivered == before; ++i) {
        KRV_STATUS status = KRV_AdminIdleProc(session);
        if (status != KRV_OK) {
            printf("  KRV_AdminIdleProc: %ld\n", (long)status);
            return;
        }
        if (*delivered == before) {
            DemoSleepMs(50);
        }
    }
    if (*delivered == before) {
        printf("  (no event ticket within three seconds)\n");
    }
}

/* One control operation through KRV_AdminControlInfo. */
static KRV_STATUS Control(KRV_HANDLE session, const char* key) {
    KRV_TICKET request = NULL;
    KRV_TICKET answer = NULL;
    KRV_STATUS status = KRV_TicketCreate(&request);
    if (status == KRV_OK) {
        status = KRV_TicketCreate(&answer);
    }
    if (status == KRV_OK) {
        status = KRV_TicketSetSInt32(request, key, 1);
    }
    if (status == KRV_OK) {
        status = KRV_AdminControlInfo(session, request, answer);
    }
    printf("KRV_AdminControlInfo(%s): %ld\n", key, (long)status);
    KRV_TicketDispose(request);
    KRV_TicketDispose(answer);
    return status;
}

/*
 * Asks the session for job and component events, then takes the printer offline and online again: each
 * change reaches the callback from inside KRV_AdminIdleProc. The first idle call reports what the first
 * polls found.
 */
static int ShowEvents(KRV_HANDLE session) {
    KRV_TICKET request = NULL;
    int delivered = 0;
    if (KRV_TicketCreate(&request) != KRV_OK) {
        return 1;
    }
    /* The values are poll intervals in ticks of 16 ms; the subscription makes the polls rare. */
    KRV_TicketSetSInt32(request, "Quellan.AppendJobStateEvent", 60);
    KRV_TicketSetSInt32(request, "Quellan.AppendComponentStateEvent", 60);
    KRV_STATUS status = KRV_AdminSetEventCallBack(session, request, PrintEventTicket, &delivered);
    KRV_TicketDispose(request);
    printf("KRV_AdminSetEventCallBack: %ld\n", (long)status);
    if (status != KRV_OK) {
        return 1;
    }
    IdleUntilEvent(session, &delivered);
    if (Control(session, "Quellan.PrinterDisable") == KRV_OK) {
        IdleUntilEvent(session, &delivered);
    }
    if (Control(session, "Quellan.PrinterEnable") == KRV_OK) {
        IdleUntilEvent(session, &delivered);
    }
    status = KRV_AdminResetEventCallBack(session);
    printf("KRV_AdminResetEventCallBack: %ld (%d event tickets)\n", (long)status, delivered);
    return status == KRV_OK && delivered > 0 ? 0 : 1;
}

/* Prints the texts of one column of a class item, each in quotes. */
static void ShowColumn(KRV_TICKET answer, const char* classKey, const char* key) {
    KRV_ARRAY column = NULL;
    if (KRV_TicketGet2ClassArray(answer, classKey, key, &column) != KRV_OK) {
        printf("  %s %s: not answered\n", classKey, key);
        return;
    }
    printf("  %s %s:", classKey, key);
    for (uint32_t i = 0; i < KRV_ArrayGetCount(column); ++i) {
        char text[256] = {0};
        KRV_ArrayGetCString(column, i, text, sizeof text);
        printf(" \"%s\"", text);
    }
    printf("\n");
    KRV_ArrayDispose(column);
}

/* Asks the open session for its input trays and output bins, naming one column of each (the trays come
 * with every column, the bins as the whole bin table), and prints their names and the trays' media. */
static int ShowTables(KRV_HANDLE session, const struct TableKeys* tables) {
    KRV_TICKET request = NULL;
    KRV_TICKET answer = NULL;
    if (KRV_TicketCreate(&request) != KRV_OK || KRV_TicketCreate(&answer) != KRV_OK) {
        KRV_TicketDispose(request);
        return 1;
    }
    /* 257: a text list of "UNKNOWN", how a host names a column it wants. */
    KRV_TicketSet2ClassAttribute(request, "Quellan.InputTrayList", tables->trayName, 257);
    KRV_TicketSet2ClassAttribute(request, "Quellan.OutputBinList", "BinName", 257);
    KRV_STATUS status = KRV_AdminGetInfo(session, request, answer);
    printf("KRV_AdminGetInfo (trays and bins): %ld\n", (long)status);
    if (status == KRV_OK) {
        ShowColumn(answer, "Quellan.InputTrayList", tables->trayName);
        ShowColumn(answer, "Quellan.InputTrayList", tables->mediumName);
        ShowColumn(answer, "Quellan.OutputBinList", tables->binName);
    }
    KRV_TicketDispose(request);
    KRV_TicketDispose(answer);
    return status == KRV_OK ? 0 : 1;
}

/* Opens an administration session with the address, asks it the keys (its consumables, tables and events
 * where asked) and closes it. */
static int ShowSession(const char* chosen, const PrinterAddress* address, const struct AskedKey* keys,
                       int consumables, int events, const struct TableKeys* tables) {
    KRV_HANDLE session = 0;
    KRV_STATUS status = KRV_AdminOpen(&session, address, NULL);
    printf("KRV_AdminOpen(\"%s\"): %ld\n", chosen, (long)status);
    if (status != KRV_OK) {
        return 1;
    }
    int result = ShowSessionKeys(session, keys);
    if (result == 0 && consumables) {
        result = ShowConsumables(session);
    }
    if (result == 0 && consumables) {
        result = ShowTraysAndBins(session);
    }
    if (result == 0 && tables) {
        result = ShowTables(session, tables);
    }
    if (result == 0 && events) {
        result = ShowEvents(session);
    }
    status = KRV_AdminClose(session);
    printf("KRV_AdminClose: %ld\n", (long)status);
    return result == 0 && status == KRV_OK ? 0 : 1;
}

/*
 * Searches the simulated network for "SimPrinter" printers, lists them, and opens, asks and closes an
 * administration session with each of kSessionPrinters.
 */
static int ShowAdministration(void) {
    /* Parameter 0 is the discovery's time-out in milliseconds; 1 and 2 would name a target. */
    static const uint32_t kParameters[3] = {2000, 0, 0};
    enum { kSessions = sizeof kSessionPrinters / sizeof kSessionPrinters[0] };
    KRV_SEARCHKEYLIST keys = NULL;
    KRV_PRINTERLIST list = NULL;
    if (KRV_SearchKeyListCreate(&keys) != KRV_OK || KRV_SearchKeyListAppend(keys, "SimPrinter") != KRV_OK) {
        KRV_SearchKeyListDispose(keys);
        return 1;
    }
    KRV_STATUS status = KRV_PrinterListCreate("TCPIP", kParameters, keys, &list);
    KRV_SearchKeyListDispose(keys);
    printf("KRV_PrinterListCreate(\"TCPIP\", \"SimPrinter\"): %ld, %u printers\n", (long)status,
           (unsigned)KRV_PrinterListGetCount(list));
    if (status != KRV_OK) {
        return 1;
    }
    PrinterAddress* addresses[kSessions] = {NULL};
    char chosen[kSessions][1025] = {{0}};
    for (uint32_t i = 0; i < KRV_PrinterListGetCount(list); ++i) {
        char name[1025];
        if (KRV_PrinterListGetAddress(list, i, name, NULL) != KRV_OK) {
            continue;
        }
        printf("  %s\n", name);
        /* An entry's name is the model name and the address: "SimPrinter-1 (192.0.2.11)". */
        for (size_t p = 0; p < kSessions; ++p) {
            const char* wanted = kSessionPrinters[p].name;
            if (!addresses[p] && strncmp(name, wanted, strlen(wanted)) == 0 && name[strlen(wanted)] == ' ' &&
                KRV_PrinterListGetAddress(list, i, name, &addresses[p]) == KRV_OK) {
                strcpy(chosen[p], name);
            }
        }
    }
    /* An entry's address is a copy of its own: it outlives the list. */
    KRV_PrinterListDispose(list);
    int result = 0;
    for (size_t p = 0; p < kSessions; ++p) {
        if (!addresses[p]) {
            printf("no printer named %s was found\n", kSessionPrinters[p].name);
            result = 1;
            continue;
        }
        if (ShowSession(chosen[p], addresses[p], kSessionPrinters[p].keys, kSessionPrinters[p].consumables,
                        kSessionPrinters[p].events, kSessionPrinters[p].tables) != 0) {
            result = 1;
        }
        KRV_PrinterAddressDispose(addresses[p]);
    }
    return result;
}

int main(int argc, char** argv) {
    const char* filePath = argc > 1 ? argv[1] : NULL;
    const char* printerName = argc > 2 ? argv[2] : NULL;
    printf("krvsrvc version 0x%X\n", (unsigned)KRV_GetVersion());

#if defined(_WIN32)
    if (!printerName) {
        printf("no printer named: to print, run krvdemo <file> <installed printer>\n");
    }
#else
    if (!printerName) {
        /* Settings are read when the library needs them; the receiver and the printer come first. */
        unsigned short port = LpdReceiverStart();
        if (port == 0 || !DescribeDemoPrinter(port)) {
            printf("cannot start the demo's LPD receiver\n");
            return 1;
        }
    }
#endif

    KRV_STATUS status = KRV_Initialize();
    printf("KRV_Initialize: %ld\n", (long)status);
    if (status != KRV_OK) {
        return 1;
    }

    printf("KRV_IOMListCreate: %ld (module list not available)\n", (long)KRV_IOMListCreate());
    printf("KRV_IOMListGetCount: %u\n", (unsigned)KRV_IOMListGetCount());
    printf("KRV_IOMListGetName: %ld\n", (long)KRV_IOMListGetName());
    KRV_IOMListDispose();

    if (ShowTicket() != 0 || ShowPrinting(filePath, printerName) != 0 || ShowAdministration() != 0) {
        KRV_Terminate();
        return 1;
    }

    KRV_Terminate();
    printf("KRV_Terminate: done; KRV_IOMListCreate now answers %ld\n", (long)KRV_IOMListCreate());
#if !defined(_WIN32)
    if (gEmulationPath[0]) {
        remove(gEmulationPath);
    }
#endif
    return 0;
}
