// Jobs to local and IEEE 1394 ports: the port's file in the port folder, asynchronous sends, and on
// Linux a FIFO whose full pipe makes the transport hold a packet, with closes that wait or abort.
#include "JobFixture.h"

#include "TempFolder.h"

#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Opens jobs on ports that are files in a temporary folder, sends bytes through the job calls and
// compares them with what reached the port. With regular files the job is closed first and the
// file is then read back whole. With a FIFO the test holds the reading end itself, so it decides
// when the pipe empties: FillPipe brings the job to the point where a packet is pending, and the
// close is then tried both as a wait and as an abort. The pipe must not be drained before FillPipe
// has finished, or nothing would be pending.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(JobTest, PortJobsWriteThePortFile) {
    struct Case {
        const char* what;
        uint16_t kind;
        const char* name;
        const char* file;
    };
    // The file name differs from the port name in one case: the job is opened on "LPTA:" and its
    // bytes must land in "LPTA", so the colon is no part of the file's name.
    const Case cases[] = {
        {"USB port", KRV_ADDR_LOCAL_PORT, "USB001", "USB001"},
        {"LPT port named with its colon", KRV_ADDR_LOCAL_PORT, "LPTA:", "LPTA"},
        {"IEEE 1394 port, opened as 257", KRV_ADDR_IEEE1394, "MVK1394_1", "MVK1394_1"},
        {"IEEE 1394 port of the job kind", KRV_ADDR_IEEE1394_JOB, "MVK1394_2", "MVK1394_2"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The open does not create the file: a port without one is refused, as USB009 is in the
        // next test.
        WriteTextFile(folder.File(c.file), "");
        KRV_HANDLE job = 0;
        ASSERT_EQ(KRV_JobOpen(&job, PortAddress(c.kind, c.name, folder.Path().string()), nullptr, nullptr), KRV_OK);
        // The port's name is part of the data, so bytes that went to another case's file would not
        // compare equal.
        const std::string data = std::string("page of ") + c.name;
        ASSERT_TRUE(SendAll(job, data));
        EXPECT_EQ(KRV_JobClose(job, 0), KRV_OK);
        EXPECT_EQ(ReadFile(folder.File(c.file)), data);
    }
}

TEST_F(JobTest, PortsThatCannotBeOpened) {
    TempFolder folder;
    WriteTextFile(folder.File("USB001"), "");
    KRV_HANDLE job = 0;
    uint32_t detail = 0;
    EXPECT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "USB009", folder.Path().string()), nullptr, &detail),
              KRV_ERR_JOB_REFUSED)
        << "no such file";
    EXPECT_EQ(detail, KRV_DETAIL_JOB_REFUSED);
    // This failure has a code of its own: a bad name gives KRV_ERR_OPEN_FAILED, while a
    // well-formed name without a file gives KRV_ERR_JOB_REFUSED.
    EXPECT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "..", folder.Path().string()), nullptr, nullptr),
              KRV_ERR_OPEN_FAILED)
        << "a name that leaves the folder";
    // USB001 does exist in the temporary folder, so the refusal can come only from the empty
    // folder argument.
    EXPECT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "USB001", ""), nullptr, nullptr),
              KRV_ERR_JOB_REFUSED)
        << "no port folder set";
    // All three opens were given the same variable, so a handle stored by a failed one would show
    // here.
    EXPECT_EQ(job, 0u);
}

#if !defined(_WIN32)

// A FIFO in its own folder, with a reader end the test drains, or without a reader.
class FifoPort {
public:
    explicit FifoPort(bool withReader = true) {
        path_ = folder_.File("USB001");
        mkfifo(path_.c_str(), 0600);
        if (withReader) {
            reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        }
    }
    ~FifoPort() {
        if (reader_ >= 0) {
            close(reader_);
        }
    }
    std::string Folder() const { return folder_.Path().string(); }
    // Reads until `size` bytes have come (or nothing comes for about 10 s).
    std::string Drain(size_t size) {
        std::string bytes;
        char buffer[65536];
        for (int idle = 0; bytes.size() < size && idle < 2000;) {
            const ssize_t n = read(reader_, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, static_cast<size_t>(n));
                idle = 0;
            } else {
                ++idle;
                platform::SleepMs(5);
            }
        }
        return bytes;
    }

private:
    TempFolder folder_;
    std::string path_;
    int reader_ = -1;
};

// Fills the pipe: the first packet fits it, the second is held by the transport, and a third send while
// it is held takes nothing. Returns the bytes taken.
std::string FillPipe(KRV_HANDLE job) {
    std::string taken;
    for (char fill : {'a', 'b'}) {
        // A Linux pipe holds 65536 bytes by default, so the first packet leaves room for one byte
        // and the second cannot fit. Together they make 131070 bytes taken.
        const std::string packet(65535, fill);
        // Goes in as the bytes offered and comes back as the bytes taken, so it is set afresh for
        // each send.
        uint32_t length = static_cast<uint32_t>(packet.size());
        EXPECT_EQ(KRV_JobSend(job, packet.data(), &length), KRV_OK);
        EXPECT_EQ(length, 65535u) << "packet " << fill << " taken";
        taken.append(packet, 0, length);
    }
    uint32_t length = 10;
    // A full pipe is no error: the send succeeds, and the caller learns from the length that it
    // must offer the bytes again.
    EXPECT_EQ(KRV_JobSend(job, "0123456789", &length), KRV_OK);
    EXPECT_EQ(length, 0u) << "nothing taken while the pipe is full";
    return taken;
}

TEST_F(JobTest, FifoCloseWaitsForThePendingPacket) {
    for (uint8_t abort : {0, 2}) {
        SCOPED_TRACE(abort == 0 ? "close" : "abort flag 2: a normal close");
        FifoPort fifo;
        KRV_HANDLE job = 0;
        ASSERT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "USB001", fifo.Folder()), nullptr, nullptr), KRV_OK);
        const std::string taken = FillPipe(job);
        intptr_t closed = -1;
        // The close waits for the pending packet, and that packet can leave only while this thread
        // drains the pipe. Closing on this thread would leave nobody to read. The result is looked
        // at after the join.
        std::thread closer([&] { closed = KRV_JobClose(job, abort); });
        const std::string arrived = fifo.Drain(taken.size());
        closer.join();
        EXPECT_EQ(closed, KRV_OK);
        EXPECT_TRUE(arrived == taken) << arrived.size() << " of " << taken.size() << " bytes arrived";
    }
}

TEST_F(JobTest, FifoAbortReturnsWithoutTheReader) {
    FifoPort fifo;
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "USB001", fifo.Folder()), nullptr, nullptr), KRV_OK);
    FillPipe(job);
    EXPECT_EQ(KRV_JobClose(job, 1), KRV_OK);
    const std::string arrived = fifo.Drain(65535);
    EXPECT_EQ(arrived.substr(0, 65535), std::string(65535, 'a')) << "the first packet was out before the abort";
}

TEST_F(JobTest, FifoWithoutReaderEndsTheCloseAtTheBound) {
    // Nobody reads the port: the pipe fills, the transport holds the next packet, and a close waits for
    // it until the bound, then aborts.
    SetSetting("KRV_JOB_CLOSE_TIMEOUT_MS", "5000");
    FifoPort fifo(false);
    KRV_HANDLE job = 0;
    ASSERT_EQ(KRV_JobOpen(&job, PortAddress(KRV_ADDR_LOCAL_PORT, "USB001", fifo.Folder()), nullptr, nullptr),
              KRV_OK);
    FillPipe(job);
    intptr_t closed = KRV_OK;
    ExpectReturnsAtTheBound(5000, [&] { closed = KRV_JobClose(job, 0); }, [] { platform::SleepMs(100); });
    EXPECT_EQ(closed, KRV_ERR_OPEN_FAILED);
    EXPECT_EQ(KRV_JobClose(job, 0), KRV_ERR_BAD_ARGUMENT) << "the job is gone";
}

#endif

}  // namespace
