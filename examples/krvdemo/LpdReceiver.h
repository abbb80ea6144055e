/*
 * A small LPD receiver for the demo (demo support, not library code): it listens on an ephemeral
 * loopback port, acknowledges the receive-job preamble of one job and keeps what arrives.
 */
#ifndef KRVDEMO_LPD_RECEIVER_H
#define KRVDEMO_LPD_RECEIVER_H

#include <stddef.h>

/* Starts the receiver; 0 on failure, else the port it listens on. */
unsigned short LpdReceiverStart(void);
/* Waits until the job's connection has ended (jobSent 0: stops waiting for one); the bytes that arrived,
 * kept until the next start; *size receives their number. */
const unsigned char* LpdReceiverFinish(int jobSent, size_t* size);

#endif
