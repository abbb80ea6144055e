// The version-2 finisher keys: the finishing list, the one finisher's name, type, bins, punch and
// inserter types, and the list of every finisher as dictionaries. Each handler takes (session,
// request, answer), asks the device only when its key is there, and returns its result folded.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

struct Xdmr2Session;
struct Xdmr2FinisherEntry;
struct Xdmr2FinisherFunctions;

// Handler 13: Quellan.FinisherInfoList (an array item of any content in the request) answered as an
// array of one dictionary per finisher: FinisherInfoName, FinisherInfoType, FinisherInfoBinNum,
// FinisherInfoFunc (the function names) and FinisherInfoDetailFunc (the detail names of every
// function). The first failure ends it; -108 with nothing written when a value cannot be made.
intptr_t xdmr2GetFinisherInfoList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// The array of dictionaries for the finishers and what each can do (functions[i] for finishers[i]).
intptr_t xdmr2WriteFinisherInfoList(ObjHeader* answer, const Xdmr2FinisherEntry* finishers,
                                    const Xdmr2FinisherFunctions* functions, uint32_t count);

// Handler 15: Quellan.FinishingList, the names "staple", "saddle", "punch", "folding", "inserter",
// "trimming", "binder" of the finishing bits, written only when a bit is set. The bits are every
// finisher's functions; a device that does not list them (9) gives the finishing attribute's bits,
// and "inserter" when its unit list holds an inserter.
intptr_t xdmr2AnswerFinishingList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 16: Quellan.FinisherName ("UNKNOWN" when empty), FinisherType, FinisherBinCount,
// FinisherPunchType and FinisherInserterType of a device with exactly one finisher (the units giving
// the punch and inserter types and a bin count of 2 for a bin count of 0); with none or several, an
// empty name and zeros.
intptr_t xdmr2AnswerFinisher(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
