// The protocol-client stand-in: its start, binding, the frame of a request, the memory it hands out, and
// Echo by device version and fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevsimFixture.h"

namespace {

using devsim::Op;

const uint32_t kControl[2] = {0, 0};

class XdmrClientTest : public DevsimFixture {
protected:
    // Echo on a binding: the status, and the answer bytes (freed before returning).
    XDMR_STATUS echo(uint64_t binding, const std::string& data, std::vector<uint8_t>* reply = nullptr) {
        const XDMR_ECHO_REQUEST request{reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size())};
        // Starts with a non-null pointer and length 99, so the checks below can tell an answer the
        // client cleared on failure from one it never touched.
        XDMR_ECHO_ANSWER answer{reinterpret_cast<const uint8_t*>(&answer), 99};
        XDMR_REPLY_TARGET target{};
        target.kind = XDMR_REPLY_TARGET_KIND;
        const XDMR_STATUS status = XDMR_Echo(XDMR_MODE_SYNC, &target, binding, kControl, &request, &answer);
        if (reply) {
            reply->assign(answer.data, answer.data + answer.length);
        }
        if (status != XDMR_OK) {
            EXPECT_EQ(answer.data, nullptr) << "a failed call attaches no memory";
            EXPECT_EQ(answer.length, 0u);
        }
        // Runs after failures too: freeing null answers XDMR_OK, even before the client has been
        // started.
        EXPECT_EQ(XDMR_FreeMemory(answer.data), XDMR_OK);
        return status;
    }
};

TEST_F(XdmrClientTest, InitializeTakesOnlyVersion16AndFlags0Once) {
    uint64_t client = 0;
    EXPECT_EQ(XDMR_Initialize(15, 0, &client), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Initialize(16, 1, &client), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Initialize(16, 0, nullptr), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(client, 0u);
    // The status depends on the state: before the start any handle gets XDMR_NOT_INITIALIZED,
    // while a wrong handle after it gets XDMR_BAD_ARGUMENT and leaves the client running.
    EXPECT_EQ(XDMR_Terminate(1), XDMR_NOT_INITIALIZED);
    startClient();
    EXPECT_NE(client_, 0u);
    EXPECT_EQ(XDMR_Initialize(16, 0, &client), XDMR_BAD_ARGUMENT) << "already started";
    EXPECT_EQ(XDMR_Terminate(client_ + 1), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Terminate(client_), XDMR_OK);
    // This handle is already terminated, so the fixture must not keep it as a running client.
    client_ = 0;
}

TEST_F(XdmrClientTest, CallsBeforeTheStartAnswer6) {
    const XDMR_ADDRESS address = ipProtocolAddress("192.0.2.11");
    const XDMR_BIND_PARAMS params{10000, 1, 500, 0};
    // Starts at 5 so that the check for 0 proves that a failed bind overwrites the caller's
    // variable.
    uint64_t binding = 5;
    EXPECT_EQ(XDMR_Bind(1, &address, 0, &params, &binding), XDMR_NOT_INITIALIZED);
    EXPECT_EQ(binding, 0u);
    EXPECT_EQ(XDMR_Unbind(1), XDMR_NOT_INITIALIZED);
    EXPECT_EQ(echo(1, ""), XDMR_NOT_INITIALIZED);
}

TEST_F(XdmrClientTest, BindResolvesTheAddressAndChecksItsArguments) {
    addV1();
    startClient();
    const XDMR_ADDRESS address = ipProtocolAddress("192.0.2.11");
    XDMR_BIND_PARAMS params{10000, 2, 500, 1};
    uint64_t binding = 0;
    ASSERT_EQ(XDMR_Bind(client_, &address, 0, &params, &binding), XDMR_OK);
    EXPECT_NE(binding, 0u);
    EXPECT_EQ(net().counters().bindings, 1);
    XDMR_ADDRESS endpoint{};
    EXPECT_EQ(XDMR_GetEPAddress(binding, 1, &endpoint), XDMR_OK);
    EXPECT_EQ(std::memcmp(&endpoint, &address, sizeof(address)), 0);
    // The binding is valid here, so the refusal comes from the selector 2; the call above passed
    // with 1.
    EXPECT_EQ(XDMR_GetEPAddress(binding, 2, &endpoint), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_GetEPAddress(binding, 1, nullptr), XDMR_BAD_ARGUMENT);

    uint64_t other = 0;
    const XDMR_ADDRESS nowhere = ipProtocolAddress("192.0.2.200");
    EXPECT_EQ(XDMR_Bind(client_, &nowhere, 0, &params, &other), XDMR_NO_RESPONSE);
    XDMR_ADDRESS otherPort = address;
    // Flips one bit in the port and leaves the host as it was: the port takes part in the match,
    // and a wrong one looks like an absent device.
    otherPort.bytes[XDMR_ADDRESS_IP_PORT_OFFSET] ^= 1;
    EXPECT_EQ(XDMR_Bind(client_, &otherPort, 0, &params, &other), XDMR_NO_RESPONSE);
    // From here each call spoils one argument of the bind that succeeded above, so a refusal can
    // be traced to that argument.
    EXPECT_EQ(XDMR_Bind(client_, &address, 1, &params, &other), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Bind(client_, nullptr, 0, &params, &other), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Bind(client_, &address, 0, nullptr, &other), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Bind(client_, &address, 0, &params, nullptr), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Bind(client_ + 1, &address, 0, &params, &other), XDMR_BAD_ARGUMENT);
    params.retries = 0;
    EXPECT_EQ(XDMR_Bind(client_, &address, 0, &params, &other), XDMR_BAD_ARGUMENT);
    // One check covers all the failed binds above: a handle handed out by any that received this
    // variable, and not cleared later, would show here.
    EXPECT_EQ(other, 0u);

    EXPECT_EQ(XDMR_Unbind(binding), XDMR_OK);
    EXPECT_EQ(XDMR_Unbind(binding), XDMR_BAD_ARGUMENT);
    // Handles are never reused: a stale one stays unknown.
    params.retries = 1;
    uint64_t again = 0;
    ASSERT_EQ(XDMR_Bind(client_, &address, 0, &params, &again), XDMR_OK);
    EXPECT_NE(again, binding);
    EXPECT_EQ(XDMR_GetEPAddress(binding, 1, &endpoint), XDMR_BAD_ARGUMENT);
    // Terminate unbinds what is still bound.
    stopClient();
    // The binding left open is the one in again; the first was already unbound by hand.
    EXPECT_EQ(net().counters().bindings, 0);
}

TEST_F(XdmrClientTest, MemoryComesBackOnlyFromTheClient) {
    // Null is accepted by XDMR_FreeMemory but refused by XDMR_ReleaseParam, as the last of these
    // four calls shows.
    EXPECT_EQ(XDMR_FreeMemory(nullptr), XDMR_OK);
    int foreign = 0;
    EXPECT_EQ(XDMR_FreeMemory(&foreign), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_ReleaseParam(&foreign), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_ReleaseParam(nullptr), XDMR_BAD_ARGUMENT);
    addV1();
    startClient();
    const uint64_t binding = bindDirect(ipProtocolAddress("192.0.2.11"));
    const std::string data = "abc";
    const XDMR_ECHO_REQUEST request{reinterpret_cast<const uint8_t*>(data.data()), 3};
    XDMR_ECHO_ANSWER answer{};
    ASSERT_EQ(XDMR_Echo(XDMR_MODE_SYNC, nullptr, binding, kControl, &request, &answer), XDMR_OK);
    // One answer accounts for one arena; the count must drop back to 0 once its data pointer has
    // been freed.
    EXPECT_EQ(net().counters().arenas, 1);
    EXPECT_EQ(XDMR_ReleaseParam(const_cast<uint8_t*>(answer.data)), XDMR_BAD_ARGUMENT) << "an arena is no record";
    // A refused pointer must leave the arena alone, or the proper free on the next line would
    // fail.
    EXPECT_EQ(XDMR_FreeMemory(answer.data + 1), XDMR_BAD_ARGUMENT) << "only the data pointer itself";
    EXPECT_EQ(XDMR_FreeMemory(answer.data), XDMR_OK);
    EXPECT_EQ(XDMR_FreeMemory(answer.data), XDMR_BAD_ARGUMENT) << "freed once";
    EXPECT_EQ(net().counters().arenas, 0);
    EXPECT_EQ(XDMR_Unbind(binding), XDMR_OK);
}

TEST_F(XdmrClientTest, EchoAnswersByDeviceVersion) {
    struct Case {
        const char* name;
        devsim::DeviceBuilder device;
        std::string data;
        std::vector<uint8_t> reply;
    };
    const std::string question = "Support XDMR v2 Operations?";
    const std::vector<uint8_t> yes = {'y', 'e', 's'};
    const std::vector<uint8_t> abc = {'a', 'b', 'c'};
    const std::vector<uint8_t> questionBytes(question.begin(), question.end());
    // Empty data brings one byte back: 16 from either version, 15 from a device set to
    // notProtocol. Other data comes back unchanged, except that a version 2 device speaking the
    // protocol answers the question with "yes".
    const std::vector<Case> cases = {
        {"v1 empty", devsim::profileV1(), "", {16}},
        {"v1 data", devsim::profileV1(), "abc", abc},
        {"v1 question", devsim::profileV1(), question, questionBytes},
        {"v2 empty", devsim::profileV2(), "", {16}},
        {"v2 question", devsim::profileV2(), question, yes},
        {"v2 data", devsim::profileV2(), "abc", abc},
        {"not the protocol", devsim::profileV2().notProtocol(), "", {15}},
        {"not the protocol, question", devsim::profileV2().notProtocol(), question, questionBytes},
    };
    // Each round begins by stopping the client, so one has to be running before the first.
    startClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopClient();
        // The network is rebuilt while the client is stopped and then holds just this case's
        // device, so an answer cannot come from an earlier one.
        ASSERT_TRUE(net().reset());
        net().add(c.device);
        startClient();
        // The two profiles listen at different addresses; the bind has to follow the version of
        // the case.
        const uint64_t binding = bindDirect(ipProtocolAddress(c.device.spec().version == 1 ? "192.0.2.11" : "192.0.2.12"));
        std::vector<uint8_t> reply;
        EXPECT_EQ(echo(binding, c.data, &reply), XDMR_OK);
        EXPECT_EQ(reply, c.reply);
        const auto logged = log().last(Op::Echo);
        ASSERT_TRUE(logged.has_value());
        // The log keeps the bytes that were sent, not the reply: for the version 2 question it
        // holds the whole text, not "yes".
        EXPECT_EQ(logged->bytes, std::vector<uint8_t>(c.data.begin(), c.data.end()));
        EXPECT_EQ(XDMR_Unbind(binding), XDMR_OK);
    }
}

TEST_F(XdmrClientTest, EchoFaultsAndTheFrameChecks) {
    devsim::Device& device = addV2();
    startClient();
    const uint64_t binding = bindDirect(ipProtocolAddress("192.0.2.12"));
    std::vector<uint8_t> reply;

    // The rule applies to the second echo counted from here: the first still returns "x", the next
    // the four scripted bytes.
    device.on(Op::Echo).nth(2).answer({'y', 'e', 's', '!'});
    EXPECT_EQ(echo(binding, "x", &reply), XDMR_OK);
    EXPECT_EQ(reply, (std::vector<uint8_t>{'x'}));
    EXPECT_EQ(echo(binding, "x", &reply), XDMR_OK);
    EXPECT_EQ(reply, (std::vector<uint8_t>{'y', 'e', 's', '!'}));
    // An empty scripted answer is a success with length 0, unlike the single byte 16 an unscripted
    // device returns for empty data.
    device.on(Op::Echo).answer({});
    EXPECT_EQ(echo(binding, "", &reply), XDMR_OK);
    EXPECT_TRUE(reply.empty());
    device.on(Op::Echo).status(16003);
    EXPECT_EQ(echo(binding, ""), 16003);
    // The device could answer, but the client cannot get memory for the reply. The fault is spent
    // by one call: the next echo succeeds.
    net().failAlloc(1);
    EXPECT_EQ(echo(binding, ""), XDMR_NO_MEMORY);
    EXPECT_EQ(echo(binding, "", &reply), XDMR_OK);
    // Unlike the faults above, this lasts until it is switched off. The binding survives it, as
    // the successful unbind at the end shows.
    net().unreachable(device, true);
    EXPECT_EQ(echo(binding, ""), XDMR_NO_RESPONSE);
    net().unreachable(device, false);

    const XDMR_ECHO_REQUEST request{nullptr, 0};
    const XDMR_ECHO_REQUEST noBytes{nullptr, 4};
    XDMR_ECHO_ANSWER answer{};
    XDMR_REPLY_TARGET target{};
    target.kind = XDMR_REPLY_TARGET_KIND;
    XDMR_REPLY_TARGET otherKind = target;
    otherKind.kind = 9;
    XDMR_REPLY_TARGET withCallback = target;
    // Any non-null pointer will do, since the call has to be refused before the callback could be
    // used.
    withCallback.callback = &answer;
    struct FrameCase {
        const char* name;
        uint32_t mode;
        const XDMR_REPLY_TARGET* target;
        uint64_t binding;
        const uint32_t* control;
        const void* request;
        void* answer;
    };
    // Every row departs from a valid synchronous call in one place. Null data with length 0 is a
    // legal empty request, so the last row fails because its length is 4.
    const FrameCase cases[] = {
        {"mode 2", XDMR_MODE_CALLBACK, &target, binding, kControl, &request, &answer},
        {"target of another kind", XDMR_MODE_SYNC, &otherKind, binding, kControl, &request, &answer},
        {"target with a callback", XDMR_MODE_SYNC, &withCallback, binding, kControl, &request, &answer},
        {"no control pair", XDMR_MODE_SYNC, &target, binding, nullptr, &request, &answer},
        {"no request", XDMR_MODE_SYNC, &target, binding, kControl, nullptr, &answer},
        {"no answer", XDMR_MODE_SYNC, &target, binding, kControl, &request, nullptr},
        {"unknown binding", XDMR_MODE_SYNC, &target, binding + 100, kControl, &request, &answer},
        {"data length without data", XDMR_MODE_SYNC, &target, binding, kControl, &noBytes, &answer},
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(XDMR_Echo(c.mode, c.target, c.binding, c.control, c.request, c.answer), XDMR_BAD_ARGUMENT) << c.name;
    }
    // The answer started zeroed, and none of the refused calls may have attached memory to it;
    // otherwise that memory would never be freed.
    EXPECT_EQ(answer.data, nullptr);
    EXPECT_EQ(XDMR_Unbind(binding), XDMR_OK);
}

TEST_F(XdmrClientTest, TheRequestLogHidesEndpointQueriesUnlessAsked) {
    addV1();
    startClient();
    const uint64_t binding = bindDirect(ipProtocolAddress("192.0.2.11"));
    XDMR_ADDRESS endpoint{};
    EXPECT_EQ(XDMR_GetEPAddress(binding, 1, &endpoint), XDMR_OK);
    EXPECT_EQ(echo(binding, ""), XDMR_OK);
    // The endpoint query was made between the bind and the echo; the plain list leaves it out, and
    // passing true puts it back in its place.
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Initialize, Op::Bind, Op::Echo}));
    EXPECT_EQ(log().ops(true), (std::vector<Op>{Op::Initialize, Op::Bind, Op::GetEPAddress, Op::Echo}));
    const auto bind = log().last(Op::Bind);
    ASSERT_TRUE(bind.has_value());
    // Devices are numbered from 0 in the order they were added, so the single one here has index
    // 0.
    EXPECT_EQ(bind->device, 0);
    EXPECT_EQ(bind->binding, binding);
    // The entry carries the test clock's time, and this test never advances that clock, so it is
    // still the start value.
    EXPECT_EQ(bind->clockMs, kStartMs);
    EXPECT_EQ(XDMR_Unbind(binding), XDMR_OK);
}

TEST_F(XdmrClientTest, TheRequestLogKeepsOnlyTheLastCalls) {
    addV1();
    startClient();
    const uint64_t binding = bindDirect(ipProtocolAddress("192.0.2.11"));
    const size_t kept = devsim::RequestLog::kKeptCalls;
    const size_t echoes = kept + 100;
    for (size_t i = 0; i < echoes; ++i) {
        ASSERT_EQ(echo(binding, "x"), XDMR_OK);
    }
    const std::vector<devsim::LoggedCall> calls = log().entries();
    ASSERT_EQ(calls.size(), kept) << "the oldest calls are dropped";
    EXPECT_EQ(log().count(Op::Echo), kept);
    EXPECT_FALSE(log().last(Op::Bind).has_value()) << "the bind is among the dropped";
    EXPECT_EQ(calls.back().sequence - calls.front().sequence + 1, kept) << "the last calls, in order";
    EXPECT_EQ(XDMR_Unbind(binding), XDMR_OK);
    log().clear();
    EXPECT_TRUE(log().entries().empty());
}

}  // namespace
