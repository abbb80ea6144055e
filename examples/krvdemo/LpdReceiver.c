/*
 * The demo's LPD receiver: one thread accepts one connection, answers 0 to each of the four preamble
 * exchanges (the receive-job command, the control-file subcommand, the control file with its NUL, the
 * data-file subcommand), then keeps the data until the sender closes.
 */
#include "LpdReceiver.h"

#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
typedef SOCKET DemoSocket;
#define DEMO_NO_SOCKET INVALID_SOCKET
#define DemoCloseSocket closesocket
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
typedef int DemoSocket;
#define DEMO_NO_SOCKET (-1)
#define DemoCloseSocket close
#endif

static DemoSocket gListener = DEMO_NO_SOCKET;
static unsigned char* gBytes = NULL;
static size_t gSize = 0;
static size_t gCapacity = 0;
#if defined(_WIN32)
static HANDLE gThread = NULL;
#else
static pthread_t gThread;
static int gStarted = 0;
#endif

static int Keep(const unsigned char* bytes, size_t n) {
    if (gSize + n > gCapacity) {
        size_t capacity = gCapacity ? gCapacity * 2 : 65536;
        while (capacity < gSize + n) {
            capacity *= 2;
        }
        unsigned char* grown = (unsigned char*)realloc(gBytes, capacity);
        if (!grown) {
            return 0;
        }
        gBytes = grown;
        gCapacity = capacity;
    }
    memcpy(gBytes + gSize, bytes, n);
    gSize += n;
    return 1;
}

/* Reads one byte and keeps it; 0 at the end of the connection. */
static int ReadByte(DemoSocket s, unsigned char* byte) {
    return recv(s, (char*)byte, 1, 0) == 1 && Keep(byte, 1);
}

static void Serve(void) {
    DemoSocket s = accept(gListener, NULL, NULL);
    if (s == DEMO_NO_SOCKET) {
        return;
    }
    const char ack = 0;
    for (int exchange = 0; exchange < 4; ++exchange) {
        unsigned char byte = 0;
        if (exchange == 2) {
            /* The control file: the length the last subcommand announced, and its NUL. */
            size_t lineStart = gSize;
            while (lineStart > 0 && gBytes[lineStart - 1] != 2) {
                --lineStart;
            }
            size_t announced = strtoul((const char*)gBytes + lineStart, NULL, 10);
            for (size_t i = 0; i < announced + 1; ++i) {
                if (!ReadByte(s, &byte)) {
                    DemoCloseSocket(s);
                    return;
                }
            }
        } else {
            do {
                if (!ReadByte(s, &byte)) {
                    DemoCloseSocket(s);
                    return;
                }
            } while (byte != '\n');
        }
        send(s, &ack, 1, 0);
    }
    char buffer[65536];
    for (;;) {
        int n = recv(s, buffer, (int)sizeof buffer, 0);
        if (n <= 0 || !Keep((const unsigned char*)buffer, (size_t)n)) {
            break;
        }
    }
    DemoCloseSocket(s);
}

#if defined(_WIN32)
static DWORD WINAPI ServeThread(LPVOID unused) {
    (void)unused;
    Serve();
    return 0;
}
#else
static void* ServeThread(void* unused) {
    (void)unused;
    Serve();
    return NULL;
}
#endif

unsigned short LpdReceiverStart(void) {
#if defined(_WIN32)
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return 0;
    }
#endif
    gSize = 0;
    gListener = socket(AF_INET, SOCK_STREAM, 0);
    if (gListener == DEMO_NO_SOCKET) {
        return 0;
    }
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = (socklen_t)sizeof address;
    if (bind(gListener, (struct sockaddr*)&address, sizeof address) != 0 || listen(gListener, 1) != 0 ||
        getsockname(gListener, (struct sockaddr*)&address, &length) != 0) {
        DemoCloseSocket(gListener);
        gListener = DEMO_NO_SOCKET;
        return 0;
    }
#if defined(_WIN32)
    gThread = CreateThread(NULL, 0, ServeThread, NULL, 0, NULL);
    if (!gThread) {
#else
    gStarted = pthread_create(&gThread, NULL, ServeThread, NULL) == 0;
    if (!gStarted) {
#endif
        DemoCloseSocket(gListener);
        gListener = DEMO_NO_SOCKET;
        return 0;
    }
    return ntohs(address.sin_port);
}

const unsigned char* LpdReceiverFinish(int jobSent, size_t* size) {
    if (!jobSent && gListener != DEMO_NO_SOCKET) {
        /* No job came: wake the waiting accept. */
#if defined(_WIN32)
        DemoCloseSocket(gListener);
#else
        shutdown(gListener, SHUT_RDWR);
        DemoCloseSocket(gListener);
#endif
        gListener = DEMO_NO_SOCKET;
    }
#if defined(_WIN32)
    if (gThread) {
        WaitForSingleObject(gThread, 30000);
        CloseHandle(gThread);
        gThread = NULL;
    }
#else
    if (gStarted) {
        pthread_join(gThread, NULL);
        gStarted = 0;
    }
#endif
    if (gListener != DEMO_NO_SOCKET) {
        DemoCloseSocket(gListener);
        gListener = DEMO_NO_SOCKET;
    }
    *size = gSize;
    return gBytes;
}
