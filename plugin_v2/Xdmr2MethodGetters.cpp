// The version-2 method getters over the request layer's method call, and their answer decoders.
#include "plugin_v2/Xdmr2MethodGetters.h"

#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/Fold.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

// Asks the device for ink, media, calibration, disk and font data and hands back decoded values.
// Almost every getter goes the same way: check and usually clear the outputs, then let CallMethod
// make the answer buffer, run the method, decode the bytes and free the buffer. Results of varying
// size go into a handle the caller owns, resized once the answer's count is known. The font
// listing instead repeats the call page by page, after reading an attribute to see whether the
// device offers it. Results differ by getter: some fold the method's benign codes into 0, others
// pass them on.
constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr int32_t kShort = static_cast<int32_t>(plugin::kShortAnswer);
constexpr int32_t kNoProgress = 27;
constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassPrinter = 601;
constexpr uint32_t kClassInkJet = 72001;
constexpr uint32_t kClassFonts = 2003;
constexpr uint16_t kMethodRanks = 16386;
constexpr uint16_t kMethodCalibration = 16388;
constexpr uint16_t kMethodAdjustment = 16389;
constexpr uint16_t kMethodDetailMedia = 16390;
constexpr uint16_t kMethodPaperAmount = 16391;
constexpr uint16_t kMethodPartsLevel = 16393;
constexpr uint16_t kMethodCheckDisk = 16396;
constexpr uint16_t kMethodNormalFormat = 16397;
constexpr uint16_t kMethodFormatProgress = 16398;
constexpr uint16_t kMethodQuickFormat = 16399;
constexpr uint16_t kMethodTanks = 16402;
constexpr uint16_t kMethodCalibrationInfo = 16403;
constexpr uint16_t kMethodZentaiChosei = 16405;
constexpr uint16_t kMethodTargetCharacter = 16406;
constexpr uint16_t kMethodFontList = 148;
constexpr uint16_t kAttrServices = 1002;
constexpr uint16_t kServiceFonts = 1003;
constexpr uint16_t kServiceFontList = 2003;
constexpr uint32_t kSmallAnswer = 512;
constexpr uint32_t kPartsLevels = 3;
constexpr uint8_t kFormatFailed = 2;
constexpr uint8_t kProgressFailed = 200;

// Results that are not benign come through unchanged, so a caller still sees the exact error.
int32_t Fold(int32_t result) { return plugin::IsBenignResult(result) ? 0 : result; }

// Whether a getter folds the method's benign results into 0.
enum class Benign : uint8_t { kFolded, kAsIs };

// One method call into a zero-filled answer buffer of the given size, decoded on success. The buffer's
// failure answers noMemory; a failed call its result (benign ones folded when asked); decode(bytes,
// length) gives the decoder's result unfolded, so an answer shorter than its counts (9) leaves the
// outputs unwritten and the handler writes nothing.
template <class Decode>
int32_t CallMethod(Xdmr2Session* session, uint32_t object, uint16_t method, const uint8_t* params,
                   uint16_t paramLength, uint32_t answerSize, int32_t noMemory, Benign benign, Decode&& decode) {
    // The buffer belongs to this call alone. From here on there is one way out, past the dispose,
    // so a decoder may return any error without leaking it.
    Handle buffer = HandleNewClear(answerSize);
    if (!buffer) {
        return noMemory;
    }
    // Goes in as the room in the buffer; the value it holds after the call is what bounds the
    // decoder.
    uint32_t length = answerSize;
    // For a method without parameters the length pointer is null as well, not a pointer to 0.
    int32_t result = xdmr2ExecuteMethod(session, object, method, params, paramLength ? &paramLength : nullptr,
                                        *buffer, &length);
    if (result == 0) {
        result = decode(static_cast<const uint8_t*>(*buffer), length);
    } else if (benign == Benign::kFolded) {
        // Only the call's own result is folded. The decoder does not run after a failed call, so a
        // folded 0 comes back with the outputs as the getter had prepared them.
        result = Fold(result);
    }
    HandleDispose(buffer);
    return result;
}

// Reads through the session, so the session must have been checked for null before.
uint32_t PacketSize(const Xdmr2Session* session) { return xdmr2GetPacketSize(session->binding); }

int32_t GetWordList(Xdmr2Session* session, uint16_t method, const uint8_t* params, uint16_t paramLength,
                    Handle words, uint16_t* count) {
    if (count) {
        *count = 0;
    }
    // Comes after the count was cleared, so a count that was given reads 0 even when another
    // argument is null.
    if (!session || !words || !count) {
        return kXdmr2MethodNullArgument;
    }
    return CallMethod(session, kClassPrinter, method, params, paramLength, PacketSize(session), kXdmr2MethodNoMemory,
                      Benign::kAsIs, [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                          // The count is read here ahead of the decoder because the handle must
                          // have its final size before words are written into it. An answer with n
                          // = 5 needs 2 + 10 bytes and a handle of 10.
                          platform::ByteReader reader(bytes, length);
                          const uint16_t n = reader.U16();
                          if (reader.Failed() || uint32_t{n} * 2u > reader.Remaining()) {
                              return kShort;
                          }
                          // The handle is unlocked and resized before it is dereferenced, because
                          // a resize can move the block and an older pointer would then be stale.
                          HandleUnlock(words);
                          if (HandleSetSize(words, uint32_t{n} * 2u) != kMemNoError) {
                              return kXdmr2MethodNoMemory;
                          }
                          // The capacity is the n just read, which matches the size of the handle.
                          const int32_t decoded = xdmr2DecodeWordAnswer(bytes, length,
                                                                        reinterpret_cast<uint16_t*>(*words), n, count);
                          return decoded;
                      });
}

int32_t GetAdjustments(Xdmr2Session* session, uint32_t object, uint16_t method, uint32_t answerSize,
                       uint32_t* count, uint32_t* values) {
    if (!session || !count) {
        if (count) {
            *count = 0;
        }
        return kBadArgument;
    }
    // The count works both ways: it comes in as the room in values and goes out as the number the
    // device gave. It is copied here because the decoder overwrites it. Without values the room is
    // 0, and only the count is fetched.
    const uint32_t room = values ? *count : 0;
    const uint8_t query = 0;
    const int32_t result = CallMethod(session, object, method, &query, 1, answerSize, kOutOfMemory, Benign::kFolded,
                                      [&](const uint8_t* bytes, uint32_t length) {
                                          return xdmr2DecodeAdjustmentAnswer(bytes, length, room, values, count);
                                      });
    if (result != 0) {
        *count = 0;
    }
    return result;
}

// The disk frame: output cleared, the first answer byte on 0, the substitute on any other result,
// then the result folded.
template <class Out>
int32_t DiskMethod(Xdmr2Session* session, uint16_t method, const uint8_t* param, uint16_t paramLength, Out* out,
                   bool substitutes, Out substitute) {
    // A result pointer that was given is cleared even when the session is null, so the caller does
    // not read an old value after the error.
    if (!session || !out) {
        if (out) {
            *out = 0;
        }
        return kBadArgument;
    }
    *out = 0;
    int32_t result = CallMethod(session, kClassPrinter, method, param, paramLength, kSmallAnswer, kOutOfMemory,
                                Benign::kAsIs,
                                [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                                    // An empty answer has no first byte to read; it counts as
                                    // short and so brings in the substitute where there is one.
                                    if (length < 1) {
                                        return kShort;
                                    }
                                    *out = bytes[0];
                                    return 0;
                                });
    // The substitute comes from the method's own result, before it is folded.
    if (result != 0 && substitutes) {
        *out = substitute;
    }
    // A short answer keeps its code and is not put through the fold. A benign result of the method
    // becomes 0, yet the output still holds the substitute: a format then returns 0 with the
    // output 2, so the output has to be looked at too.
    return result == kShort ? result : Fold(result);
}

}  // namespace

// The ranks are cleared before the session is tested and before the call. A benign result
// therefore gives 0 with no presence bit set, and a caller must test the bits before it uses a
// value.
int32_t xdmr2GetInkRank(Xdmr2Session* session, Xdmr2ColourValues* ranks) {
    if (!ranks) {
        return kBadArgument;
    }
    *ranks = Xdmr2ColourValues{};
    if (!session) {
        return kBadArgument;
    }
    // A buffer that cannot be made is never read as success.
    return CallMethod(session, kClassPrinter, kMethodRanks, nullptr, 0, PacketSize(session), kOutOfMemory,
                           Benign::kFolded, [&](const uint8_t* bytes, uint32_t length) {
                               return xdmr2DecodeColourAnswer(bytes, length, kXdmr2RankBits, ranks);
                           });
}

// Works like the rank getter but with the calibration bits, so the same colour has another
// presence bit: black is 8 here and 1 there. A null argument also has its own code.
int32_t xdmr2GetCalibrationValues(Xdmr2Session* session, Xdmr2ColourValues* values) {
    if (!values) {
        return kXdmr2MethodNullArgument;
    }
    *values = Xdmr2ColourValues{};
    if (!session) {
        return kXdmr2MethodNullArgument;
    }
    const uint8_t query = 0;
    return CallMethod(session, kClassPrinter, kMethodCalibration, &query, 1, PacketSize(session), kOutOfMemory,
                           Benign::kFolded, [&](const uint8_t* bytes, uint32_t length) {
                               return xdmr2DecodeColourAnswer(bytes, length, kXdmr2CalibrationBits, values);
                           });
}

int32_t xdmr2GetPrintAdjustment(Xdmr2Session* session, uint32_t* count, uint32_t* values) {
    // The packet size is worked out before GetAdjustments can test the session, so a null session
    // must be caught here. The 0 passed instead is never used, since GetAdjustments returns first.
    return GetAdjustments(session, kClassPrinter, kMethodAdjustment, session ? PacketSize(session) : 0, count,
                          values);
}

// Asks another object class than the print adjustment, with a fixed answer size in place of the
// packet size; the use of count and values is the same.
int32_t xdmr2GetDetailMedia(Xdmr2Session* session, uint32_t* count, uint32_t* values) {
    return GetAdjustments(session, kClassInkJet, kMethodDetailMedia, kSmallAnswer, count, values);
}

int32_t xdmr2GetPaperAmount(Xdmr2Session* session, uint32_t* a, uint16_t* b, uint16_t* c, uint8_t* d) {
    // No output is cleared when any argument is null, unlike in the getters that clear first.
    if (!session || !a || !b || !c || !d) {
        return kBadArgument;
    }
    *a = 0;
    *b = 0;
    *c = 0;
    *d = 0;
    const uint8_t query[9] = {};
    return CallMethod(session, kClassPrinter, kMethodPaperAmount, query, sizeof query, kSmallAnswer,
                           kOutOfMemory, Benign::kFolded, [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                               platform::ByteReader reader(bytes, length);
                               // The answer is 9 bytes: a u32, two u16 and a byte. They go into
                               // locals first, so a short answer leaves all four outputs at 0 and
                               // not half filled.
                               const uint32_t first = reader.U32();
                               const uint16_t second = reader.U16();
                               const uint16_t third = reader.U16();
                               const uint8_t fourth = reader.U8();
                               if (reader.Failed()) {
                                   return kShort;
                               }
                               *a = first;
                               *b = second;
                               *c = third;
                               *d = fourth;
                               return 0;
                           });
}

int32_t xdmr2GetPartsLevel(Xdmr2Session* session, uint32_t count, uint32_t* values) {
    if (!session || !values || count == 0) {
        return kBadArgument;
    }
    // A count other than 0 and 3 returns 0 at once, with no call made and the values untouched.
    if (count != kPartsLevels) {
        return 0;
    }
    // Cleared ahead of the call, so that after a benign or failed result the three values read 0.
    std::memset(values, 0, kPartsLevels * sizeof(uint32_t));
    return CallMethod(session, kClassPrinter, kMethodPartsLevel, nullptr, 0, kSmallAnswer, kOutOfMemory,
                           Benign::kFolded, [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                               platform::ByteReader reader(bytes, length);
                               // The answer is 6 bytes, a u32 and two single bytes, each widened
                               // into its own u32 slot.
                               const uint32_t first = reader.U32();
                               const uint8_t second = reader.U8();
                               const uint8_t third = reader.U8();
                               if (reader.Failed()) {
                                   return kShort;
                               }
                               values[0] = first;
                               values[1] = second;
                               values[2] = third;
                               return 0;
                           });
}

int32_t xdmr2GetInkTankMaxAmount(Xdmr2Session* session, Handle pairs, uint32_t* count) {
    if (!session || !pairs || !count) {
        return kBadArgument;
    }
    return CallMethod(session, kClassPrinter, kMethodTanks, nullptr, 0, kSmallAnswer, kOutOfMemory,
                           Benign::kFolded, [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                               // The length is tested before 1 is taken from it, because the
                               // unsigned subtraction would wrap for an empty answer. Four tanks
                               // need 1 + 4 * 3 = 13 bytes.
                               const uint32_t n = length ? bytes[0] : 0;
                               if (length < 1 || n * 3u > length - 1u) {
                                   return kShort;
                               }
                               HandleUnlock(pairs);
                               // Each tank takes two u32, code and amount, so 8 bytes: four tanks
                               // make a handle of 32 bytes and a capacity of 8 values.
                               if (HandleSetSize(pairs, n * 8u) != kMemNoError) {
                                   return kOutOfMemory;
                               }
                               return xdmr2DecodeTankAnswer(bytes, length, reinterpret_cast<uint32_t*>(*pairs),
                                                            2 * n, count);
                           });
}

// The caller brings the rows handle inside info and keeps it; only its size and content change
// here. The mode and count are written by the decoder on success, so after an error they hold what
// they held before.
int32_t xdmr2GetCalibrationInfo(Xdmr2Session* session, Xdmr2CalibrationInfo* info) {
    if (!session || !info || !info->rows) {
        return kXdmr2MethodNullArgument;
    }
    const uint8_t params[2] = {1, 0};
    return CallMethod(session, kClassPrinter, kMethodCalibrationInfo, params, sizeof params, PacketSize(session),
                      kXdmr2MethodNoMemory, Benign::kAsIs, [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                          // The count is the second byte, after the mode. Two entries need 2 + 2 *
                          // 14 = 30 bytes and give rows of 2 * 24 = 48, so the handle must be
                          // sized by the row width and not by the entry width.
                          const uint32_t n = length >= 2 ? bytes[1] : 0;
                          if (length < 2 || n * kXdmr2CalibrationEntryBytes > length - 2u) {
                              return kShort;
                          }
                          HandleUnlock(info->rows);
                          if (HandleSetSize(info->rows, n * kXdmr2CalibrationRowBytes) != kMemNoError) {
                              return kXdmr2MethodNoMemory;
                          }
                          // The rows are dereferenced only now, after the resize, and n limits the
                          // decoder to the room just made.
                          return xdmr2DecodeCalibrationInfo(bytes, length, &info->mode, &info->count, *info->rows, n);
                      });
}

// The method takes no parameters, so the length 0 makes CallMethod pass a null length pointer.
int32_t xdmr2GetZentaiChoseiData(Xdmr2Session* session, Handle words, uint16_t* count) {
    return GetWordList(session, kMethodZentaiChosei, nullptr, 0, words, count);
}

int32_t xdmr2GetTargetCharacter(Xdmr2Session* session, uint8_t kind, uint16_t value, Handle words, uint16_t* count) {
    uint8_t params[3] = {kind, 0, 0};
    // The value goes in low byte first, right behind the kind: 0x1234 is sent as 34 12.
    platform::StoreU16LE(params, 1, value);
    return GetWordList(session, kMethodTargetCharacter, params, sizeof params, words, count);
}

// Has no substitute, so when the call fails the output stays at 0 and only the return value can
// tell of it.
int32_t xdmr2CheckDisk(Xdmr2Session* session, uint32_t* result) {
    return DiskMethod<uint32_t>(session, kMethodCheckDisk, nullptr, 0, result, false, 0);
}

// On any result but 0 the output becomes 2, even where the fold turns the returned result into 0.
int32_t xdmr2NormalFormat(Xdmr2Session* session, uint8_t* result) {
    return DiskMethod<uint8_t>(session, kMethodNormalFormat, nullptr, 0, result, true, kFormatFailed);
}

// Uses 200 as its substitute, not the 2 of the two format calls, so the outputs must not be
// compared with the same value.
int32_t xdmr2NormalFormatProgress(Xdmr2Session* session, uint8_t* progress) {
    return DiskMethod<uint8_t>(session, kMethodFormatProgress, nullptr, 0, progress, true, kProgressFailed);
}

// Sends the mode as the single parameter byte; a pointer to the local copy is enough, as it is
// used only during the call.
int32_t xdmr2QuickFormat(Xdmr2Session* session, uint8_t mode, uint8_t* result) {
    return DiskMethod<uint8_t>(session, kMethodQuickFormat, &mode, 1, result, true, kFormatFailed);
}

// Fills the handle with Pascal names one after another. If a later page fails, the error is
// returned but the names of the earlier pages stay and the size counts them. The size pointer may
// be null.
int32_t xdmr2GetPrinterFonts(Xdmr2Session* session, Handle fonts, uint32_t kind, uint32_t* size) {
    if (size) {
        *size = 0;
    }
    if (!session || !fonts) {
        return kBadArgument;
    }
    const uint32_t packet = PacketSize(session);
    Handle services = HandleNewClear(packet);
    if (!services) {
        return kOutOfMemory;
    }
    uint32_t read = 0;
    uint32_t entries = 0;
    int32_t result = xdmr2GetAttributes(session, kClassDevice, 1, &kAttrServices, services, &read, &entries);
    // The list is examined only if the read succeeded and gave entries, and both services must be
    // in it.
    const bool both = result == 0 && entries != 0 &&
                      plugin::CodeListHas(*services, read, plugin::CodeListForm::kFlagged, kServiceFonts) &&
                      plugin::CodeListHas(*services, read, plugin::CodeListForm::kFlagged, kServiceFontList);
    HandleDispose(services);
    // A device without both services is not an error: the read's result, 0 in that case, is
    // returned, the size is 0 and the handle is left as the caller gave it.
    if (!both) {
        return result;
    }
    // The bytes in use are counted apart from the handle's size, because the handle is grown for a
    // whole page and is larger than its names until the end.
    struct Names {
        Handle fonts;
        uint32_t stored;
    } names{fonts, 0};
    uint16_t continuation = 0;
    do {
        // Built anew for each page, as the continuation of the page before goes into the first two
        // bytes. A kind other than 1 falls into the same choice as the rest.
        uint8_t params[9] = {};
        platform::StoreU16LE(params, 0, continuation);
        platform::StoreU16LE(params, 2, static_cast<uint16_t>(kSmallAnswer));
        params[4] = (continuation & 0xFF) == 0 ? 1 : 3;
        params[5] = 1;
        params[6] = kind == 1 ? 6 : 39;
        // Kept so that the progress test below can tell whether this page added a name.
        const uint32_t before = names.stored;
        uint16_t next = 0;
        result = CallMethod(session, kClassFonts, kMethodFontList, params, sizeof params, packet, kOutOfMemory,
                            Benign::kAsIs, [&](const uint8_t* bytes, uint32_t length) -> int32_t {
                                // The handle grows by one answer at most, so every name fits.
                                HandleUnlock(fonts);
                                // The names of a page are part of its answer, so the answer's
                                // length is enough room for them. With 100 bytes stored and an
                                // answer of 60, the handle becomes 160 even if the names fill only
                                // 50.
                                if (HandleSetSize(fonts, names.stored + length) != kMemNoError) {
                                    return kOutOfMemory;
                                }
                                return xdmr2DecodeFontPage(
                                    bytes, length, &next,
                                    [](void* context, const uint8_t* pascal) {
                                        auto* into = static_cast<Names*>(context);
                                        const uint32_t bytesOf = 1u + pascal[0];
                                        // The source lies in the answer buffer and not in this
                                        // handle, so the two do not overlap. The length byte is
                                        // copied too, which lets the list be walked later.
                                        std::memcpy(*into->fonts + into->stored, pascal, bytesOf);
                                        into->stored += bytesOf;
                                    },
                                    &names);
                            });
        if (result != 0) {
            break;
        }
        // A device that never advances would keep the listing going: a page that repeats the previous
        // continuation or adds nothing while more follows ends it.
        if (next != 0 && (next == continuation || names.stored == before)) {
            // The names this page brought are kept. If page 7 answers 7 again, the listing stops
            // here instead of asking for the same page without end.
            result = kNoProgress;
            break;
        }
        // A continuation of 0 marks the last page. It is also the value of the first request,
        // which is why the loop tests it only after a page was read.
        continuation = next;
    } while (continuation != 0);
    // The handle ends at the names stored.
    HandleUnlock(fonts);
    // Reached after an error too. It cuts off the spare room of the last page, which holds no
    // names.
    HandleSetSize(fonts, names.stored);
    if (size) {
        *size = names.stored;
    }
    return result;
}

// Looks for an exact, case-sensitive match in a run of Pascal strings such as the font getter
// stores. An empty name is never found, because a length byte of 0 ends the walk.
bool xdmr2FindPString(Handle strings, uint32_t size, const uint8_t* pascal) {
    if (!strings || !*strings || !pascal) {
        return false;
    }
    uint32_t held = 0;
    if (HandleGetSizeChecked(strings, &held) != kMemNoError) {
        return false;
    }
    // The smaller of the two sizes is the limit, so a stated size larger than the handle cannot
    // lead the walk past its end.
    const uint32_t end = size < held ? size : held;
    const uint8_t* bytes = *strings;
    uint32_t at = 0;
    while (at < end && bytes[at] != 0) {
        const uint32_t length = bytes[at];
        // A string that would run past the end stops the search and is not compared. The
        // subtraction cannot wrap, because the loop condition holds at below end.
        if (length > end - at - 1) {
            break;
        }
        // The lengths are compared first, so the memory compare stays within both strings. Looking
        // for "XY" in 3 A B C 2 X Y, the first length differs, the walk moves on by 4, and the
        // string at 4 matches.
        if (length == pascal[0] && std::memcmp(bytes + at + 1, pascal + 1, length) == 0) {
            return true;
        }
        at += 1 + length;
    }
    return false;
}
